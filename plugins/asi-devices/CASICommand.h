#pragma once

// A text command of an ASI controller: the Ludl text command set, whose replies also end in carriage returns
// before the line feed, and whose answers are split into numbers at blanks and ",:;!?" (a full stop belongs to a
// number).

#include "CLudlCommand.h"

class CASICommand : public CLudlCommand {
public:
    void Receive(CSerialPort& port, CBetterString& reply) override;
    long GetResult(long index) override;
};
