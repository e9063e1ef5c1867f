/*
 * Draws the grow box and pins it to the bottom-right corner of its enclosure. ISizeBox sets the
 * place, and Draw picks the look from the active state first and the small-icon flag second.
 * Deactivate draws at once rather than leaving the change to an update event.
 */
#include "views/CSizeBox.h"

#include "foundation/CStream.h"
#include "views/ToolboxUtilities.h"

TCL_DEFINE_CLASS_INFO(CSizeBox)

namespace {

constexpr short kBoxSide = 16;
constexpr short kGrowSICN = 200;

} // namespace

CSizeBox::CSizeBox()
    : CPane()
    , smallIcon(false)
{
}

CSizeBox::CSizeBox(CView* enclosure, CBureaucrat* supervisor)
    : CSizeBox()
{
    ISizeBox(enclosure, supervisor);
}

void CSizeBox::ISizeBox(CView* enclosure, CBureaucrat* supervisor)
{
    LongRect enclosing {};
    if (enclosure)
        enclosure->GetFrame(&enclosing);
    // An enclosure frame ending at right 200 and bottom 100 puts the box at 184, 84.
    IPane(enclosure, supervisor, kBoxSide, kBoxSide, short(enclosing.right - kBoxSide),
        short(enclosing.bottom - kBoxSide), sizFIXEDRIGHT, sizFIXEDBOTTOM);
    SetWantsClicks(true);
}

void CSizeBox::Draw(const Rect*)
{
    Rect box;
    LongToQDRect(&frame, &box);
    if (!IsActive()) {
        FrameRect(&box);
        InsetRect(&box, 1, 1);
        EraseRect(&box);
        return;
    }
    if (smallIcon) {
        DrawSICN(kGrowSICN, 1, Point { box.top, box.left });
        return;
    }
    PenNormal();
    DrawGrowIcon(GetMacWindow());
    ForceNextPrepare();
}

void CSizeBox::Deactivate()
{
    CView::Deactivate();
    if (!ReallyVisible())
        return;
    Rect inWindow;
    FrameToWindR(&aperture, &inWindow);
    DrawAllByDevice(&inWindow);
    PrepareWindow();
    // The area has just been drawn, so taking it out of the update region avoids a second drawing.
    ValidWindowRect(GetMacWindow(), &inWindow);
}

void CSizeBox::PutTo(CStream& stream)
{
    stream << smallIcon;
    CPane::PutTo(stream);
}

void CSizeBox::GetFrom(CStream& stream)
{
    stream >> smallIcon;
    CPane::GetFrom(stream);
}
