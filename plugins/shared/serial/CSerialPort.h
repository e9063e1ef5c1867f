#pragma once

// One serial line of the computer as the serial server sees it: a name for the user, a count of the holders that
// keep it open, and its line settings. Commands use the byte-level operations; a subclass makes the system calls.
// The device is open while the count is above 0, unless its line was lost (an adapter unplugged, a peer that hung
// up): the holders keep it, and the device is opened again when it is next used.

#include "foundation/CBetterString.h"
#include "foundation/CCollaborator.h"
#include "shared/serial/CSerialPortConfig.h"

class CSerialPort : public CCollaborator {
public:
    CSerialPort();
    ~CSerialPort() override;

    // The first holder opens the device and applies the settings; a failure leaves the count unchanged.
    virtual void OpenPort();
    // The last holder closes the device.
    virtual void ClosePort();
    // Keeps a copy of the settings and applies them when the device is open.
    virtual void SetConfig(const CSerialPortConfig& config);
    // Opens the device of a lost line again for its holders, with its settings; a failure leaves it lost.
    void RestoreLine();
    // Returns once a byte is waiting; 12501 when none came within the ticks.
    virtual void WaitForData(UInt32 ticks) = 0;
    virtual void FlushInputBuffer() = 0;
    virtual void WriteData(const void* bytes, UInt32 length) = 0;
    virtual void ReadData(void* buffer, UInt32 length) = 0;
    virtual void OpenPortSelf() = 0;
    virtual void ClosePortSelf() = 0;
    virtual void ConfigChanged() = 0;

    const CBetterString& GetName() const { return itsName; }
    bool IsOpen() const { return openRefCount > 0; }
    bool IsLineLost() const { return itsLineLost; }
    SInt32 GetOpenCount() const { return openRefCount; }
    const CSerialPortConfig& GetConfig() const { return itsConfig; }
    // How long WriteData may wait for the line to take its bytes: the sending command's time-out.
    void SetWriteTimeout(UInt32 ticks) { itsWriteTimeout = ticks; }
    UInt32 GetWriteTimeout() const { return itsWriteTimeout; }
    // The flag of the command that uses the line: while it is set, waits give up with 12502. Null: none.
    void WatchAbort(const Boolean* abortFlag) { itsAbortFlag = abortFlag; }
    bool AbortRequested() const { return itsAbortFlag && *itsAbortFlag; }
    // Whether whoever posted the running command waits for it: a quiet line may then be waited on in the kernel
    // in slices of a tick, since the poster has nothing else to do.
    void SetPosterWaiting(bool waiting) { itsPosterWaiting = waiting; }
    bool IsPosterWaiting() const { return itsPosterWaiting; }
    // How many bytes the line has delivered since it was made: whether a device said anything during a command.
    UInt64 GetBytesHeard() const { return itsBytesHeard; }
    // How many writes ran out of time with bytes the line had not taken (held back by the device's flow control):
    // whether a command's question went out at all.
    UInt64 GetSendsHeld() const { return itsSendsHeld; }

protected:
    // The line went away under its holders: the device is closed, the count stays.
    void LoseLine();

    CBetterString itsName;
    SInt32 openRefCount = 0;
    CSerialPortConfig itsConfig;
    UInt32 itsWriteTimeout = 60;
    const Boolean* itsAbortFlag = nullptr;
    bool itsPosterWaiting = false;
    UInt64 itsBytesHeard = 0;
    UInt64 itsSendsHeld = 0;

private:
    // Opens the device and applies the settings, or leaves it closed.
    void OpenDevice();

    bool itsLineLost = false;
};
