/*
 * Builds and reads the texts exchanged with a classic stand. Receive takes the reply through the
 * base class and then runs the reader its reply form calls for, so a malformed reply fails the
 * command itself. The readers drop the two-character prefix and the blanks before converting.
 */
#include "CZeissCommand.h"

#include "foundation/Failure.h"
#include "shared/serial/CHexidecimal.h"
#include "shared/serial/SerialErrors.h"

#include <cmath>
#include <cstdlib>
#include <string>

CZeissCommand::CZeissCommand()
{
    itsTimeout = kZeissTimeout;
    itsLineEndChar = 13;
}

void CZeissCommand::Receive(CSerialPort& port, CBetterString& reply)
{
    CSerialCommand::Receive(port, reply);
    if (itsReplyForm == kNumberReply)
        GetResult();
    else if (itsReplyForm == kHexReply)
        GetHexResult();
}

void CZeissCommand::GetResultString(CBetterString& out)
{
    out = itsReplyString;
    out.StripFirst(2);
}

CBetterString CZeissCommand::Compact(const CBetterString& text)
{
    std::string kept;
    for (char c : text.View()) {
        if (c != ' ' && c != '\t' && static_cast<unsigned char>(c) != 202)
            kept += c;
    }
    return CBetterString(kept.c_str());
}

long CZeissCommand::GetResult()
{
    CBetterString text;
    GetResultString(text);
    const CBetterString value = Compact(text);
    const char* start = value;
    char* end = nullptr;
    const double number = std::strtod(start, &end);
    // strtod also accepts words such as "inf" and "nan", which no long can hold.
    if (end == start || !std::isfinite(number))
        Failure(kErrSerialBadReply, 0);
    return long(number);
}

long CZeissCommand::GetHexResult()
{
    CBetterString text;
    GetResultString(text);
    const CBetterString digits = Compact(text);
    if (digits.length() == 0 || !CHexidecimal::IsHexText(digits))
        Failure(kErrSerialBadReply, 0);
    long value = CHexidecimal::GetHexCharToInt(digits);
    // Bit 23 is the sign: FFFFFE becomes 7FFFFE less 800000, which is -2.
    if (value & 0x800000)
        value = (value & 0x7FFFFF) - 0x800000;
    return value;
}

void CZeissCommand::AddHexValue(long value, CBetterString& text, int digits)
{
    std::string out;
    // Highest digit first; a negative value keeps its two's complement, so -1 in six digits gives
    // FFFFFF.
    for (int n = digits - 1; n >= 0; --n)
        out += CHexidecimal::GetIntHexChar(int((static_cast<unsigned long>(value) >> (4 * n)) & 0xF));
    text += out.c_str();
}
