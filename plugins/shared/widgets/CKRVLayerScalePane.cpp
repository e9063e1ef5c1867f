/*
 * Draws a layer stack as a vertical scale from numbers its owner sets. The setters only store, so
 * a change shows at the next Draw, or at once through DrawNow. Draw erases the pane, has LayoutIn
 * turn the layer indices into pixel positions and passes these to DrawMarks, which does the line
 * work. Layers are held as indices from 0, with last as the highest.
 */
#include "shared/widgets/CKRVLayerScalePane.h"

#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "views/C3DPaneBorder.h"
#include "views/CPaneBuffer.h"
#include "views/ToolboxUtilities.h"

#include <algorithm>

extern short gRB;

namespace {

constexpr long kBorderFlags = 0x80;
constexpr long kRulerFrom = 30; // stacks of this many layers get a tick every 2 pixels
constexpr short kTickSpacing = 3;

// Unlike QuickDraw's Line, this takes absolute end points; it leaves the pen at the second, which
// DrawMarks uses to continue a bracket.
void Line(short h0, short v0, short h1, short v1)
{
    MoveTo(h0, v0);
    LineTo(h1, v1);
}

} // namespace

TCL_DEFINE_CLASS_INFO(CKRVLayerScalePane)

CKRVLayerScalePane::~CKRVLayerScalePane() = default;

void CKRVLayerScalePane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CPane::IViewTemp(enclosure, supervisor, viewTemplate);
    MakeBorder();
}

void CKRVLayerScalePane::MakeBorder()
{
    C3DPaneBorder* border = new C3DPaneBorder(kBorderFlags);
    SetBorder(border);
    const Rect margin { -2, -2, 2, 2 };
    border->SetMargin(&margin);
}

void CKRVLayerScalePane::SetCurrent(long layer)
{
    current = SInt32(layer - 1);
}
void CKRVLayerScalePane::SetAbove(long count)
{
    above = SInt32(count);
}
void CKRVLayerScalePane::SetBelow(long count)
{
    below = SInt32(count);
}
void CKRVLayerScalePane::SetCount(long count)
{
    last = SInt32(count - 1);
}

void CKRVLayerScalePane::DrawNow()
{
    Rect frame;
    FrameToQDR(&this->frame, &frame);
    // Draw relies on the pane's port being prepared, which a call from outside an update can't
    // take for granted.
    Prepare(true);
    Draw(&frame);
}

Rect CKRVLayerScalePane::InnerFrame()
{
    Rect r;
    FrameToQDR(&frame, &r);
    InsetRect(&r, 2, 6);
    return r;
}

CKRVLayerScalePane::Layout CKRVLayerScalePane::LayoutIn(const Rect& r, long current, long above, long below, long last)
{
    Layout layout;
    const long H = r.bottom - r.top;
    const long n = last;
    const long x0 = r.left + 6;
    layout.xTick = short(x0 + ((r.right - 5) - x0 - 4) / 3);
    if (n < kRulerFrom) {
        // A frame under 3 pixels high would divide by zero: every layer then gets its tick.
        const long spacing = H / kTickSpacing;
        // Thins the ticks to about 3 pixels apart. With H = 30 and n = 25 there is room for 10, so
        // step is 2 and layers 1, 3, 5... get one.
        const long step = spacing > 0 ? std::max(1L, n / spacing) : 1;
        for (long k = 1; k <= n; k += step)
            layout.ticks.push_back(short(r.top + (k * H) / n));
    } else {
        for (long y = r.top; y <= r.bottom; y += 2)
            layout.ticks.push_back(short(y));
    }
    // Neighbours are cut off at the stack's ends. With H = 60, n = 20, current 5, above 2 and
    // below 3, the offsets are 15, 9 and 24. A bracket whose end is 3 pixels or less from the
    // marker is left out.
    const long yc = r.top + (H * current) / n;
    const long yA = r.top + (std::max(0L, current - above) * H) / n;
    const long yB = r.top + (H * std::min(n, current + below)) / n;
    layout.marker = short(yc);
    layout.above = short(yA);
    layout.below = short(yB);
    layout.lowerBracket = yB > yc + 3 && (yA < yc - 3 || below == 0);
    layout.upperBracket = yA < yc - 3 && (yB > yc + 3 || above == 0);
    return layout;
}

void CKRVLayerScalePane::Draw(const Rect* area)
{
    Rect buffered = *area;
    CPaneBuffer buffer(this, &buffered);
    EraseRect(area);
    // A single layer gives last = 0, by which LayoutIn would divide; the pane then stays erased.
    if (last == 0)
        return;
    const Rect r = InnerFrame();
    DrawSICN(gRB, 1, Point { r.top, r.left });
    DrawSICN(gRB, 2, Point { short(r.bottom - 5), r.left });
    DrawMarks(r, LayoutIn(r, current, above, below, last));
}

void CKRVLayerScalePane::DrawMarks(const Rect& r, const Layout& layout)
{
    const short x0 = short(r.left + 6);
    const short xEnd = short(r.right - 7);
    Line(x0, r.top, xEnd, r.top);
    Line(x0, r.bottom, xEnd, r.bottom);
    for (short y : layout.ticks)
        Line(layout.xTick, y, xEnd, y);

    const short yc = layout.marker;
    toolbox::OwnedRegion marker;
    // The triangle is recorded only when there is a region to receive it, as OpenRgn must be
    // matched by CloseRgn.
    if (marker.get()) {
        OpenRgn();
        MoveTo(short(r.right - 5), yc);
        LineTo(r.right, short(yc - 4));
        LineTo(r.right, short(yc + 4));
        LineTo(short(r.right - 5), yc);
        CloseRgn(marker.get());
        ForeColor(blackColor);
        PaintRgn(marker.get());
    }
    if (layout.lowerBracket) {
        Line(short(r.right - 1), yc, short(r.right - 1), layout.below);
        LineTo(short(r.right - 5), layout.below);
    }
    if (layout.upperBracket) {
        Line(short(r.right - 5), layout.above, short(r.right - 1), layout.above);
        LineTo(short(r.right - 1), yc);
    }
}
