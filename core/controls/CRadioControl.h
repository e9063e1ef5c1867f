#pragma once

#include "controls/CButton.h"
#include "controls/CGroupButton.h"

// A radio button, in group 1 unless told otherwise: turning it on turns the others of its group off. A click
// turns it on and then sends its click command.
class CRadioControl : public CButton, public CGroupButton {
public:
    CRadioControl();
    // From the 'CNTL' resource controlID in the enclosure.
    CRadioControl(short controlID, CView* enclosure, CBureaucrat* supervisor);

    void INewRadioControl(short width, short height, short hEncl, short vEncl, ConstStr255Param title, Boolean visible,
        CView* enclosure, CBureaucrat* supervisor);

    void SetValue(short value) override;
    short GetButtonValue() override;
    void SetButtonValue(short value) override;
    void DoGoodClick(short part) override;
};

TCL_DECLARE_CLASS_INFO(CRadioControl)
