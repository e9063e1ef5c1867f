#pragma once

// The Xillix camera timed by the board: the board's exposure timer sets the exposure, and a binning switch
// selects one of its two camera types.

#include "CDIG16Camera.h"

class CCheckBox;

class CXillixCamera : public CDIG16Camera {
public:
    explicit CXillixCamera(CSnapperDIG16FrameGrabber* grabber);

    virtual void SetExposure(unsigned long milliseconds);
    virtual void SetBinning(std::uint8_t on);

    void InitSnapper() override;
    void AbortGrab() override;
    void GetFrameRect(Rect* rect) override;
    void MakeControls(CPane* enclosure) override;
    std::set<long> GetListOfControls(bool forUserData) override;
    double GetControlValue(long id) override;
    void SetControlValue(long id, double value) override;
    CBetterString GetCustomControlName(long id) override;
    void SetupDialogPane(CPane* pane) override;
    bool DoSetupDialogCommand(long command) override;
    void TearDownDialogPane() override;
    Handle SaveSettingsToHandle() override;
    void RestoreSettingsFromHandle(Handle settings) override;

    std::uint8_t GetBinning() const { return binning; }

private:
    std::uint8_t binning = 0;
    CCheckBox* binningBox = nullptr;
};
