#pragma once

// The C4880-9x cooled camera, and the base of its twin the C4880-0x: the exposure goes as a time, binning by
// separate horizontal and vertical factors, a cooling set point, a temperature query and shading correction.
// After its reset the camera echoes nothing, so commands are sent without waiting for a reply.

#include "CHamamatsuCamera.h"

class CCheckBox;
class CStaticText;

class C4880_9xCamera : public CHamamatsuCamera {
public:
    C4880_9xCamera(CSnapperDIG16FrameGrabber* grabber, long id);

    // "aet " and the exposure as minutes (at least 2 digits), seconds and milliseconds: "01:15.500".
    virtual CBetterString ExposureCommand(unsigned long milliseconds) const;
    // A horizontal binning of 1, 2, 4 or 8 and a vertical one of 1 .. 1000; anything else is 1.
    static short CheckedHBin(long binning);
    static short CheckedVBin(long binning);

    virtual void SetAmpGain(short gain);
    virtual void SetScanMode(short mode);
    virtual void SetScanSpeed(short speed);
    virtual void SetContrastMode(short mode);
    virtual void SetHBin(short binning);
    virtual void SetVBin(short binning);
    virtual void SetTempSet(short celsius);
    virtual void SetShading(unsigned char on);
    virtual short GetAmpGain();
    virtual short GetScanMode();
    virtual short GetScanSpeed();
    virtual short GetContrastMode();
    virtual short GetHBin();
    virtual short GetVBin();
    virtual short GetTempSet();
    // Not-a-number when the camera is not initialised or gives no number; never fails.
    virtual double GetTemperature();
    virtual unsigned char GetShading();
    virtual void CalcFrameTime();
    virtual void CameraToSetupDialog();
    // The temperature pane: "---" without a temperature.
    virtual void UpdateTempDisplay();
    virtual void SendStartCommand();
    virtual void SendStopCommand();

    void ResetCamera() override;
    void SetExposure(unsigned long milliseconds) override;
    void SetTrigger(short trigger) override;
    // Sends the line without waiting for a reply.
    void SendSerialCmd(const CBetterString& command, unsigned long milliseconds = 0, long retries = 0) override;
    void StartGrabbing() override;
    void TriggerGrab() override;
    void StopGrabbing() override;
    void Finish() override;
    void GetFrameRect(Rect* rect) override;
    void SetupDialogPane(CPane* pane) override;
    bool DoSetupDialogCommand(long command) override;
    void DawdleSetupDialog(long* maxSleep) override;
    void TearDownDialogPane() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void MakeControls(CPane* enclosure) override;
    std::set<long> GetListOfControls(bool forUserData) override;
    Handle SaveSettingsToHandle() override;
    void RestoreSettingsFromHandle(Handle settings) override;

protected:
    virtual OSType RecordMagic() const { return 'H489'; }
    virtual short FrameWidth() const { return 1271; }
    // The set point as the pane shows it.
    virtual CBetterString SetPointText() const;
    // The pane's rows of the binnings, the set point and the temperature.
    void MakeValueRows(CPane* pane);
    // The lines idle, the stop command, and the base's stop.
    void StopOutput();
    // Sends the stored settings again.
    void SendSettings();
    void SetBinnings(short horizontal, short vertical, const char* command, short value);

    short ampGain = 1;
    short scanMode = 1;
    short scanSpeed = 1;
    short contrastMode = 3;
    long tempSet = 0;
    long hBin = 1;
    long vBin = 1;
    unsigned char shading = 0;
    CFixedWidthPopupPane* speedPopup = nullptr;
    CFixedWidthPopupPane* ampGainPopup = nullptr;
    CFixedWidthPopupPane* contrastPopup = nullptr;
    CFixedWidthPopupPane* triggerPopup = nullptr;
    CStaticText* hBinText = nullptr;
    CStaticText* vBinText = nullptr;
    CStaticText* setPointText = nullptr;
    CStaticText* temperatureText = nullptr;
    CCheckBox* shadingBox = nullptr;
    std::uint32_t nextTemperatureUpdate = 0;
};
