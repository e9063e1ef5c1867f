#pragma once

// A command that only reads a reply line, keeping what the device sent before it ran.

#include "shared/serial/CSerialCommand.h"

class CReceiveOnlySerialCommand : public CSerialCommand {
public:
    void Flush(CSerialPort& port) override;
    void Send(CSerialPort& port, const CBetterString& command) override;
};
