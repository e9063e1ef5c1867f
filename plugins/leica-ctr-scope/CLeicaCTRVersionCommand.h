#pragma once

// The identification of one unit of a Leica CTR stand for the session log: the unit's two texts (unit base + 1 and
// + 2) in one line. It deletes itself once done.

#include "CLeicaCTRCommand.h"

class CLeicaCTRVersionCommand : public CLeicaCTRCommand {
public:
    enum : SInt32 { kVersionTimeout = 10 };

    explicit CLeicaCTRVersionCommand(long unitBase);

    void Execute(CSerialPort& port) override;

private:
    // The result of one of the unit's identification commands.
    CBetterString Ask(CSerialPort& port, long function);

    long itsUnitBase;
};
