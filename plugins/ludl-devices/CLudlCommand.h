#pragma once

// One text command of a Ludl controller: the escape 255 "A" that switches the controller to its text command set,
// the command line (ending in CR within its text) and the reply line, which ends in a line feed. ":A" and the
// answer mean success; ":" and any other letter an error, whose first number is the controller's error number
// and becomes the command's failure; a reply that does not start with ":" fails with 12504.

#include "shared/serial/CSerialCommand.h"

class CLudlCommand : public CSerialCommand {
public:
    enum : SInt32 { kLudlTimeout = 120 };
    enum : UInt8 { kEscape = 255, kTextMode = 'A', kBinaryMode = 'B' };

    CLudlCommand();

    void Execute(CSerialPort& port) override;
    void Receive(CSerialPort& port, CBetterString& reply) override;

    // The n-th word (from 1) of the answer, split at blanks and ",.?!:;", as a number; -50 when it is none.
    virtual long GetResult(long index);
    // The reply without its two-character head.
    virtual void GetResultString(CBetterString& out);

    // Sends the escape of a command set and drops what the controller sent before it.
    static void SwitchMode(CSerialPort& port, UInt8 mode);
};
