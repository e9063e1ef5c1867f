#pragma once

// A Zeiss command whose answer is not wanted: it is finished as soon as its text is written.

#include "CZeissCommand.h"

class CZeissResponselessCommand : public CZeissCommand {
public:
    void Receive(CSerialPort& port, CBetterString& reply) override;
};
