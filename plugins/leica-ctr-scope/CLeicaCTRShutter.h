#pragma once

// The fluorescence shutter of a Leica CTR stand (unit 78), offered to the filter manager as a shutter; it polls
// its state. The stand does not answer a command to the state the shutter already has, so that command is sent only
// when the state is to change (or is not yet known).

#include "shared/devices/CFilterwheel.h"

class CLeicaCTRShutter : public CFilterwheel {
public:
    enum : SInt32 { kStateID = 78026 };

    CLeicaCTRShutter();
    // A shutter or condenser part of its kind, id and name on a unit.
    CLeicaCTRShutter(OSType code, long unitBase, const CBetterString& name);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;
    bool CheckComms() override;
    void Idle() override;
    void SetShutterState(ShutterState state, long mode) override;
    ShutterState GetShutterState() override;
    bool GetDeviceBusy() override;

    // Asks the state: mode 1 waits (priority 150), 0 posts (priority 100).
    virtual void UpdateShutterState(long mode);

protected:
    // The command that sets the state and the query that reads it, and the state a reply to it tells.
    virtual CBetterString StateCommand(bool open) const;
    virtual SInt32 StateQuery() const;
    virtual bool OpenInReply(const CBetterString& result) const;
    // Whether the stand answers a command to the state the device already has.
    virtual bool AnswersEveryState() const { return false; }
    virtual UInt32 PollInterval() const { return 30; }
    // A state read or set: kept and told when it changed.
    void StateIs(bool open, bool tellAlways);
    // Whether the state kept may differ from the stand's: never read, or not read for several polls.
    bool StateMayBeStale() const;

    long itsUnitBase = 78000;
    long itsState = 0;
    Boolean itsStateKnown = false;
    UInt32 itsStateTime = 0;
    UInt32 itsNextPoll = 0;
};
