#pragma once

// A command to the tunable filter, which echoes every command before it answers: the echo (when it comes) is read
// past, then the answer: one character after the status query "!", a line up to CR after a line command. No answer
// by the time-out is 12501. A command without an answer only reads its echo, so that it does not stand before the
// next command's answer; a filter that does not echo lets the short wait for it pass without a failure.

#include "shared/serial/CSerialCommand.h"

class CCRIPolychromeCommand : public CSerialCommand {
public:
    enum : SInt32 { kEchoWait = 10 };

    // A command without an answer: its time-out becomes the wait for the echo.
    void SetEchoOnly();
    void Receive(CSerialPort& port, CBetterString& reply) override;

private:
    // The echo's line up to CR, or nothing when it does not come in time.
    void SkipEcho(CSerialPort& port);

    Boolean itsEchoOnly = false;
};
