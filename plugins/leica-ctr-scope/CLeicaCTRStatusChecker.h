#pragma once

// Whether the Leica CTR stand answers on the line. While it is offline it is searched for every five seconds at
// every rate it may talk at (the search also switches stand and port to 57600 baud); the first search that finds
// it brings it online. While online the checker sends nothing; three failed searches still queued from before take
// it offline again.

#include "shared/devices/CSerialDevice.h"

class CLeicaCTRStatusChecker : public CSerialDevice {
public:
    enum : UInt32 { kPollInterval = 300 };
    enum : long { kFailuresOffline = 3 };

    // Registers the port and posts the first search when the queue has a port.
    CLeicaCTRStatusChecker();

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;

    virtual bool IsOnline();
    virtual void Idle();
    // Writes the stand's identification to the session log.
    virtual void ReportVersionInfo();
    // The command of that report, not yet sent.
    static CSerialCommand* NewVersionReport();
    virtual void CommandOK();
    virtual void CommandFailed();

    long GetFailures() const { return itsFailures; }

private:
    long itsFailures = 0;
    Boolean itsOnline = false;
    UInt32 itsNextPoll = 0;
};
