#pragma once

#include "toolbox/ui/Controls.h"
#include "views/CPane.h"

// Broadcast with a pointer to the control's signed 16-bit value whenever the value is set or the indicator dragged.
enum : long { kControlValueChanged = 'CON0' };

// A pane holding one Control Manager control and keeping it in step with the pane: place, size, visibility,
// activation and drawing. Controls draw in window coordinates: the pane prepares its port with the origin at (0, 0)
// for the Control Manager. Value changes go to the dependants and the supervisor as 'CON0', followed by the
// control's own value message when it has one.
class CControl : public CPane {
public:
    CControl();
    // The pane only; subclasses make the control.
    CControl(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing = sizFIXEDSTICKY, SizingOption vSizing = sizFIXEDSTICKY);
    // Disposes of the control.
    ~CControl() override;

    // Sets the control's value (the Control Manager keeps it in range), then broadcasts it.
    virtual void SetValue(short value);
    virtual short GetValue();
    // The range setters never broadcast, even when the value moves into the new range.
    virtual void SetMaxValue(short value);
    virtual short GetMaxValue();
    virtual void SetMinValue(short value);
    virtual short GetMinValue();
    virtual void SetTitle(ConstStr255Param title);
    virtual void GetTitle(Str255 title);
    // The routine the next click tracks with; null for the Control Manager's own.
    virtual void SetActionProc(ControlActionUPP actionProc);
    virtual OSErr SetDataTag(short part, ControlDataTag tag, long size, void* data);
    virtual OSErr GetDataTag(short part, ControlDataTag tag, long bufferSize, void* buffer, long* actualSize);
    virtual short GetHelpBalloonState();
    virtual void DoThumbDragged(short part);
    // Called with the part when a click ends on the control: sends the control command to the control itself.
    virtual void DoGoodClick(short whichPart);
    // Reads what PutTo wrote and makes the control with the given definition, hidden until shown.
    virtual void GetControl(CStream& stream, short procID);
    // 'CON0' with a pointer to the value, then the value message when there is one.
    virtual void BroadcastValueMessage();
    // Shows or hides the control as the pane and its enclosures are visible.
    virtual void UpdateControlVisibility();

    void SetValueMessage(long message) { valueMessage = message; }
    long GetValueMessage() const { return valueMessage; }
    void SetControlCmd(long command) { controlCmd = command; }
    long GetControlCmd() const { return controlCmd; }
    ControlRef GetMacControl() const { return macControl; }
    // The framework control that owns a Control Manager control, from its reference value; null for none.
    static CControl* FromMacControl(ControlRef control);

    // The control that is following the mouse now, or null; re-prepared after other threads ran during tracking.
    static CControl* sTrackingControl;

    // Tracks the click under the event-processing lock.
    void DoClick(Point hitPt, short modifiers, long when) override;
    void Draw(const Rect* area) override;
    void DrawAll(Rect* area) override;
    void Offset(long dh, long dv, Boolean redraw) override;
    void ChangeSize(const Rect* delta, Boolean redraw) override;
    void Show() override;
    void Hide() override;
    void Activate() override;
    void Deactivate() override;
    void Prepare(Boolean force) override;
    void Refresh() override;
    void RefreshLongRect(const LongRect* area) override;
    // Value, minimum and maximum (16-bit each) and the title (length-prefixed), then the pane's data.
    void PutTo(CStream& stream) override;

protected:
    // Origin (0, 0) and the clip of the print-clip option, in window coordinates.
    virtual void PrepareToPrint();
    // Makes the control in the pane's window over the interior (GetInterior, the frame unless a subclass says
    // otherwise), hidden; fails -108 when none can be made.
    void MakeMacControl(ConstStr255Param title, short value, short minimum, short maximum, short procID);
    // Moves and sizes the control onto the interior in window coordinates.
    void PlaceMacControl();
    void InteriorInWindow(Rect* inWindow) const;

    ControlRef macControl;
    long valueMessage;
    long controlCmd;
    ControlActionUPP actionProc;

private:
    void Broadcast(short value);
    // Moves the control without drawing it and without losing or adding to the window's pending update.
    void PlaceWithoutDrawing();
    // Brings the control onto the pane after a move or resize of the pane.
    void FollowPane(Boolean redraw);
};
