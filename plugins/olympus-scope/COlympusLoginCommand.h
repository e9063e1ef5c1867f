#pragma once

// The log-in of an older Olympus controller: "LOG IN" is answered with two lines, each beginning with "LOG"; the
// second is kept as the reply. Neither line's status character is looked at.

#include "COlympusCommand.h"

class COlympusLoginCommand : public COlympusCommand {
public:
    // Reads both lines of the answer.
    void Receive(CSerialPort& port, CBetterString& reply) override;
};
