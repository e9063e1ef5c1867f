#pragma once

// The Prior motion status query "#": a number whose value tells which axes move. A reply that is no number counts
// as everything moving.

#include "shared/serial/CSerialCommand.h"

class CPriorStatusCommand : public CSerialCommand {
public:
    enum : SInt32 { kStatusID = 2, kStatusTimeout = 300 };

    CPriorStatusCommand();

    void Receive(CSerialPort& port, CBetterString& reply) override;

    // The status number; -1 when the reply is none.
    virtual long GetStatus();
    virtual bool IsFocusMoving();
    virtual bool IsXYMoving();
    virtual bool IsFilterMoving();

private:
    bool StatusIn(std::initializer_list<long> moving);
};
