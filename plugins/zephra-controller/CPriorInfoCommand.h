#pragma once

// A Prior information query ("STAGE", "FILTER,1", "date" ...): the controller answers several lines, read until it
// pauses for a tick; the lines of the form "key = value" are then looked up by their key.

#include "shared/serial/CSerialCommand.h"

class CPriorInfoCommand : public CSerialCommand {
public:
    void Receive(CSerialPort& port, CBetterString& reply) override;

    // The value of the line that starts with key and " = ", up to its CR; empty when no line has that key. A key
    // is only found at the start of a line, so that "STEPS/MM" is not found in "MICROSTEPS/MM".
    virtual CBetterString GetValue(const CBetterString& key);
};
