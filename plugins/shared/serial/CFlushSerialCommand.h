#pragma once

// Only drops what the device sent: no write, no reply.

#include "shared/serial/CSerialCommand.h"

class CFlushSerialCommand : public CSerialCommand {
public:
    void Execute(CSerialPort& port) override;
    bool AwaitsReply() const override { return false; }
};
