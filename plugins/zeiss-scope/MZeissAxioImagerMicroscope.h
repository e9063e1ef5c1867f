#pragma once

// The objective nosepiece, lamp and light path of an AxioImager, offered to the microscope manager as one
// microscope. It finds which of them the stand has, polls them in turn from its idle time and turns the manager's
// requests into CAN29 settings. The lamp's raw units are turned into volts by the range the stand tells.

#include "shared/devices/CMicroscope.h"

class MZeissAxioImagerMicroscope : public CMicroscope {
public:
    enum : UInt8 { kNosepiece = 2, kLightPathChanger = 20, kLampDevice = 41 };
    enum : SInt32 { kLampID = 'AZlv', kLightPathID = 'AZlp', kNosepieceID = 'AZps' };
    enum : UInt32 { kPollInterval = 10, kMaxQueued = 15, kNosepieceTimeout = 5000 };
    // The lamp before the stand has told its range: 12 V over 1000 units.
    static constexpr float kDefaultVoltsPerUnit = 0.012f;

    MZeissAxioImagerMicroscope();

    void InitialiseSerialComms() override;
    void FinishSerialComms() override;
    void Idle() override;
    void UpdateStatus() override;
    void SetLampVolts(double volts, unsigned char wait) override;
    double GetLampMaxVolts() override;
    void SetObjPosition(long position, unsigned char wait) override;
    void GetLightPathList(CStringTable& paths) override;
    void SetLightPath(long path) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    virtual void UpdateObjective();
    virtual void UpdateLamp();
    virtual void UpdateActivity();
    virtual void UpdateCaps();
    virtual void UpdateObjectiveCount();

    void UpdateLightPath();
    bool FindDevice(UInt8 device);
    void UpdateLampMax();

    float GetVoltsPerUnit() const { return itsVoltsPerUnit; }
    UInt32 GetCapabilities() const { return itsCapabilities; }

private:
    // Takes the lamp's range of r units for V volts; a range of 0 units keeps the one in force.
    void TakeLampRange(SInt16 units, float volts);

    short itsLampMax = 0;
    float itsVoltsPerUnit = kDefaultVoltsPerUnit;
};
