#pragma once

// The "text/uri-list" that file managers hand over when files are dragged (one URI a line, lines ending in CR LF,
// '#' lines comments).

#include <string>
#include <string_view>
#include <vector>

namespace toolbox {

// The local paths of the list's file URIs, percent escapes decoded, in the list's order. URIs of other schemes,
// of other hosts (anything but none, "localhost" or hostName) and those that decode to no absolute path or to a
// NUL are left out.
std::vector<std::string> FilePathsOfUriList(std::string_view list, std::string_view hostName = {});

} // namespace toolbox
