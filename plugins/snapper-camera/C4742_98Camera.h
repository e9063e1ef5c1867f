#pragma once

// The C4742-98 camera (12-bit data, 1280 x 1024): every exposure timed by the board with the camera in external
// trigger, high-speed and slow-scan readouts with their own gains, binning 1 to 8, a vertical sub-array in steps
// of 16 lines and the board's data stream.

#include "CHamamatsuCamera.h"

class C4742_98Camera : public CHamamatsuCamera {
public:
    C4742_98Camera(CSnapperDIG16FrameGrabber* grabber, long id);

    // The readout time in ms of the scan speed and binning; 0 for a binning other than 1, 2, 4, 8.
    static long ReadoutTime(short speed, long binning);

    virtual void SetBinning(short binning);
    virtual void SetScanSpeed(short speed);
    virtual short GetBinning();
    virtual short GetScanSpeed();
    virtual void InitStreamCommon();
    virtual void CalcFrameTime();
    virtual void CameraToSetupDialog();

    void ResetCamera() override;
    void SetExposure(unsigned long milliseconds) override;
    // The high-speed gain at high speed, the slow-scan gain step at slow scan.
    void SetGain(short gain) override;
    void PreGrab() override;
    void AbortGrab() override;
    void GetFrameRect(Rect* rect) override;
    void SetSourceRect(Rect* rect) override;
    void SetupDialogPane(CPane* pane) override;
    void TearDownDialogPane() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void MakeControls(CPane* enclosure) override;
    std::set<long> GetListOfControls(bool forUserData) override;
    CBetterString GetCustomControlName(long id) override;
    double GetControlValue(long id) override;
    void SetControlValue(long id, double value) override;
    void InitSnapper() override;
    void InitStream8Bit() override;
    void InitStream16Bit() override;
    bool SupportsDatastream() override { return true; }
    void SetStreamROI(Rect* rect) override;
    void PreStreamGrab() override;
    Handle SaveSettingsToHandle() override;
    void RestoreSettingsFromHandle(Handle settings) override;

protected:
    // "SVO" with the top, "SVW" with the height and "SHA F".
    void SendWindow(long top, long height);

    short binning = 1;
    short scanSpeed = 1;
    long slowScanGain = 0;
    long highSpeedGain = 0;
    CFixedWidthPopupPane* binningPopup = nullptr;
    CFixedWidthPopupPane* speedPopup = nullptr;
};
