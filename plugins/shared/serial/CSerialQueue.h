#pragma once

// The command queue of one registered device, as devices and commands see it: the serial server makes and owns
// the queues; devices post commands and ask whether one is running, through these operations only.
// Posting types: 0 queue and return, 1 wait until done, 2 abort the running command, go first and wait.

#include "foundation/CCollaborator.h"
#include "shared/serial/CSerialPortConfig.h"

class CSerialCommand;
class CSerialPort;

class CSerialQueue : public CCollaborator {
public:
    virtual void PauseQueue() = 0;
    virtual void RestartQueue() = 0;
    virtual SInt32 GetQueueSize() = 0;
    virtual bool GetQueueBusy() = 0;
    virtual SInt32 GetQueueSizeByID(SInt32 id) = 0;
    virtual SInt32 GetQueueSizeByPriority(SInt32 priority) = 0;
    virtual void Post(CSerialCommand* command) = 0;
    virtual void FlushQueue() = 0;
    virtual void AttachToPort(CSerialPort* port) = 0;
    virtual void SetDefaultConfig(const CSerialPortConfig& config) = 0;
    virtual void SetPortConfig(const CSerialPortConfig& config) = 0;
    virtual void Do() = 0;
    virtual void LogCommsError() = 0;
    virtual void LogCommand(CSerialCommand* command) = 0;
    // Whether a port is attached, so that commands can reach a device at all.
    virtual bool IsAttached() const { return true; }
    // Sets the line's own settings on its port again, for a device that may have been switched off and on.
    virtual void ReapplyPortConfig() { }
    // Whether the device stopped answering: a probe (an idle poll) timed out without a byte heard, and nothing was
    // heard since. Commands other than probes then fail at once with 12501, but for one now and then.
    virtual bool IsSilent() const { return false; }
    // The settings the line runs with now.
    virtual CSerialPortConfig GetLineSettings() const { return CSerialPortConfig(); }
};
