/*
 * Scrolls a panorama by its scroll bars or the mouse wheel and keeps the bars in step with it.
 * Control values are 16-bit, so positions are divided by a unit per axis that AdjustScrollMax
 * derives from the extent. A bar part becomes a distance in PartDelta, DoScroll moves the
 * panorama, then AdjustScrollMax and Calibrate bring the bars up to date, in that order. Extents,
 * spans and units are cached between those calls, so a change in the panorama's size or extent
 * needs AdjustScrollMax before the next scroll.
 */
#include "views/CScrollPane.h"

#include "foundation/CStream.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "views/CPanorama.h"
#include "views/CScrollBar.h"
#include "views/CSizeBox.h"
#include "views/CWindow.h"

#include <algorithm>
#include <cstdlib>

TCL_DEFINE_CLASS_INFO(CScrollPane)

namespace {

constexpr short kBarThickness = 16;
// Where both bars or a bar and the size box meet, the bar stops short by this much.
constexpr short kCorner = 15;
constexpr long kLargestBarValue = 32767;
constexpr UInt32 kPageDelayTicks = 10;

short TemplateWord(const char* bytes, int offset)
{
    return toolbox::LoadSignedBE16(bytes + offset);
}

// Panorama units per bar value, so that the extent fits a control value; never below 1, so an empty, inverted
// or one-pixel extent still divides safely.
short UnitFor(long extent)
{
    // An extent of 100000 gives 100000 / 32767 + 1 = 4 units per bar value, so the bar needs
    // values up to 25000 only.
    return short(std::clamp(std::max(extent, 0L) / kLargestBarValue + 1, 1L, kLargestBarValue));
}

// Rounds down to a whole bar value; a negative position shows as 0.
short BarValue(long units, short unit)
{
    return short(std::clamp(units / unit, 0L, kLargestBarValue));
}

// Arrow steps scrolled by one notch of the mouse wheel.
constexpr int kWheelStepsPerNotch = 3;

bool IsModalClass(WindowClass kind)
{
    return kind == kAlertWindowClass || kind == kMovableAlertWindowClass || kind == kModalWindowClass
        || kind == kMovableModalWindowClass;
}

// The innermost visible scroll pane holding the point (window coordinates) among the view and its subviews.
CScrollPane* ScrollPaneAt(CView* view, Point where)
{
    CScrollPane* found = nullptr;
    while (view) {
        if (auto* pane = dynamic_cast<CScrollPane*>(view))
            found = pane;
        CView* inner = nullptr;
        // Goes from the last subview to the first and enters the first visible one that holds the
        // point. The walk never backs out of it, so found stays at the last scroll pane passed on
        // the way down.
        for (long n = view->CountSubviews(); n >= 1 && !inner; --n) {
            CView* subview = view->GetNthSubview(n);
            if (subview && subview->IsVisible() && subview->Contains(where))
                inner = subview;
        }
        view = inner;
    }
    return found;
}

// The wheel scrolls the pane under the pointer as its arrows do, unless a modal window in front takes the mouse.
void ScrollWithWheel(Point where, SInt16 notches, bool sideways, UInt16)
{
    WindowRef hit = nullptr;
    if (FindWindow(where, &hit) != inContent || !hit)
        return;
    WindowClass frontClass = 0;
    WindowRef front = FrontNonFloatingWindow();
    // Only a modal window in front of the one hit blocks the wheel; a pane inside the modal window
    // itself still scrolls.
    if (front && front != hit && GetWindowClass(front, &frontClass) == noErr && IsModalClass(frontClass))
        return;
    CWindow* window = GetTCLWindowFromMacWindow(hit);
    CScrollPane* pane = window ? ScrollPaneAt(window, window->GlobalToWindow(where)) : nullptr;
    if (!pane)
        return;
    const short part = notches < 0 ? kControlUpButtonPart : kControlDownButtonPart;
    // Two notches make six arrow steps, each limited to the panorama's ends on its own.
    for (int step = 0; step < std::abs(int(notches)) * kWheelStepsPerNotch; ++step) {
        if (sideways)
            pane->DoHorizScroll(part);
        else
            pane->DoVertScroll(part);
    }
}

// Exists only for its initializer, which installs the handler during static initialization.
const bool kWheelHandlerInstalled = (toolbox::SetMouseWheelHandler(ScrollWithWheel), true);

} // namespace

CScrollPane::CScrollPane()
    : CPane()
    , itsPanorama(nullptr)
    , itsHorizSBar(nullptr)
    , itsVertSBar(nullptr)
    , itsSizeBox(nullptr)
    , hExtent(0)
    , vExtent(0)
    , hUnit(1)
    , vUnit(1)
    , hSpan(0)
    , vSpan(0)
    , hStep(1)
    , vStep(1)
    , hOverlap(1)
    , vOverlap(1)
    , lastThumbValue(0)
{
    wantsClicks = true;
}

CScrollPane::CScrollPane(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl,
    short vEncl, SizingOption aHSizing, SizingOption aVSizing, Boolean hasHoriz, Boolean hasVert, Boolean hasSizeBox)
    : CScrollPane()
{
    IScrollPane(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing, hasHoriz, hasVert,
        hasSizeBox);
}

void CScrollPane::IScrollPane(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl,
    short vEncl, SizingOption aHSizing, SizingOption aVSizing, Boolean hasHoriz, Boolean hasVert, Boolean hasSizeBox)
{
    IPane(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing);
    wantsClicks = true;
    MakeScrollBars(hasHoriz, hasVert, hasSizeBox);
}

void CScrollPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CPane::IViewTemp(enclosure, supervisor, viewTemplate);
    // Big-endian 16-bit words at byte offsets 22 to 34: two steps, two overlaps, then flags for
    // the horizontal bar, the vertical bar and the size box.
    hStep = TemplateWord(viewTemplate, 22);
    vStep = TemplateWord(viewTemplate, 24);
    hOverlap = TemplateWord(viewTemplate, 26);
    vOverlap = TemplateWord(viewTemplate, 28);
    MakeScrollBars(TemplateWord(viewTemplate, 30) != 0, TemplateWord(viewTemplate, 32) != 0,
        TemplateWord(viewTemplate, 34) != 0);
}

void CScrollPane::MakeScrollBars(Boolean hasHoriz, Boolean hasVert, Boolean hasSizeBox)
{
    // Width, height and frame must be set by now. A pane 200 wide and 100 high with both bars gets
    // a horizontal bar 185 long and a vertical one 85 long.
    short corner = hasSizeBox || (hasHoriz && hasVert) ? kCorner : 0;
    if (hasHoriz) {
        itsHorizSBar = new CScrollBar(this, this, HORIZONTAL, short(width - corner), short(frame.left),
            short(frame.bottom - kBarThickness));
        // The action procedure finds this pane as the bar's supervisor, the second argument above.
        itsHorizSBar->SetActionProc(sSBarActionProc);
    }
    if (hasVert) {
        itsVertSBar = new CScrollBar(
            this, this, VERTICAL, short(height - corner), short(frame.right - kBarThickness), short(frame.top));
        itsVertSBar->SetActionProc(sSBarActionProc);
    }
    if (hasSizeBox)
        itsSizeBox = new CSizeBox(this, this);
    lastThumbValue = 0;
}

// ---- The panorama, steps and overlaps ------------------------------------------------------------------------

void CScrollPane::InstallPanorama(CPanorama* panorama)
{
    itsPanorama = panorama;
    if (panorama)
        panorama->SetScrollPane(this);
    // Units and maximums come first: Calibrate divides by the units, and the Control Manager holds
    // a value to the maximum. Without a panorama both calls return at once and leave the bars as
    // they are.
    AdjustScrollMax();
    Calibrate();
}

void CScrollPane::SetSteps(short aHStep, short aVStep)
{
    hStep = aHStep;
    vStep = aVStep;
}

void CScrollPane::GetSteps(short* aHStep, short* aVStep)
{
    *aHStep = hStep;
    *aVStep = vStep;
}

void CScrollPane::SetOverlaps(short aHOverlap, short aVOverlap)
{
    hOverlap = aHOverlap;
    vOverlap = aVOverlap;
}

void CScrollPane::GetSpans(short* aHSpan, short* aVSpan) const
{
    *aHSpan = hSpan;
    *aVSpan = vSpan;
}

void CScrollPane::GetUnits(short* aHUnit, short* aVUnit) const
{
    *aHUnit = hUnit;
    *aVUnit = vUnit;
}

void CScrollPane::GetOverlaps(short* aHOverlap, short* aVOverlap) const
{
    *aHOverlap = hOverlap;
    *aVOverlap = vOverlap;
}

// ---- Keeping the bars in step --------------------------------------------------------------------------------

void CScrollPane::AdjustScrollMax()
{
    if (!itsPanorama)
        return;
    itsPanorama->GetExtent(&hExtent, &vExtent);
    itsPanorama->GetFrameSpan(&hSpan, &vSpan);
    hUnit = UnitFor(hExtent);
    vUnit = UnitFor(vExtent);
    // A step below the unit could scroll without moving the thumb: with a unit of 4, a step of 1
    // would take four clicks to change the bar by one.
    hStep = std::max(hStep, hUnit);
    vStep = std::max(vStep, vUnit);
    long hPosition, vPosition;
    itsPanorama->GetFramePosition(&hPosition, &vPosition);
    // The maximum never cuts off the current position, so a panorama scrolled past its end keeps its thumb.
    if (itsHorizSBar)
        itsHorizSBar->SetMaxValue(BarValue(std::max(hExtent - hSpan, hPosition), hUnit));
    // With an extent of 1000, a span of 300 and a unit of 1, the maximum is 700; at position 750
    // it is 750.
    if (itsVertSBar)
        itsVertSBar->SetMaxValue(BarValue(std::max(vExtent - vSpan, vPosition), vUnit));
}

void CScrollPane::Calibrate()
{
    if (!itsPanorama)
        return;
    long hPosition, vPosition;
    itsPanorama->GetFramePosition(&hPosition, &vPosition);
    if (itsHorizSBar)
        itsHorizSBar->SetValue(BarValue(hPosition, hUnit));
    if (itsVertSBar)
        itsVertSBar->SetValue(BarValue(vPosition, vUnit));
}

// ---- Scrolling -----------------------------------------------------------------------------------------------

long CScrollPane::PartDelta(short whichPart, short step, short span, short overlap, long extent, long framePosition,
    short unit, CScrollBar* bar)
{
    // Negative distances go toward the start. The result is cut to what is left in that direction,
    // so 0 means there is nothing to scroll.
    long delta = 0;
    switch (whichPart) {
    case kControlUpButtonPart:
        delta = -step;
        break;
    case kControlDownButtonPart:
        delta = step;
        break;
    case kControlPageUpPart:
        // A page is the span less the overlap, so some of the old view stays visible: 300 with an
        // overlap of 20 moves 280. An overlap as large as the span still moves 1.
        delta = -std::max(long(span) - overlap, 1L);
        break;
    case kControlPageDownPart:
        delta = std::max(long(span) - overlap, 1L);
        break;
    case kControlIndicatorPart:
        if (bar) {
            short value = bar->GetValue();
            delta = long(value - lastThumbValue) * unit;
            // Remembers the value so that the next call in the same drag adds only the new travel:
            // from 10 to 14 with a unit of 4 is 16, and a call without movement is 0.
            lastThumbValue = value;
        }
        break;
    default:
        return 0;
    }
    if (delta >= 0) {
        // With an extent of 1000, a span of 300 and position 650, the room is 50, so a page of 280
        // becomes 50. Past the end the room is negative and a forward scroll does nothing rather
        // than jump back.
        long room = extent - framePosition - span;
        return room < 0 ? 0 : std::min(delta, room);
    }
    return std::max(delta, -framePosition);
}

void CScrollPane::DoHorizScroll(short whichPart)
{
    if (!itsPanorama)
        return;
    short stepH, stepV;
    // Arrow steps come from the panorama here, not straight from hStep.
    itsPanorama->GetSteps(&stepH, &stepV);
    long hPosition, vPosition;
    itsPanorama->GetFramePosition(&hPosition, &vPosition);
    long delta = PartDelta(whichPart, stepH, hSpan, hOverlap, hExtent, hPosition, hUnit, itsHorizSBar);
    if (delta == 0)
        return;
    DoScroll(delta, 0);
    // Scrolling may change the extent or the position, so the bars are set from what the panorama
    // reports now, not from the distance asked for.
    AdjustScrollMax();
    Calibrate();
    if (itsHorizSBar)
        itsHorizSBar->Prepare(true);
}

void CScrollPane::DoVertScroll(short whichPart)
{
    if (!itsPanorama)
        return;
    short stepH, stepV;
    itsPanorama->GetSteps(&stepH, &stepV);
    // Ten ticks, a sixth of a second, slow down paging while the mouse is held in the bar. The
    // wait comes before the position is read.
    if (whichPart == kControlPageUpPart || whichPart == kControlPageDownPart)
        Delay(kPageDelayTicks, nullptr);
    long hPosition, vPosition;
    itsPanorama->GetFramePosition(&hPosition, &vPosition);
    long delta = PartDelta(whichPart, stepV, vSpan, vOverlap, vExtent, vPosition, vUnit, itsVertSBar);
    if (delta == 0)
        return;
    DoScroll(0, delta);
    AdjustScrollMax();
    Calibrate();
    if (itsVertSBar)
        itsVertSBar->Prepare(true);
}

void CScrollPane::DoThumbDrag(short hDelta, short vDelta)
{
    if (!itsPanorama)
        return;
    long hPosition, vPosition;
    itsPanorama->GetFramePosition(&hPosition, &vPosition);
    // A thumb at either end goes to the very end, whatever the unit rounded away.
    auto scrollBy = [](CScrollBar* bar, short delta, long extent, short span, long position, short unit) -> long {
        // A delta of 0 leaves that axis alone, even when its thumb stands at an end.
        if (delta == 0 || !bar)
            return 0;
        short value = bar->GetValue();
        if (value == bar->GetMinValue())
            return -position;
        // With an extent of 100003, a span of 300 and a unit of 4, the maximum is 24925, which
        // stands for 99700; the real end is 99703. Going by the unit would leave the last 3 out of
        // reach.
        if (value == bar->GetMaxValue())
            return std::max(extent - span - position, 0L);
        return long(delta) * unit;
    };
    long h = scrollBy(itsHorizSBar, hDelta, hExtent, hSpan, hPosition, hUnit);
    long v = scrollBy(itsVertSBar, vDelta, vExtent, vSpan, vPosition, vUnit);
    if (h != 0 || v != 0)
        DoScroll(h, v);
}

void CScrollPane::DoScroll(long hDelta, long vDelta)
{
    if (itsPanorama)
        itsPanorama->Scroll(hDelta, vDelta, true);
}

void CScrollPane::SetInitialClickPosition(short value)
{
    lastThumbValue = value;
}

// ---- Geometry ------------------------------------------------------------------------------------------------

void CScrollPane::GetInterior(LongRect* interior) const
{
    *interior = frame;
    // The inset of 1 and the corner of 15 add up to the bar's thickness of 16: with the frame's
    // bottom at 100, the interior ends at 84, where the horizontal bar begins. A size box without
    // bars takes nothing away.
    InsetLongRect(interior, 1, 1);
    if (itsHorizSBar)
        interior->bottom -= kCorner;
    if (itsVertSBar)
        interior->right -= kCorner;
}

void CScrollPane::ChangeSize(const Rect* delta, Boolean redraw)
{
    // The new size has to be in place first, since the spans read next depend on it.
    CPane::ChangeSize(delta, redraw);
    AdjustScrollMax();
    Calibrate();
}

// ---- Streams -------------------------------------------------------------------------------------------------

void CScrollPane::PutTo(CStream& stream)
{
    // GetFrom reads these flags and the four shorts in the same order; a change here must be made
    // there too.
    stream << Boolean(itsHorizSBar != nullptr) << Boolean(itsVertSBar != nullptr) << Boolean(itsSizeBox != nullptr);
    stream << Boolean(itsSizeBox && itsSizeBox->GetSmallIcon());
    stream << hStep << vStep << hOverlap << vOverlap;
    {
        // The bars, the box and the panorama are not written as subviews: reading makes the bars and box anew
        // and the panorama follows as an object of its own.
        CPtrArray<CView>* subviews = itsSubviews;
        itsSubviews = nullptr;
        // Puts the subviews back when the block ends, also if writing fails; otherwise the pane
        // would lose them.
        ScopeGuard restore([this, subviews] { itsSubviews = subviews; });
        CPane::PutTo(stream);
    }
    PutObject(stream, itsPanorama);
}

void CScrollPane::GetFrom(CStream& stream)
{
    Boolean hasHoriz, hasVert, hasSizeBox, smallIcon;
    stream >> hasHoriz >> hasVert >> hasSizeBox >> smallIcon;
    stream >> hStep >> vStep >> hOverlap >> vOverlap;
    // Restores the pane's size and frame, from which MakeScrollBars places the bars.
    CPane::GetFrom(stream);
    itsPanorama = nullptr;
    // MakeScrollBars sets only the pointers its flags ask for, so the others must be null already.
    itsHorizSBar = itsVertSBar = nullptr;
    itsSizeBox = nullptr;
    MakeScrollBars(hasHoriz, hasVert, hasSizeBox);
    if (itsSizeBox)
        itsSizeBox->SetSmallIcon(smallIcon);
    CPanorama* panorama;
    // Has to be set before GetObject, so that the panorama is read with this pane as its
    // enclosure.
    gIOEnclosure = this;
    GetObject(stream, panorama);
    if (panorama)
        InstallPanorama(panorama);
    else
        AdjustScrollMax();
}
