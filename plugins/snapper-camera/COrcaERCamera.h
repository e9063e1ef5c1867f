#pragma once

// The ORCA-ER camera: a C4742-95 with a 1344-pixel readout, its own binning commands, a vertical sub-array in
// steps of 8 lines, and a light mode (control 23) that can be kept in a saved state.

#include "C4742_95Camera.h"

// 1 low light ("lmd l"), any other value high light ("lmd h").
using TOrcaERLightMode = std::uint32_t;

class COrcaERCamera : public C4742_95Camera {
public:
    COrcaERCamera(CSnapperDIG16FrameGrabber* grabber, long id);

    virtual void SetLightMode(TOrcaERLightMode mode);

    void ResetCamera() override;
    void SetBinning(short binning) override;
    // The width is fixed by "sha m".
    void SetWidthMode(short) override { }
    void GetFrameRect(Rect* rect) override;
    // Keeps the rectangle's vertical extent, in steps of 8 lines at binning 1 (the whole frame otherwise), and
    // sends the camera its window when it changed.
    void SetSourceRect(Rect* rect) override;
    // The binning pop-up and the reset button; the width is fixed.
    void SetupDialogPane(CPane* pane) override;
    void MakeControls(CPane* enclosure) override;
    std::set<long> GetListOfControls(bool forUserData) override;
    CBetterString GetCustomControlName(long id) override;
    double GetControlValue(long id) override;
    void SetControlValue(long id, double value) override;
    Handle SaveSettingsToHandle() override;
    void RestoreSettingsFromHandle(Handle settings) override;

    TOrcaERLightMode GetLightMode() const { return lightMode; }

protected:
    TOrcaERLightMode lightMode = 2;
};
