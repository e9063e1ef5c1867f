#pragma once

// Whether a classic Zeiss stand answers on the line, which stand it is, and its versions for the session log.
// The module polls it from its idle time: a probe every five seconds; one good answer brings the stand online,
// the third failure counted since then takes it offline. A stand answers the probe "PFHello" with the same text;
// one that does not, but answers the application version query with a stand reply, is online too.

#include "CStandPresence.h"
#include "shared/devices/CSerialDevice.h"

class CZeissStatusChecker : public CSerialDevice {
public:
    enum : long { kUnknownStand = 1 };
    enum : SInt32 { kProbeID = 22, kVersionProbeID = 24, kProbeInterval = 300 };

    // Registers the port and probes the stand once, waiting for the answer.
    CZeissStatusChecker();

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;

    virtual bool IsOnline();
    virtual void Idle();
    virtual void CommandOK();
    virtual void CommandFailed();

    // Probes the stand now: 0 posts and returns, 1 waits for the answer.
    void CheckOnline(long type);
    // The stand type (1 unknown, 2-7 by its reply); a stand not yet known is asked, waiting, on every call.
    long GetDeviceType();
    // Writes the stand's name and versions to the session log.
    void ReportVersion();

    long GetFailures() const { return itsPresence.GetFailures(); }
    bool ProbePending() const { return itsProbePending; }

private:
    void PostProbe(const char* text, SInt32 id, long type);
    // An answer of the stand to either probe: a verdict, or the version probe sent after a refused hello.
    void ProbeAnswered(SInt32 id, bool executed, const CBetterString& reply);

    CStandPresence itsPresence;
    UInt32 itsNextProbe = 0;
    Boolean itsProbePending = false;
    long itsStandType = kUnknownStand;
    // The type of the probe under way, for the version probe that may follow it.
    long itsProbeType = 0;
    // Told of the probe's outcome by the queue, so that a waiting probe's failure is not counted twice.
    Boolean itsOutcomeTold = false;
    // A waiting hello that the stand refused: the version probe follows it.
    Boolean itsHelloRefused = false;
};
