#pragma once

// The mouse drag that selects entries of the palette editor's table: a plain click or drag selects the entry
// under the mouse; with Shift the range runs from the fixed end of the selection to it.

#include "foundation/CMouseTask.h"

class CPalEditPane;

class CPalEditTableDragger : public CMouseTask {
public:
    CPalEditTableDragger(CPalEditPane* pane, short modifiers, long selectionFlags);

    // Points are in the port of the pane.
    void BeginTracking(LongPt* startPt) override;
    void KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;

    long GetAnchor() const { return anchor; }

private:
    long EntryAt(const LongPt* where) const;
    void Select(long entry);

    CPalEditPane* pane;
    SInt16 modifiers;
    SInt32 selectionFlags;
    SInt32 anchor;
};
