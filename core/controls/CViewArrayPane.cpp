/*
 * Lays subviews out in the cells of a table by using the subview list itself as the table's array.
 * Adding, removing and scrolling all end in PositionSubviews, which sizes the rows and moves each
 * pane onto its cell. Drawing runs the other way: DrawAll draws the table alone, and DrawCell
 * finds the pane that belongs to a cell and has it draw itself. Both directions rely on the same
 * row-major numbering.
 */
#include "controls/CViewArrayPane.h"

#include "views/CWindow.h"

TCL_DEFINE_CLASS_INFO(CViewArrayPane)

namespace {
constexpr SizingOption kArraySizing = SizingOption(5);
} // namespace

CViewArrayPane::CViewArrayPane() = default;

// Callers pass 0 or 5 in the last two places: they stand for the place in the enclosure, as they always have.
CViewArrayPane::CViewArrayPane(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short, short,
    SizingOption hPlace, SizingOption vPlace)
    : CBetterArrayPane(enclosure, supervisor, aWidth, aHeight, short(hPlace), short(vPlace), kArraySizing, kArraySizing)
{
}

void CViewArrayPane::AddSubview(CView* view)
{
    CBetterArrayPane::AddSubview(view);
    // The array is set once, as soon as a subview list exists; an array that is already there is
    // kept.
    if (!GetArray() && GetSubviewList())
        SetArray(GetSubviewList(), false);
    PositionSubviews();
}

void CViewArrayPane::RemoveSubview(CView* view)
{
    CBetterArrayPane::RemoveSubview(view);
    PositionSubviews();
}

void CViewArrayPane::PositionSubviews()
{
    const long count = CountSubviews();
    // At least one column, so that the divisions below cannot divide by zero.
    const short columns = std::max<short>(GetColCount(), 1);
    for (long i = 0; i < count; ++i) {
        auto* pane = dynamic_cast<CPane*>(GetNthSubview(i + 1));
        if (!pane)
            continue;
        // With 3 columns, i = 4 lands in row 1, column 1.
        const Point cell { short(i / columns), short(i % columns) };
        short paneWidth, paneHeight;
        pane->GetLengths(&paneWidth, &paneHeight);
        // The row is sized before its cell rectangle is read, and earlier rows were sized in
        // earlier turns. A pane 20 high with a border of 1 needs a row of 21.
        if (cell.v < GetRowCount() && GetRowHeight(cell.v) != paneHeight + rowBorderWidth)
            SetRowHeight(cell.v, short(paneHeight + rowBorderWidth));
        LongRect cellRect;
        GetCellRect(cell, &cellRect);
        pane->PlaceLong(cellRect.left, cellRect.top, true);
        pane->CalcFrame();
        pane->CalcAperture();
        pane->Refresh();
    }
}

CView* CViewArrayPane::SubviewOfCell(Point cell) const
{
    // The reverse of the numbering in PositionSubviews, counted from 1: with 3 columns, row 2,
    // column 1 is subview 8. Cells past the last subview give null.
    const long index = long(cell.v) * std::max<short>(GetColCount(), 1) + cell.h + 1;
    return index >= 1 && index <= CountSubviews() ? GetNthSubview(index) : nullptr;
}

// Subviews draw only through their cells.
void CViewArrayPane::DrawCell(Point cell, const Rect*)
{
    auto* pane = dynamic_cast<CPane*>(SubviewOfCell(cell));
    if (!pane || !pane->ReallyVisible())
        return;
    pane->Prepare(true);
    LongRect paneFrame;
    pane->GetFrame(&paneFrame);
    Rect inWindow;
    pane->FrameToWindR(&paneFrame, &inWindow);
    pane->DrawAll(&inWindow);
    // The pane made its own drawing state current; the table's must be back before the next cell
    // is drawn.
    Prepare(true);
}

void CViewArrayPane::DrawAll(Rect* area)
{
    Prepare(true);
    Rect r = *area;
    OffsetRect(&r, PortOriginH(), PortOriginV());
    // On screen the area is cut to the visible part of the table; when printing, neither the cut
    // nor the clip is made.
    if (!IsPrinting()) {
        LongRect visibleFrame;
        GetAperture(&visibleFrame);
        Rect visible;
        FrameToQDR(&visibleFrame, &visible);
        SectRect(&r, &visible, &r);
        ClipRect(&r);
    }
    Draw(&r);
}

void CViewArrayPane::Scroll(long hDelta, long vDelta, Boolean redraw)
{
    // The base is told not to redraw, because the panes have not yet followed their cells.
    CBetterArrayPane::Scroll(hDelta, vDelta, false);
    // The subviews go with their cells, and their visible parts with the table's: one scrolled into sight would
    // otherwise stay where it was, out of sight, and its cell show nothing.
    PositionSubviews();
    if (!redraw)
        return;
    Refresh();
    if (CWindow* window = GetWindow())
        window->Update();
}

void CViewArrayPane::SetupThemeState()
{
    if (itsEnclosure)
        itsEnclosure->SetupThemeState();
}

void CViewArrayPane::SelectRect(const Rect*, Boolean, Boolean)
{
}

void CViewArrayPane::DeselectRect(const Rect*, Boolean)
{
}
