#pragma once

#include "views/CControl.h"

// A push button: a click that ends on it sends its click command to the supervisor. The dialog's default button
// draws a ring around itself; Return and Enter press it (see CDialog).
class CButton : public CControl {
public:
    enum : ControlPartCode { kIndicatorPart = 129 };

    CButton();
    // From 'CNTL' controlID in the enclosure, made hidden and shown when the template's visible word says so; a
    // missing resource fails with the Resource Manager's error (-192 when it reports none).
    CButton(short controlID, CView* enclosure, CBureaucrat* supervisor);
    CButton(short width, short height, short hEncl, short vEncl, ConstStr255Param title, Boolean visible, short procID,
        CView* enclosure, CBureaucrat* supervisor);

    void IButton(short controlID, CView* enclosure, CBureaucrat* supervisor);
    // A control of procID from parameters, with no action routine.
    void INewButton(short width, short height, short hEncl, short vEncl, ConstStr255Param title, Boolean visible,
        short procID, CView* enclosure, CBureaucrat* supervisor);

    virtual void SetClickCmd(long command);
    virtual long GetClickCmd() const;
    // Draws or stops drawing the default ring.
    virtual void SetDefault(Boolean isDefault);
    virtual Boolean IsDefault() const;
    // Flashes the button and sends its click command, as a click does; only while the pane is active.
    virtual void SimulateClick();
    // While tracking: a dragged indicator broadcasts the value live.
    virtual void ControlChanged(short part);
    // The action routine of buttons made from 'CNTL' resources.
    static void DefaultActionProc(ControlRef control, ControlPartCode part);
    static ControlActionUPP sButtonAction;

    short GetProcID() const { return procID; }

    void DoGoodClick(short whichPart) override;
    void Draw(const Rect* area) override;
    // The default button's ring is drawn again with it.
    void Refresh() override;
    void Offset(long dh, long dv, Boolean redraw) override;
    void ChangeSize(const Rect* delta, Boolean redraw) override;
    // A disabled button is drawn inactive.
    void Enable() override;
    void Disable() override;
    // The control definition (16-bit), the click command (32-bit), then the control.
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

protected:
    ControlPartCode Hilite();
    // The ring around the button, in window coordinates.
    Rect RingRect();
    void RefreshRing();

    long clickCmd;
    short procID;
    Boolean isDefault;
};

TCL_DECLARE_CLASS_INFO(CButton)
