#pragma once

// One turn of the intensifier's line: the device's own writes and reads, run as a waiting command of its queue. The
// queue runs it at once on the caller's thread when it has nothing else to do, and otherwise after the command on
// the line, so that nothing another poster sends to the queue (a serial task) lands between a command and its
// acknowledge or reply.

#include "shared/serial/CSerialCommand.h"

#include <functional>

class CIntensifierExchange : public CSerialCommand {
public:
    using Steps = std::function<void(CSerialPort& port)>;

    explicit CIntensifierExchange(Steps steps);

    void Execute(CSerialPort& port) override;
    void GetDebugState(CBetterString& text) override;

private:
    Steps itsSteps;
};
