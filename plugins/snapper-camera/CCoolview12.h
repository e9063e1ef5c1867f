#pragma once

// The Coolview-12 cooled camera on the DIG-16 board. It takes no serial commands: its readout mode and gain are
// set through fixed words on the board's camera control lines, its exposure through the board timer, and the
// cooler's state is read from a board register.

#include "CDIG16Camera.h"

class CFixedWidthPopupPane;
class CStaticText;
class CNeoArrowButton;

class CCoolview12 : public CDIG16Camera {
public:
    explicit CCoolview12(CSnapperDIG16FrameGrabber* grabber);

    virtual void SetExposure(unsigned long milliseconds);
    virtual void SetMode(long mode);
    virtual void SetGain(long gain);
    virtual void SetSensorType(long type);
    virtual bool IsCold();
    virtual void CameraToSetupDialog();
    virtual void UpdateTempDisplay();

    void Initialise() override;
    void AbortGrab() override;
    void GetFrameRect(Rect* rect) override;
    void SetupDialogPane(CPane* pane) override;
    bool DoSetupDialogCommand(long command) override;
    void DawdleSetupDialog(long* maxSleep) override;
    void TearDownDialogPane() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void MakeControls(CPane* enclosure) override;
    std::set<long> GetListOfControls(bool forUserData) override;
    void SetControlValue(long id, double value) override;
    void InitSnapper() override;
    Handle SaveSettingsToHandle() override;
    void RestoreSettingsFromHandle(Handle settings) override;

    std::uint32_t GetMode() const { return mode; }
    long GetGain() const { return gain; }
    std::uint32_t GetSensorType() const { return sensorType; }

private:
    std::uint32_t mode = 3;
    long gain = 1;
    std::uint32_t sensorType = 1;
    CFixedWidthPopupPane* sensorPopup = nullptr;
    CFixedWidthPopupPane* modePopup = nullptr;
    CStaticText* gainText = nullptr;
    CNeoArrowButton* gainArrows = nullptr;
    CStaticText* temperatureText = nullptr;
    std::uint8_t blink = 1;
    std::uint32_t nextTemperatureUpdate = 0;
};
