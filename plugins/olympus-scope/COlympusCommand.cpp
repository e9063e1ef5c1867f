/*
 * Checks each reply in stages before it counts as an answer. ReceiveEcho requires the command's
 * three-letter code at the front, Receive then judges the status character behind it, and
 * ParseError turns a refusal into an error number that Receive raises. GetResultString hands out
 * what follows code and status.
 */
#include "COlympusCommand.h"

#include "OlympusLine.h"
#include "foundation/Failure.h"
#include "shared/serial/SerialErrors.h"

#include <string>

namespace {

enum : long { kCodeLength = 3, kStatusIndex = 3, kErrorCodeIndex = 10, kErrorCodeLength = 3 };
enum : short { kLastStandError = 5, kParamErr = -50 };

void Capitalise(CBetterString& text)
{
    std::string view(text.View());
    for (char& c : view)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    text.SetFromPtr(view.data(), long(view.size()));
}

char CharAt(const CBetterString& text, long index)
{
    // Past the end this gives a null character, so a short reply matches no status.
    return index < text.length() ? text.View()[size_t(index)] : '\0';
}

} // namespace

COlympusCommand::COlympusCommand()
{
    itsLineEndChar = 13;
    itsTimeout = olympus::kCommandTimeout;
}

void COlympusCommand::ReceiveEcho(CSerialPort& port, CBetterString& reply)
{
    CSerialCommand::Receive(port, reply);
    // Both sides are capitalised so that case does not matter in the comparison; the command's own
    // text is changed in place.
    Capitalise(reply);
    Capitalise(itsCommandString);
    if (reply.length() < kCodeLength
        || reply.View().substr(0, kCodeLength) != itsCommandString.View().substr(0, kCodeLength))
        Failure(kErrSerialBadReply, 0);
}

void COlympusCommand::Receive(CSerialPort& port, CBetterString& reply)
{
    ReceiveEcho(port, reply);
    const char status = CharAt(reply, kStatusIndex);
    if (status == '!') {
        // The reply being checked may not yet be the command's own.
        itsReplyString = reply;
        ParseError();
        Failure(itsError, 0);
    }
    // A query such as "CCF? 1,DIA" may be answered without a '+', but "CCF 1,IN" has a space in
    // that place and needs one.
    if (CharAt(itsCommandString, kStatusIndex) != '?' && status != '+')
        Failure(kErrSerialBadReply, 0);
}

void COlympusCommand::ParseError()
{
    if (CharAt(itsReplyString, kStatusIndex) != '!')
        Failure(kParamErr, 0);
    std::string digits;
    const std::string_view reply = itsReplyString.View();
    for (long i = kErrorCodeIndex; i < kErrorCodeIndex + kErrorCodeLength && i < long(reply.size()); ++i) {
        const char c = reply[size_t(i)];
        // Blanks are skipped, among them the no-break space of Mac Roman (0xCA) and of Latin-1
        // (0xA0), so a padded "  3" reads as 3.
        if (c != ' ' && c != '\t' && c != char(0xCA) && c != char(0xA0))
            digits += c;
    }
    // A refusal without a readable code is still the stand's answer, only a malformed one.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
        itsError = kErrSerialBadReply;
        return;
    }
    // At most three digits get here, so stol cannot overflow.
    const long code = std::stol(digits);
    // Codes 1 to 5 are translated; 0 and anything from 6 up count as a bad reply.
    itsError = code >= 1 && code <= kLastStandError ? short(olympus::StandError(code)) : short(kErrSerialBadReply);
}

void COlympusCommand::GetResultString(CBetterString& out)
{
    out = itsReplyString;
    // Drops the three-letter code and the status, four characters in all, or the whole reply when
    // it is shorter.
    out.StripFirst(std::min<long>(kStatusIndex + 1, out.length()));
}
