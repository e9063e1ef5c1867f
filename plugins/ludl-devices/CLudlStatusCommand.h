#pragma once

// The controller's "STATUS" and the like: a text command answered by one character, "B" while a motor is busy
// and "N" when none is, with no line end.

#include "CLudlCommand.h"

class CLudlStatusCommand : public CLudlCommand {
public:
    void Receive(CSerialPort& port, CBetterString& reply) override;
    virtual bool MotorMoving();
};
