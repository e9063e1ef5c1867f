#pragma once

// Moves a controller that was just switched on (and listens at 9600 baud) to 38400 baud: "baud 38400" is sent at
// 9600, the line goes back to 38400, and the controller must then answer its status within a second (12503).

#include "shared/serial/CSerialCommand.h"

class CPriorBaudCommand : public CSerialCommand {
public:
    enum : long { kStartRate = 9600, kRate = 38400 };
    enum : SInt32 { kSettleTicks = 10, kIdleWaitLimit = 60 };

    CPriorBaudCommand();

    void Execute(CSerialPort& port) override;
    virtual void WaitForIdle(CSerialPort& port);

private:
    static void SetRate(CSerialPort& port, long rate);
};
