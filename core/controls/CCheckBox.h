#pragma once

#include "controls/CButton.h"
#include "views/CGroupButton.h"

// A check box: a click turns it over and then sends its click command, whichever way it went. It keeps station 0
// (in no group) unless given one; in a station it and a radio button of that station exclude each other.
class CCheckBox : public CButton, public CGroupButton {
public:
    CCheckBox();
    // From the 'CNTL' resource controlID in the enclosure.
    CCheckBox(short controlID, CView* enclosure, CBureaucrat* supervisor);
    CCheckBox(short width, short height, short hEncl, short vEncl, ConstStr255Param title, Boolean visible,
        short procID, CView* enclosure, CBureaucrat* supervisor);

    void ICheckBox(short controlID, CView* enclosure, CBureaucrat* supervisor);
    // With the check box definition.
    void INewCheckBox(short width, short height, short hEncl, short vEncl, ConstStr255Param title, Boolean visible,
        CView* enclosure, CBureaucrat* supervisor);

    // True when the value is exactly 1.
    virtual Boolean IsChecked();
    void TurnOff() override;
    short GetButtonValue() override;
    void SetButtonValue(short value) override;

    // Turning on tells the group first.
    void SetValue(short value) override;
    void DoGoodClick(short part) override;
    // The station (16-bit), then the button.
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;
};

TCL_DECLARE_CLASS_INFO(CCheckBox)
