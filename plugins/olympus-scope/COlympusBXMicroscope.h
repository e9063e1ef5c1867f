#pragma once

// The stand object of a BX or IX2 controller for the microscope manager: the nosepiece ("1OB"), the lamp ("1LMP"
// in tenths of a volt, switched with "1LMPSW") and, on an IX2, the prism's light path ("1PRISM"). Its idle
// handler polls what it has and takes the replies, so changes made at the stand reach the palette.

#include "shared/devices/CMicroscope.h"

class COlympusBXMicroscope : public CMicroscope {
public:
    enum : SInt32 { kObjectiveID = 4, kLampID = 5, kLightPathID = 6, kLampSwitchID = 15 };
    enum : UInt32 { kBaseCapabilities = 0x23 };

    COlympusBXMicroscope();

    void InitialiseSerialComms() override;
    void UpdateStatus() override;
    void SetLampVolts(double volts, unsigned char wait) override;
    double GetPhotoVolts() override;
    long GetObjCount() override;
    void SetObjPosition(long position, unsigned char wait) override;
    void GetLightPathList(CStringTable& paths) override;
    void SetLightPath(long path) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    virtual void UpdateObjective(long type);
    virtual void UpdateLamp(long type);
    virtual void UpdateLightpath(long type);
    virtual void UpdateCapabilities();

private:
    void Ask(const char* text, long type, SInt32 id);
    // The unit list, held for the call; empty when the query failed.
    CBetterString UnitList();
    void TakeReply(SInt32 id, const CBetterString& result);

    bool itsLampOn = false;
};
