#include "toolbox/CoreFoundation/PropertyListXMLWriter.h"

#include "toolbox/CoreFoundation/CFArray.h"
#include "toolbox/CoreFoundation/CFData.h"
#include "toolbox/CoreFoundation/CFDate.h"
#include "toolbox/CoreFoundation/CFDictionary.h"
#include "toolbox/CoreFoundation/CFNumber.h"
#include "toolbox/CoreFoundation/CFString.h"
#include "toolbox/CoreFoundation/PropertyListFormat.h"
#include "toolbox/base/MacRoman.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace toolbox {

namespace {

constexpr char kHeader[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                           "<plist version=\"1.0\">\n";
constexpr char kFooter[] = "</plist>\n";
constexpr size_t kBase64LineLength = 68;

// The text as UTF-8 with the XML markup characters escaped; false for text UTF-8 cannot hold.
bool EscapedText(CFStringRef string, std::string* escaped)
{
    std::u16string text = CFStringGetUtf16(string);
    std::string utf8 = Utf16ToUtf8(text);
    if (Utf8ToUtf16(utf8) != text)
        return false;
    escaped->clear();
    for (char c : utf8) {
        if (c == '&')
            *escaped += "&amp;";
        else if (c == '<')
            *escaped += "&lt;";
        else if (c == '>')
            *escaped += "&gt;";
        else if (UInt8(c) < 0x20 && c != '\t' && c != '\n') {
            char reference[8];
            snprintf(reference, sizeof reference, "&#%d;", c); // keeps CR, which XML readers would drop
            *escaped += reference;
        } else
            escaped->push_back(c);
    }
    return true;
}

} // namespace

bool PropertyListXMLWriter::Write(CFPropertyListRef propertyList)
{
    mText = kHeader;
    if (!WriteValue(propertyList, 0)) {
        mText.clear();
        return false;
    }
    mText += kFooter;
    return true;
}

bool PropertyListXMLWriter::WriteValue(CFTypeRef value, int depth)
{
    if (!value || depth > kMaxNestingDepth)
        return false;
    CFTypeID type = CFGetTypeID(value);
    if (type == CFStringGetTypeID())
        return WriteString("string", value, depth);
    if (type == CFArrayGetTypeID())
        return WriteArray(value, depth);
    if (type == CFDictionaryGetTypeID())
        return WriteDictionary(value, depth);
    if (type == CFNumberGetTypeID())
        return WriteNumber(value, depth);
    if (type == CFDataGetTypeID())
        return WriteData(value, depth);
    if (type == CFDateGetTypeID())
        return WriteDate(value, depth);
    if (type == CFBooleanGetTypeID()) {
        Indent(depth);
        mText += CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? "<true/>\n" : "<false/>\n";
        return true;
    }
    return false;
}

bool PropertyListXMLWriter::WriteString(const char* tag, CFTypeRef string, int depth)
{
    std::string escaped;
    if (CFGetTypeID(string) != CFStringGetTypeID() || !EscapedText(static_cast<CFStringRef>(string), &escaped))
        return false;
    WriteElement(tag, escaped, depth);
    return true;
}

bool PropertyListXMLWriter::WriteArray(CFTypeRef value, int depth)
{
    auto array = static_cast<CFArrayRef>(value);
    CFIndex count = CFArrayGetCount(array);
    Indent(depth);
    if (count == 0) {
        mText += "<array/>\n";
        return true;
    }
    mText += "<array>\n";
    for (CFIndex i = 0; i < count; ++i) {
        if (!WriteValue(CFArrayGetValueAtIndex(array, i), depth + 1))
            return false;
    }
    Indent(depth);
    mText += "</array>\n";
    return true;
}

bool PropertyListXMLWriter::WriteDictionary(CFTypeRef value, int depth)
{
    auto dictionary = static_cast<CFDictionaryRef>(value);
    CFIndex count = CFDictionaryGetCount(dictionary);
    std::vector<const void*> keys(static_cast<size_t>(count));
    std::vector<const void*> values(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
    std::vector<std::pair<std::u16string, size_t>> order;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (CFGetTypeID(keys[i]) != CFStringGetTypeID())
            return false;
        order.emplace_back(CFStringGetUtf16(static_cast<CFStringRef>(keys[i])), i);
    }
    std::sort(order.begin(), order.end());
    Indent(depth);
    if (count == 0) {
        mText += "<dict/>\n";
        return true;
    }
    mText += "<dict>\n";
    for (auto& [name, i] : order) {
        if (!WriteString("key", keys[i], depth + 1) || !WriteValue(values[i], depth + 1))
            return false;
    }
    Indent(depth);
    mText += "</dict>\n";
    return true;
}

bool PropertyListXMLWriter::WriteNumber(CFTypeRef value, int depth)
{
    auto number = static_cast<CFNumberRef>(value);
    if (CFNumberIsFloatType(number)) {
        double real = 0;
        CFNumberGetValue(number, kCFNumberFloat64Type, &real);
        WriteElement("real", plist::FormatReal(real), depth);
    } else {
        SInt64 integer = 0;
        CFNumberGetValue(number, kCFNumberSInt64Type, &integer);
        WriteElement("integer", std::to_string(integer), depth);
    }
    return true;
}

bool PropertyListXMLWriter::WriteData(CFTypeRef value, int depth)
{
    auto data = static_cast<CFDataRef>(value);
    std::string indent(size_t(depth), '\t');
    Indent(depth);
    mText += "<data>\n";
    mText += plist::EncodeBase64(CFDataGetBytePtr(data), size_t(CFDataGetLength(data)), indent, kBase64LineLength);
    Indent(depth);
    mText += "</data>\n";
    return true;
}

bool PropertyListXMLWriter::WriteDate(CFTypeRef value, int depth)
{
    std::string text;
    if (!plist::FormatDate(CFDateGetAbsoluteTime(static_cast<CFDateRef>(value)), &text))
        return false;
    WriteElement("date", text, depth);
    return true;
}

void PropertyListXMLWriter::WriteElement(const char* tag, const std::string& content, int depth)
{
    Indent(depth);
    mText += std::string("<") + tag + ">" + content + "</" + tag + ">\n";
}

void PropertyListXMLWriter::Indent(int depth)
{
    mText.append(size_t(depth), '\t');
}

} // namespace toolbox
