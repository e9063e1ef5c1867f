#pragma once

#include "views/CPane.h"

// Holds several subviews and shows exactly one of them, centred in its frame unless told otherwise.
class CViewSwitcherPane : public CPane {
public:
    CViewSwitcherPane();
    // The last two arguments are handed on as the base's place in the enclosure, with fixed sizing.
    CViewSwitcherPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);

    // Shows subview index (from 1) and hides the others; an index out of range shows none.
    virtual void SelectView(long index);

    CView* GetCurrentView() const { return currentView; }
    void SetCentreView(bool centre) { centreView = centre; }

private:
    CView* currentView;
    bool centreView;
};

TCL_DECLARE_CLASS_INFO(CViewSwitcherPane)
