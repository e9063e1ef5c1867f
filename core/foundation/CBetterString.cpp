#include "foundation/CBetterString.h"

#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/LCFString.h"
#include "foundation/TextArray.h"
#include "toolbox/base/DecimalConversion.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/base/TextEncodingConverter.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace {

constexpr char kInfinitySign = '\xB0';
constexpr UInt8 kNonBreakingSpace = 202;

std::string_view NumberText(long value, Str255 buffer)
{
    NumToString(value, buffer);
    return PascalText(buffer);
}

// The text SetFromDouble and the appending of numbers give a double.
std::string_view DoubleText(double value, CBetterString::TStringFormat format, short digits, char* buffer, size_t size)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return std::string_view(&kInfinitySign, 1);
    if (value == 0)
        return "0";
    if (format == CBetterString::kGeneralFormat) {
        std::snprintf(buffer, size, "%g", value);
        return buffer;
    }
    decform form;
    form.style = format == CBetterString::kFixedFormat ? FIXEDDECIMAL : FLOATDECIMAL;
    form.digits = digits;
    decimal number;
    num2dec(&form, value, &number);
    dec2str(&form, &number, buffer);
    return buffer;
}

constexpr size_t kDoubleTextSize = DECSTROUTLEN > 64 ? DECSTROUTLEN : 64;

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || UInt8(c) == kNonBreakingSpace;
}

char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

template <typename Integer> Integer TruncatedNumber(double value)
{
    if (std::isnan(value))
        Failure(paramErr, 0);
    if (value <= double(std::numeric_limits<Integer>::min()))
        return std::numeric_limits<Integer>::min();
    if (value >= double(std::numeric_limits<Integer>::max()))
        return std::numeric_limits<Integer>::max();
    return Integer(value);
}

// Where the words of text start and end, as the C strtok splits a copy of it.
struct WordSpan {
    size_t start = 0;
    size_t end = 0;
};

bool FindWord(std::string_view text, std::string_view delimiters, long number, WordSpan* span)
{
    size_t position = 0;
    for (long word = 1;; ++word) {
        position = text.find_first_not_of(delimiters, position);
        if (position == std::string_view::npos)
            return false;
        size_t end = text.find_first_of(delimiters, position);
        if (end == std::string_view::npos)
            end = text.size();
        if (word == number) {
            *span = { position, end };
            return true;
        }
        position = end;
    }
}

void FailUnlessConverted(OSStatus status)
{
    if (status != noErr && status != kTECUsedFallbacksStatus)
        Failure(status, 0);
}

// The converters are made on first use and kept for the life of the process.
TextToUnicodeInfo MacRomanToUnicode()
{
    static TextToUnicodeInfo converter = [] {
        TextToUnicodeInfo info = nullptr;
        FailUnlessConverted(CreateTextToUnicodeInfoByEncoding(kTextEncodingMacRoman, &info));
        return info;
    }();
    return converter;
}

UnicodeToTextInfo UnicodeToMacRoman()
{
    static UnicodeToTextInfo converter = [] {
        UnicodeToTextInfo info = nullptr;
        FailUnlessConverted(CreateUnicodeToTextInfoByEncoding(kTextEncodingMacRoman, &info));
        return info;
    }();
    return converter;
}

} // namespace

TCL_DEFINE_CLASS_INFO(CBetterString)

CBetterString::CBetterString()
    : mText(NewTextArray({}))
{
    FailIfNull(mText);
}

CBetterString::CBetterString(const char* text)
    : CBetterString()
{
    CopyStr(text);
}

CBetterString::CBetterString(ConstStr255Param text)
    : CBetterString()
{
    *this = text;
}

CBetterString::CBetterString(const CBetterString& other)
    : CBetterString()
{
    CopyStr(other.mText);
}

CBetterString::CBetterString(int value)
    : CBetterString(long(value))
{
}

CBetterString::CBetterString(long value)
    : CBetterString()
{
    *this = value;
}

CBetterString::CBetterString(short value)
    : CBetterString(long(value))
{
}

CBetterString::CBetterString(double value)
    : CBetterString(value, kGeneralFormat, 0)
{
}

CBetterString::CBetterString(double value, TStringFormat format, long digits)
    : CBetterString()
{
    SetFromDouble(value, format, digits);
}

CBetterString::CBetterString(short listId, short index)
    : CBetterString()
{
    LoadIndString(listId, index);
}

CBetterString::CBetterString(Handle h)
    : CBetterString()
{
    SetFromHandle(h, GetHandleSize(h));
}

CBetterString::CBetterString(const HFSUniStr255& name)
    : CBetterString()
{
    if (name.length > 255)
        Failure(paramErr, 0);
    char text[2 * 255];
    ByteCount read = 0;
    ByteCount written = 0;
    FailUnlessConverted(ConvertFromUnicodeToText(UnicodeToMacRoman(), 2 * name.length, name.unicode,
        kUnicodeUseFallbacksMask, 0, nullptr, nullptr, nullptr, 2 * name.length, &read, &written, text));
    SetPieces({ std::string_view(text, written) });
}

CBetterString::CBetterString(const LCFString& string)
    : CBetterString()
{
    CFStringRef text = string.GetStringRef();
    CFIndex size = CFStringGetLength(text) + 1; // Mac Roman has one byte for each character it can represent
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size_t(size)]);
    if (buffer && CFStringGetCString(text, buffer.get(), size, kCFStringEncodingMacRoman))
        CopyStr(buffer.get());
}

CBetterString::~CBetterString()
{
    delete[] mText;
}

void CBetterString::SetPieces(std::initializer_list<std::string_view> pieces)
{
    ReplaceTextArray(&mText, NewTextArray(pieces));
}

void CBetterString::Append(std::string_view text)
{
    if (!text.empty())
        SetPieces({ View(), text });
}

void CBetterString::CopyStr(const char* text)
{
    if (text != mText)
        SetPieces({ text ? std::string_view(text) : std::string_view() });
}

void CBetterString::CatStr(const char* text)
{
    if (text)
        Append(text);
}

void CBetterString::SetFromPtr(const char* p, long length)
{
    QX_ASSERT(length >= 0);
    SetPieces({ std::string_view(p, size_t(length)) });
}

void CBetterString::SetFromHandle(Handle h, long length)
{
    QX_ASSERT(length >= 0);
    if (length > GetHandleSize(h))
        Failure(paramErr, 0);
    if (length == 0) {
        SetPieces({});
        return;
    }
    HLock(h);
    SetPieces({ std::string_view(*h, size_t(length)) });
    HUnlock(h);
}

long CBetterString::length() const
{
    return long(std::strlen(mText));
}

char CBetterString::SubChar(int index) const
{
    if (index < 0 || index > length())
        return 0;
    return mText[index];
}

char CBetterString::operator[](int index) const
{
    return SubChar(index);
}

short CBetterString::GetPStr(unsigned char* out) const
{
    return CopyTextToPascal(View(), out);
}

void CBetterString::GetAsUniStr255(HFSUniStr255& out) const
{
    ByteCount read = 0;
    ByteCount written = 0;
    FailUnlessConverted(ConvertFromTextToUnicode(MacRomanToUnicode(), ByteCount(length()), mText,
        kUnicodeUseFallbacksMask, 0, nullptr, nullptr, nullptr, sizeof out.unicode, &read, &written, out.unicode));
    out.length = UInt16(written / 2);
}

// Assignment ---------------------------------------------------------------------------------------------------

CBetterString& CBetterString::operator=(char c)
{
    SetPieces({ std::string_view(&c, 1) });
    return *this;
}

CBetterString& CBetterString::operator=(const char* text)
{
    CopyStr(text);
    return *this;
}

CBetterString& CBetterString::operator=(ConstStr255Param text)
{
    SetPieces({ PascalText(text) });
    return *this;
}

CBetterString& CBetterString::operator=(const CBetterString& other)
{
    CopyStr(other.mText);
    return *this;
}

CBetterString& CBetterString::operator=(int value)
{
    return *this = long(value);
}

CBetterString& CBetterString::operator=(long value)
{
    Str255 buffer;
    SetPieces({ NumberText(value, buffer) });
    return *this;
}

CBetterString& CBetterString::operator=(short value)
{
    return *this = long(value);
}

CBetterString& CBetterString::operator=(double value)
{
    SetPieces({});
    return *this += value;
}

CBetterString& CBetterString::operator=(float value)
{
    return *this = double(value);
}

CBetterString& CBetterString::operator+=(const CBetterString& other)
{
    Append(other.View());
    return *this;
}

CBetterString& CBetterString::operator+=(const char* text)
{
    CatStr(text);
    return *this;
}

CBetterString& CBetterString::operator+=(ConstStr255Param text)
{
    Append(PascalText(text));
    return *this;
}

CBetterString& CBetterString::operator+=(char c)
{
    Append(std::string_view(&c, 1));
    return *this;
}

CBetterString& CBetterString::operator+=(int value)
{
    return *this += long(value);
}

CBetterString& CBetterString::operator+=(short value)
{
    return *this += long(value);
}

CBetterString& CBetterString::operator+=(long value)
{
    Str255 buffer;
    Append(NumberText(value, buffer));
    return *this;
}

CBetterString& CBetterString::operator+=(double value)
{
    char buffer[kDoubleTextSize];
    Append(DoubleText(value, kGeneralFormat, 0, buffer, sizeof buffer));
    return *this;
}

CBetterString& CBetterString::operator+=(float value)
{
    return *this += double(value);
}

CBetterString& CBetterString::SetFromDouble(double value, TStringFormat format, long digits)
{
    char buffer[kDoubleTextSize];
    SetPieces({ DoubleText(value, format, short(digits), buffer, sizeof buffer) });
    return *this;
}

// Numbers from text -------------------------------------------------------------------------------------------

CBetterString::operator double() const
{
    double value;
    if (std::sscanf(mText, "%lf", &value) != 1)
        return NAN;
    return value;
}

CBetterString::operator float() const
{
    return float(double(*this));
}

CBetterString::operator long() const
{
    return TruncatedNumber<long>(double(*this));
}

CBetterString::operator short() const
{
    return TruncatedNumber<short>(double(*this));
}

// Searching -----------------------------------------------------------------------------------------------------

long CBetterString::FindSubStr(const CBetterString& other) const
{
    if (other.View().empty())
        return -1;
    size_t position = View().find(other.View());
    return position == std::string_view::npos ? -1 : long(position);
}

bool CBetterString::Contains(const CBetterString& other) const
{
    return FindSubStr(other) != -1;
}

bool CBetterString::StartsWith(const CBetterString& other) const
{
    return FindSubStr(other) == 0;
}

bool CBetterString::EndsWith(const CBetterString& other) const
{
    std::string_view text = View();
    std::string_view suffix = other.View();
    return !suffix.empty() && text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool CBetterString::CompareSubStr(const char* inStr, unsigned long offset, bool ignoreCase) const
{
    QX_ASSERT(inStr);
    std::string_view mine = View();
    std::string_view theirs = inStr;
    if (offset > mine.size() || mine.size() - offset < theirs.size())
        return false;
    for (size_t i = 0; i < theirs.size(); ++i) {
        char a = mine[offset + i];
        char b = theirs[i];
        if (ignoreCase ? FoldAscii(a) != FoldAscii(b) : a != b)
            return false;
    }
    return true;
}

// Changing the text ---------------------------------------------------------------------------------------------

void CBetterString::Trunc(long count, long start)
{
    long size = length();
    start = start < 0 ? 0 : (start > size ? size : start);
    count = count < 0 ? 0 : (count > size - start ? size - start : count);
    SetPieces({ View().substr(size_t(start), size_t(count)) });
}

void CBetterString::StripFirst(long n)
{
    long size = length();
    long k = n < 0 ? 0 : (n > size ? size : n);
    Trunc(size - k, k);
}

void CBetterString::StripLast(long n)
{
    long size = length();
    long k = n < 0 ? 0 : (n > size ? size : n);
    Trunc(size - k, 0);
}

void CBetterString::Strip(long which, char c)
{
    if (c == 0)
        Failure(paramErr, 0);
    std::string_view text = View();
    if (which & 1)
        text.remove_prefix(std::min(text.find_first_not_of(c), text.size()));
    if (which & 2) {
        // The first byte always stays: a text made only of c keeps one.
        while (text.size() > 1 && text.back() == c)
            text.remove_suffix(1);
    }
    if (text.size() != size_t(length()))
        SetPieces({ text });
}

void CBetterString::RemoveWhiteSpace(bool respectQuotes)
{
    char* fresh = NewTextArray({ View() });
    if (!fresh)
        return;
    bool insideQuotes = false;
    char* out = fresh;
    for (const char* in = mText; *in; ++in) {
        if (respectQuotes && *in == '"')
            insideQuotes = !insideQuotes;
        if (insideQuotes || !IsWhiteSpace(*in))
            *out++ = *in;
    }
    *out = 0;
    ReplaceTextArray(&mText, fresh);
}

bool CBetterString::Replace(const CBetterString& oldText, const CBetterString& newText)
{
    long position = FindSubStr(oldText);
    if (position < 0)
        return false;
    std::string_view text = View();
    SetPieces(
        { text.substr(0, size_t(position)), newText.View(), text.substr(size_t(position) + oldText.View().size()) });
    return true;
}

void CBetterString::Upper()
{
    for (char* c = mText; *c; ++c) {
        if (*c >= 'a' && *c <= 'z')
            *c = char(*c - 'a' + 'A');
    }
}

void CBetterString::Lower()
{
    for (char* c = mText; *c; ++c)
        *c = FoldAscii(*c);
}

CBetterString CBetterString::SubWord(long first, long count, const CBetterString& delimiters) const
{
    CBetterString result;
    WordSpan firstWord;
    if (first <= 0 || count == 0 || !FindWord(View(), delimiters.View(), first, &firstWord))
        return result;
    WordSpan lastWord;
    size_t end = length();
    if (count > 0 && count - 1 <= LONG_MAX - first && FindWord(View(), delimiters.View(), first + count - 1, &lastWord))
        end = lastWord.end;
    result.SetPieces({ View().substr(firstWord.start, end - firstWord.start) });
    return result;
}

// Resources -----------------------------------------------------------------------------------------------------

void CBetterString::LoadString(short id)
{
    Handle resource = GetResource(FOUR_CHAR_CODE("STR "), id);
    FailIfNoResource(resource);
    Size size = GetHandleSize(resource);
    bool fits = size >= 1 && size >= 1 + Size(UInt8(**resource));
    if (fits)
        *this = reinterpret_cast<ConstStr255Param>(*resource);
    ReleaseResource(resource);
    if (!fits)
        Failure(paramErr, 0);
}

void CBetterString::LoadIndString(short listId, short index)
{
    Str255 text;
    GetIndString(text, listId, index);
    FailIfOSErr(ResError());
    *this = text;
}

void CBetterString::PutTo(CStream& stream)
{
    stream.PutLong(SInt32(length()));
    stream.PutRaw(mText, length() + 1);
}

void CBetterString::GetFrom(CStream& stream)
{
    SInt32 count = stream.GetLong();
    if (count < 0 || count >= stream.Remaining())
        CStream::FailStream(kStreamNoMoreData);
    std::string text(size_t(count) + 1, '\0');
    stream.GetThruN(text.data(), 0, count + 1);
    SetFromPtr(text.data(), long(std::strlen(text.c_str())));
}

void CBetterString::PutPsz(CStream& stream)
{
    stream.PutRaw(mText, length() + 1);
}

void CBetterString::GetPsz(CStream& stream)
{
    std::string text;
    stream.GetTerminated([&](const char* chunk) { text += chunk; });
    SetFromPtr(text.data(), long(text.size()));
}
