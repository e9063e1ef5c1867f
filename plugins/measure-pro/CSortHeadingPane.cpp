/*
 * Shows a column title and turns clicks on it into a broadcast. A new text or a new maximum width
 * both lead to FitToText, which resizes the pane; SetSelected keeps the state, broadcasts when it
 * turns on and redraws.
 */
#include "CSortHeadingPane.h"

#include "toolbox/base/MacTypes.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/QuickDrawText.h"

#include <algorithm>

namespace {
constexpr short kHeadingFont = 3;
constexpr short kHeadingSize = 9;
constexpr short kOptionKey = 0x0800;
} // namespace

CSortHeadingPane::CSortHeadingPane(
    CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl)
    : CPane(enclosure, supervisor, width, height, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY)
{
    SetWantsClicks(true);
}

void CSortHeadingPane::SetText(const CBetterString& title)
{
    text = title;
    FitToText();
}

void CSortHeadingPane::SetMaxWidth(short width)
{
    maxWidth = width;
    FitToText();
}

void CSortHeadingPane::FitToText()
{
    // Until a maximum width is set, the pane keeps the width it was made with.
    if (maxWidth <= 0)
        return;
    TextFont(kHeadingFont);
    TextSize(kHeadingSize);
    const short textWidth = TextWidth(static_cast<const char*>(text), 0, short(text.length()));
    // With a maximum of 40, a text 30 wide gives 32 and a text 50 wide gives 40.
    const short wanted = std::min<short>(short(textWidth + 2), maxWidth);
    LongRect frame;
    GetFrame(&frame);
    Rect delta = { 0, 0, 0, short(wanted - (frame.right - frame.left)) };
    ChangeSize(&delta, false);
}

void CSortHeadingPane::SetSelected(Boolean select, short clickModifiers)
{
    // An unchanged state is silent: no broadcast and no redraw.
    if (select == selected && clickModifiers == modifiers)
        return;
    selected = select;
    modifiers = clickModifiers;
    // The pointer argument carries the pane's ID itself, not an address, so a receiver must
    // convert it back and never follow it.
    if (selected)
        BroadcastChange((modifiers & kOptionKey) ? kSortHeadingOptionClicked : kSortHeadingClicked,
            reinterpret_cast<void*>(long(GetID())));
    Refresh();
}

void CSortHeadingPane::DoClick(Point, short clickModifiers, long)
{
    // Clearing first makes a repeated click on the selected heading count as a change and
    // broadcast again; the clearing itself sends nothing.
    SetSelected(false, 0);
    SetSelected(true, clickModifiers);
}

void CSortHeadingPane::Draw(const Rect*)
{
    LongRect longFrame;
    GetFrame(&longFrame);
    Rect frame;
    FrameToQDR(&longFrame, &frame);
    EraseRect(&frame);
    TextFont(kHeadingFont);
    TextSize(kHeadingSize);
    TextFace(selected ? underline : normal);
    MoveTo(short(frame.left + 1), short(frame.bottom - 3));
    Str255 title;
    text.GetPStr(title);
    short length = title[0];
    // Drops characters from the end until the title fits with a pixel free on each side.
    while (length > 0 && TextWidth(reinterpret_cast<const char*>(title + 1), 0, length) > frame.right - frame.left - 2)
        --length;
    DrawText(reinterpret_cast<const char*>(title + 1), 0, length);
    TextFace(normal);
}
