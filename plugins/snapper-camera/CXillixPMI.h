#pragma once

// The Xillix PMI camera: programmed over the board's serial line with a 14-byte binary control block (exposure,
// binning, shutter mode, low-noise mode, 12-bit gain and offset, all inverted where the camera wants them), which
// goes to the camera before the next frame whenever it changed. The camera reports its sensor type, data width
// and default gain and offset in a 14-byte information block and reads its sensor temperature on request.

#include "CDIG16Camera.h"

#include <array>

class CArrowField;
class CCheckBox;
class CFixedWidthPopupPane;

class CXillixPMI : public CDIG16Camera {
public:
    explicit CXillixPMI(CSnapperDIG16FrameGrabber* grabber);

    virtual void SetExposure(unsigned long milliseconds);
    virtual void SetGain(long gain);
    virtual void SetOffset(long offset);
    virtual void SetHBin(long bin);
    virtual void SetVBin(long bin);
    virtual void SetShutterMode(long mode);
    virtual void SetLowNoise(bool on);
    virtual long GetGain();
    virtual long GetOffset();
    virtual long GetHBin();
    virtual long GetVBin();
    virtual long GetShutterMode();
    virtual bool GetLowNoise();
    virtual short GetCamWidth();
    // NaN while not initialised.
    virtual double GetTemperature();
    virtual long GetDefaultGain();
    virtual long GetDefaultOffset();
    virtual short GetCCDType();
    virtual short GetInterfaceType();
    virtual void UpdateInfo();
    virtual void UpdateCamera();
    virtual void SendCameraUpdate();
    virtual void CameraToSetupDialog();

    void Initialise() override;
    void InitSnapper() override;
    void PreGrab() override;
    void TriggerGrab() override;
    void AbortGrab() override;
    void GetFrameRect(Rect* rect) override;
    void MakeControls(CPane* enclosure) override;
    std::set<long> GetListOfControls(bool forUserData) override;
    double GetControlValue(long id) override;
    void SetControlValue(long id, double value) override;
    void SetupDialogPane(CPane* pane) override;
    bool DoSetupDialogCommand(long command) override;
    void TearDownDialogPane() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    Handle SaveSettingsToHandle() override;
    void RestoreSettingsFromHandle(Handle settings) override;

    // The temperature of the sensor at its counts (0..4095), in degrees Celsius.
    static double TemperatureOfCounts(long counts);
    const std::array<std::uint8_t, 14>& GetControlBlock() const { return control; }
    bool IsUpdatePending() const { return updatePending; }

protected:
    // One exchange: the message, the acknowledgement, the 15-byte reply with its status.
    std::array<std::uint8_t, 15> Exchange(
        const std::array<std::uint8_t, 14>& message, long milliseconds, std::uint8_t status, short statusFailure);
    std::array<std::uint8_t, 15> Request(std::uint8_t what);

    std::array<std::uint8_t, 14> control {};
    std::array<std::uint8_t, 14> info {};
    bool updatePending = false;
    CFixedWidthPopupPane* shutterPopup = nullptr;
    CArrowField* vBinField = nullptr;
    CArrowField* hBinField = nullptr;
    CCheckBox* lowNoiseBox = nullptr;
};
