#pragma once

// A command that only writes: no reply is read and no time-out applies to one.

#include "shared/serial/CSerialCommand.h"

class CSendOnlySerialCommand : public CSerialCommand {
public:
    void Receive(CSerialPort& port, CBetterString& reply) override;
    bool AwaitsReply() const override { return false; }
};
