#pragma once

// A list of strings in which each row is a choice of its own, as a check box is: a plain click shows or hides the
// row's choice without touching the others, and a drag from it sets the rows it crosses to the same.

#include "controls/CStringListBox.h"

class CToggleListBox : public CStringListBox {
public:
    CToggleListBox(CView* enclosure, CBureaucrat* supervisor);

    CMouseTask* MakeMouseTask(short modifiers) override;
    // The second click of a quick pair changes the row back, as a second click on a check box does.
    void DoDblClick(Point cell, short modifiers, long when) override;
};
