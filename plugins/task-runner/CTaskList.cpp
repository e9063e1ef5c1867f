/*
 * Turns a list of task uses into checked text and back. Format writes the version line and one
 * line an entry, then has EndLine add the count and checksum of what is written so far. Parse
 * walks the lines in the same order, hands task lines to ParseEntry and ParseParameter, and at the
 * closing line builds EndLine again to compare. Texts go through Escape or Hex on the way out and
 * Unescape or ReadHex on the way in, so the spaces, colons and newlines that separate things
 * cannot turn up inside a value.
 */
#include "task-runner/CTaskList.h"

#include "toolbox/base/TextUtils.h"

#include <zlib.h>

#include <charconv>
#include <cstdio>
#include <limits>

namespace {

constexpr std::string_view kVersionLine = "Quorvex task list ";
constexpr std::string_view kTaskWord = "task ";
constexpr std::string_view kEndWord = "end ";
constexpr char kHex[] = "0123456789abcdef";

// The whole text has to be the number: "12x" stops at the x and is refused, as are an empty text,
// a leading space or plus sign, and a number too large for the type.
template <class Number> bool ReadNumber(std::string_view text, Number& number, int base = 10)
{
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
    return error == std::errc() && end == text.data() + text.size();
}

// The fields of a line between single separators; two separators in a row, or one at an end, make an empty field.
void SplitFields(std::string_view line, char separator, std::vector<std::string_view>& fields)
{
    fields.clear();
    size_t start = 0;
    while (true) {
        const size_t end = line.find(separator, start);
        const std::string_view field = line.substr(start, end == std::string_view::npos ? end : end - start);
        fields.push_back(field);
        if (end == std::string_view::npos)
            return;
        start = end + 1;
    }
}

bool ReadShort(std::string_view text, short& value)
{
    long number = 0;
    if (!ReadNumber(text, number) || number < std::numeric_limits<short>::min()
        || number > std::numeric_limits<short>::max())
        return false;
    value = short(number);
    return true;
}

bool ReadFlag(std::string_view text, bool& flag)
{
    if (text != "0" && text != "1")
        return false;
    flag = text == "1";
    return true;
}

std::string Hex(std::string_view bytes)
{
    std::string text;
    // Taken as unsigned, since a negative char would make c >> 4 index outside kHex. The byte 0xA7
    // gives "a7".
    for (unsigned char c : bytes) {
        text += kHex[c >> 4];
        text += kHex[c & 15];
    }
    return text;
}

// Two digits make a byte, so an odd length is refused; an empty text is accepted and gives no
// bytes. After a false result bytes may hold the part already read.
bool ReadHex(std::string_view text, std::string& bytes)
{
    if (text.size() % 2)
        return false;
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = toolbox::HexDigitValue(text[i]);
        const int low = toolbox::HexDigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes += char(high << 4 | low);
    }
    return true;
}

// Highest byte first, so that the shifting in ParseEntry gets the same value back.
std::string SignatureBytes(OSType signature)
{
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += char((signature >> shift) & 0xFF);
    return bytes;
}

unsigned long Checksum(std::string_view text)
{
    return crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(text.data()), uInt(text.size()));
}

// Format and Parse both use this, which is why Parse can compare the closing line as text. The
// checksum is padded to eight digits: 0x2a3b is written 00002a3b.
std::string EndLine(size_t count, std::string_view before)
{
    char checksum[16];
    std::snprintf(checksum, sizeof checksum, "%08lx", Checksum(before));
    return std::string(kEndWord) + std::to_string(count) + " " + checksum + "\n";
}

} // namespace

std::string CTaskList::Escape(std::string_view bytes)
{
    std::string text;
    for (unsigned char c : bytes) {
        // Space is escaped as well, since it separates the fields of a task line: "a b:c" becomes
        // "a%20b%3ac".
        if (c > 0x20 && c < 0x7F && c != '%' && c != ':') {
            text += char(c);
            continue;
        }
        text += '%';
        text += kHex[c >> 4];
        text += kHex[c & 15];
    }
    return text;
}

bool CTaskList::Unescape(std::string_view text, std::string& bytes)
{
    bytes.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = text[i];
        if (c <= 0x20 || c >= 0x7F || c == ':')
            return false;
        if (c != '%') {
            bytes += char(c);
            continue;
        }
        // Both digits must be there: in "%4" i + 2 equals the size and the text is refused, in
        // "%41" it is one less and the result is "A".
        if (i + 2 >= text.size())
            return false;
        const int high = toolbox::HexDigitValue(text[i + 1]);
        const int low = toolbox::HexDigitValue(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        bytes += char(high << 4 | low);
        i += 2;
    }
    return true;
}

std::string CTaskList::SignatureText(OSType signature)
{
    return Escape(SignatureBytes(signature));
}

std::string CTaskList::FormatEntry(const Entry& entry)
{
    // Empty settings are written as a bare "x" and absent ones as "-", so ParseEntry can tell the
    // two apart.
    std::string line = std::string(kTaskWord) + (entry.module ? "M " : "O ") + SignatureText(entry.signature) + " "
        + std::to_string(entry.number) + " " + std::to_string(entry.dataVersion) + " " + std::to_string(entry.value)
        + " " + (entry.settings ? "x" + Hex(*entry.settings) : "-");
    for (const Parameter& parameter : entry.parameters) {
        line += " " + std::to_string(parameter.id) + ":" + std::to_string(parameter.direction) + ":"
            + (parameter.enabled ? "1" : "0") + ":" + Escape(parameter.value) + ":" + Escape(parameter.type);
    }
    return line + "\n";
}

std::string CTaskList::Format() const
{
    std::string text = std::string(kVersionLine) + std::to_string(kVersion) + "\n";
    for (const Entry& entry : entries)
        text += FormatEntry(entry);
    return text + EndLine(entries.size(), text);
}

bool CTaskList::ParseParameter(std::string_view field, Parameter& parameter)
{
    // An empty text at the end still makes a part: "1:1:1:Count:" splits into five, the last one
    // empty.
    std::vector<std::string_view> parts;
    SplitFields(field, ':', parts);
    return parts.size() == 5 && ReadShort(parts[0], parameter.id) && ReadShort(parts[1], parameter.direction)
        && (parameter.direction == 0 || parameter.direction == 1) && ReadFlag(parts[2], parameter.enabled)
        && (parts[3].empty() || Unescape(parts[3], parameter.value))
        && (parts[4].empty() || Unescape(parts[4], parameter.type));
}

bool CTaskList::ParseEntry(std::string_view line, Entry& entry, std::string& why)
{
    std::vector<std::string_view> fields;
    SplitFields(line, ' ', fields);
    std::string signature;
    // The word, kind, signature, number, data version, value and settings are always there, so
    // parameters begin at index 7. A space at the end of the line makes an empty field, which
    // ParseParameter refuses.
    if (fields.size() < 7 || fields[0] != "task" || (fields[1] != "M" && fields[1] != "O")) {
        why = "is not a task";
        return false;
    }
    entry.module = fields[1] == "M";
    if (!Unescape(fields[2], signature) || signature.size() != 4) {
        why = "has no module signature of four characters";
        return false;
    }
    entry.signature = 0;
    for (unsigned char c : signature)
        entry.signature = entry.signature << 8 | c;
    if (!ReadNumber(fields[3], entry.number) || !ReadNumber(fields[4], entry.dataVersion)
        || !ReadNumber(fields[5], entry.value)) {
        why = "has a task number, data version or value that is no number";
        return false;
    }
    std::string settings;
    // An empty field fails the test for "x" through substr(0, 1), before substr(1) could throw on
    // it.
    if (fields[6] != "-" && (fields[6].substr(0, 1) != "x" || !ReadHex(fields[6].substr(1), settings))) {
        why = "has settings that are not hexadecimal";
        return false;
    }
    if (fields[6] != "-")
        entry.settings = settings;
    for (size_t n = 7; n < fields.size(); ++n) {
        Parameter parameter;
        if (!ParseParameter(fields[n], parameter)) {
            why = "has a damaged parameter (" + std::to_string(n - 6) + ")";
            return false;
        }
        entry.parameters.push_back(std::move(parameter));
    }
    return true;
}

bool CTaskList::Parse(std::string_view text, CTaskList& list, std::string& error)
{
    // Entries gather in read and move to list only once the closing line has matched, so a refused
    // text leaves the caller's list as it was.
    CTaskList read;
    auto refuse = [&](int line, const std::string& why) {
        error = "line " + std::to_string(line) + ": " + why;
        return false;
    };
    size_t start = 0;
    for (int lineNumber = 1;; ++lineNumber) {
        const size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            return refuse(lineNumber, lineNumber == 1 ? "the file is no task list" : "the list is cut short");
        const std::string_view line = text.substr(start, end - start);
        if (lineNumber == 1) {
            int version = 0;
            if (line.substr(0, kVersionLine.size()) != kVersionLine
                || !ReadNumber(line.substr(kVersionLine.size()), version) || version < 1)
                return refuse(1, "the file is no task list");
            if (version > kVersion)
                return refuse(1, "the list is of a newer version (" + std::to_string(version) + ")");
        } else if (line.substr(0, kEndWord.size()) == kEndWord) {
            // The closing line and its newline must use up the text. The checksum covers only what
            // comes before the closing line, so it would not notice anything added after it.
            if (line.size() + 1 != text.size() - start)
                return refuse(lineNumber + 1, "there is more after the end of the list");
            // Compared as text, so the spelling counts too: a count written "02" is refused
            // although its value is right.
            if (std::string(line) + "\n" != EndLine(read.entries.size(), text.substr(0, start)))
                return refuse(lineNumber, "the list is damaged (its count or check sum does not match)");
            list = std::move(read);
            return true;
        } else {
            Entry entry;
            std::string why;
            if (!ParseEntry(line, entry, why))
                return refuse(lineNumber, "the line " + why);
            entry.line = lineNumber;
            read.entries.push_back(std::move(entry));
        }
        start = end + 1;
    }
}
