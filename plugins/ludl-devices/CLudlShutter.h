#pragma once

// One shutter (1..3) of a Ludl filter-wheel card, opened and closed in the text command set; the card's status
// word tells whether it is open (bit shutter + 1). Its state changes when the controller has taken the command,
// and stays as it was when the command failed. Idle time polls the card without waiting for its answer, so that a
// controller switched off does not hold the program up.

#include "shared/devices/CFilterwheel.h"
#include "shared/devices/CSteppedProbe.h"

class CLudlShutter : public CFilterwheel {
public:
    enum : SInt32 { kShutterID = 1, kPollID = 2 };
    enum : UInt32 { kPollInterval = 120 };

    CLudlShutter(long card, long shutter, long controller);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;
    bool CheckComms() override;
    void Idle() override;
    bool GetDeviceBusy() override;
    void SetShutterState(ShutterState state, long mode) override;
    ShutterState GetShutterState() override;

    // 0 when the card answers its status, else the error.
    virtual short CheckCommsError();
    // The same probe without waiting: started, then continued from idle passes until it is over; its outcome is
    // then ProbeError's.
    void StartProbe();
    bool ContinueProbe();
    short ProbeError() const { return itsProbeError; }
    // Whether the card's status shows the shutter open; fails as the status query does.
    bool GetShutterStateFromDevice();

private:
    // Whether the card's status word shows this shutter open.
    bool OpenIn(long cardStatus) const;
    // Stores the state and tells the dependants, when it is new.
    void TakeState(ShutterState state);
    CSerialCommand* NextProbeQuestion();
    void TakeProbeAnswer(CSerialCommand* answered, short error);

    long itsCard;
    long itsShutter;
    long itsController;
    ShutterState itsState = kShutterClosed;
    UInt32 itsLastPoll = 0;
    Boolean itsProbeAsked = false;
    short itsProbeError = 0;
    CSteppedProbe itsProbe;
};
