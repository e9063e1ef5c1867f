#pragma once

#include "controls/CBetterArrayPane.h"

// A one-column list of strings: its array holds pointers to CBetterString, each drawn as theme text truncated at its
// end to the cell. A null entry or an empty string draws nothing. It fills its enclosure.
class CStringListBox : public CBetterArrayPane {
public:
    // Only for creation by name; an initialiser follows.
    CStringListBox();
    CStringListBox(CView* enclosure, CBureaucrat* supervisor);

    // The array pane's template, then fitted to the enclosure with its text inset and row height.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    // The row height for the port's font: its ascent, descent and leading and the text inset.
    virtual void AutoLineHeight();

    void DrawCell(Point cell, const Rect* rect) override;

protected:
    void IStringListBox();
};

TCL_DECLARE_CLASS_INFO(CStringListBox)
