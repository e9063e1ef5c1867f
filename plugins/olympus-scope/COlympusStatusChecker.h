#pragma once

// Keeps the line to an older Olympus controller alive: logs it in, polls it with "LOG?" every 300 ticks, decides
// from the outcome of its own commands whether the stand is online (the first completed command brings it online,
// the third failure counted since then takes it offline), logs in again every poll while offline, and once per
// run writes the versions of the stand's ten units to the session log.

#include "shared/devices/CSerialDevice.h"

class COlympusStatusChecker : public CSerialDevice {
public:
    enum : SInt32 { kPollInterval = 300, kPollTimeout = 30, kPollPriority = 100, kPollID = 14 };
    enum : SInt32 { kFailuresToGoOffline = 3 };
    enum : SInt32 { kUnitCount = 10 };

    // Registers on the older controller's line; 12506 without a serial server.
    COlympusStatusChecker();

    void InitialiseSerialComms() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    virtual bool IsOnline();
    virtual void Idle();
    // Posts the log-in (type 1 waits for it) unless one is posted already; a failure is passed on.
    virtual void Login(SInt32 type);
    // Logs the controller out, waiting for it; a failure is swallowed.
    virtual void Logout();
    virtual void ReportVersion();
    virtual void CommandOK();
    virtual void CommandFailed();
    virtual void ReportVersionOf(const CBetterString& name, const char* code);

    bool IsLoggedIn() const { return itsLoggedIn; }
    SInt32 GetFailures() const { return itsFailures; }

private:
    SInt32 itsFailures = 0;
    bool itsOnline = false;
    bool itsLoggedIn = false;
    bool itsVersionReported = false;
    UInt32 itsNextPoll = 0;
};
