/*
 * Takes apart short texts led by a marker character, by searching for the next marker and cutting
 * out the run between. Numbers pass through a Pascal string to StringToNum, with a fallback for an
 * empty run. The range and limit parsers step over the first character without testing it, so the
 * caller must already know which kind of text it holds.
 */
#include "views/OverloadedItemText.h"

#include "toolbox/base/TextUtils.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// The run of text from start up to the first stop character (or the end).
std::string RunUpTo(const std::string& text, size_t start, const char* stops)
{
    if (start >= text.size())
        return {};
    size_t end = text.find_first_of(stops, start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void PascalFrom(const std::string& text, Str255 pascal)
{
    // The length byte holds at most 255, so longer text is cut.
    pascal[0] = UInt8(std::min<size_t>(text.size(), 255));
    std::memcpy(pascal + 1, text.data(), pascal[0]);
}

// A run of digits read as StringToNum reads it; fallback when the run is empty.
long NumberOr(const std::string& digits, long fallback)
{
    if (digits.empty())
        return fallback;
    Str255 pascal;
    PascalFrom(digits, pascal);
    long value = 0;
    StringToNum(pascal, &value);
    return value;
}

} // namespace

bool ParseTemplatePaneText(const std::string& text, TemplatePaneText& parsed)
{
    if (text.empty() || text[0] != '$')
        return false;
    size_t classEnd = text.find('$', 1);
    if (classEnd == std::string::npos || classEnd == 1)
        return false;
    size_t typeEnd = text.find('$', classEnd + 1);
    // In "$Foo$abcd$128" the marks are at 0, 4 and 9, and 9 - 4 - 1 gives the four characters.
    if (typeEnd == std::string::npos || typeEnd - classEnd - 1 != 4)
        return false;
    std::string id = RunUpTo(text, typeEnd + 1, " ");
    if (id.empty())
        return false;
    parsed.className = text.substr(1, classEnd - 1);
    parsed.type = 0;
    // The first character ends in the high byte: "abcd" gives 0x61626364.
    for (size_t n = classEnd + 1; n < typeEnd; ++n)
        parsed.type = (parsed.type << 8) | UInt8(text[n]);
    parsed.id = short(NumberOr(id, 0));
    return true;
}

void ParseIntegerRangeText(const std::string& text, long& minimum, long& maximum)
{
    std::string low = RunUpTo(text, 1, "#");
    minimum = NumberOr(low, INT32_MIN);
    // For "#5#10" next is 2, the second mark, and the maximum is read from 3; for "##10" it is 1.
    size_t next = 1 + low.size();
    maximum = next < text.size() ? NumberOr(RunUpTo(text, next + 1, "#"), INT32_MAX) : INT32_MAX;
}

void ParseTextLimitText(const std::string& text, bool& required, long& maxLength)
{
    required = text.size() > 1 && text[1] == '!';
    maxLength = NumberOr(RunUpTo(text, required ? 2 : 1, "!"), INT32_MAX);
}

bool IsRadioGroupPaneText(const std::string& text)
{
    Str255 pascal, name;
    PascalFrom(text, pascal);
    CopyCStringToPascal("RadioGroupPane", name);
    return text.size() <= 255 && EqualString(pascal, name, false, true);
}
