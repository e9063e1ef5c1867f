/*
 * Turns a dropped URI list into local file paths. The list is cut into lines, empty and comment
 * lines are passed over, and the others are checked for the file scheme and an accepted host
 * before the path is percent-decoded. A step that refuses a line answers with an empty optional,
 * which drops that line alone.
 */
#include "toolbox/base/UriList.h"

#include "toolbox/base/TextUtils.h"

#include <optional>

namespace {

// The text with every %XX replaced by its byte; none for a broken escape or an escaped NUL.
std::optional<std::string> Decoded(std::string_view text)
{
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        // Both digits must lie inside the text, and low is looked up only once high is valid, so a
        // "%4" at the end is refused without reading past it.
        int high = i + 2 < text.size() ? toolbox::HexDigitValue(text[i + 1]) : -1;
        int low = high >= 0 ? toolbox::HexDigitValue(text[i + 2]) : -1;
        if (low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        bytes += char(high * 16 + low);
        i += 2;
    }
    return bytes;
}

// Only text is folded to lower case, so prefix has to be in lower case already.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

std::optional<std::string> PathOfUri(std::string_view uri, std::string_view hostName)
{
    constexpr std::string_view kScheme = "file://";
    if (!StartsWithNoCase(uri, kScheme))
        return std::nullopt;
    uri.remove_prefix(kScheme.size());
    size_t slash = uri.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    std::string_view host = uri.substr(0, slash);
    if (!host.empty() && host != "localhost" && host != hostName)
        return std::nullopt;
    return Decoded(uri.substr(slash));
}

} // namespace

namespace toolbox {

std::vector<std::string> FilePathsOfUriList(std::string_view list, std::string_view hostName)
{
    std::vector<std::string> paths;
    while (!list.empty()) {
        // Either character ends a line, so CR LF leaves an empty line between the two, which is
        // skipped below.
        size_t end = list.find_first_of("\r\n");
        std::string_view line = list.substr(0, end);
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        if (std::optional<std::string> path = PathOfUri(line, hostName))
            paths.push_back(*path);
    }
    return paths;
}

} // namespace toolbox
