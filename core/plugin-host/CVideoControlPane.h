#pragma once

// A pane that shows one numbered control of the current frame grabber and writes every edit back to it at once.
// It depends on its grabber and follows its 'GRBU' (value) and 'GRBY' (range) broadcasts for its own control.
// The kinds of pane (slider, field, button ...) derive from it; it draws the control's name and icon.

#include "foundation/CBetterString.h"
#include "toolbox/quickdraw/Icons.h"
#include "views/CPane.h"

class CFrameGrabber;

// The command of the push buttons and check boxes of camera control panes.
enum : long { kVideoControlCommand = 10901 };

class CVideoControlPane : public CPane {
public:
    // Binds the pane to the acquisition manager's current grabber: -108 without the manager or a grabber.
    CVideoControlPane(CView* enclosure, CBureaucrat* supervisor, short width, short height);
    ~CVideoControlPane() override;

    virtual void SetControlType(long id) { controlID = SInt32(id); }
    virtual long GetControlType() const { return controlID; }
    virtual void SetName(const CBetterString& text) { name = text; }
    virtual void SetUnits(const CBetterString& text) { units = text; }
    // The setters only store: nothing goes to the grabber and nothing is redrawn.
    virtual void SetStep(double value) { step = value; }
    virtual void SetMin(double value) { minimum = value; }
    virtual void SetMax(double value) { maximum = value; }
    virtual void SetValue(double newValue) { value = newValue; }
    virtual void GetName(CBetterString& text) const { text = name; }
    virtual void GetUnits(CBetterString& text) const { text = units; }
    virtual double GetStep() const { return step; }
    virtual double GetMin() const { return minimum; }
    virtual double GetMax() const { return maximum; }
    virtual double GetValue() const { return value; }
    // The pane owns the icon from then on; the old one is disposed of.
    virtual void SetIcon(CIconHandle newIcon);
    // The value, clamped and quantized, to the grabber; nothing when the grabber already has it.
    virtual void ControlToGrabber();
    virtual void GrabberToControl();
    virtual void UpdateRange();
    virtual bool AllowExternalControl() { return true; }
    virtual void NudgeUp();
    virtual void NudgeDown();
    // A value as a position 0..steps (the maximum maps to steps + 1, which controls pin) and back.
    virtual long MapValueToControl(double v, long steps, unsigned char squareLaw);
    virtual double MapControlToValue(long position, long steps, unsigned char squareLaw);
    // Rounded to the step, halves away from zero; never -0.
    virtual double Quantize(double v);
    virtual void DrawTitle();
    virtual void DrawIcon();

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void Draw(const Rect* area) override;

    CFrameGrabber* GetGrabber() const { return grabber; }
    // "%g" of v followed by the units.
    CBetterString ValueText(double v) const;
    static CBetterString NumberText(double v);

protected:
    // Sends v for the control and shows what the grabber then reports.
    void SendAndRead(double v);
    // The name, in the theme font of the port, left-aligned in box.
    void DrawName(const Rect& box);

    CFrameGrabber* grabber = nullptr;
    SInt32 controlID = -1;
    CBetterString name;
    CBetterString units;
    double minimum = 0;
    double maximum = 100;
    double value = 0;
    double step = 1;
    CIconHandle icon = nullptr;
};
