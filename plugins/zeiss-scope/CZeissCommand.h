#pragma once

// One exchange with a classic Zeiss stand: an ASCII command (or several, each ending in CR) and the stand's reply
// line, which starts with a two-letter prefix. A reply that does not hold what its reader expects fails with
// 12504, as any malformed reply on a serial line does.

#include "shared/serial/CSerialCommand.h"

class CZeissCommand : public CSerialCommand {
public:
    enum : SInt32 { kZeissTimeout = 300, kQuickTimeout = 30 };

    // What the reply must hold for the command to succeed; another reply fails it with 12504.
    enum TReplyForm { kAnyReply, kNumberReply, kHexReply };

    CZeissCommand();

    void SetReplyForm(TReplyForm form) { itsReplyForm = form; }
    void Receive(CSerialPort& port, CBetterString& reply) override;

    // The reply without its two-letter prefix.
    virtual void GetResultString(CBetterString& out);
    // The reply's decimal number, blanks removed (what follows the number is ignored); 12504 without one.
    virtual long GetResult();
    // The reply's hexadecimal digits, blanks removed, as a 24-bit two's-complement number; 12504 when a character
    // is not a digit or there is none.
    virtual long GetHexResult();

    // Appends the low bits of the value as that many upper-case hexadecimal digits (six for positions and speeds).
    static void AddHexValue(long value, CBetterString& text, int digits = 6);
    // The reply text of a value field: blanks, tabs and non-breaking spaces removed.
    static CBetterString Compact(const CBetterString& text);

private:
    TReplyForm itsReplyForm = kAnyReply;
};
