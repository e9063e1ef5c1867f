#pragma once

#include "controls/CControl.h"

// A push button: a click sends its click command to the supervisor. The dialog's default button draws a ring
// around itself; Return and Enter press it (see CDialog).
class CButton : public CControl {
public:
    CButton();
    // From 'CNTL' controlID in the enclosure; a missing resource fails with the Resource Manager's error (-192
    // when it reports none).
    CButton(short controlID, CView* enclosure, CBureaucrat* supervisor);
    CButton(short width, short height, short hEncl, short vEncl, ConstStr255Param title, Boolean visible, short procID,
        CView* enclosure, CBureaucrat* supervisor);

    void INewButton(short width, short height, short hEncl, short vEncl, ConstStr255Param title, Boolean visible,
        short procID, CView* enclosure, CBureaucrat* supervisor);

    virtual void SetClickCmd(long command);
    virtual long GetClickCmd() const;
    // Draws or stops drawing the default ring.
    virtual void SetDefault(Boolean isDefault);
    virtual Boolean IsDefault() const;
    // Flashes the button and sends its click command, as a click does.
    virtual void SimulateClick();

    void DoGoodClick(short whichPart) override;
    void Draw(const Rect* area) override;
    // A disabled button is drawn inactive.
    void Enable() override;
    void Disable() override;

protected:
    ControlPartCode Hilite();

    long clickCmd;
    Boolean isDefault;
};

TCL_DECLARE_CLASS_INFO(CButton)
