#pragma once

// The ASI controller's "STATUS": a whole line, "B" while a motor is busy and "N" when none is.

#include "CLudlStatusCommand.h"

class CASIStatusCommand : public CLudlStatusCommand {
public:
    void Receive(CSerialPort& port, CBetterString& reply) override;
};
