#pragma once

// The C4880 camera: it takes its exposure as whole frame periods ("aet") plus line periods ("sht"), so every
// exposure goes through a model of the sensor's readout, which depends on the sub-array, the binning and the scan
// speed. It also streams frames through the board's data-stream mode and takes an external trigger as a pulse on
// the board's control lines.

#include "CHamamatsuCamera.h"

class C4880Camera : public CHamamatsuCamera {
public:
    C4880Camera(CSnapperDIG16FrameGrabber* grabber, long id);

    // The readout model's result for an exposure: frame count N, line count n, frame period F (ms).
    struct Timing {
        long frames;
        unsigned long lines;
        double framePeriod;
    };
    // The sub-array's top, height and width in sensor pixels, the binning b (at least 1) and the scan speed.
    static Timing ExposureTiming(
        unsigned long milliseconds, long top, long height, long width, long binning, short scanSpeed);
    // A binning of the allowed set (1, 2, 4 .. 32); anything else is 1.
    static short CheckedBinning(long binning);

    virtual void SetBinning(short binning, bool force);
    virtual void SetAmpGain(short gain);
    virtual void SetScanMode(short mode);
    virtual void SetScanSpeed(short speed);
    virtual void SetContrastMode(short mode);
    // A null rectangle is the full frame.
    virtual void SetSubArray(short binning, const Rect* rect);
    virtual short GetBinning();
    virtual short GetAmpGain();
    virtual short GetScanMode();
    virtual short GetScanSpeed();
    virtual short GetContrastMode();
    virtual void InitStreamCommon();
    virtual void CalcExposure();
    virtual void CameraToSetupDialog();

    void ResetCamera() override;
    void SetExposure(unsigned long milliseconds) override;
    void SetTrigger(short trigger) override;
    void Finish() override;
    void StartGrabbing() override;
    void TriggerGrab() override;
    void StopGrabbing() override;
    void GetFrameRect(Rect* rect) override;
    void SetupDialogPane(CPane* pane) override;
    void TearDownDialogPane() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void MakeControls(CPane* enclosure) override;
    std::set<long> GetListOfControls(bool forUserData) override;
    CBetterString GetCustomControlName(long id) override;
    double GetControlValue(long id) override;
    void SetControlValue(long id, double value) override;
    void InitSnapper() override;
    bool SupportsDatastream() override { return true; }
    void InitStream8Bit() override;
    void InitStream16Bit() override;
    // The rectangle in binned image pixels; the sensor's sub-array follows it.
    void SetStreamROI(Rect* rect) override;
    void PreStreamGrab() override;
    long TriggerStreamGrab() override;
    Handle SaveSettingsToHandle() override;
    void RestoreSettingsFromHandle(Handle settings) override;

    const Rect& GetSubArray() const { return subArray; }
    long GetLastFrameCount() const { return lastFrameCount; }
    unsigned long GetLastLineCount() const { return lastLineCount; }

protected:
    // Two CRs, then "res y", for at most 10 s until the camera answers; never fails.
    void RecoverComms();
    void PulseTrigger();
    void ForgetCounts();

    short binning = 1;
    short ampGain = 1;
    short scanMode = 1;
    short scanSpeed = 1;
    short contrastMode = 3;
    long lastFrameCount = 0;
    unsigned long lastLineCount = 0;
    Rect subArray = { 0, 0, 0, 0 };
    CFixedWidthPopupPane* binningPopup = nullptr;
    CFixedWidthPopupPane* speedPopup = nullptr;
    CFixedWidthPopupPane* ampGainPopup = nullptr;
    CFixedWidthPopupPane* contrastPopup = nullptr;
    CFixedWidthPopupPane* triggerPopup = nullptr;
};
