#pragma once

#include "toolbox/ui/Controls.h"
#include "views/CPane.h"

// A pane holding one Control Manager control. The control's bounds are the pane's frame in window
// coordinates, so the pane prepares its port with the origin at (0, 0) for the Control Manager.
class CControl : public CPane {
public:
    CControl();
    CControl(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing = sizFIXEDSTICKY, SizingOption vSizing = sizFIXEDSTICKY);
    // Disposes of the control.
    ~CControl() override;

    // Sets the control's value, then broadcasts 'CON0' with it.
    virtual void SetValue(short value);
    virtual short GetValue();
    virtual void SetMinValue(short value);
    virtual short GetMinValue();
    virtual void SetMaxValue(short value);
    virtual short GetMaxValue();
    virtual void SetDataTag(short part, ControlDataTag tag, long size, void* data);
    // The procedure run while the mouse is held in the control.
    virtual void SetActionProc(ControlActionUPP actionProc);
    // Called with the part when the user completes a hit.
    virtual void DoGoodClick(short whichPart);

    ControlRef GetMacControl() const { return macControl; }
    // The framework control that owns a Control Manager control, from its reference value; null for none.
    static CControl* FromMacControl(ControlRef control);

    // Tracks the click under the event-processing lock with the action procedure.
    void DoClick(Point hitPt, short modifiers, long when) override;
    void Draw(const Rect* area) override;
    void Offset(long dh, long dv, Boolean redraw) override;
    void ChangeSize(const Rect* delta, Boolean redraw) override;
    void Show() override;
    void Hide() override;
    void Activate() override;
    void Deactivate() override;
    void Prepare(Boolean force) override;
    // Value, minimum and maximum (16-bit each) and the title (length-prefixed), then the pane's data.
    void PutTo(CStream& stream) override;

protected:
    // Reads what PutTo wrote and makes the control with the given definition.
    void GetControl(CStream& stream, short procID);
    // Makes the control in the pane's window over the frame; fails -108 when none can be made.
    void MakeMacControl(ConstStr255Param title, short value, short minimum, short maximum, short procID);
    // Moves and sizes the control onto the frame in window coordinates.
    void PlaceMacControl();

    ControlRef macControl;
};
