#pragma once

// The lamp slider of the microscope palette: its position is the lamp voltage on the scale of the current stand's
// maximum (12 V without a stand). While the thumb is dragged it broadcasts 'LMP1' whenever the voltage it stands
// for changes, so that the lamp follows the thumb; 'LMP0' and 'LMP1' frame every click. Its read-out shows the
// stand's reported voltage with one decimal; the stand's answers do not move the thumb during a drag.

#include "controls/CButton.h"

class CColourTextPane;

class CLampSlider : public CButton {
public:
    enum : long { kClickStarts = 'LMP0', kVoltsChanged = 'LMP1' };

    // The slider of 'CNTL' resID (missing: failure -108).
    CLampSlider(short resID, CView* enclosure, CBureaucrat* supervisor);

    void SetNumericDisplay(CColourTextPane* display) { itsDisplay = display; }
    // The voltage of the thumb's position, within 0 and the stand's maximum.
    virtual double GetVoltsValue();
    // Moves the thumb to the voltage; ignored while the thumb is dragged.
    virtual void SetVoltsValue(double volts);
    bool IsTracking() const { return itsTracking; }
    double GetShownVolts() const { return itsShownVolts; }

    void DoClick(Point hitPt, short modifiers, long when) override;
    // Then the read-out shows the stand's voltage when it moved by 0.05 V or more from what it showed.
    void SetValue(short value) override;

    static void ActionProc(OpaqueControlRef* control, short part);

private:
    // Shows the voltage in the read-out, drawn at once or with the window's next update.
    void ShowVolts(double volts, bool atOnce);

    CColourTextPane* itsDisplay = nullptr;
    double itsShownVolts = 0.0;
    bool itsTracking = false;
};
