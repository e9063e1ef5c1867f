#pragma once

// Whether one Ludl controller answers: polled from the module's idle time with "STATUS" every five seconds. The
// first good answer ("B" or "N") brings it online; from then on every failed poll counts, and the third takes it
// offline again, whatever good polls came between. Controllers talk with 8 data bits and either odd parity and one
// stop bit or no parity and two: while a poll of an offline controller gets no answer at all, the line goes over to
// the other settings for the next poll; the settings it answers with are logged and kept.

#include "shared/devices/CSerialDevice.h"

class CLudlVersionCommand;

class CLudlStatusChecker : public CSerialDevice {
public:
    enum : SInt32 { kStatusID = 9, kVersionID = 10, kPollInterval = 300, kStatusTimeout = 30, kStatusPriority = 100 };
    enum : long { kFailuresToGoOffline = 3 };

    // Registers on the controller's line and polls once.
    explicit CLudlStatusChecker(long controller);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;

    virtual bool IsOnline();
    virtual void Idle();
    // Logs the controller's firmware, as its "VER" answers it, once the answer is in.
    virtual void ReportVersionInfo();
    virtual void CommandOK();
    virtual void CommandFailed();

    long GetFailures() const { return itsFailures; }
    // Whether a poll was posted whose outcome is not yet in.
    bool PollPending() const { return itsPollPending; }

private:
    // The line's settings of the other kind a controller talks with, for a line that has one of the two kinds.
    static bool OtherLine(const CSerialPortConfig& line, CSerialPortConfig& other);
    static CBetterString LineWords(const CSerialPortConfig& line);
    void TryOtherLine();
    // The firmware line of the answered query; the no-version line without one.
    void LogVersion(CLudlVersionCommand* answered) const;
    void LogLine(short item, const CSerialPortConfig& line, const CSerialPortConfig* next = nullptr) const;

    long itsController;
    Boolean itsOnline = false;
    long itsFailures = 0;
    UInt32 itsNextPoll = 0;
    // Set when the queue told the poll's outcome, so that a refused post is not counted twice.
    Boolean itsOutcomeTold = false;
    Boolean itsPollPending = false;
    // The last poll timed out without a byte heard.
    Boolean itsPollUnheard = false;
};
