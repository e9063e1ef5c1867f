#pragma once

// "VER": the controller's firmware in its first reply line, followed by further lines up to the one holding ":A".
// The first line is the reply; it is not checked for the ":A" head.

#include "CLudlCommand.h"

class CLudlVersionCommand : public CLudlCommand {
public:
    // A controller that keeps sending lines without ":A" fails with 12504 after this many.
    enum : int { kMostLines = 64 };

    CLudlVersionCommand();
    void Receive(CSerialPort& port, CBetterString& reply) override;
};
