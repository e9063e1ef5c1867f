#pragma once

// One two-axis transaction with a Leica CTR stand's XY stage: the command of unit 72 (X) and that of unit 73 (Y)
// are sent together and both replies read, in whichever order they come. A reply of neither command fails the
// transaction with the stand's error or, for anything else, 12504.

#include "shared/serial/CSerialCommand.h"

class CLeicaCTRXYCommand : public CSerialCommand {
public:
    enum : SInt32 { kXYTimeout = 600 };

    CLeicaCTRXYCommand();

    void Execute(CSerialPort& port) override;
    void GetDebugState(CBetterString& text) override;

    void SetCommands(const CBetterString& x, const CBetterString& y);
    const CBetterString& GetXReply() const { return itsXReply; }
    const CBetterString& GetYReply() const { return itsYReply; }

private:
    // One reply line, skipping the stand's news lines ("$").
    void ReceiveLine(CSerialPort& port, CBetterString& reply);
    // Takes a reply as the X or Y answer; the error of one that is neither.
    long TakeReply(const CBetterString& reply);

    CBetterString itsXCommand;
    CBetterString itsYCommand;
    CBetterString itsXReply;
    CBetterString itsYReply;
};
