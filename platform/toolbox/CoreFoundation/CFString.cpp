#include "toolbox/CoreFoundation/CFString.h"

#include "toolbox/CoreFoundation/CFRuntimeObject.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/MacRoman.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

struct __CFString : toolbox::CFRuntimeObject {
    static constexpr CFTypeID kTypeID = toolbox::kCFStringTypeID;

    __CFString(std::u16string characters, bool mutableText)
        : CFRuntimeObject(kTypeID)
        , text(std::move(characters))
        , isMutable(mutableText)
    {
    }

    bool Equals(const CFRuntimeObject& other) const override
    {
        return text == static_cast<const __CFString&>(other).text;
    }

    CFHashCode Hash() const override { return toolbox::CFHashElements(text.data(), text.size()); }

    std::u16string Description() const override { return text; }

    std::u16string text;
    bool isMutable;
    // For an immutable string made from an ASCII C string: that C string, for CFStringGetCStringPtr.
    std::string asciiText;
    bool hasAsciiText = false;
};

namespace {

using toolbox::CFReportMisuse;

const __CFString* AsString(CFStringRef ref)
{
    return toolbox::CFObjectCast<__CFString>(ref);
}

__CFString* EditableString(CFMutableStringRef ref, const char* call)
{
    __CFString* string = toolbox::CFMutableObjectCast<__CFString>(ref);
    if (!string)
        CFReportMisuse(call, "not a string");
    else if (!string->isMutable)
        CFReportMisuse(call, "the string is immutable");
    return string && string->isMutable ? string : nullptr;
}

bool IsAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return UInt8(c) < 0x80; });
}

bool DecodeUtf16(std::string_view bytes, bool bigEndian, bool external, std::u16string* text)
{
    if (bytes.size() % 2)
        return false;
    size_t start = 0;
    if (external && bytes.size() >= 2) {
        UInt8 b0 = UInt8(bytes[0]), b1 = UInt8(bytes[1]);
        if ((b0 == 0xFE && b1 == 0xFF) || (b0 == 0xFF && b1 == 0xFE)) {
            bigEndian = b0 == 0xFE;
            start = 2;
        }
    }
    text->clear();
    for (size_t i = start; i < bytes.size(); i += 2) {
        const char* unit = bytes.data() + i;
        text->push_back(char16_t(bigEndian ? toolbox::LoadBE16(unit) : toolbox::LoadLE16(unit)));
    }
    return true;
}

bool Decode(std::string_view bytes, CFStringEncoding encoding, bool external, std::u16string* text)
{
    switch (encoding) {
    case kCFStringEncodingMacRoman:
        *text = toolbox::MacRomanToUtf16(bytes);
        return true;
    case kCFStringEncodingISOLatin1:
        text->assign(bytes.size(), 0);
        std::transform(bytes.begin(), bytes.end(), text->begin(), [](char c) { return char16_t(UInt8(c)); });
        return true;
    case kCFStringEncodingASCII:
        text->assign(bytes.begin(), bytes.end());
        return IsAscii(bytes);
    case kCFStringEncodingUTF8:
        *text = toolbox::Utf8ToUtf16(bytes);
        // Valid UTF-8 is exactly what survives the round trip; anything else was replaced.
        return toolbox::Utf16ToUtf8(*text) == bytes;
    case kCFStringEncodingUnicode:
        return DecodeUtf16(bytes, toolbox::kHostIsBigEndian, external, text);
    case kCFStringEncodingUTF16BE:
        return DecodeUtf16(bytes, true, false, text);
    case kCFStringEncodingUTF16LE:
        return DecodeUtf16(bytes, false, false, text);
    default:
        return false;
    }
}

void PutUtf16(char16_t c, bool bigEndian, UInt8* out)
{
    if (bigEndian)
        toolbox::StoreBE16(out, c);
    else
        toolbox::StoreLE16(out, c);
}

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c < 0xDC00;
}

bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c < 0xE000;
}

// Encodes the character at text[0] (two units for a surrogate pair) into out; answers the byte count,
// or -1 when the encoding has no such character.
int EncodeCharacter(std::u16string_view text, CFStringEncoding encoding, UInt8 out[4], size_t* consumed)
{
    char16_t c = text[0];
    *consumed = 1;
    switch (encoding) {
    case kCFStringEncodingMacRoman:
        return toolbox::UnicodeToMacRoman(c, out) ? 1 : -1;
    case kCFStringEncodingISOLatin1:
        out[0] = UInt8(c);
        return c < 0x100 ? 1 : -1;
    case kCFStringEncodingASCII:
        out[0] = UInt8(c);
        return c < 0x80 ? 1 : -1;
    case kCFStringEncodingUTF8: {
        if (IsHighSurrogate(c) && text.size() > 1 && IsLowSurrogate(text[1]))
            *consumed = 2;
        else if (IsHighSurrogate(c) || IsLowSurrogate(c))
            return -1;
        std::string utf8 = toolbox::Utf16ToUtf8(text.substr(0, *consumed));
        memcpy(out, utf8.data(), utf8.size());
        return int(utf8.size());
    }
    case kCFStringEncodingUnicode:
        PutUtf16(c, toolbox::kHostIsBigEndian, out);
        return 2;
    case kCFStringEncodingUTF16BE:
        PutUtf16(c, true, out);
        return 2;
    case kCFStringEncodingUTF16LE:
        PutUtf16(c, false, out);
        return 2;
    default:
        return -1;
    }
}

char16_t FoldCase(char16_t c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3A9)
        || (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    if (c == 0x152 || c == 0x178)
        return c == 0x152 ? 0x153 : 0xFF;
    return c;
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

int Sign(long value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

// Compares the digit runs starting at a[*i] and b[*j] by their values, advancing past both.
int CompareNumbers(std::u16string_view a, size_t* i, std::u16string_view b, size_t* j)
{
    auto run = [](std::u16string_view s, size_t* pos) {
        while (*pos < s.size() - 1 && s[*pos] == u'0' && IsDigit(s[*pos + 1]))
            ++*pos;
        size_t start = *pos;
        while (*pos < s.size() && IsDigit(s[*pos]))
            ++*pos;
        return s.substr(start, *pos - start);
    };
    std::u16string_view da = run(a, i), db = run(b, j);
    if (da.size() != db.size())
        return da.size() < db.size() ? -1 : 1;
    return Sign(da.compare(db));
}

CFComparisonResult CompareText(std::u16string_view a, std::u16string_view b, CFStringCompareFlags options)
{
    bool caseless = options & kCFCompareCaseInsensitive;
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if ((options & kCFCompareNumerically) && IsDigit(a[i]) && IsDigit(b[j])) {
            if (int order = CompareNumbers(a, &i, b, &j))
                return order;
            continue;
        }
        char16_t ca = caseless ? FoldCase(a[i]) : a[i];
        char16_t cb = caseless ? FoldCase(b[j]) : b[j];
        if (ca != cb)
            return ca < cb ? kCFCompareLessThan : kCFCompareGreaterThan;
        ++i;
        ++j;
    }
    return Sign(long(a.size() - i) - long(b.size() - j));
}

bool MatchesAt(std::u16string_view text, size_t at, std::u16string_view pattern, bool caseless)
{
    for (size_t k = 0; k < pattern.size(); ++k) {
        char16_t ct = caseless ? FoldCase(text[at + k]) : text[at + k];
        char16_t cp = caseless ? FoldCase(pattern[k]) : pattern[k];
        if (ct != cp)
            return false;
    }
    return true;
}

CFStringRef NewString(std::u16string text, bool isMutable)
{
    return new __CFString(std::move(text), isMutable);
}

CFStringRef CreateFromBytes(std::string_view bytes, CFStringEncoding encoding, bool external)
{
    std::u16string text;
    if (!Decode(bytes, encoding, external, &text))
        return nullptr;
    auto* string = new __CFString(std::move(text), false);
    bool singleByte = encoding == kCFStringEncodingMacRoman || encoding == kCFStringEncodingASCII
        || encoding == kCFStringEncodingUTF8 || encoding == kCFStringEncodingISOLatin1;
    if (singleByte && IsAscii(bytes) && bytes.find('\0') == std::string_view::npos) {
        string->asciiText = bytes;
        string->hasAsciiText = true;
    }
    return string;
}

std::string_view PascalBytes(ConstStr255Param pStr)
{
    return std::string_view(reinterpret_cast<const char*>(pStr + 1), pStr[0]);
}

void AppendBytes(CFMutableStringRef theString, std::string_view bytes, CFStringEncoding encoding, const char* call)
{
    __CFString* string = EditableString(theString, call);
    std::u16string text;
    if (string && !Decode(bytes, encoding, false, &text))
        CFReportMisuse(call, "the text is not valid in its encoding");
    else if (string)
        string->text += text;
}

} // namespace

CFTypeID CFStringGetTypeID()
{
    return toolbox::kCFStringTypeID;
}

CFStringEncoding CFStringGetSystemEncoding()
{
    return kCFStringEncodingMacRoman;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding)
{
    switch (encoding) {
    case kCFStringEncodingMacRoman:
    case kCFStringEncodingISOLatin1:
    case kCFStringEncodingASCII:
        return length;
    case kCFStringEncodingUTF8:
        return length * 3;
    case kCFStringEncodingUnicode:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE:
        return length * 2;
    default:
        return kCFNotFound;
    }
}

CFStringRef CFStringCreateWithPascalString(CFAllocatorRef, ConstStr255Param pStr, CFStringEncoding encoding)
{
    return pStr ? CreateFromBytes(PascalBytes(pStr), encoding, false) : nullptr;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding encoding)
{
    return cStr ? CreateFromBytes(cStr, encoding, false) : nullptr;
}

CFStringRef CFStringCreateWithBytes(
    CFAllocatorRef, const UInt8* bytes, CFIndex numBytes, CFStringEncoding encoding, Boolean isExternalRepresentation)
{
    if (numBytes < 0 || (!bytes && numBytes > 0))
        return nullptr;
    return CreateFromBytes(
        std::string_view(reinterpret_cast<const char*>(bytes), size_t(numBytes)), encoding, isExternalRepresentation);
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars)
{
    if (numChars < 0 || (!chars && numChars > 0))
        return nullptr;
    return NewString(std::u16string(reinterpret_cast<const char16_t*>(chars), size_t(numChars)), false);
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef theString)
{
    const __CFString* string = AsString(theString);
    if (string && !string->isMutable)
        return static_cast<CFStringRef>(CFRetain(string));
    return string ? NewString(string->text, false) : nullptr;
}

CFStringRef CFStringCreateWithSubstring(CFAllocatorRef, CFStringRef str, CFRange range)
{
    const __CFString* string = AsString(str);
    if (!string || !toolbox::CFRangeInside(range, string->text.size()))
        return nullptr;
    return NewString(string->text.substr(size_t(range.location), size_t(range.length)), false);
}

CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex)
{
    return new __CFString(std::u16string(), true);
}

CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex, CFStringRef theString)
{
    const __CFString* string = AsString(theString);
    return string ? new __CFString(string->text, true) : nullptr;
}

CFIndex CFStringGetLength(CFStringRef theString)
{
    const __CFString* string = AsString(theString);
    return string ? CFIndex(string->text.size()) : 0;
}

UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx)
{
    const __CFString* string = AsString(theString);
    if (!string || idx < 0 || size_t(idx) >= string->text.size())
        return 0;
    return string->text[size_t(idx)];
}

void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer)
{
    const __CFString* string = AsString(theString);
    if (!string || !buffer || !toolbox::CFRangeInside(range, string->text.size())) {
        CFReportMisuse("CFStringGetCharacters", "range outside the string");
        return;
    }
    std::copy_n(string->text.begin() + range.location, range.length, buffer);
}

CFIndex CFStringGetBytes(CFStringRef theString, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
    Boolean /*isExternalRepresentation: no byte-order mark is written*/, UInt8* buffer, CFIndex maxBufLen,
    CFIndex* usedBufLen)
{
    const __CFString* string = AsString(theString);
    CFIndex used = 0;
    CFIndex converted = 0;
    if (string && toolbox::CFRangeInside(range, string->text.size()) && maxBufLen >= 0) {
        std::u16string_view text = std::u16string_view(string->text).substr(range.location, range.length);
        size_t pos = 0;
        while (pos < text.size()) {
            UInt8 bytes[4];
            size_t consumed = 0;
            int count = EncodeCharacter(text.substr(pos), encoding, bytes, &consumed);
            if (count < 0 && !lossByte)
                break;
            if (count < 0) {
                bytes[0] = lossByte;
                count = 1;
            }
            if (buffer && used + count > maxBufLen)
                break;
            if (buffer)
                memcpy(buffer + used, bytes, size_t(count));
            used += count;
            pos += consumed;
        }
        converted = CFIndex(pos);
    }
    if (usedBufLen)
        *usedBufLen = used;
    return converted;
}

Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize, CFStringEncoding encoding)
{
    if (!buffer || bufferSize <= 0)
        return false;
    CFIndex length = CFStringGetLength(theString);
    CFIndex used = 0;
    auto* bytes = reinterpret_cast<UInt8*>(buffer);
    bool complete
        = CFStringGetBytes(theString, CFRangeMake(0, length), encoding, 0, false, bytes, bufferSize - 1, &used)
        == length;
    buffer[complete ? used : 0] = '\0';
    return complete && AsString(theString);
}

Boolean CFStringGetPascalString(CFStringRef theString, StringPtr buffer, CFIndex bufferSize, CFStringEncoding encoding)
{
    if (!buffer || bufferSize <= 0)
        return false;
    CFIndex length = CFStringGetLength(theString);
    CFIndex used = 0;
    CFIndex room = std::min<CFIndex>(bufferSize - 1, 255);
    bool complete
        = CFStringGetBytes(theString, CFRangeMake(0, length), encoding, 0, false, buffer + 1, room, &used) == length;
    buffer[0] = complete ? UInt8(used) : 0;
    return complete && AsString(theString);
}

const char* CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding)
{
    const __CFString* string = AsString(theString);
    bool asciiCompatible = encoding == kCFStringEncodingMacRoman || encoding == kCFStringEncodingASCII
        || encoding == kCFStringEncodingUTF8 || encoding == kCFStringEncodingISOLatin1;
    return string && string->hasAsciiText && asciiCompatible ? string->asciiText.c_str() : nullptr;
}

CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2, CFStringCompareFlags options)
{
    return CFStringCompareWithOptions(theString1, theString2, CFRangeMake(0, CFStringGetLength(theString1)), options);
}

CFComparisonResult CFStringCompareWithOptions(
    CFStringRef theString1, CFStringRef theString2, CFRange rangeToCompare, CFStringCompareFlags options)
{
    const __CFString* first = AsString(theString1);
    const __CFString* second = AsString(theString2);
    if (!first || !second || !toolbox::CFRangeInside(rangeToCompare, first->text.size()))
        return first == second ? kCFCompareEqualTo : first ? kCFCompareGreaterThan : kCFCompareLessThan;
    std::u16string_view part = std::u16string_view(first->text).substr(rangeToCompare.location, rangeToCompare.length);
    return CompareText(part, second->text, options);
}

CFRange CFStringFind(CFStringRef theString, CFStringRef stringToFind, CFStringCompareFlags compareOptions)
{
    CFRange result = CFRangeMake(kCFNotFound, 0);
    CFStringFindWithOptions(
        theString, stringToFind, CFRangeMake(0, CFStringGetLength(theString)), compareOptions, &result);
    return result;
}

Boolean CFStringFindWithOptions(CFStringRef theString, CFStringRef stringToFind, CFRange rangeToSearch,
    CFStringCompareFlags searchOptions, CFRange* result)
{
    const __CFString* string = AsString(theString);
    const __CFString* pattern = AsString(stringToFind);
    if (!string || !pattern || pattern->text.empty() || !toolbox::CFRangeInside(rangeToSearch, string->text.size())
        || pattern->text.size() > size_t(rangeToSearch.length))
        return false;
    bool caseless = searchOptions & kCFCompareCaseInsensitive;
    bool backwards = searchOptions & kCFCompareBackwards;
    size_t first = size_t(rangeToSearch.location);
    size_t last = first + size_t(rangeToSearch.length) - pattern->text.size();
    if ((searchOptions & kCFCompareAnchored) && backwards)
        first = last;
    else if (searchOptions & kCFCompareAnchored)
        last = first;
    for (size_t step = 0; step <= last - first; ++step) {
        size_t at = backwards ? last - step : first + step;
        if (MatchesAt(string->text, at, pattern->text, caseless)) {
            if (result)
                *result = CFRangeMake(CFIndex(at), CFIndex(pattern->text.size()));
            return true;
        }
    }
    return false;
}

Boolean CFStringHasPrefix(CFStringRef theString, CFStringRef prefix)
{
    return CFStringFindWithOptions(
        theString, prefix, CFRangeMake(0, CFStringGetLength(theString)), kCFCompareAnchored, nullptr);
}

Boolean CFStringHasSuffix(CFStringRef theString, CFStringRef suffix)
{
    return CFStringFindWithOptions(theString, suffix, CFRangeMake(0, CFStringGetLength(theString)),
        kCFCompareAnchored | kCFCompareBackwards, nullptr);
}

void CFStringAppend(CFMutableStringRef theString, CFStringRef appendedString)
{
    CFStringReplace(theString, CFRangeMake(CFStringGetLength(theString), 0), appendedString);
}

void CFStringAppendCharacters(CFMutableStringRef theString, const UniChar* chars, CFIndex numChars)
{
    __CFString* string = EditableString(theString, "CFStringAppendCharacters");
    if (string && numChars > 0 && chars)
        string->text.append(reinterpret_cast<const char16_t*>(chars), size_t(numChars));
}

void CFStringAppendPascalString(CFMutableStringRef theString, ConstStr255Param pStr, CFStringEncoding encoding)
{
    if (pStr)
        AppendBytes(theString, PascalBytes(pStr), encoding, "CFStringAppendPascalString");
}

void CFStringAppendCString(CFMutableStringRef theString, const char* cStr, CFStringEncoding encoding)
{
    if (cStr)
        AppendBytes(theString, cStr, encoding, "CFStringAppendCString");
}

void CFStringInsert(CFMutableStringRef str, CFIndex idx, CFStringRef insertedStr)
{
    CFStringReplace(str, CFRangeMake(idx, 0), insertedStr);
}

void CFStringDelete(CFMutableStringRef theString, CFRange range)
{
    CFStringReplace(theString, range, CFSTR(""));
}

void CFStringReplace(CFMutableStringRef theString, CFRange range, CFStringRef replacement)
{
    __CFString* string = EditableString(theString, "CFStringReplace");
    const __CFString* newText = AsString(replacement);
    if (!string || !newText)
        return;
    if (!toolbox::CFRangeInside(range, string->text.size())) {
        CFReportMisuse("CFStringReplace", "range outside the string");
        return;
    }
    std::u16string copy = newText->text; // the replacement may be the string itself
    string->text.replace(size_t(range.location), size_t(range.length), copy);
}

void CFStringReplaceAll(CFMutableStringRef theString, CFStringRef replacement)
{
    CFStringReplace(theString, CFRangeMake(0, CFStringGetLength(theString)), replacement);
}

namespace toolbox {

CFStringRef CFStringMakeConstant(const char* cStr)
{
    static std::mutex lock;
    // Never destroyed, so that constants stay valid while the program exits.
    static auto& constants = *new std::map<std::string, CFStringRef, std::less<>>;
    std::lock_guard<std::mutex> guard(lock);
    auto found = constants.find(std::string_view(cStr));
    if (found != constants.end())
        return found->second;
    CFStringRef string = CreateFromBytes(cStr, kCFStringEncodingUTF8, false);
    if (!string)
        string = CreateFromBytes(cStr, kCFStringEncodingMacRoman, false);
    AsString(string)->MakeImmortal();
    constants.emplace(cStr, string);
    return string;
}

CFStringRef CFStringCreateWithUtf16(std::u16string_view text)
{
    return NewString(std::u16string(text), false);
}

CFStringRef CFStringCreateWithUtf8(std::string_view text)
{
    return CreateFromBytes(text, kCFStringEncodingUTF8, false);
}

std::u16string CFStringGetUtf16(CFStringRef theString)
{
    const __CFString* string = AsString(theString);
    return string ? string->text : std::u16string();
}

std::string CFStringGetUtf8(CFStringRef theString)
{
    return Utf16ToUtf8(CFStringGetUtf16(theString));
}

bool CFStringIsMutable(CFStringRef theString)
{
    const __CFString* string = AsString(theString);
    return string && string->isMutable;
}

} // namespace toolbox
