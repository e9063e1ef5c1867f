#pragma once

// One position byte to a DG-4: always after the prefix 0xEE, answered by its exact echo and a carriage return. The
// controller may echo the prefix first; that echo is read with the answer, but alone, without the position's echo,
// it is a bad reply.

#include "CSutterCommand.h"

class CSutterDG4Command : public CSutterCommand {
public:
    CSutterDG4Command();

    using CSutterCommand::Receive;
    void Receive(CSerialPort& port, unsigned char byte) override;

protected:
    bool Prefixed() const override { return true; }
    bool EchoesPrefix() const override { return true; }
};
