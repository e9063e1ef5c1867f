#include "toolbox/CoreFoundation/PropertyListXMLReader.h"

#include "toolbox/CoreFoundation/CFArray.h"
#include "toolbox/CoreFoundation/CFData.h"
#include "toolbox/CoreFoundation/CFDictionary.h"
#include "toolbox/CoreFoundation/CFNumber.h"
#include "toolbox/CoreFoundation/CFPropertyList.h"
#include "toolbox/CoreFoundation/CFString.h"
#include "toolbox/CoreFoundation/PropertyListFormat.h"
#include "toolbox/base/MacRoman.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

namespace toolbox {

namespace {

bool IsNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':'
        || c == '-' || c == '.';
}

bool IsWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void AppendCodePoint(std::string* text, char32_t code)
{
    std::u16string units;
    if (code < 0x10000) {
        units.push_back(char16_t(code));
    } else {
        units.push_back(char16_t(0xD800 | ((code - 0x10000) >> 10)));
        units.push_back(char16_t(0xDC00 | ((code - 0x10000) & 0x3FF)));
    }
    *text += Utf16ToUtf8(units);
}

} // namespace

void PropertyListXMLReader::Releaser::operator()(CFTypeRef object) const
{
    CFRelease(object);
}

PropertyListXMLReader::PropertyListXMLReader(std::string_view text, CFOptionFlags mutabilityOption)
    : mText(text)
    , mMutability(mutabilityOption)
{
}

CFPropertyListRef PropertyListXMLReader::Read()
{
    mError.clear();
    mPos = 0;
    if (Utf16ToUtf8(Utf8ToUtf16(mText)) != mText) {
        mError = "The property list is not valid UTF-8";
        return nullptr;
    }
    if (mText.starts_with("\xEF\xBB\xBF"))
        mPos = 3;
    return ReadDocument().release();
}

PropertyListXMLReader::Owned PropertyListXMLReader::ReadDocument()
{
    Tag tag;
    if (!SkipMarkup() || !ReadStartTag(&tag))
        return nullptr;
    Owned value;
    if (tag.name == "plist") {
        Tag inner;
        if (tag.isEmpty) {
            Fail("The <plist> element is empty");
            return nullptr;
        }
        if (!SkipMarkup() || !ReadStartTag(&inner) || !(value = ReadValue(inner, 1)) || !SkipMarkup()
            || !ReadEndTag("plist"))
            return nullptr;
    } else if (!(value = ReadValue(tag, 0))) {
        return nullptr;
    }
    if (!SkipMarkup())
        return nullptr;
    if (mPos != mText.size()) {
        Fail("Unexpected text after the property list");
        return nullptr;
    }
    return value;
}

PropertyListXMLReader::Owned PropertyListXMLReader::ReadValue(const Tag& tag, int depth)
{
    if (depth > kMaxNestingDepth) {
        Fail("The property list is nested too deeply");
        return nullptr;
    }
    if (tag.name == "dict")
        return ReadDictionary(tag, depth);
    if (tag.name == "array")
        return ReadArray(tag, depth);
    if (tag.name == "string")
        return ReadString(tag);
    if (tag.name == "true" || tag.name == "false")
        return ReadBoolean(tag, tag.name == "true");
    if (tag.name == "integer" || tag.name == "real" || tag.name == "data" || tag.name == "date")
        return ReadLeaf(tag);
    Fail("Unexpected element <" + tag.name + ">");
    return nullptr;
}

PropertyListXMLReader::Owned PropertyListXMLReader::ReadArray(const Tag& tag, int depth)
{
    Owned array(CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks));
    while (!tag.isEmpty) {
        if (!SkipMarkup())
            return nullptr;
        if (AtEndTag())
            break;
        Tag item;
        Owned value;
        if (!ReadStartTag(&item) || !(value = ReadValue(item, depth + 1)))
            return nullptr;
        CFArrayAppendValue(static_cast<CFMutableArrayRef>(const_cast<void*>(array.get())), value.get());
    }
    if (!tag.isEmpty && !ReadEndTag(tag.name))
        return nullptr;
    if (mMutability != kCFPropertyListImmutable)
        return array;
    return Owned(CFArrayCreateCopy(kCFAllocatorDefault, static_cast<CFArrayRef>(array.get())));
}

PropertyListXMLReader::Owned PropertyListXMLReader::ReadDictionary(const Tag& tag, int depth)
{
    Owned dictionary(CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    while (!tag.isEmpty) {
        if (!SkipMarkup())
            return nullptr;
        if (AtEndTag())
            break;
        Tag keyTag, valueTag;
        std::string key;
        Owned value;
        if (!ReadStartTag(&keyTag))
            return nullptr;
        if (keyTag.name != "key") {
            Fail("Expected a <key> in a <dict>, found <" + keyTag.name + ">");
            return nullptr;
        }
        if (!ReadText(keyTag, &key) || !SkipMarkup() || !ReadStartTag(&valueTag)
            || !(value = ReadValue(valueTag, depth + 1)))
            return nullptr;
        Owned keyString(CFStringCreateWithUtf8(key));
        CFDictionarySetValue(
            static_cast<CFMutableDictionaryRef>(const_cast<void*>(dictionary.get())), keyString.get(), value.get());
    }
    if (!tag.isEmpty && !ReadEndTag(tag.name))
        return nullptr;
    if (mMutability != kCFPropertyListImmutable)
        return dictionary;
    return Owned(CFDictionaryCreateCopy(kCFAllocatorDefault, static_cast<CFDictionaryRef>(dictionary.get())));
}

PropertyListXMLReader::Owned PropertyListXMLReader::ReadString(const Tag& tag)
{
    std::string text;
    if (!ReadText(tag, &text))
        return nullptr;
    Owned string(CFStringCreateWithUtf8(text));
    if (mMutability != kCFPropertyListMutableContainersAndLeaves)
        return string;
    return Owned(CFStringCreateMutableCopy(kCFAllocatorDefault, 0, static_cast<CFStringRef>(string.get())));
}

PropertyListXMLReader::Owned PropertyListXMLReader::ReadBoolean(const Tag& tag, bool value)
{
    if (!tag.isEmpty && !ReadEndTag(tag.name))
        return nullptr;
    return Owned(value ? kCFBooleanTrue : kCFBooleanFalse);
}

PropertyListXMLReader::Owned PropertyListXMLReader::ReadLeaf(const Tag& tag)
{
    std::string text;
    if (!ReadText(tag, &text))
        return nullptr;
    std::string_view trimmed = plist::TrimWhitespace(text);
    if (tag.name == "integer") {
        SInt64 integer = 0;
        if (plist::ParseInteger(trimmed, &integer)) {
            bool fits32
                = integer >= std::numeric_limits<SInt32>::min() && integer <= std::numeric_limits<SInt32>::max();
            SInt32 small = SInt32(integer);
            return Owned(fits32 ? CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &small)
                                : CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &integer));
        }
    } else if (tag.name == "real") {
        double real = 0;
        if (plist::ParseReal(trimmed, &real))
            return Owned(CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &real));
    } else if (tag.name == "date") {
        CFAbsoluteTime time = 0;
        if (plist::ParseDate(trimmed, &time))
            return Owned(CFDateCreate(kCFAllocatorDefault, time));
    } else {
        std::vector<UInt8> bytes;
        if (plist::DecodeBase64(text, &bytes)) {
            if (mMutability == kCFPropertyListMutableContainersAndLeaves) {
                CFMutableDataRef data = CFDataCreateMutable(kCFAllocatorDefault, 0);
                CFDataAppendBytes(data, bytes.data(), CFIndex(bytes.size()));
                return Owned(data);
            }
            return Owned(CFDataCreate(kCFAllocatorDefault, bytes.data(), CFIndex(bytes.size())));
        }
    }
    Fail("Malformed <" + tag.name + "> value \"" + std::string(trimmed.substr(0, 40)) + "\"");
    return nullptr;
}

bool PropertyListXMLReader::ReadStartTag(Tag* tag)
{
    if (mPos >= mText.size() || mText[mPos] != '<' || mPos + 1 >= mText.size() || !IsNameCharacter(mText[mPos + 1]))
        return Fail(mPos >= mText.size() ? "The property list ends too early" : "Expected an element");
    ++mPos;
    size_t start = mPos;
    while (mPos < mText.size() && IsNameCharacter(mText[mPos]))
        ++mPos;
    tag->name = std::string(mText.substr(start, mPos - start));
    if (!SkipAttributes())
        return false;
    tag->isEmpty = mText[mPos] == '/';
    if (tag->isEmpty)
        ++mPos;
    if (mPos >= mText.size() || mText[mPos] != '>')
        return Fail("Malformed <" + tag->name + "> tag");
    ++mPos;
    return true;
}

bool PropertyListXMLReader::SkipAttributes()
{
    for (;;) {
        size_t before = mPos;
        SkipWhitespace();
        if (mPos >= mText.size())
            return Fail("The property list ends inside a tag");
        if (mText[mPos] == '/' || mText[mPos] == '>')
            return true;
        if (before == mPos || !IsNameCharacter(mText[mPos]))
            return Fail("Malformed attribute");
        while (mPos < mText.size() && IsNameCharacter(mText[mPos]))
            ++mPos;
        SkipWhitespace();
        if (mPos >= mText.size() || mText[mPos] != '=')
            return Fail("Malformed attribute");
        ++mPos;
        SkipWhitespace();
        if (mPos >= mText.size() || (mText[mPos] != '"' && mText[mPos] != '\''))
            return Fail("Malformed attribute");
        char quote = mText[mPos++];
        size_t end = mText.find(quote, mPos);
        if (end == std::string_view::npos || mText.substr(mPos, end - mPos).find('<') != std::string_view::npos)
            return Fail("Malformed attribute");
        mPos = end + 1;
    }
}

bool PropertyListXMLReader::ReadEndTag(const std::string& name)
{
    std::string expected = "</" + name;
    if (mText.substr(mPos, expected.size()) != expected) {
        if (mPos >= mText.size())
            return Fail("Unclosed <" + name + ">");
        return Fail("Expected </" + name + ">");
    }
    mPos += expected.size();
    SkipWhitespace();
    if (mPos >= mText.size() || mText[mPos] != '>')
        return Fail("Expected </" + name + ">");
    ++mPos;
    return true;
}

bool PropertyListXMLReader::ReadText(const Tag& tag, std::string* text)
{
    text->clear();
    if (tag.isEmpty)
        return true;
    for (;;) {
        size_t special = mText.find_first_of("<&", mPos);
        if (special == std::string_view::npos) {
            mPos = mText.size();
            return Fail("Unclosed <" + tag.name + ">");
        }
        *text += mText.substr(mPos, special - mPos);
        mPos = special;
        if (mText[mPos] == '&') {
            if (!ReadReference(text))
                return false;
        } else if (mText.substr(mPos, 9) == "<![CDATA[") {
            size_t end = mText.find("]]>", mPos + 9);
            if (end == std::string_view::npos)
                return Fail("Unclosed CDATA section");
            *text += mText.substr(mPos + 9, end - mPos - 9);
            mPos = end + 3;
        } else if (mText.substr(mPos, 4) == "<!--") {
            if (!SkipPast(4, "-->"))
                return false;
        } else if (AtEndTag()) {
            return ReadEndTag(tag.name);
        } else {
            return Fail("Unexpected element inside <" + tag.name + ">");
        }
    }
}

bool PropertyListXMLReader::ReadReference(std::string* text)
{
    size_t end = mText.find(';', mPos);
    if (end == std::string_view::npos || end - mPos > 12)
        return Fail("Malformed entity reference");
    std::string_view name = mText.substr(mPos + 1, end - mPos - 1);
    static constexpr std::pair<std::string_view, char> kEntities[]
        = { { "amp", '&' }, { "lt", '<' }, { "gt", '>' }, { "quot", '"' }, { "apos", '\'' } };
    auto entity
        = std::find_if(std::begin(kEntities), std::end(kEntities), [name](const auto& e) { return e.first == name; });
    if (entity != std::end(kEntities)) {
        text->push_back(entity->second);
    } else {
        bool hex = name.starts_with("#x");
        std::string_view digits = name.substr(std::min<size_t>(hex ? 2 : 1, name.size()));
        UInt32 code = 0;
        auto result = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
        bool valid = name.starts_with('#') && !digits.empty() && result.ec == std::errc()
            && result.ptr == digits.data() + digits.size() && code <= 0x10FFFF && !(code >= 0xD800 && code < 0xE000)
            && code != 0xFFFE && code != 0xFFFF;
        if (!valid)
            return Fail("Unknown entity &" + std::string(name) + ";");
        AppendCodePoint(text, char32_t(code));
    }
    mPos = end + 1;
    return true;
}

// Skips whitespace, comments, processing instructions (the XML declaration among them) and the DOCTYPE.
bool PropertyListXMLReader::SkipMarkup()
{
    for (;;) {
        SkipWhitespace();
        std::string_view rest = mText.substr(mPos);
        if (rest.starts_with("<!--")) {
            if (!SkipPast(4, "-->"))
                return false;
        } else if (rest.starts_with("<?")) {
            if (!SkipPast(2, "?>"))
                return false;
        } else if (rest.starts_with("<!DOCTYPE")) {
            size_t bracket = rest.find('['), close = rest.find('>');
            if (bracket != std::string_view::npos && bracket < close && !SkipPast(bracket + 1, "]"))
                return false;
            if (!SkipPast(0, ">"))
                return false;
        } else {
            return true;
        }
    }
}

bool PropertyListXMLReader::SkipPast(size_t skip, std::string_view terminator)
{
    size_t end = mText.find(terminator, std::min(mPos + skip, mText.size()));
    if (end == std::string_view::npos) {
        mPos = mText.size();
        return Fail("Unclosed markup (expected \"" + std::string(terminator) + "\")");
    }
    mPos = end + terminator.size();
    return true;
}

void PropertyListXMLReader::SkipWhitespace()
{
    while (mPos < mText.size() && IsWhitespace(mText[mPos]))
        ++mPos;
}

bool PropertyListXMLReader::AtEndTag()
{
    return mText.substr(mPos, 2) == "</";
}

bool PropertyListXMLReader::Fail(const std::string& message)
{
    if (mError.empty()) {
        size_t line = 1 + size_t(std::count(mText.begin(), mText.begin() + std::min(mPos, mText.size()), '\n'));
        mError = message + " (line " + std::to_string(line) + ")";
    }
    return false;
}

} // namespace toolbox
