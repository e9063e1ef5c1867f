/*
 * Lays a private copy of a colour table out as a square grid and keeps a selected range of entries
 * on it. SetColourTable fixes the grid dimension from which drawing, hit testing and index
 * conversion are worked out, so that they agree on the cells. Selection changes go through
 * SelectRange, which rebuilds the ants region, redraws and then broadcasts. AnimateAnts has to be
 * called repeatedly to keep the outline moving. Without a table the dimension is 0, which the
 * geometry methods check before dividing by it.
 */
#include "documents/CPalEditPane.h"

#include "documents/CPalEditTableDragger.h"
#include "foundation/Failure.h"
#include "image/CColourTable.h"
#include "toolbox/base/Clock.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CDrawingEnvironment.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Side of the smallest square that holds the entries: 256 give 16, 17 give 5 and 0 give 0.
short GridDimension(long entries)
{
    short n = short(std::ceil(std::sqrt(double(entries))));
    // Rounding of the square root must not leave an entry without a cell.
    while (long(n) * n < entries)
        ++n;
    return n;
}

} // namespace

CPalEditPane::CPalEditPane(CGrafPtr port, const Rect& frame)
    : itsPort(port)
    , frame(frame)
    , table(nullptr)
    , selStart(-1)
    , selEnd(-1)
    , antsPattern {}
    , nextAntsTick(0)
    , dimension(0)
{
    if (PatHandle pattern = GetPattern(kAntsPatternID))
        antsPattern = **pattern;
}

CPalEditPane::~CPalEditPane()
{
    if (table)
        DisposeCTable(table);
}

long CPalEditPane::CountEntries() const
{
    // ctSize holds the index of the last entry, so a table of 256 entries stores 255.
    return table ? (**table).ctSize + 1L : 0;
}

void CPalEditPane::SetColourTable(CTabHandle newTable)
{
    if (newTable == table)
        return;
    // Copied before the old table is disposed of, so that an exception in copying leaves the pane
    // with the table it had.
    CTabHandle copy = CColourTable::CopyOfMacCT(newTable);
    if (table)
        DisposeCTable(table);
    table = copy;
    dimension = GridDimension(CountEntries());
    // With 16 entries in the new table, a selection of 10 to 20 shrinks to 10 to 15.
    if (selEnd >= CountEntries())
        SelectRange(selStart, selEnd);
    Draw();
}

void CPalEditPane::SelectRange(long first, long last)
{
    long entries = CountEntries();
    if (first > last)
        std::swap(first, last);
    // A range wholly before the first entry selects nothing.
    if (entries == 0 || last < 0) {
        selStart = selEnd = -1;
    } else {
        // Both ends stay on the table, so that a point past the last entry selects the last one.
        last = std::clamp(last, 0L, entries - 1);
        // Clamped against the already clamped last: with 256 entries, 300 to 400 becomes 255 to
        // 255, and -5 to 3 becomes 0 to 3.
        first = std::clamp(first, 0L, last);
        selStart = SInt32(first);
        selEnd = SInt32(last);
    }
    BuildAntsRegion();
    Draw();
    BroadcastChange(kTableSelectionChanged, nullptr);
}

long CPalEditPane::CellToIndex(Point cell) const
{
    return long(cell.v) * dimension + cell.h;
}

void CPalEditPane::IndexToCell(long index, Point* cell) const
{
    if (dimension == 0) {
        *cell = Point { 0, 0 };
        return;
    }
    cell->v = SInt16(index / dimension);
    cell->h = SInt16(index % dimension);
}

Point CPalEditPane::FindHitCell(Point where) const
{
    if (dimension == 0)
        return Point { 0, 0 };
    // The lower limit of 1 avoids a division by zero when the frame has fewer pixels across than
    // the grid has columns.
    long width = std::max(1, (frame.right - frame.left) / dimension);
    long height = std::max(1, (frame.bottom - frame.top) / dimension);
    long h = std::clamp((long(where.h) - frame.left) / width, 0L, long(dimension - 1));
    long v = std::clamp((long(where.v) - frame.top) / height, 0L, long(dimension - 1));
    if (where.h < frame.left)
        h = 0;
    if (where.v < frame.top)
        v = 0;
    return Point { SInt16(v), SInt16(h) };
}

void CPalEditPane::GetCellRect(Point cell, Rect* r) const
{
    // Cells are whole pixels: a frame 100 wide with 16 columns gets cells of 6 and leaves 4 pixels
    // at the right unused, which FindHitCell counts to the last column.
    short width = dimension ? short((frame.right - frame.left) / dimension) : 0;
    short height = dimension ? short((frame.bottom - frame.top) / dimension) : 0;
    r->left = short(frame.left + cell.h * width);
    r->top = short(frame.top + cell.v * height);
    r->right = short(r->left + width);
    r->bottom = short(r->top + height);
}

CPalEditTableDragger* CPalEditPane::MakeMouseTask(short modifiers)
{
    return new CPalEditTableDragger(this, modifiers, 0);
}

void CPalEditPane::BuildAntsRegion()
{
    antsRegion = Rect { 0, 0, 0, 0 };
    if (selStart < 0)
        return;
    for (long index = selStart; index <= selEnd; ++index) {
        Point cell;
        IndexToCell(index, &cell);
        Rect r;
        GetCellRect(cell, &r);
        antsRegion += CRegion(r);
    }
}

void CPalEditPane::Draw() const
{
    if (!itsPort || dimension == 0)
        return;
    CDrawingEnvironment environment;
    SetPort(GrafPtr(itsPort));
    for (short v = 0; v < dimension; ++v) {
        for (short h = 0; h < dimension; ++h) {
            Rect r;
            GetCellRect(Point { v, h }, &r);
            DrawCell(Point { v, h }, r);
        }
    }
}

void CPalEditPane::DrawCell(Point cell, const Rect& r) const
{
    long index = CellToIndex(cell);
    if (index >= CountEntries()) {
        EraseRect(&r);
        return;
    }
    ForeColor(IsSelected(index) ? blackColor : whiteColor);
    FrameRect(&r);
    Rect inner = r;
    InsetRect(&inner, 1, 1);
    ForeColor(blackColor);
    FrameRect(&inner);
    InsetRect(&inner, 1, 1);
    RGBForeColor(&(**table).ctTable[index].rgb);
    PaintRect(&inner);
    ForeColor(blackColor);
}

void CPalEditPane::AnimateAnts()
{
    UInt32 now = TickCount();
    if (now < nextAntsTick)
        return;
    nextAntsTick = now + 1;
    // Moves the last of the eight pattern rows to the front, which shifts the pattern down by one
    // pixel; patCopy below then overwrites the previous outline.
    std::rotate(antsPattern.pat, antsPattern.pat + 7, antsPattern.pat + 8);
    if (!itsPort || antsRegion.Empty())
        return;
    CDrawingEnvironment environment;
    SetPort(GrafPtr(itsPort));
    PenMode(patCopy);
    PenSize(1, 1);
    PenPat(&antsPattern);
    FrameRgn(antsRegion);
}
