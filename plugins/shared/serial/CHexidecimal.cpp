/*
 * Converts between numbers and hexadecimal digits. Constructors and assignments set text and value
 * together, while a direct change to either public field leaves the other as it was.
 */
#include "shared/serial/CHexidecimal.h"

#include <algorithm>
#include <cctype>
#include <string>

CHexidecimal::CHexidecimal() = default;

CHexidecimal::CHexidecimal(long number)
    : text(GetIntToHexChar(number))
    , value(SInt32(number))
{
}

CHexidecimal::CHexidecimal(const CBetterString& digits)
    : text(digits)
    , value(SInt32(GetHexCharToInt(digits)))
{
}

CHexidecimal& CHexidecimal::operator=(long number)
{
    value = SInt32(number);
    text = GetIntToHexChar(number);
    return *this;
}

CHexidecimal& CHexidecimal::operator=(const CBetterString& digits)
{
    text = digits;
    value = SInt32(GetHexCharToInt(digits));
    return *this;
}

CBetterString CHexidecimal::GetAsString() const
{
    // With width 4, the text 1F lacks two digits and comes back as 001F.
    const long missing = long(width) - text.length();
    if (missing <= 0)
        return text;
    CBetterString filled(std::string(size_t(missing), '0').c_str());
    filled += text;
    return filled;
}

int CHexidecimal::GetHexCharValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

char CHexidecimal::GetIntHexChar(int digit)
{
    if (digit < 0 || digit > 15)
        return '0';
    return "0123456789ABCDEF"[digit];
}

CBetterString CHexidecimal::GetIntToHexChar(long number)
{
    if (number < 0)
        return CBetterString("00");
    std::string digits;
    unsigned long rest = (unsigned long)number;
    // Digits come out lowest first and are reversed at the end; running the loop at least once
    // gives zero a digit. For 10 this collects A, adds the 0 and turns them into 0A.
    do {
        digits += GetIntHexChar(int(rest % 16));
        rest /= 16;
    } while (rest > 0);
    if (digits.size() < 2)
        digits += '0';
    std::reverse(digits.begin(), digits.end());
    return CBetterString(digits.c_str());
}

long CHexidecimal::GetHexCharToInt(const CBetterString& digits)
{
    UInt32 result = 0;
    for (char c : digits.View())
        result = result * 16u + UInt32(GetHexCharValue(c));
    // Passing through SInt32 makes the top bit a sign: 1F gives 31, but FFFFFFFF gives -1.
    return long(SInt32(result));
}

bool CHexidecimal::IsHexText(const CBetterString& digits)
{
    const std::string_view all = digits.View();
    // isxdigit is undefined for negative values, which a plain char may hold.
    return std::all_of(all.begin(), all.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}
