#pragma once

// The list of a settings pane with built-in entries: their rows, which come first, are drawn in italics, and a
// click below the last row is ignored.

#include "controls/CMyStringListBox.h"

class CItalicsListBox : public CMyStringListBox {
public:
    CItalicsListBox();
    CItalicsListBox(CView* enclosure, CBureaucrat* supervisor);

    void DrawCell(Point cell, const Rect* rect) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    // Italic for the built-in rows, plain for the others.
    virtual Style GetStyle(Point cell) const;
    virtual void SetPersistentEntries(short count) { builtInCount = count; }

private:
    SInt16 builtInCount = 0;
};

TCL_DECLARE_CLASS_INFO(CItalicsListBox)
