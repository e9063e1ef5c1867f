#pragma once

// One exchange with an older Olympus stand controller: a command line ending in CR, whose first three characters
// are its code, and one reply line ending in CR that repeats the code. The reply's fourth character tells a
// setting command's outcome: '+' carried out, '!' refused with the stand's error number at characters 10 to 12.
// Reply and command are compared in capitals, so a controller that answers in lower case is understood.

#include "shared/serial/CSerialCommand.h"

class COlympusCommand : public CSerialCommand {
public:
    COlympusCommand();

    void Receive(CSerialPort& port, CBetterString& reply) override;

    // The reply without its code and status character.
    virtual void GetResultString(CBetterString& out);
    // Stores the module's error for the refusal in the reply: codes 1 to 5 are the module's own errors, any other
    // code, a missing one or one that is no number is a bad reply; -50 when the reply is no refusal.
    virtual void ParseError();

protected:
    // Reads one line that must begin with the command's code; both are in capitals afterwards.
    void ReceiveEcho(CSerialPort& port, CBetterString& reply);
};
