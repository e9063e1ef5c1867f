#pragma once

// What the turrets of a Nikon TE2000 share (the condenser, the barrier and excitation filters, the filter block):
// registration on the TE2000's line, the mounted read as the presence probe, the idle poll of the position, and
// the move, which is stored and broadcast once the stand has taken it (a waiting move that fails raises 12503
// and keeps the place the stand last confirmed). A turret supplies its command strings and its poll's id.

#include "MNikonTE2000Command.h"
#include "shared/devices/CFilterwheel.h"

class MNikonTE2000Filterwheel : public CFilterwheel {
public:
    enum : SInt32 { kSetID = 'rDSP' };

    // The device's id, the item of its name in the part names and its places.
    MNikonTE2000Filterwheel(UInt32 id, short nameItem, SInt16 places);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;
    bool CheckComms() override;
    // The probe's question (the mounted read) and whether its answer says mounted.
    CSerialCommand* NewProbe();
    static bool ProbeAnswered(CSerialCommand& answered);
    void Idle() override;
    void SetFilterPosition(short position, long mode) override;
    short GetFilterPosition() override;

    virtual void UpdateDevicePosition(long type);
    virtual CBetterString GetSetFilterPositionString() = 0;
    virtual CBetterString GetGetFilterPositionString() = 0;
    virtual CBetterString GetDeviceMountStatusString() = 0;
    virtual SInt32 GetGetFilterPositionCmdID() = 0;

protected:
    void TakePosition(SInt16 position);

    UInt32 itsNextPoll = 0;
    SInt16 itsPosition = 0;
};
