#pragma once

// Whether one Prior controller answers: polled from the module's idle time with "#" every 15 seconds, each poll
// preceded, while the controller is offline, by the switch to 38400 baud (a controller switched on later listens
// at 9600). The first good answer brings it online; from then on every failed poll counts, and the third takes it
// offline again, whatever good polls came between.

#include "shared/devices/CSerialDevice.h"

class CPriorStatusChecker : public CSerialDevice {
public:
    enum : UInt32 { kPollInterval = 900 };
    enum : SInt32 { kStatusPriority = 100, kInfoTimeout = 30, kInitTimeout = 30 };
    enum : long { kFailuresToGoOffline = 3 };

    // Registers on the controller's line and polls once.
    explicit CPriorStatusChecker(long controller);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;

    virtual bool IsOnline();
    virtual void Idle();
    // Logs the controller's model, its firmware's date line and its serial number.
    virtual void ReportInfo();
    // "comp 0": the controller answers in its standard mode.
    virtual void InitDevice();
    virtual void CommandOK();
    virtual void CommandFailed();
    virtual void InitBaudRate();

    long GetFailures() const { return itsFailures; }

private:
    long itsController;
    Boolean itsOnline = false;
    long itsFailures = 0;
    UInt32 itsNextPoll = 0;
    // Set when the queue told the poll's outcome, so that a refused post is not counted twice.
    Boolean itsOutcomeTold = false;
};
