/*
 * Ties a check box to a grabber control in both directions. A click arrives as a command in
 * DoCommand, which stores 0 or 1 and sends it; a report from the grabber comes through
 * GrabberToControl, which sets the box.
 */
#include "plugin-host/CVideoCheckboxPane.h"

#include "controls/CBetterCheckBox.h"

namespace {

constexpr short kBoxHeight = 16, kCheckBoxInWindowFont = 9;

} // namespace

CVideoCheckboxPane::CVideoCheckboxPane(
    CView* enclosure, CBureaucrat* supervisor, short width, const CBetterString& title, short height)
    : CVideoControlPane(enclosure, supervisor, width, height)
{
    // Stored as well as shown, so that GetName returns the title.
    name = title;
    Str255 text;
    name.GetPStr(text);
    checkBox = new CBetterCheckBox(short(width - 8), kBoxHeight, 4, short((kHeight - kBoxHeight) / 2), text, true,
        kCheckBoxInWindowFont, this, this);
    checkBox->SetClickCmd(kVideoControlCommand);
}

void CVideoCheckboxPane::DoCommand(long command)
{
    if (command != kVideoControlCommand) {
        CVideoControlPane::DoCommand(command);
        return;
    }
    value = checkBox->IsChecked() ? 1 : 0;
    ControlToGrabber();
}

void CVideoCheckboxPane::GrabberToControl()
{
    // The base call must come first, as it reads the value that the box then shows.
    CVideoControlPane::GrabberToControl();
    checkBox->SetValue(short(value));
}
