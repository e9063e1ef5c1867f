#pragma once

#include "views/CPane.h"

class CGroupButton;

// A pane that makes the radio buttons inside it one group: turning one on turns all the others off, whatever
// their group ids.
class CRadioGroupPane : public CPane {
public:
    CRadioGroupPane();
    CRadioGroupPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);

    void IRadioGroupPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);
    // button, one of the pane's subviews, is turning on.
    virtual void TurningOn(CGroupButton* button);
};

TCL_DECLARE_CLASS_INFO(CRadioGroupPane)
