/*
 * Turns the os-release fields and uname's answers into display strings. The file is parsed into a
 * map, the map is reduced to one distribution name, and that name goes in front of the kernel's. A
 * source that can't be read shortens the text or gives a fixed word instead of reporting an error.
 */
#include "toolbox/base/HostSystem.h"

#include <fstream>
#include <map>

#include <sys/utsname.h>

namespace {

// A value of an os-release line: quotes taken off, backslash escapes resolved.
std::string Unquoted(const std::string& value)
{
    // The size test comes first because a lone quote would otherwise count as both its own opening
    // and closing mark.
    if (value.size() < 2 || (value.front() != '"' && value.front() != '\'') || value.back() != value.front())
        return value;
    std::string text;
    for (size_t i = 1; i + 1 < value.size(); ++i) {
        // A backslash right before the closing quote stays as text, as no character inside the
        // quotes is left for it to escape.
        if (value[i] == '\\' && i + 2 < value.size())
            ++i;
        text += value[i];
    }
    return text;
}

std::map<std::string, std::string> ReadOsRelease(const char* path)
{
    std::map<std::string, std::string> fields;
    std::ifstream file;
    if (path) {
        file.open(path);
    } else {
        file.open("/etc/os-release");
        if (!file)
            file.open("/usr/lib/os-release");
    }
    std::string line;
    while (std::getline(file, line)) {
        size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos)
            continue;
        fields[line.substr(0, equals)] = Unquoted(line.substr(equals + 1));
    }
    return fields;
}

std::string Distribution(const char* osRelease)
{
    std::map<std::string, std::string> fields = ReadOsRelease(osRelease);
    // Indexing the map adds an empty string for an absent key, so missing and empty fields are
    // treated alike.
    if (!fields["PRETTY_NAME"].empty())
        return fields["PRETTY_NAME"];
    std::string name = fields["NAME"];
    if (!name.empty() && !fields["VERSION"].empty())
        name += " " + fields["VERSION"];
    return name;
}

} // namespace

namespace toolbox {

std::string HostSystemName(const char* osRelease)
{
    std::string kernel = "Linux";
    utsname names {};
    if (uname(&names) == 0)
        kernel = std::string(names.sysname) + " " + names.release;
    std::string distribution = Distribution(osRelease);
    return distribution.empty() ? kernel : distribution + ", " + kernel;
}

std::string HostMachineName()
{
    utsname names {};
    if (uname(&names) != 0 || names.machine[0] == 0)
        return "unknown";
    return names.machine;
}

} // namespace toolbox
