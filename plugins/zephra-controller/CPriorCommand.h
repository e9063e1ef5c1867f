#pragma once

// One command of a Prior controller: a line ending in CR (several commands may follow one another in it, each
// answered; the first answer is the command's reply), answered by one line ending in CR. "E," and a number is the
// controller's error n, which fails the command with the module's error (resource base + n). A motion command waits for
// the controller to be idle first with the joystick locked out, and is sent again while the controller answers error 2
// (busy), for up to 30 seconds.

#include "shared/serial/CSerialCommand.h"

class CPriorCommand : public CSerialCommand {
public:
    enum : SInt32 { kPriorTimeout = 120, kIdleWaitLimit = 1800 };
    enum : long { kBusyError = 2, kMostError = 99 };

    CPriorCommand();

    void Execute(CSerialPort& port) override;
    void Receive(CSerialPort& port, CBetterString& reply) override;

    void SetWaitForIdle(bool wait) { itsWaitForIdle = wait; }
    bool GetWaitForIdle() const { return itsWaitForIdle; }
    // "J" (enabled) or "H" (locked out), and its reply.
    void SetJoystickEnabled(CSerialPort& port, bool enable);
    // Asks "#" until the controller reports no motion; stops velocity moves it reports (3 or 4); 12503 after
    // 30 seconds.
    void WaitForIdle(CSerialPort& port);

    // The error a reply stands for: 0 for none, the module's error for "E,n", 12504 for an error reply without a
    // number the module has a text for.
    static long ErrorOf(const CBetterString& reply);

private:
    static constexpr const char* kStopVelocities = "VS,0,0\rVZ,0\r";

    // The replies of every command of the string sent: the first into reply; an error in any fails.
    void ReceiveAll(CSerialPort& port, const CBetterString& sent, CBetterString& reply);
    // Sent again while the controller is busy, within the deadline.
    void SendUntilAccepted(CSerialPort& port);

    Boolean itsWaitForIdle = false;
};
