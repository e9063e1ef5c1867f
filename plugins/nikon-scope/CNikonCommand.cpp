/*
 * Builds the stand's commands, posts them and turns their replies into numbers. Post sets prefix,
 * options and reply form before it queues a command. Receive then strips the prefix and tests the
 * rest against that form, so a malformed value fails the exchange before a device reads it.
 */
#include "CNikonCommand.h"

#include "foundation/Failure.h"
#include "shared/serial/CHexidecimal.h"
#include "shared/serial/SerialErrors.h"

#include <algorithm>
#include <cctype>

CNikonCommand::CNikonCommand()
{
    itsLineEndChar = 13;
    // The stand answers every command: one that hears nothing tells that it went quiet.
    SetTellsSilence(true);
}

void CNikonCommand::SetCommandString(const CBetterString& text, short prefixLength)
{
    itsPrefixLength = prefixLength;
    CSerialCommand::SetCommandString(text);
}

void CNikonCommand::SetResultOptions(UInt32 options)
{
    itsResultOptions = options;
}

void CNikonCommand::Receive(CSerialPort& port, CBetterString& reply)
{
    CSerialCommand::Receive(port, reply);
    // Stripping must come before the form check: with a prefix of 3, "CAR2" becomes "2", while the
    // letters left in place would fail it. The minimum covers a reply shorter than the prefix.
    if (itsResultOptions != 0)
        reply.StripFirst(std::min<long>(itsPrefixLength, reply.length()));
    // The number is dropped here; the call is made for the failure it raises on a bad reply.
    if (itsReplyForm == kDecimalReply)
        GetResult();
    else if (itsReplyForm == kHexReply)
        GetHexResult();
}

long CNikonCommand::GetResult()
{
    return nikon::WholeNumberIn(itsReplyString);
}

long CNikonCommand::GetHexResult()
{
    return NumberIn(itsReplyString, kHexReply);
}

long CNikonCommand::NumberIn(const CBetterString& text, TReplyForm form)
{
    CBetterString digits = text;
    digits.RemoveWhiteSpace(false);
    if (form != kHexReply) {
        for (long at = 0; at < digits.length(); ++at) {
            const char c = digits[int(at)];
            if (!std::isdigit(static_cast<unsigned char>(c)) && !(at == 0 && c == '-'))
                Failure(kErrSerialBadReply, 0);
        }
        return nikon::WholeNumberIn(digits);
    }
    // Eight hexadecimal digits fill 32 bits, so a longer text is refused.
    if (digits.length() == 0 || digits.length() > 8 || !CHexidecimal::IsHexText(digits))
        Failure(kErrSerialBadReply, 0);
    return CHexidecimal::GetHexCharToInt(digits);
}

void CNikonCommand::Post(
    CSerialDevice& device, const CBetterString& text, const nikon::Sending& how, short prefix, TReplyForm form)
{
    auto* command = new CNikonCommand;
    command->SetCommandString(text, prefix);
    command->SetResultOptions(prefix > 0 ? 1 : 0);
    command->SetReplyForm(form);
    nikon::Post(device, command, how);
}
