#pragma once

// One exchange with a Leica CTR stand: a five-digit command number (unit x 1000 + function) with its parameters and
// CR, answered by one line that echoes the number. Lines starting with "$" are the stand's own news and are
// skipped. A reply that does not echo the command carries an error number in its characters 3 to 5: the stand's
// errors of the table raise the plug-in's errors; anything else is a reply of another command or line noise and
// fails with 12504, so that no device takes another command's answer for its own.

#include "shared/serial/CSerialCommand.h"

class CLeicaCTRCommand : public CSerialCommand {
public:
    enum : SInt32 { kLeicaTimeout = 300 };

    CLeicaCTRCommand();

    void Receive(CSerialPort& port, CBetterString& reply) override;
    // The reply less the echoed number, blanks stripped at both ends.
    virtual void GetResultString(CBetterString& out);
    // The first word of the result as a number; 12504 when it is not one.
    virtual long GetResult();

    // The error of a reply to the command: 0 for its echo; the plug-in's error of a stand error number; 12504 for
    // any other reply. With unit78, the errors 300-399 of a command to unit 78 count as none.
    static long ReplyError(const CBetterString& command, const CBetterString& reply, bool unit78);
    // The stand's error number in characters 3 to 5 of a reply; -1 when there is none.
    static long StandErrorNumber(const CBetterString& reply);
    // A word of a result (1-based), the words split at " ,.?!:;".
    static CBetterString Word(const CBetterString& result, long n);
    // A word read as a number: 12504 when it is not one.
    static long Number(const CBetterString& word);

protected:
    // One line, skipping those the stand starts with "$".
    void ReceiveLine(CSerialPort& port, CBetterString& reply);
};
