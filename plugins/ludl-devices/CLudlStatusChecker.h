#pragma once

// Whether one Ludl controller answers: polled from the module's idle time with "STATUS" every five seconds. The
// first good answer ("B" or "N") brings it online; from then on every failed poll counts, and the third takes it
// offline again, whatever good polls came between.

#include "shared/devices/CSerialDevice.h"

class CLudlStatusChecker : public CSerialDevice {
public:
    enum : SInt32 { kStatusID = 9, kPollInterval = 300, kStatusTimeout = 30, kStatusPriority = 100 };
    enum : long { kFailuresToGoOffline = 3 };

    // Registers on the controller's line and polls once.
    explicit CLudlStatusChecker(long controller);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;

    virtual bool IsOnline();
    virtual void Idle();
    // Logs the controller's firmware, as its "VER" answers it.
    virtual void ReportVersionInfo();
    virtual void CommandOK();
    virtual void CommandFailed();

    long GetFailures() const { return itsFailures; }
    // Whether a poll was posted whose outcome is not yet in.
    bool PollPending() const { return itsPollPending; }

private:
    long itsController;
    Boolean itsOnline = false;
    long itsFailures = 0;
    UInt32 itsNextPoll = 0;
    // Set when the queue told the poll's outcome, so that a refused post is not counted twice.
    Boolean itsOutcomeTold = false;
    Boolean itsPollPending = false;
};
