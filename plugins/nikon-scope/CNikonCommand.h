#pragma once

// One exchange with a Nikon E1000 stand: a short ASCII command ending in CR and the stand's reply line, which
// ends in CR too. A reply that carries a value starts with a prefix of three or five characters that the command
// removes when its result options ask for it. A command may say what form its reply must have; a reply of another
// form fails it with 12504, as any malformed reply on a serial line does, so that nobody reads a value from it.

#include "NikonLine.h"
#include "shared/serial/CSerialCommand.h"

class CSerialDevice;

class CNikonCommand : public CSerialCommand {
public:
    enum TReplyForm { kAnyReply, kDecimalReply, kHexReply };

    CNikonCommand();

    // The id 'NIK' followed by that character.
    static constexpr SInt32 ID(unsigned char last) { return SInt32(('N' << 24) | ('I' << 16) | ('K' << 8) | last); }

    using CSerialCommand::SetCommandString;

    void Receive(CSerialPort& port, CBetterString& reply) override;

    // The reply, blanks removed, as a decimal number; 12504 when it holds none.
    virtual long GetResult();
    // The reply, blanks removed, as hexadecimal digits; 12504 when a character is not one or there is none.
    virtual long GetHexResult();
    // The whole of text, blanks removed, as a number of that form (kAnyReply: decimal); 12504 when it is not one.
    static long NumberIn(const CBetterString& text, TReplyForm form);
    // The text to send (ended by the caller with CR) and the prefix in front of a value in the reply.
    virtual void SetCommandString(const CBetterString& text, short prefixLength);
    // 0 keeps the reply whole; any other value removes the prefix from it.
    virtual void SetResultOptions(UInt32 options);

    void SetReplyForm(TReplyForm form) { itsReplyForm = form; }

    // Posts a new command of that text, which the queue deletes once done; a prefix above 0 is removed from the
    // reply.
    static void Post(CSerialDevice& device, const CBetterString& text, const nikon::Sending& how, short prefix = 0,
        TReplyForm form = kAnyReply);

private:
    SInt16 itsPrefixLength = 0;
    UInt32 itsResultOptions = 0;
    TReplyForm itsReplyForm = kAnyReply;
};
