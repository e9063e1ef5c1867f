/*
 * Converts between Mac Roman, UTF-16 and UTF-8 one code point at a time: a decoder takes one from
 * the input and moves the position on, an appender writes it in the target form. One table serves
 * both directions, indexed by byte towards Unicode and searched in order on the way back. The
 * decoders consume at least one unit per call, so the conversion loops end on malformed input too,
 * but they read text[*pos] unchecked and need a position inside the text.
 */
#include "toolbox/base/MacRoman.h"

#include <array>

namespace toolbox {

namespace {

// Bytes 0x80-0xFF; bytes below 0x80 are ASCII.
constexpr std::array<UniChar, 128> kHighHalf = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

constexpr UniChar kReplacement = 0xFFFD;

// The code's size picks one to four bytes. U+00E9 takes two: 0xC0 | 3 gives C3, and 0x80 | 0x29
// gives A9.
void AppendUtf8(std::string* out, char32_t code)
{
    if (code < 0x80) {
        out->push_back(char(code));
    } else if (code < 0x800) {
        out->push_back(char(0xC0 | (code >> 6)));
        out->push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out->push_back(char(0xE0 | (code >> 12)));
        out->push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(char(0x80 | (code & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (code >> 18)));
        out->push_back(char(0x80 | ((code >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(char(0x80 | (code & 0x3F)));
    }
}

void AppendUtf16(std::u16string* out, char32_t code)
{
    if (code < 0x10000) {
        out->push_back(char16_t(code));
    } else {
        // The remaining 20 bits are split in half. U+1F600 leaves 0xF600, which becomes D83D (top
        // bits 0x3D) and DE00 (low bits 0x200).
        code -= 0x10000;
        out->push_back(char16_t(0xD800 | (code >> 10)));
        out->push_back(char16_t(0xDC00 | (code & 0x3FF)));
    }
}

// Decodes one UTF-8 sequence at text[*pos], advancing *pos; malformed input gives U+FFFD.
char32_t DecodeUtf8(std::string_view text, size_t* pos)
{
    UInt8 lead = UInt8(text[*pos]);
    ++*pos;
    if (lead < 0x80)
        return lead;
    // Stray continuation bytes (0x80-0xBF) and 0xC0-0xC1, which could only begin overlong forms,
    // get -1. Leads from 0xF5 up get 2 here and are turned away by the next test.
    int extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
    if (extra < 0 || lead >= 0xF5)
        return kReplacement;
    char32_t code = lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        // The byte that breaks a sequence is not consumed, so it is decoded afresh: E2 41 gives
        // U+FFFD and then 'A'.
        if (*pos >= text.size() || (UInt8(text[*pos]) & 0xC0) != 0x80)
            return kReplacement;
        code = (code << 6) | (UInt8(text[*pos]) & 0x3F);
        ++*pos;
    }
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    // Well-formed bits can still be invalid: E0 80 80 decodes to 0, below the three-byte minimum
    // of 0x800. Surrogate values are refused as well.
    if (code < kMinimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
        return kReplacement;
    return code;
}

// Decodes one UTF-16 code point at text[*pos], advancing *pos; unpaired surrogates give U+FFFD.
char32_t DecodeUtf16(std::u16string_view text, size_t* pos)
{
    char32_t unit = text[*pos];
    ++*pos;
    if (unit < 0xD800 || unit >= 0xE000)
        return unit;
    // Only the first unit has been consumed here, so whatever follows an unpaired surrogate is
    // decoded on its own.
    if (unit >= 0xDC00 || *pos >= text.size() || text[*pos] < 0xDC00 || text[*pos] >= 0xE000)
        return kReplacement;
    char32_t low = text[*pos];
    ++*pos;
    return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
}

} // namespace

UniChar MacRomanToUnicode(UInt8 byte)
{
    return byte < 0x80 ? UniChar(byte) : kHighHalf[byte - 0x80];
}

bool UnicodeToMacRoman(UniChar character, UInt8* byte)
{
    if (character < 0x80) {
        *byte = UInt8(character);
        return true;
    }
    // On a miss the caller's byte is left as it was.
    for (size_t i = 0; i < kHighHalf.size(); ++i) {
        if (kHighHalf[i] == character) {
            *byte = UInt8(0x80 + i);
            return true;
        }
    }
    return false;
}

std::u16string MacRomanToUtf16(std::string_view macRoman)
{
    std::u16string out;
    out.reserve(macRoman.size());
    for (char c : macRoman)
        out.push_back(char16_t(MacRomanToUnicode(UInt8(c))));
    return out;
}

std::string MacRomanToUtf8(std::string_view macRoman)
{
    std::string out;
    out.reserve(macRoman.size());
    for (char c : macRoman)
        AppendUtf8(&out, MacRomanToUnicode(UInt8(c)));
    return out;
}

bool Utf16ToMacRoman(std::u16string_view text, std::string* macRoman, char fallback)
{
    macRoman->clear();
    bool exact = true;
    for (size_t pos = 0; pos < text.size();) {
        char32_t code = DecodeUtf16(text, &pos);
        UInt8 byte = 0;
        // The range test must come before the narrowing cast, or U+10041 would be cut to 0x41 and
        // pass as 'A'. A surrogate pair is one code point and so gives a single fallback.
        if (code < 0x10000 && UnicodeToMacRoman(UniChar(code), &byte)) {
            macRoman->push_back(char(byte));
        } else {
            macRoman->push_back(fallback);
            exact = false;
        }
    }
    return exact;
}

bool Utf8ToMacRoman(std::string_view text, std::string* macRoman, char fallback)
{
    // Malformed UTF-8 arrives as U+FFFD, which the table lacks, so it ends up as the fallback and
    // the answer is false.
    return Utf16ToMacRoman(Utf8ToUtf16(text), macRoman, fallback);
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();)
        AppendUtf16(&out, DecodeUtf8(text, &pos));
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();)
        AppendUtf8(&out, DecodeUtf16(text, &pos));
    return out;
}

} // namespace toolbox
