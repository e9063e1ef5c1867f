/*
 * Turns mouse points into table entries and passes them to the pane's SelectRange, which orders
 * and clamps the ends.
 */
#include "documents/CPalEditTableDragger.h"

#include "documents/CPalEditPane.h"
#include "toolbox/events/Events.h"

CPalEditTableDragger::CPalEditTableDragger(CPalEditPane* pane, short modifiers, long selectionFlags)
    : pane(pane)
    , modifiers(modifiers)
    , selectionFlags(SInt32(selectionFlags))
    , anchor(-1)
{
}

long CPalEditTableDragger::EntryAt(const LongPt* where) const
{
    return pane->CellToIndex(pane->FindHitCell(Point { SInt16(where->v), SInt16(where->h) }));
}

void CPalEditTableDragger::Select(long entry)
{
    if (modifiers & shiftKey)
        pane->SelectRange(anchor, entry);
    else
        pane->SelectRange(entry, entry);
}

void CPalEditTableDragger::BeginTracking(LongPt* startPt)
{
    long entry = EntryAt(startPt);
    if (modifiers & shiftKey) {
        // With 5 to 10 selected, a click on 12 anchors at 5 and one on 3 anchors at 10. With
        // nothing selected the anchor is -1, which SelectRange clamps to entry 0.
        anchor = SInt32(entry > pane->GetSelStart() ? pane->GetSelStart() : pane->GetSelEnd());
    }
    Select(entry);
}

void CPalEditTableDragger::KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt*)
{
    // Skipped while the mouse rests, because SelectRange redraws and broadcasts on each call.
    if (currPt->v != prevPt->v || currPt->h != prevPt->h)
        Select(EntryAt(currPt));
    pane->AnimateAnts();
}
