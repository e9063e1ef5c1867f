/*
 * Keeps one brush footprint, a width, a height and a shape number, and lets the user edit it with
 * the mouse. BrushFrame derives the frame around the sample from that size, and both the drawing
 * and the click test place the handle from it, so the two must stay in step. SetBrush, DoClick and
 * ProviderChanged change the fields and ask for a redraw, while PaintLine hands the footprint to
 * PaintBrushLine.
 */
#include "CBrushPickerPane.h"

#include "CColourSelectorPane.h"

#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/QuickDrawText.h"

#include <algorithm>

#include <string>

namespace {

constexpr RGBColor kBlack { 0, 0, 0 };
constexpr RGBColor kWhite { 65535, 65535, 65535 };
constexpr Rect kSizingArea { 5, 5, 55, 55 };
constexpr short kListLeft = 62;
constexpr short kRowHeight = 16;
constexpr short kHandleSide = 5;
constexpr Pattern kGrey { { 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55 } };

// The slanted lines take the pen size the caller has set, while the oval and the square ignore it.
void DrawSample(short type, const Rect& r)
{
    switch (type) {
    case kRoundBrush:
        PaintOval(&r);
        break;
    case kSquareBrush:
        PaintRect(&r);
        break;
    case kSlantRightBrush:
        MoveTo(r.left, short(r.bottom - 1));
        LineTo(short(r.right - 1), r.top);
        break;
    default:
        MoveTo(r.left, r.top);
        LineTo(short(r.right - 1), short(r.bottom - 1));
        break;
    }
}

void DrawNumber(const char* label, short value, short h, short v)
{
    const std::string text = label + std::to_string(value) + "   ";
    Str255 pascal;
    // A Pascal string keeps its length in the first byte; a short label, a number and three spaces
    // stay far below the 255 it can hold.
    pascal[0] = UInt8(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        pascal[i + 1] = UInt8(text[i]);
    MoveTo(h, v);
    DrawString(pascal);
}

} // namespace

CBrushPickerPane::CBrushPickerPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
    short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CPane(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
{
    SetWantsClicks(true);
}

void CBrushPickerPane::GetBrushRect(Rect* r) const
{
    *r = { 0, 0, itsHeight, itsWidth };
}

void CBrushPickerPane::PaintLine(Point from, Point to)
{
    PaintBrushLine(itsType, from, to, itsWidth, itsHeight);
}

void CBrushPickerPane::SetBrush(short width, short height, short type)
{
    if (width < 1 || width > kLargestSide || height < 1 || height > kLargestSide || type < 0 || type >= kBrushTypes)
        return;
    itsWidth = width;
    itsHeight = height;
    itsType = type;
    Refresh();
}

void CBrushPickerPane::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // The colour is copied, because info points at a field of the sending swatch. A message
    // without a colour goes on to the base class.
    if (reason == CColourSelectorPane::kColourChanged && info) {
        itsColour = *static_cast<const RGBColor*>(info);
        Refresh();
        return;
    }
    CPane::ProviderChanged(provider, reason, info);
}

Rect CBrushPickerPane::BrushFrame() const
{
    // For a 4 x 4 brush the sides run 0..4, widen to -1..5 and move to 4..10, so the frame lies
    // one pixel outside a footprint that starts at h 5, v 5.
    Rect frame { 0, 0, itsHeight, itsWidth };
    InsetRect(&frame, -1, -1);
    OffsetRect(&frame, 5, 5);
    return frame;
}

void CBrushPickerPane::DrawExampleBrush()
{
    const Rect frame = BrushFrame();
    PenPat(&kGrey);
    FrameRect(&frame);
    PenNormal();
    const Rect handle { frame.bottom, frame.right, short(frame.bottom + kHandleSide),
        short(frame.right + kHandleSide) };
    PaintRect(&handle);
    Rect footprint = frame;
    InsetRect(&footprint, 1, 1);
    PenSize(2, 2);
    RGBForeColor(&itsColour);
    DrawSample(itsType, footprint);
    PenNormal();
    RGBForeColor(&kBlack);
    TextFont(3);
    TextSize(9);
    DrawNumber("h: ", itsWidth, 3, short(height - 14));
    DrawNumber("v: ", itsHeight, 3, short(height - 3));
}

void CBrushPickerPane::Draw(const Rect*)
{
    RGBBackColor(&kWhite);
    const Rect all { 0, 0, height, width };
    EraseRect(&all);
    DrawExampleBrush();
    PenPat(&kGrey);
    MoveTo(kListLeft, 5);
    LineTo(kListLeft, short(height - 5));
    PenNormal();
    PenSize(2, 2);
    for (short type = 0; type < kBrushTypes; ++type) {
        const short top = short(8 + type * kRowHeight);
        const Rect sample { top, short(width - 16), short(top + 10), short(width - 6) };
        DrawSample(type, sample);
        if (type == itsType) {
            PenNormal();
            TextFont(0);
            TextSize(12);
            MoveTo(short(sample.left - 17), short(sample.bottom - 1));
            DrawChar(char(18));
            PenSize(2, 2);
        }
    }
    PenNormal();
}

void CBrushPickerPane::DoClick(Point hitPt, short, long)
{
    const Rect frame = BrushFrame();
    const Rect handle { frame.bottom, frame.right, short(frame.bottom + kHandleSide),
        short(frame.right + kHandleSide) };
    if (PtInRect(hitPt, &handle)) {
        Rect tracked = kSizingArea;
        InsetRect(&tracked, -1, -1);
        // No clamped position can equal -1, so the first pass of the loop takes the mouse wherever
        // it is.
        Point last { -1, -1 };
        while (StillDown()) {
            Point mouse;
            GetMouse(&mouse);
            mouse.h = std::clamp<short>(mouse.h, kSizingArea.left, short(kSizingArea.right - 1));
            mouse.v = std::clamp<short>(mouse.v, kSizingArea.top, short(kSizingArea.bottom - 1));
            if (mouse.h == last.h && mouse.v == last.v)
                continue;
            last = mouse;
            // The 3 leaves a side of at least one pixel after the inset that follows the loop: 4 +
            // 3 = 7, 7 - 4 = 3, and 3 - 2 = 1.
            tracked.right = std::max<short>(mouse.h, short(tracked.left + 3));
            tracked.bottom = std::max<short>(mouse.v, short(tracked.top + 3));
            itsWidth = short(tracked.right - tracked.left);
            itsHeight = short(tracked.bottom - tracked.top);
            Draw(nullptr);
        }
        // tracked includes the one-pixel frame, which comes off here. A last mouse position of h
        // 24 gives a width of 18, and BrushFrame then puts the frame's right edge at 24 again.
        InsetRect(&tracked, 1, 1);
        itsWidth = short(tracked.right - tracked.left);
        itsHeight = short(tracked.bottom - tracked.top);
        Refresh();
        return;
    }
    if (hitPt.h < kListLeft || hitPt.v < 5)
        return;
    // Row n covers v 16n + 5 to 16n + 20, around a sample drawn from 16n + 8: v 40 gives 35 / 16 =
    // 2. Clicks below the fourth row give 4 or more and are ignored.
    const short type = short((hitPt.v - 5) / kRowHeight);
    if (type < kBrushTypes && type != itsType) {
        itsType = type;
        Refresh();
    }
}
