#pragma once

// Writes its one byte instead of the command string.

#include "shared/serial/CSendOnlySerialCommand.h"

class CSendByteSerialCommand : public CSendOnlySerialCommand {
public:
    void Send(CSerialPort& port, const CBetterString& command) override;

    UInt8 itsByte = 0;
};
