#pragma once

// Whether a Nikon E1000 stand answers on its line, and its model and firmware for the session log. Its set polls
// it from the module's idle time, at most every 500 ticks: the first answered poll brings the stand online, the
// third failure counted since then takes it offline. A poll answered without "E1000" is a failure, so that the
// checker never takes another stand on its port for an E1000. It is also the base of the TE2000's checker, which
// polls with its own command.

#include "CNikonStandSteps.h"
#include "shared/devices/CSerialDevice.h"

#include <functional>

class CNikonStatusChecker : public CSerialDevice {
public:
    enum : SInt32 { kPollInterval = 500, kPollPriority = 150 };
    enum : SInt32 { kPollID = 'NIKr', kModelID = 'NIKs', kVersionID = 'NIKt' };
    enum : long { kFailuresToGoOffline = 3 };

    // Registers on the E1000's line and polls once.
    CNikonStatusChecker();

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;

    virtual bool IsOnline();
    virtual void Idle();
    virtual void ReportVersionInfo();
    // The same report in steps from idle passes: the questions, and the log line once the answers are in. None
    // without a session log.
    virtual CNikonStandSteps::Steps VersionSteps();
    virtual void CommandOK();
    virtual void CommandFailed();

    // The stand's model: 0 not an E1000, 1 E1000, 2 E1000M. Waits for the stand.
    long GetMicType();
    // The model code of a Q1 answer.
    static long MicTypeOf(CBetterString model);

    long GetFailures() const { return itsFailures; }

protected:
    // For a derived checker, which registers on its own line.
    struct NoRegistration { };
    explicit CNikonStatusChecker(NoRegistration);

    // Whether the poll is due; if so the next one is 500 ticks on.
    bool PollDue();
    // Posts the poll; a poll that could not be posted is a failure.
    void PostPoll(CSerialCommand* poll, SInt32 id);
    // Writes the versions line, or the fall-back line when getting them fails.
    void LogVersions(const std::function<void(CBetterString& model, CBetterString& version)>& versions);

private:
    SInt32 itsFailures = 0;
    Boolean itsOnline = false;
    UInt32 itsNextPoll = 0;
};
