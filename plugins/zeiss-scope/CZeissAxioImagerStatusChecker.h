#pragma once

// Whether an AxioImager answers on its line, and its identification for the session log. The module polls it from
// its idle time: a probe every five seconds while none is on its way; one good answer brings the stand online, the
// third failure counted since then takes it offline. While the stand is offline the probes go to both of the
// addresses stands answer at, in turn, and the one that answers is kept for every AxioImager device. A queue that
// holds more than 15 commands is not given a probe.

#include "CStandPresence.h"
#include "shared/devices/CSerialDevice.h"

class MCAN29Command;

class CZeissAxioImagerStatusChecker : public CSerialDevice {
public:
    enum : SInt32 { kProbeID = 'AxHi', kProbeInterval = 300, kProbeTimeout = 30, kMaxQueued = 15 };
    enum : UInt8 { kIdentityCommand = 2, kNameItem = 9, kVersionItem = 7, kSerialItem = 8 };
    enum : short { kIdentityLine = 7 };

    // Registers the line and probes the stand once, waiting for the answer.
    CZeissAxioImagerStatusChecker();

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;

    virtual bool IsOnline();
    virtual void Idle();
    virtual void CommandOK();
    virtual void CommandFailed();

    // Probes the stand now: 0 posts and returns, 1 waits for the answer.
    void CheckOnline(long type);
    // Writes the stand's three identification texts to the session log.
    void ReportVersion();

    long GetFailures() const { return itsPresence.GetFailures(); }
    bool ProbePending() const { return itsProbePending; }

private:
    // One probe at the stand address in force.
    void PostProbe(long type);
    void ProbeAnswered(bool answered);
    // The data of the stand's answer to one identification query.
    CBetterString AskIdentity(UInt8 item);

    CStandPresence itsPresence;
    UInt32 itsNextProbe = 0;
    Boolean itsProbePending = false;
    // Told of the probe's outcome by the queue, so that a waiting probe's failure is not counted twice.
    Boolean itsOutcomeTold = false;
};
