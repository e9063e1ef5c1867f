#pragma once

// Reads one byte within the time-out into its byte; the reply string stays empty.

#include "shared/serial/CReceiveOnlySerialCommand.h"

class CReceiveByteSerialCommand : public CReceiveOnlySerialCommand {
public:
    void Receive(CSerialPort& port, CBetterString& reply) override;

    UInt8 itsByte = 0;
};
