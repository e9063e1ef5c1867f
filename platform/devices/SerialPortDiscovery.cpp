/*
 * Builds the port list in two passes over one set of paths: first the kernel's terminals, then the
 * extra paths. Links are read beforehand into a map from terminal to link name, which supplies the
 * names of the first pass. Folders that cannot be read yield no entries instead of an exception.
 */
#include "devices/SerialPortDiscovery.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace devices {

namespace {

constexpr std::string_view kSerialPrefixes[] = { "ttyS", "ttyUSB", "ttyACM" };

bool HasSerialPrefix(const std::string& name)
{
    for (std::string_view prefix : kSerialPrefixes) {
        // The name must be longer than the prefix: "ttyS0" passes, a bare "ttyS" does not.
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0)
            return true;
    }
    return false;
}

// "ttyUSB10" sorts after "ttyUSB9": the prefix, then the number.
bool TerminalOrder(const std::string& a, const std::string& b)
{
    auto split = [](const std::string& name) {
        size_t digits = name.find_first_of("0123456789");
        std::string stem = name.substr(0, digits);
        // A name without digits gets -1 and so sorts before the same stem with a number. Stems
        // compare first, so ttyACM1 comes before ttyS0, and that before ttyUSB0.
        long number = digits == std::string::npos ? -1 : std::strtol(name.c_str() + digits, nullptr, 10);
        return std::make_pair(stem, number);
    };
    return split(a) < split(b);
}

// Terminal names whose class entry has a device link: real hardware, not virtual consoles.
std::vector<std::string> KernelTerminals(const std::string& classDir)
{
    std::vector<std::string> names;
    std::error_code error;
    // With an error code the iterator does not throw; a missing folder gives an empty list, and an
    // error on the way keeps the names found so far.
    for (fs::directory_iterator entry(classDir, error), end; !error && entry != end; entry.increment(error)) {
        std::string name = entry->path().filename().string();
        std::error_code linkError;
        if (HasSerialPrefix(name) && fs::exists(entry->path() / "device", linkError))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(), TerminalOrder);
    return names;
}

// The by-id link names, keyed by the terminal they point at; the first in name order wins.
std::map<std::string, std::string> ByIdNames(const std::string& byIdDir)
{
    std::vector<fs::path> links;
    std::error_code error;
    for (fs::directory_iterator entry(byIdDir, error), end; !error && entry != end; entry.increment(error))
        links.push_back(entry->path());
    // Directory order is unspecified; sorting makes the choice between two links to one terminal
    // repeatable, as emplace keeps the first.
    std::sort(links.begin(), links.end());
    std::map<std::string, std::string> names;
    for (const fs::path& link : links) {
        std::error_code linkError;
        fs::path target = fs::read_symlink(link, linkError);
        // An entry that is not a symbolic link fails to read and is skipped. A target such as
        // "../../ttyUSB0" is keyed as "ttyUSB0", the form KernelTerminals returns.
        if (!linkError)
            names.emplace(target.filename().string(), link.filename().string());
    }
    return names;
}

} // namespace

SerialPortSources SystemSerialPortSources()
{
    SerialPortSources sources;
    if (const char* extra = std::getenv("QUORVEX_SERIAL_PORTS"))
        sources.extraPaths = extra;
    return sources;
}

std::vector<SerialPortEntry> FindSerialPorts(const SerialPortSources& sources)
{
    std::vector<SerialPortEntry> ports;
    std::set<std::string> paths;
    std::map<std::string, std::string> byId = ByIdNames(sources.byIdDir);
    for (const std::string& terminal : KernelTerminals(sources.ttyClassDir)) {
        auto named = byId.find(terminal);
        std::string path = sources.devDir + "/" + terminal;
        if (paths.insert(path).second)
            ports.push_back({ named == byId.end() ? terminal : named->second, path });
    }
    std::string_view extra = sources.extraPaths;
    // Cuts one piece off the front each round; without a further colon the rest is the last piece.
    // "/dev/a::/dev/b" gives /dev/a, an empty piece that is dropped, and /dev/b.
    while (!extra.empty()) {
        size_t colon = extra.find(':');
        std::string path(extra.substr(0, colon));
        extra = colon == std::string_view::npos ? std::string_view() : extra.substr(colon + 1);
        if (!path.empty() && paths.insert(path).second)
            ports.push_back({ path, path });
    }
    return ports;
}

std::vector<SerialPortEntry> FindSerialPorts()
{
    return FindSerialPorts(SystemSerialPortSources());
}

} // namespace devices
