/*
 * Lays out a row or column of panes from a list of split positions, and lets the user drag the
 * bars between them. SizeSplitPanes turns the positions into pane frames; AdjustSplits moves
 * positions until the sizes fit the limits, going through SetSplitPosition, which lays the panes
 * out again each time. Hidden panes stay in the list with their split on that of the pane before,
 * so they take no room. DoClick changes a position directly while the mouse is down and has the
 * panes laid out only at the end. The vectors are indexed from 1 like the panes, and entry 0 is a
 * filler.
 */
#include "controls/CSplitter.h"

#include "foundation/CPtrArray.h"
#include "foundation/CThread.h"
#include "foundation/FailureReporting.h"
#include "toolbox/events/Events.h"
#include "views/CDrawingEnvironment.h"
#include "views/CScrollBar.h"
#include "views/CScrollPane.h"
#include "views/CSizeBox.h"

#include <algorithm>

namespace {

constexpr short kBarThickness = 3;
constexpr short kInitialMinimum = 1;
constexpr short kInitialMaximum = 1000;
// The dark end of a bar's middle line, where the next pane's scroll bar lies.
constexpr short kDarkEnd = 17;
constexpr Pattern kGrey = { { 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55 } };

// Right and bottom are exclusive, as in a QuickDraw rectangle. If the rectangle is empty, the
// result falls on its top or left edge.
Point PinnedTo(const Rect& r, Point p)
{
    return Point { short(std::max<int>(r.top, std::min<int>(p.v, r.bottom - 1))),
        short(std::max<int>(r.left, std::min<int>(p.h, r.right - 1))) };
}

} // namespace

CSplitter::CSplitter(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl, short vEncl,
    SizingOption aHSizing, SizingOption aVSizing, Boolean isVertical, short firstCursorID, short paneCount)
    : CPane(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing)
    , vertical(isVertical)
    , cursorID(firstCursorID)
    , numPanes(paneCount)
{
    if (!(numPanes > 0))
        quorvex_assertion_failed("numPanes > 0", "Shared Bits/Shared sources/CSplitter", __LINE__);
    splits.assign(size_t(numPanes) + 1, 0);
    minimums.assign(size_t(numPanes) + 1, kInitialMinimum);
    maximums.assign(size_t(numPanes) + 1, kInitialMaximum);
    short length = Length();
    for (short i = 1; i <= numPanes; ++i) {
        // The panes become subviews 1 to numPanes in the order made here, and GetNthPane relies on
        // that order.
        auto* pane = new CPane(this, supervisor, 0, 0, 0, 0, vertical ? sizELASTIC : sizFIXEDSTICKY,
            vertical ? sizFIXEDSTICKY : sizELASTIC);
        pane->FitToEnclosure(vertical, !vertical);
        pane->SetWantsClicks(true);
        // Three panes in a length of 400 get splits at 100, 200 and 300. The last of these is not
        // used as an end, since GetSplitPosition answers the full length for the last pane, so
        // that pane runs from 203 to 400.
        splits[size_t(i)] = short(long(length) * i / (numPanes + 1));
    }
    SizeSplitPanes(false);
    SetWantsClicks(true);
}

// ---- Positions and limits ------------------------------------------------------------------------------------

void CSplitter::SetSplitPosition(short position, Boolean refresh, short index)
{
    if (index >= 1 && index <= numPanes)
        splits[size_t(index)] = position;
    SizeSplitPanes(refresh);
}

// Indices outside the panes have meaning here: 0 or less gives the start and numPanes or more the
// full length. Callers may therefore pass on what GetPrevVisPane and GetNextVisPane return when
// they find no pane.
short CSplitter::GetSplitPosition(short index)
{
    if (index <= 0)
        return 0;
    if (index >= numPanes)
        return Length();
    return splits[size_t(index)];
}

void CSplitter::SetMinimumSplits(short index, short size)
{
    if (index >= 1 && index <= numPanes)
        minimums[size_t(index)] = size;
    AdjustSplits(true);
}

void CSplitter::SetMaximumSplits(short index, short size)
{
    if (index >= 1 && index <= numPanes && size > 0)
        maximums[size_t(index)] = size;
    AdjustSplits(true);
}

short CSplitter::GetMaximumSplits(short index)
{
    return index >= 1 && index <= numPanes ? maximums[size_t(index)] : short(0);
}

short CSplitter::GetMinimumSplits(short index)
{
    return index >= 1 && index <= numPanes ? minimums[size_t(index)] : short(0);
}

void CSplitter::SetMinSplitForAll(short size)
{
    for (short i = 1; i <= numPanes; ++i)
        SetMinimumSplits(i, size);
}

void CSplitter::SetMaxSplitForAll(short size)
{
    for (short i = 1; i <= numPanes; ++i)
        SetMaximumSplits(i, size);
}

// With a minimum of 50, a visible pane after it and a scroll bar 16 thick inside, the result is 50
// + 2 + 16 = 68.
short CSplitter::GetAdjMinSplit(short index)
{
    short extra = short((GetNextVisPane(index) <= numPanes ? 2 : 0) + ScrollBarThickness(GetNthPane(index)));
    return short(GetMinimumSplits(index) + extra);
}

short CSplitter::GetAdjMaxSplit(short index)
{
    short extra = short((GetNextVisPane(index) <= numPanes ? 2 : 0) + ScrollBarThickness(GetNthPane(index)));
    return short(GetMaximumSplits(index) + extra);
}

CScrollPane* CSplitter::FirstScrollPane(CPane* pane)
{
    if (!pane || !pane->GetSubviewList())
        return nullptr;
    // Looks at direct subviews only; a scroll pane nested deeper is not found.
    for (long n = 1; n <= pane->CountSubviews(); ++n) {
        if (auto* scroller = dynamic_cast<CScrollPane*>(pane->GetSubviewList()->NthItem(n)))
            return scroller;
    }
    return nullptr;
}

short CSplitter::ScrollBarThickness(CPane* pane) const
{
    CScrollPane* scroller = FirstScrollPane(pane);
    if (!scroller)
        return 0;
    // In a column the horizontal scroll bar takes from a pane's height, in a row the vertical one
    // takes from its width.
    CScrollBar* bar = vertical ? scroller->GetHScrollBar() : scroller->GetVScrollBar();
    if (!bar)
        return 0;
    short barWidth, barHeight;
    bar->GetLengths(&barWidth, &barHeight);
    return vertical ? barHeight : barWidth;
}

// ---- Panes ---------------------------------------------------------------------------------------------------

CPane* CSplitter::GetNthPane(short index)
{
    if (!itsSubviews || index < 1 || index > CountSubviews())
        return nullptr;
    return dynamic_cast<CPane*>(itsSubviews->NthItem(index));
}

CPane* CSplitter::GetLeftPane()
{
    return GetNthPane(1);
}

CPane* CSplitter::GetTopPane()
{
    return GetNthPane(1);
}

CPane* CSplitter::GetRightPane()
{
    return GetNthPane(numPanes);
}

CPane* CSplitter::GetBottomPane()
{
    return GetNthPane(numPanes);
}

Boolean CSplitter::IsSplitPaneVisible(short index)
{
    CPane* pane = GetNthPane(index);
    return pane && pane->IsVisible();
}

short CSplitter::CountVisPanes()
{
    short count = 0;
    for (short i = 1; i <= numPanes; ++i)
        count = short(count + (IsSplitPaneVisible(i) ? 1 : 0));
    return count;
}

// Called with 0 it finds the first visible pane. Callers test the result against numPanes to learn
// whether there is one.
short CSplitter::GetNextVisPane(short index)
{
    for (short i = short(index + 1); i <= numPanes; ++i) {
        if (IsSplitPaneVisible(i))
            return i;
    }
    return short(numPanes + 2);
}

// Called with numPanes + 1 it finds the last visible pane. For an index of 1 or less it answers
// index - 1, which callers treat as no pane.
short CSplitter::GetPrevVisPane(short index)
{
    if (index - 1 < 1)
        return short(index - 1);
    for (short i = short(index - 1); i >= 1; --i) {
        if (IsSplitPaneVisible(i))
            return i;
    }
    return 0;
}

short CSplitter::PaneStart(short index)
{
    if (index == 1)
        return 0;
    short previous = GetPrevVisPane(index);
    return previous < 1 ? short(1) : short(GetSplitPosition(previous) + kBarThickness);
}

short CSplitter::PaneSize(CPane* pane) const
{
    short paneWidth, paneHeight;
    pane->GetLengths(&paneWidth, &paneHeight);
    return vertical ? paneHeight : paneWidth;
}

// ---- Layout --------------------------------------------------------------------------------------------------

void CSplitter::SizeSplitPanes(Boolean refresh)
{
    if (!itsSubviews || CountSubviews() == 0)
        return;
    bool changed = false;
    for (short i = 1; i <= numPanes; ++i) {
        CPane* pane = GetNthPane(i);
        if (!pane)
            continue;
        short start = PaneStart(i);
        LongRect paneFrame, here;
        pane->GetFrame(&paneFrame);
        Rect windowRect;
        // The pane's frame is in its own coordinates; going through the window's gives its place
        // within the splitter, to be compared with start.
        pane->FrameToWindR(&paneFrame, &windowRect);
        WindToFrameR(&windowRect, &here);
        long lead = vertical ? here.top : here.left;
        if (lead != start) {
            if (vertical)
                pane->Place(short(here.left), start, false);
            else
                pane->Place(start, short(here.top), false);
            changed = true;
        }
        // A hidden pane's split follows the one before it, so that it has no size.
        short size = short(std::max(0, GetSplitPosition(i) - start));
        short delta = short(size - PaneSize(pane));
        if (delta != 0) {
            // Only the right or bottom member carries the change, so the leading edge placed above
            // stays where it is.
            Rect change { 0, 0, short(vertical ? delta : 0), short(vertical ? 0 : delta) };
            pane->ChangeSize(&change, false);
            changed = true;
        }
        CPane* next = GetNthPane(short(i + 1));
        // Set before the loop reaches that pane, so a run of hidden panes passes the same position
        // along. The test against numPanes keeps a subview added after the panes from writing past
        // the vector.
        if (next && !next->IsVisible() && i + 1 <= numPanes)
            splits[size_t(i + 1)] = GetSplitPosition(i);
    }
    if (changed && refresh)
        Refresh();
}

void CSplitter::MoveSplit(short index, short delta, Boolean refresh)
{
    SetSplitPosition(short(GetSplitPosition(index) + delta), refresh, index);
}

// First stretches the last visible pane to the full length, then fits sizes in two passes. Since a
// move lays the panes out at once, the next size read is the current one. The second pass leaves
// out the last visible pane, so that pane takes up whatever the limits of the others leave over.
void CSplitter::AdjustSplits(Boolean refresh)
{
    short last = GetPrevVisPane(short(numPanes + 1));
    if (last >= 1)
        SetSplitPosition(Length(), refresh, last);
    if (CountVisPanes() < 2)
        return;
    short first = GetNextVisPane(0);
    // Backward, a pane is fitted by moving the split before it. With a length of 400, a last pane
    // of 30 and a minimum of 50, the split goes from 367 to 347 and the pane then runs from 350 to
    // 400.
    for (short i = last; i > first; i = GetPrevVisPane(i)) {
        short s = PaneSize(GetNthPane(i));
        short maximum = GetAdjMaxSplit(i), minimum = GetAdjMinSplit(i);
        if (s > maximum)
            MoveSplit(GetPrevVisPane(i), short(s - maximum), refresh);
        else if (s < minimum)
            MoveSplit(GetPrevVisPane(i), short(s - minimum), refresh);
    }
    // Forward, a pane is fitted by moving its own end, which passes the difference on to the next
    // visible pane, checked in its turn.
    for (short i = first; i < last; i = GetNextVisPane(i)) {
        short s = PaneSize(GetNthPane(i));
        short maximum = GetAdjMaxSplit(i), minimum = GetAdjMinSplit(i);
        if (s > maximum)
            MoveSplit(i, short(maximum - s), refresh);
        else if (s < minimum)
            MoveSplit(i, short(minimum - s), refresh);
    }
}

void CSplitter::ChangeSize(const Rect* delta, Boolean redraw)
{
    // The base class has to take the new size first, because AdjustSplits reads it through
    // Length().
    CPane::ChangeSize(delta, redraw);
    AdjustSplits(redraw);
    if (redraw)
        Refresh();
}

// ---- Showing and hiding --------------------------------------------------------------------------------------

void CSplitter::ShowSplitPane(short index)
{
    CPane* pane = GetNthPane(index);
    if (!pane)
        return;
    pane->Show();
    // The pane comes back with no size; this opens it toward its minimum at the cost of its
    // neighbours.
    AdjustSplits(false);
    short previous = GetPrevVisPane(index);
    // A size box in the pane before means that pane was the last visible one until now, so the box
    // moves on to the pane just shown.
    if (previous >= 1 && RemoveSizeBox(previous))
        AddSizeBox(index);
    Refresh();
}

void CSplitter::HideSplitPane(short index)
{
    CPane* pane = GetNthPane(index);
    if (!pane)
        return;
    // Read before the pane is hidden, as are the tests for first and last below, since they look
    // for this pane among the visible ones.
    short previous = GetPrevVisPane(index);
    if (GetNextVisPane(0) == index) {
        pane->Hide();
        // At -3 the three lines of the bar end just before the splitter's start, so it is neither
        // seen nor hit.
        SetSplitPosition(-kBarThickness, true, index);
    } else if (GetPrevVisPane(short(numPanes + 1)) == index) {
        pane->Hide();
        SetSplitPosition(Length(), true, previous);
    } else {
        short position = GetSplitPosition(index);
        short half = short(PaneSize(pane) / 2);
        pane->Hide();
        // Both splits meet in the middle of the pane, so its two neighbours share the space. A
        // pane from 103 to 200 has size 97 and half 48: both splits go to 152, the pane before
        // gains 52 and the one after, now starting at 155, gains 48.
        SetSplitPosition(short(position - half), true, index);
        SetSplitPosition(short(position - half), true, previous);
    }
    AdjustSplits(true);
    // If the box went with the hidden pane, the pane that is now the last visible one gets it.
    if (RemoveSizeBox(index)) {
        short last = GetPrevVisPane(short(numPanes + 1));
        if (last >= 1)
            AddSizeBox(last);
    }
}

// ---- Size box ------------------------------------------------------------------------------------------------

void CSplitter::AddSizeBox(short index)
{
    CScrollPane* scroller = FirstScrollPane(GetNthPane(index));
    if (!scroller)
        return;
    scroller->SetSizeBox(new CSizeBox(scroller, scroller));
    if (index != numPanes) {
        // A scroll pane outside the last pane is made one pixel narrower while it holds the box.
        // RemoveSizeBox gives that pixel back, so the two must stay matched or the width would
        // drift.
        Rect inward { 0, 0, 0, -1 };
        scroller->ChangeSize(&inward, true);
    }
}

Boolean CSplitter::RemoveSizeBox(short index)
{
    CScrollPane* scroller = FirstScrollPane(GetNthPane(index));
    if (!scroller || !scroller->GetSizeBox())
        return false;
    delete scroller->GetSizeBox();
    // The scroll pane must not keep a pointer to the deleted box.
    scroller->SetSizeBox(nullptr);
    if (index != numPanes) {
        Rect outward { 0, 0, 0, 1 };
        scroller->ChangeSize(&outward, true);
    }
    return true;
}

// ---- Bars ----------------------------------------------------------------------------------------------------

short CSplitter::PtInWhichSplitBar(Point point)
{
    short c = Along(point);
    for (short i = 1; i <= numPanes; ++i) {
        short position = GetSplitPosition(i);
        // Covers the three lines of the bar. Where a hidden pane's bar lies on the one before it,
        // the lowest index wins, so the visible pane's bar is found.
        if (position <= c && c <= position + 2)
            return i;
    }
    return 0;
}

Rect CSplitter::BarRect(short position)
{
    LongRect bar = frame;
    if (vertical) {
        bar.top = frame.top + position;
        bar.bottom = bar.top + kBarThickness;
    } else {
        bar.left = frame.left + position;
        bar.right = bar.left + kBarThickness;
    }
    Rect qd;
    FrameToQDR(&bar, &qd);
    return qd;
}

void CSplitter::DrawSplitBar(short index)
{
    Rect bar = BarRect(GetSplitPosition(index));
    // One line of the bar: offset from its leading edge, from along the splitter's length to its end.
    auto line = [this, &bar](short offset, short from, short to) {
        if (vertical) {
            MoveTo(short(bar.left + from), short(bar.top + offset));
            LineTo(short(bar.left + to - 1), short(bar.top + offset));
        } else {
            MoveTo(short(bar.left + offset), short(bar.top + from));
            LineTo(short(bar.left + offset), short(bar.top + to - 1));
        }
    };
    short length = vertical ? short(bar.right - bar.left) : short(bar.bottom - bar.top);
    // On a bar 100 long the middle line is light from 0 to 83 and dark for the last 17 pixels.
    short lightEnd = short(std::max(0, length - kDarkEnd));
    line(0, 0, length);
    line(1, lightEnd, length);
    ForeColor(whiteColor);
    line(1, 0, lightEnd);
    ForeColor(blackColor);
    line(2, 0, length);
}

void CSplitter::TouchFramePixel(short position, short penMode)
{
    // One pixel before the splitter's frame across the split axis, level with the middle one of
    // the bar's three lines.
    LongPt at = vertical ? LongPt { frame.top + position + 1, frame.left - 1 }
                         : LongPt { frame.top - 1, frame.left + position + 1 };
    Point inWindow;
    FrameToWind(&at, &inWindow);
    CGrafPtr port = GetMacPort();
    if (!port)
        return;
    CDrawingEnvironment saved;
    SetPort(port);
    // Window coordinates are valid for drawing only with the origin at 0, 0. The clip is opened
    // wide because the pixel lies outside this pane and would otherwise be cut off.
    SetOrigin(0, 0);
    Rect whole { -32000, -32000, 32000, 32000 };
    ClipRect(&whole);
    PenNormal();
    PenMode(penMode);
    ForeColor(blackColor);
    MoveTo(inWindow.h, inWindow.v);
    LineTo(inWindow.h, inWindow.v);
}

void CSplitter::Draw(const Rect*)
{
    PenNormal();
    if (numPanes < 2)
        return;
    for (short i = 1; i < numPanes; ++i) {
        DrawSplitBar(i);
        TouchFramePixel(GetSplitPosition(i), patBic);
        // TouchFramePixel draws with another origin and clip, so the pane is prepared again before
        // the next bar.
        Prepare(true);
    }
}

void CSplitter::DrawDragBar(short position)
{
    Rect bar = BarRect(position);
    PenNormal();
    PenPat(&kGrey);
    // Drawing a second time at the same position takes the bar away again, so calls in a drag have
    // to come in pairs with the same position.
    PenMode(patXor);
    PaintRect(&bar);
    PenNormal();
}

// ---- Dragging ------------------------------------------------------------------------------------------------

void CSplitter::DoClick(Point hitPt, short, long)
{
    LongPt inFrame;
    QDToFrame(hitPt, &inFrame);
    short bar = PtInWhichSplitBar(Point { short(inFrame.v), short(inFrame.h) });
    short next = GetNextVisPane(bar);
    // The bar of the last visible pane has no pane after it to trade space with, so it cannot be
    // dragged.
    if (bar == 0 || next > numPanes)
        return;
    short previous = GetPrevVisPane(bar);
    // Each limit is the tighter one of the two panes at the bar. With two panes in a length of
    // 400, minimums of 50, maximums of 1000 and no scroll bars, low is 0 + 52 = 52 and high is 400
    // - 50 - 3 = 347.
    short low = short(std::max(GetSplitPosition(previous) + GetAdjMinSplit(bar),
        GetSplitPosition(next) - GetAdjMaxSplit(next) - kBarThickness));
    short high = short(std::min(GetSplitPosition(next) - GetAdjMinSplit(next) - kBarThickness,
        GetSplitPosition(previous) + GetAdjMaxSplit(bar)));
    const short start = GetSplitPosition(bar);
    // The limits of the mouse: those of the bar, shifted by where on the bar the click fell.
    Rect whole;
    FrameToQDR(&frame, &whole);
    short offset = short((vertical ? hitPt.v - whole.top : hitPt.h - whole.left) - start);
    Rect limits = whole;
    if (vertical) {
        limits.top = short(whole.top + low + offset);
        // The 1 is added because PinnedTo takes the far edge as exclusive; without it the bar
        // would stop a pixel short of high.
        limits.bottom = short(whole.top + high + offset + 1);
    } else {
        limits.left = short(whole.left + low + offset);
        limits.right = short(whole.left + high + offset + 1);
    }
    Prepare(true);
    DrawDragBar(start);
    Point last = PinnedTo(limits, hitPt);
    while (WaitMouseUp()) {
        // Other threads may run during the Yield below and change the drawing state, so it is set
        // up afresh on each turn.
        Prepare(false);
        Point mouse;
        GetMouse(&mouse);
        Point pinned = PinnedTo(limits, mouse);
        short moved = short(Along(pinned) - Along(last));
        if (moved != 0) {
            DrawDragBar(GetSplitPosition(bar));
            // Written straight into the vector, because SetSplitPosition would lay out the panes
            // at each step. The grey bar is erased before this line and drawn after it, as both
            // calls take their position from here.
            splits[size_t(bar)] = short(splits[size_t(bar)] + moved);
            DrawDragBar(GetSplitPosition(bar));
            last = pinned;
        }
        CThread::Yield(0);
    }
    Prepare(true);
    // The last grey bar is not erased by a second XOR; the solid bar drawn at the same position
    // covers its three lines.
    Draw(&whole);
    if (GetSplitPosition(bar) != start) {
        SizeSplitPanes(true);
        // Fills the pixel of the surrounding frame that was cleared for the bar's old position.
        TouchFramePixel(start, patCopy);
    }
}

void CSplitter::AdjustCursor(Point where, RgnHandle)
{
    LongPt inFrame;
    WindToFrame(where, &inFrame);
    if (PtInWhichSplitBar(Point { short(inFrame.v), short(inFrame.h) }) == 0) {
        InitCursor();
        return;
    }
    // A row uses the cursor resource that follows the column's. If the resource cannot be loaded,
    // the cursor stays as it is.
    if (CursHandle cursor = GetCursor(vertical ? cursorID : short(cursorID + 1)))
        SetCursor(*cursor);
}
