/*
 * Runs a momentary control: the button's click command arrives in DoCommand, which sends a 1
 * through the base class and then returns to rest. SetName fits the button to its title.
 */
#include "plugin-host/CVideoButtonPane.h"

#include "controls/CButton.h"
#include "toolbox/quickdraw/QuickDrawText.h"

#include <algorithm>

namespace {

constexpr short kButtonWidth = 140, kButtonHeight = 22, kPushButton = 0;

} // namespace

CVideoButtonPane::CVideoButtonPane(CView* enclosure, CBureaucrat* supervisor, short width)
    : CVideoControlPane(enclosure, supervisor, width, kHeight)
{
    // ControlToGrabber clamps to this range, so the 1 of a press passes unchanged.
    minimum = 0;
    maximum = 1;
    value = 0;
    button = new CButton(kButtonWidth, kButtonHeight, short((width - kButtonWidth) / 2),
        short((kHeight - kButtonHeight) / 2), reinterpret_cast<ConstStr255Param>(""), true, kPushButton, this, this);
    button->SetClickCmd(kVideoControlCommand);
}

void CVideoButtonPane::DoCommand(long command)
{
    if (command != kVideoControlCommand) {
        CVideoControlPane::DoCommand(command);
        return;
    }
    // The 1 lasts only for the send; value is 0 again afterwards, ready for the next press.
    value = 1;
    ControlToGrabber();
    value = 0;
}

void CVideoButtonPane::SetName(const CBetterString& text)
{
    CVideoControlPane::SetName(text);
    Str255 title;
    name.GetPStr(title);
    button->SetTitle(title);
    // StringWidth measures in the port's current font, so the font and size are set first.
    TextFont(systemFont);
    TextSize(0);
    const short textWidth = StringWidth(title);
    // Widths go in steps of 20 and are at least 100: a title 100 wide gives 132 / 20 = 6, hence
    // 140.
    const short buttonWidth = short(20 * (std::max(textWidth + 32, 80) / 20) + 20);
    short w, h;
    button->GetLengths(&w, &h);
    // Only the right edge moves, by the difference from the present width, which is negative when
    // the button must shrink.
    const Rect grow = { 0, 0, 0, short(buttonWidth - w) };
    button->ChangeSize(&grow, false);
    LongRect frame;
    button->GetFrame(&frame);
    button->Place(short((width - buttonWidth) / 2), short(frame.top), false);
}
