#pragma once

// Whether an older Leica stand answers on the line, which stand it is, and its versions for the session log. The
// module polls it from its idle time: a presence question every five seconds; one answer brings the stand online,
// the third failure in a row since then takes it offline.

#include "shared/devices/CSerialDevice.h"

class CLeicaStatusChecker : public CSerialDevice {
public:
    enum : long { kOtherStand = 0, kNoAnswer = 1, kDMIRBE = 2, kDMRXA = 3 };
    enum : SInt32 { kPresenceID = 50013, kAckID = 50030, kTypeID = 50026, kVersionID = 50025 };
    enum : UInt32 { kPollTicks = 300 };

    // Registers the port and polls once.
    CLeicaStatusChecker();

    void InitialiseSerialComms() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    virtual bool IsOnline();
    virtual void Idle();
    virtual void ReportVersionInfo();
    virtual void SetAck(bool on);
    virtual void CommandOK();
    virtual void CommandFailed();

    // The stand type, asked of the stand (waiting).
    long GetMicType();

    long GetFailures() const { return itsFailures; }

private:
    long itsFailures = 0;
    Boolean itsOnline = false;
    UInt32 itsNextPoll = 0;
};
