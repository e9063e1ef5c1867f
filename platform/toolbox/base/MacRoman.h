#pragma once

// Mac Roman, the 8-bit text encoding of every Pascal string, resource and stored name, and its exact
// round trip with Unicode (UTF-16 and UTF-8).

#include "toolbox/base/MacTypes.h"

#include <string>
#include <string_view>

namespace toolbox {

// The Unicode character of a Mac Roman byte (every byte has one).
UniChar MacRomanToUnicode(UInt8 byte);

// The Mac Roman byte of a Unicode character; false when Mac Roman has none.
bool UnicodeToMacRoman(UniChar character, UInt8* byte);

std::u16string MacRomanToUtf16(std::string_view macRoman);
std::string MacRomanToUtf8(std::string_view macRoman);

// Converts to Mac Roman; characters it lacks become fallback. Answers false when any was replaced.
bool Utf16ToMacRoman(std::u16string_view text, std::string* macRoman, char fallback = '?');
bool Utf8ToMacRoman(std::string_view text, std::string* macRoman, char fallback = '?');

// UTF-8 <-> UTF-16. Malformed UTF-8 sequences and unpaired surrogates become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

} // namespace toolbox
