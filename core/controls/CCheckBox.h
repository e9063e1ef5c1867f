#pragma once

#include "controls/CButton.h"
#include "controls/CGroupButton.h"

// A check box: a click turns it over and then sends its click command. It belongs to no group (group id 0)
// unless given one.
class CCheckBox : public CButton, public CGroupButton {
public:
    CCheckBox();
    // From the 'CNTL' resource controlID in the enclosure.
    CCheckBox(short controlID, CView* enclosure, CBureaucrat* supervisor);
    CCheckBox(short width, short height, short hEncl, short vEncl, ConstStr255Param title, Boolean visible,
        short procID, CView* enclosure, CBureaucrat* supervisor);

    void INewCheckBox(short width, short height, short hEncl, short vEncl, ConstStr255Param title, Boolean visible,
        CView* enclosure, CBureaucrat* supervisor);

    void SetValue(short value) override;
    short GetButtonValue() override;
    void SetButtonValue(short value) override;
    void DoGoodClick(short part) override;
};

TCL_DECLARE_CLASS_INFO(CCheckBox)
