#pragma once

// A serial line on a terminal device file, driven through the POSIX terminal interface: opened non-blocking and
// for exclusive use, run raw at the configured speed and framing. Waiting for data polls the line and lets the
// other threads run meanwhile; nothing here blocks.

#include "shared/serial/CSerialPort.h"

#include <termios.h>

class CIOKitSerialPort : public CSerialPort {
public:
    CIOKitSerialPort(const CBetterString& name, const CBetterString& devicePath);
    ~CIOKitSerialPort() override;

    void WaitForData(UInt32 ticks) override;
    void FlushInputBuffer() override;
    // Writes everything, waiting out a full output buffer until the write deadline, then waits for the bytes to
    // leave; a line that takes nothing within it fails with 12501.
    void WriteData(const void* bytes, UInt32 length) override;
    void ReadData(void* buffer, UInt32 length) override;
    void OpenPortSelf() override;
    void ClosePortSelf() override;
    void ConfigChanged() override;

    // The terminal settings of a configuration: raw, at its speed and framing. A speed the terminal does not know
    // fails with EINVAL.
    static termios TerminalSettings(const CSerialPortConfig& config);

    const CBetterString& GetDevicePath() const { return itsDevicePath; }
    int GetDescriptor() const { return itsDescriptor; }

private:
    // A lost line is opened again first; a closed port fails with 12500.
    void RequireLine();
    // Takes one byte into the look-ahead if one is there; a hang-up or error of the line fails and closes it until
    // its next use.
    // A quiet line answers at once (the descriptor does not block).
    bool PeekByte();
    [[noreturn]] void LineLost(int error);
    // The device could not be opened: fails with the system's error and a text naming the path and the reason.
    [[noreturn]] void FailOpen(int error) const;
    // A write ran out of its time with bytes the line did not take (the device held them back): 12501.
    [[noreturn]] void SendHeld();
    // Waits until the line's output queue is empty, failing as a write does at the deadline or an abort.
    void WaitUntilSent(UInt64 waitStart, UInt32 deadline);
    // Lets the other threads run while the line is quiet (events: what is waited for, POLLIN, POLLOUT or 0 for
    // nothing but the line's end). While other threads are ready they run first. A waiting poster lets the wait
    // rest in the kernel until the line stirs or the next tick; otherwise the first moments of a wait, when an
    // answer is likeliest, only yield, and later waits sleep until the line stirs, the command is stopped or the
    // deadline comes, looked at once a tick without taking a turn.
    void Pause(UInt64 waitStart, short events, UInt32 deadline);
    // The pause under a test's virtual clock: real time, which the clock then follows.
    void PauseInRealTime(short events);
    static bool LineQuiet(void* param);

    int itsDescriptor = -1;
    // What a sleeping wait waits for.
    UInt32 itsQuietDeadline = 0;
    short itsQuietEvents = 0;
    CBetterString itsDevicePath;
    Boolean itsLookAheadPresent = false;
    UInt8 itsLookAheadByte = 0;
};
