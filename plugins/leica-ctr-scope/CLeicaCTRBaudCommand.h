#pragma once

// The search for the rate a Leica CTR stand talks at: the probes "70001" and then "70023" at the port's rate, then at 19200 (the
// rate stands ship at), 115200, 57600, 9600, 28800, 2400 and 4800; at the first rate that answers the stand is
// told to use 57600 ("70022 576 0") and the port follows it. A stand that refuses the switch stays at the rate that
// answered. No rate answering fails with 12501 after the last.

#include "CLeicaCTRCommand.h"

class CLeicaCTRBaudCommand : public CLeicaCTRCommand {
public:
    enum : SInt32 { kProbeTimeout = 2 };
    enum : long { kStandRate = 57600 };

    CLeicaCTRBaudCommand();

    void Execute(CSerialPort& port) override;
    void GetDebugState(CBetterString& text) override;

    // The command sent and received, once more when the first reply fails; whether either answered.
    bool TryCommand(const CBetterString& command, CSerialPort& port);

private:
    void Search(CSerialPort& port);
    // Whether the stand answers either probe at the port's rate now.
    bool Answers(CSerialPort& port);
    static void SetRate(CSerialPort& port, long rate);
};
