#pragma once

// What the shutter-like parts of a Nikon TE2000 share (the optical path prism, the analyzer, the epi shutter, the
// Uniblitz shutters): registration on the TE2000's line, the mounted read as the presence probe, the idle poll of
// the state, and the set. A part supplies its command strings and its poll's id. A set is stored and broadcast
// once the stand has taken it; a set that fails keeps the confirmed state (a waiting one raises 12503), and while
// a set is under way, polls queued before it are ignored.

#include "MNikonTE2000Command.h"
#include "shared/devices/CFilterwheel.h"

class MNikonTE2000Shutter : public CFilterwheel {
public:
    enum : SInt32 { kSetID = 'rDSU', kProbePriority = 200 };

    // The device's id and the item of its name in the part names.
    MNikonTE2000Shutter(UInt32 id, short nameItem);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;
    bool CheckComms() override;
    // The probe's question (the mounted read) and whether its answer says mounted.
    CSerialCommand* NewProbe();
    static bool ProbeAnswered(CSerialCommand& answered);
    void Idle() override;
    void SetShutterState(ShutterState state, long mode) override;
    ShutterState GetShutterState() override;

    virtual void UpdateDeviceState();
    virtual CBetterString GetSetShutterPositionString() = 0;
    virtual CBetterString GetGetShutterPositionString() = 0;
    virtual CBetterString GetDeviceMountStatusString() = 0;
    virtual SInt32 GetGetFilterPositionCmdID() = 0;

    bool IsBusy() const { return itsBusy; }

protected:
    // The state a set command's text asks for.
    virtual ShutterState StateSentBy(const CBetterString& text);
    // Posts the set; a waiting one that fails raises 12503.
    void PostSet(const CBetterString& text, long mode, SInt32 timeout);

    ShutterState itsState = kShutterClosed;
    UInt32 itsNextPoll = 0;
    Boolean itsBusy = false;
};
