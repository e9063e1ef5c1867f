/*
 * Paints a private copy of a colour table as adjoining strips, with a black line under the marked
 * ones. The bar owns the copy and disposes of it. SetColourTable and SetMarkedRange both draw at
 * once, so a caller that sets both causes two drawings.
 */
#include "documents/CDialogColourBar.h"

#include "image/CColourTable.h"
#include "views/CDrawingEnvironment.h"

namespace {

constexpr short kMarkHeight = 3;

} // namespace

CDialogColourBar::CDialogColourBar(CGrafPtr port, const Rect& frame)
    : itsPort(port)
    , frame(frame)
    , table(nullptr)
    , borderStyle(0)
    , colourMode(0)
    , markFirst(-1)
    , markLast(-1)
{
}

CDialogColourBar::~CDialogColourBar()
{
    if (table)
        DisposeCTable(table);
}

void CDialogColourBar::SetColourTable(CTabHandle newTable)
{
    // The copy is made before the old table goes, so even the bar's own table may be passed in.
    CTabHandle copy = CColourTable::CopyOfMacCT(newTable);
    if (table)
        DisposeCTable(table);
    table = copy;
    Draw();
}

void CDialogColourBar::SetMarkedRange(long first, long last)
{
    markFirst = first;
    markLast = first < 0 ? -1 : last;
    Draw();
}

void CDialogColourBar::Draw() const
{
    if (!itsPort)
        return;
    CDrawingEnvironment environment;
    SetPort(GrafPtr(itsPort));
    Rect bar = frame;
    ForeColor(blackColor);
    FrameRect(&bar);
    InsetRect(&bar, 1, 1);
    EraseRect(&bar);
    if (!table || bar.right <= bar.left)
        return;
    bar.bottom = short(bar.bottom - kMarkHeight);
    // ctSize holds the last index, one less than the number of entries.
    long count = (**table).ctSize + 1L;
    for (long index = 0; index < count; ++index)
        DrawEntry(index, count, bar);
}

// Entry i covers the columns from i * width / count up to (i + 1) * width / count, the mark below it.
void CDialogColourBar::DrawEntry(long index, long count, const Rect& bar) const
{
    long width = bar.right - bar.left;
    Rect strip = bar;
    strip.left = short(bar.left + index * width / count);
    strip.right = short(bar.left + (index + 1) * width / count);
    // With more entries than pixels some strips come out empty and are widened to one pixel. For
    // 256 entries on 100 pixels, entry 0 spans 0 to 0 and becomes 0 to 1; entries 1 and 2 then
    // paint over the same column.
    if (strip.right == strip.left)
        strip.right = short(strip.left + 1);
    RGBForeColor(&(**table).ctTable[index].rgb);
    PaintRect(&strip);
    if (markFirst >= 0 && index >= markFirst && index <= markLast) {
        Rect mark { bar.bottom, strip.left, short(bar.bottom + kMarkHeight), strip.right };
        ForeColor(blackColor);
        PaintRect(&mark);
    }
}
