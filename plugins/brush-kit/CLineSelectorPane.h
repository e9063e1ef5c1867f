#pragma once

// The line-size pane of the paint palette ('LPIK'): six sample thicknesses (0 = no line) and "Other...", the pen
// size of lines and outlines.

#include "views/CPane.h"

class CLineSelectorPane : public CPane {
public:
    enum : short { kSampleRows = 6, kOtherRow = 6, kLargestSize = 100, kLineSizeDialog = 2604 };

    CLineSelectorPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing = sizFIXEDSTICKY, SizingOption vSizing = sizFIXEDSTICKY);

    virtual void GetLineSizes(short* width, short* height) const;
    // Sizes outside 0..100 or a row outside 0..6 change nothing.
    virtual void SetLineSizes(short width, short height, short row);
    // Dialog 2604 for any size up to 100; nothing when the dialog is missing.
    virtual void DoLineSizeDialog();
    // The row under a pane point, 0..6.
    static short RowAt(short v);

    short GetHighlightedRow() const { return itsRow; }

    void DoClick(Point hitPt, short modifiers, long when) override;
    void Draw(const Rect* area) override;

private:
    short itsWidth = 1;
    short itsHeight = 1;
    short itsRow = 1;
};
