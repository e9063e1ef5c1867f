#pragma once

// One motorised changer of an AxioImager offered to the filter manager: a turret or wheel, or a shutter (a changer
// of two positions, 1 closed and 2 open). It polls its position from its idle time and turns requests into
// set-position messages; what a position means is its subclass's.

#include "shared/devices/CFilterwheel.h"

class CBetterString;

class MZeissAxioImagerChanger : public CFilterwheel {
public:
    enum : UInt32 { kIDBase = 'AxC0', kPositionIDBase = 'AZps' };
    enum : UInt32 { kPollInterval = 150, kMaxQueued = 15, kSettingTimeout = 1200 };
    enum : short { kNamesList = 9 };

    MZeissAxioImagerChanger(FWDeviceType kind, long device, const CBetterString& name);

    void InitialiseSerialComms() override;
    bool CheckComms() override;
    void Idle() override;
    bool GetDeviceBusy() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    virtual void UpdatePosition(long type);
    virtual void SetPosition(short position, long type);
    virtual short GetMaxPositions();
    virtual void SignalPositionRecieved(short position) = 0;

    // Probes the changer and hands it to the filter manager; one the stand lacks, or whose set-up fails, is
    // deleted and null returned.
    static MZeissAxioImagerChanger* RegisterChanger(MZeissAxioImagerChanger* changer);
    // The name of that item of the changers' names.
    static CBetterString NameOf(short item);

    long GetDeviceNumber() const { return itsDevice; }

private:
    SInt32 PositionID() const { return SInt32(kPositionIDBase + UInt32(itsDevice)); }

    UInt32 itsLastPoll = 0;
    long itsDevice;
};
