#pragma once

#include "controls/CButton.h"
#include "views/CGroupButton.h"

// Broadcast by a radio control as it is destroyed, so that a radio group pane forgets it; no data.
enum : long { kRadioControlGone = 'RAD0' };

// A radio button, in station 1 unless told otherwise: turning it on turns the other members of its station off
// first. A click on one that is off turns it on and sends its click command; a click on one that is on does nothing.
class CRadioControl : public CButton, public CGroupButton {
public:
    CRadioControl();
    // From the 'CNTL' resource controlID in the enclosure.
    CRadioControl(short controlID, CView* enclosure, CBureaucrat* supervisor);
    CRadioControl(short width, short height, short hEncl, short vEncl, ConstStr255Param title, Boolean visible,
        short procID, CView* enclosure, CBureaucrat* supervisor);
    // Broadcasts 'RAD0', then leaves its group.
    ~CRadioControl() override;

    void IRadioControl(short controlID, CView* enclosure, CBureaucrat* supervisor);
    // With the radio button definition.
    void INewRadioControl(short width, short height, short hEncl, short vEncl, ConstStr255Param title, Boolean visible,
        CView* enclosure, CBureaucrat* supervisor);

    // Turns off without telling the group.
    void TurnOff() override;
    bool IsRadioButton() override;
    short GetButtonValue() override;
    void SetButtonValue(short value) override;

    void SetValue(short value) override;
    void DoGoodClick(short part) override;
    // The station (16-bit), then the button.
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;
};

TCL_DECLARE_CLASS_INFO(CRadioControl)
