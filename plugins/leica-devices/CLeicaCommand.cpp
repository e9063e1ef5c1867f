/*
 * Checks the reply to a command and reads numbers out of it. Receive takes the line from the base
 * class and compares its first five characters with those sent; a mismatch becomes a raised error.
 * A command marked as needing a number is also parsed at once, so a garbled number fails during
 * the exchange and not later in a listener.
 */
#include "CLeicaCommand.h"

#include "CLeicaHardware.h"
#include "foundation/Failure.h"
#include "shared/serial/SerialErrors.h"

#include <cctype>
#include <string>

namespace {

// The decimal digits of the text as a number, or none when the text is not a number of the stand.
bool ReadNumber(std::string_view text, long& value)
{
    // The limit of ten characters counts a sign as well.
    if (text.empty() || text.size() > 10)
        return false;
    size_t at = 0;
    const bool negative = text[0] == '-';
    if (text[0] == '-' || text[0] == '+')
        ++at;
    // A sign alone is not a number.
    if (at == text.size())
        return false;
    long number = 0;
    for (; at < text.size(); ++at) {
        if (!std::isdigit(static_cast<unsigned char>(text[at])))
            return false;
        number = number * 10 + (text[at] - '0');
    }
    value = negative ? -number : number;
    return true;
}

} // namespace

CLeicaCommand::CLeicaCommand()
{
    itsTimeout = kLeicaTimeout;
    itsLineEndChar = 13;
}

void CLeicaCommand::Receive(CSerialPort& port, CBetterString& reply)
{
    CSerialCommand::Receive(port, reply);
    CheckReply(itsCommandString, reply);
    // Called for its failure alone; the number is dropped here and parsed again by whoever asks
    // for it.
    if (itsNumberReply)
        GetResult();
}

void CLeicaCommand::CheckReply(const CBetterString& command, const CBetterString& reply)
{
    const std::string_view sent = command.View().substr(0, kCodeLength);
    const std::string_view got = reply.View();
    if (got.size() < size_t(kCodeLength))
        Failure(kErrSerialBadReply, 0);
    if (got.substr(0, kCodeLength) == sent)
        return;
    // For 64010 sent and 99305 received, the digits read are 305, which ErrorOfReply maps to gRB +
    // 4.
    long number = 0;
    // A reply of another command without an error number is as bad as a garbled one: never a success.
    if (!ReadNumber(got.substr(2, 3), number) || number == 0)
        Failure(kErrSerialBadReply, 0);
    Failure(ErrorOfReply(short(number)), 0);
}

// Numbers outside the listed bands come back unchanged: 450 stays 450.
short CLeicaCommand::ErrorOfReply(short number)
{
    if (number >= 100 && number <= 199)
        return -50;
    if (number >= 200 && number <= 299)
        return short(gRB + 5);
    if (number >= 300 && number <= 399)
        return short(gRB + 4);
    if (number >= 900 && number <= 996)
        return short(gRB + 3);
    if (number == 997)
        return short(gRB + 2);
    if (number == 998)
        return short(gRB + 1);
    if (number == 999)
        return gRB;
    return number;
}

void CLeicaCommand::GetResultString(CBetterString& out)
{
    out = itsReplyString;
    out.StripFirst(kCodeLength);
}

long CLeicaCommand::GetResult()
{
    CBetterString text;
    GetResultString(text);
    std::string kept;
    // Blanks are dropped wherever they stand, so a reply of "64010  45" gives 45.
    for (char c : text.View()) {
        if (!std::isspace(static_cast<unsigned char>(c)))
            kept += c;
    }
    long value = 0;
    if (!ReadNumber(kept, value))
        Failure(kErrSerialBadReply, 0);
    return value;
}
