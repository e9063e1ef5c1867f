#pragma once

// One exchange with an older Leica stand: a five-digit command number with its parameter, ended by CR, and the
// stand's reply line, which starts with the same five digits. A reply that starts otherwise carries an error
// number in its third to fifth digits, which the command raises; a reply too short to hold the five digits, or
// whose error number is not a number, fails with 12504 as any malformed reply on a serial line does.

#include "shared/serial/CSerialCommand.h"

class CLeicaCommand : public CSerialCommand {
public:
    enum : SInt32 { kLeicaTimeout = 120 };
    enum : long { kCodeLength = 5 };

    CLeicaCommand();

    // A command whose reply must carry a number fails with 12504 on the line when it does not, so that nobody
    // reads a number out of a garbled reply.
    void SetNumberReply(bool on) { itsNumberReply = on; }
    void Receive(CSerialPort& port, CBetterString& reply) override;

    // The reply without its five digits, blanks kept.
    virtual void GetResultString(CBetterString& out);
    // The result string, all white space removed, read as a decimal number; 12504 when it is not one.
    virtual long GetResult();

    // The error an error number of the stand stands for.
    static short ErrorOfReply(short number);
    // Checks a reply against the command text it answers; raises the stand's error when it is one.
    static void CheckReply(const CBetterString& command, const CBetterString& reply);

private:
    Boolean itsNumberReply = false;
};
