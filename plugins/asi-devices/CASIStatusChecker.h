#pragma once

// Whether the ASI controller answers: polled with "STATUS" every five seconds from the module's idle time. The
// first good answer ("B" or "N") brings it online; from then on every failed poll counts, and the third takes it
// offline again. While it is offline, each poll first sets the line's settings on the port again, for a controller
// that was switched off and on. Once online, the module has it log the controller's "WHO" and "VERSION".

#include "shared/devices/CSerialDevice.h"

class CASIStatusChecker : public CSerialDevice {
public:
    enum : SInt32 { kStatusID = 9, kPollInterval = 300, kStatusTimeout = 30, kStatusPriority = 100 };
    enum : long { kFailuresToGoOffline = 3 };

    // Registers on the controller's line and polls once.
    explicit CASIStatusChecker(long controller);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;

    virtual bool IsOnline();
    virtual void Idle();
    virtual void ReportVersionInfo();
    virtual void CommandOK();
    virtual void CommandFailed();

private:
    void ReapplyLine();
    // The text of the controller's answer to the query, less its head and carriage returns.
    CBetterString Answer(const char* query);

    Boolean itsOnline = false;
    long itsFailures = 0;
    UInt32 itsNextPoll = 0;
    Boolean itsOutcomeTold = false;
};
