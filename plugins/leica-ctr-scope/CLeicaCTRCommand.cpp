/*
 * Reads and judges the stand's replies. Receive takes the first line that is not news and passes
 * it to ReplyError, which compares the echoed number before it looks for an error number.
 * GetResult then works on the stored reply: it drops the echo, takes the first word and converts
 * it, failing when that word is no number.
 */
#include "CLeicaCTRCommand.h"

#include "CLeicaCTRHardware.h"
#include "foundation/Failure.h"
#include "shared/serial/SerialErrors.h"

#include <cmath>
#include <cstdlib>

namespace {

const char* const kWordBreaks = " ,.?!:;";

// Both ends of a range are included. Error 312 falls in 300 to 399 and raises gRB + 4; 450 falls
// in no range and counts as a bad reply.
struct StandError {
    long first, last;
    short offset;
};
// The stand's error numbers and the plug-in's errors they raise (resource base + offset).
constexpr StandError kStandErrors[] = { { 100, 199, 6 }, { 200, 299, 5 }, { 300, 399, 4 }, { 900, 996, 3 },
    { 997, 997, 2 }, { 998, 998, 1 }, { 999, 999, 0 } };

bool SameNumber(const CBetterString& command, const CBetterString& reply)
{
    return reply.length() >= 5 && command.length() >= 5 && command.View().substr(0, 5) == reply.View().substr(0, 5);
}

} // namespace

CLeicaCTRCommand::CLeicaCTRCommand()
{
    itsTimeout = kLeicaTimeout;
    itsLineEndChar = 13;
}

void CLeicaCTRCommand::ReceiveLine(CSerialPort& port, CBetterString& reply)
{
    do
        CSerialCommand::Receive(port, reply);
    while (reply.StartsWith("$"));
}

void CLeicaCTRCommand::Receive(CSerialPort& port, CBetterString& reply)
{
    ReceiveLine(port, reply);
    const long error = ReplyError(itsCommandString, reply, true);
    if (error != 0)
        Failure(error, 0);
}

long CLeicaCTRCommand::StandErrorNumber(const CBetterString& reply)
{
    if (reply.length() < 3)
        return -1;
    // Of a reply "70312" this takes "312".
    const std::string digits(reply.View().substr(2, 3));
    char* end = nullptr;
    const long number = std::strtol(digits.c_str(), &end, 10);
    // strtol would accept a sign or a leading blank and stop at the first odd character; the
    // number must be digits throughout.
    if (end == digits.c_str() || *end != 0 || digits[0] == '-' || digits[0] == '+' || digits[0] == ' ')
        return -1;
    return number;
}

long CLeicaCTRCommand::ReplyError(const CBetterString& command, const CBetterString& reply, bool unit78)
{
    if (SameNumber(command, reply))
        return 0;
    const long number = StandErrorNumber(reply);
    for (const StandError& range : kStandErrors) {
        if (number < range.first || number > range.last)
            continue;
        // Offset 4 is the row 300 to 399, passed over for unit 78 when the caller asks for it.
        if (unit78 && range.offset == 4 && command.StartsWith("78"))
            return 0;
        return gRB + range.offset;
    }
    return kErrSerialBadReply;
}

void CLeicaCTRCommand::GetResultString(CBetterString& out)
{
    out = itsReplyString;
    out.StripFirst(5);
    out.Strip(3, ' ');
}

CBetterString CLeicaCTRCommand::Word(const CBetterString& result, long n)
{
    return result.SubWord(n, 1, kWordBreaks);
}

long CLeicaCTRCommand::Number(const CBetterString& word)
{
    CBetterString text = word;
    text.RemoveWhiteSpace(false);
    const char* start = text;
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    // strtod only judges whether the word starts with a finite number; an empty word fails here.
    if (end == start || !std::isfinite(value))
        Failure(kErrSerialBadReply, 0);
    return long(text);
}

long CLeicaCTRCommand::GetResult()
{
    CBetterString result;
    GetResultString(result);
    return Number(Word(result, 1));
}
