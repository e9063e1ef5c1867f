#include "toolbox/base/UsableProcessors.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace toolbox {
namespace {

std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

std::optional<long long> WholeNumber(std::string_view text)
{
    text = Trimmed(text);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The smaller of two counts of processors, either of which may be 0 for no limit.
int Fewer(int a, int b)
{
    return a > 0 && b > 0 ? std::min(a, b) : std::max(a, b);
}

int QuotaProcessors(std::optional<long long> quota, std::optional<long long> period)
{
    if (!quota || !period || *quota <= 0 || *period <= 0)
        return 0;
    return int(std::min<long long>((*quota + *period - 1) / *period, 1 << 20));
}

std::optional<std::string> FileText(const std::filesystem::path& path)
{
    std::ifstream file(path);
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines = Split(text, '\n');
    std::erase_if(lines, [](std::string_view line) { return line.empty(); });
    return lines;
}

bool Lists(std::string_view commaList, std::string_view item)
{
    const std::vector<std::string_view> items = Split(commaList, ',');
    return std::find(items.begin(), items.end(), item) != items.end();
}

// A path of mountinfo, whose spaces, tabs, new lines and backslashes are written as octal escapes.
std::string Unescaped(std::string_view text)
{
    std::string plain;
    for (size_t n = 0; n < text.size(); ++n) {
        if (text[n] == '\\' && n + 3 < text.size()
            && std::all_of(
                text.begin() + long(n) + 1, text.begin() + long(n) + 4, [](char c) { return c >= '0' && c <= '7'; })) {
            plain += char((text[n + 1] - '0') * 64 + (text[n + 2] - '0') * 8 + (text[n + 3] - '0'));
            n += 3;
        } else {
            plain += text[n];
        }
    }
    return plain;
}

// Where a control group hierarchy is mounted, and the group of the hierarchy's own that is its root there.
struct Hierarchy {
    std::filesystem::path mountPoint;
    std::string mountRoot;
};

// The cgroup2 hierarchy (v1 false), or the cgroup v1 hierarchy that holds the cpu controller.
std::optional<Hierarchy> MountedHierarchy(std::string_view mountInfo, bool v1)
{
    for (std::string_view line : Lines(mountInfo)) {
        const std::vector<std::string_view> fields = Split(line, ' ');
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 4)
            continue;
        const std::string_view type = dash[1], superOptions = dash[3];
        if (v1 ? type == "cgroup" && Lists(superOptions, "cpu") : type == "cgroup2")
            return Hierarchy { Unescaped(fields[4]), Unescaped(fields[3]) };
    }
    return std::nullopt;
}

// The process's group in the cgroup2 hierarchy (v1 false) or in the cgroup v1 hierarchy of the cpu controller.
std::optional<std::string> GroupPath(std::string_view groups, bool v1)
{
    for (std::string_view line : Lines(groups)) {
        const size_t first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string_view::npos || second == std::string_view::npos)
            continue;
        const std::string_view id = line.substr(0, first), controllers = line.substr(first + 1, second - first - 1);
        if (v1 ? Lists(controllers, "cpu") : id == "0" && controllers.empty())
            return std::string(line.substr(second + 1));
    }
    return std::nullopt;
}

int FileProcessors(const std::filesystem::path& group, bool v1)
{
    if (!v1) {
        const std::optional<std::string> cpuMax = FileText(group / "cpu.max");
        return cpuMax ? CpuMaxProcessors(*cpuMax) : 0;
    }
    const std::optional<std::string> quota = FileText(group / "cpu.cfs_quota_us");
    const std::optional<std::string> period = FileText(group / "cpu.cfs_period_us");
    return quota && period ? CfsQuotaProcessors(*quota, *period) : 0;
}

// The fewest processors the quotas of the group and of the groups above it, up to the mounted root, allow.
int HierarchyProcessors(const std::filesystem::path& root, std::string_view mountInfo, std::string_view groups, bool v1)
{
    const std::optional<Hierarchy> hierarchy = MountedHierarchy(mountInfo, v1);
    const std::optional<std::string> path = GroupPath(groups, v1);
    if (!hierarchy || !path)
        return 0;
    // A group outside the mounted part (seen from another cgroup namespace) is looked for at the mount point.
    std::string_view below = *path;
    const std::string_view mountRoot = hierarchy->mountRoot == "/" ? "" : hierarchy->mountRoot;
    if (below.starts_with(mountRoot) && (below.size() == mountRoot.size() || below[mountRoot.size()] == '/'))
        below.remove_prefix(mountRoot.size());
    else
        below = {};
    std::filesystem::path group = root / hierarchy->mountPoint.relative_path();
    int fewest = FileProcessors(group, v1);
    for (const std::filesystem::path& part : std::filesystem::path(below).relative_path())
        if (!part.empty() && part != ".") {
            group /= part;
            fewest = Fewer(fewest, FileProcessors(group, v1));
        }
    return fewest;
}

} // namespace

int CpuMaxProcessors(std::string_view cpuMax)
{
    const std::vector<std::string_view> fields = Split(Trimmed(cpuMax), ' ');
    if (fields.empty() || fields.size() > 2 || fields[0] == "max")
        return 0;
    return QuotaProcessors(WholeNumber(fields[0]), fields.size() == 2 ? WholeNumber(fields[1]) : 100000LL);
}

int CfsQuotaProcessors(std::string_view quota, std::string_view period)
{
    return QuotaProcessors(WholeNumber(quota), WholeNumber(period));
}

int CgroupProcessors(const std::filesystem::path& root)
{
    const std::optional<std::string> mountInfo = FileText(root / "proc/self/mountinfo");
    const std::optional<std::string> groups = FileText(root / "proc/self/cgroup");
    if (!mountInfo || !groups)
        return 0;
    return Fewer(
        HierarchyProcessors(root, *mountInfo, *groups, false), HierarchyProcessors(root, *mountInfo, *groups, true));
}

int AffinityProcessors()
{
    // Masks grow until the system's is held: a machine may have more processors than a cpu_set_t counts.
    for (int size = CPU_SETSIZE; size <= (1 << 20); size *= 2) {
        cpu_set_t* mask = CPU_ALLOC(size_t(size));
        if (!mask)
            return 0;
        const size_t bytes = CPU_ALLOC_SIZE(size_t(size));
        CPU_ZERO_S(bytes, mask);
        const int answer = sched_getaffinity(0, bytes, mask);
        const int error = errno;
        const int count = answer == 0 ? CPU_COUNT_S(bytes, mask) : 0;
        CPU_FREE(mask);
        if (answer == 0 || error != EINVAL)
            return count;
    }
    return 0;
}

int UsableProcessors()
{
    int processors = AffinityProcessors();
    if (processors <= 0)
        processors = int(std::thread::hardware_concurrency());
    return std::max(1, Fewer(processors, CgroupProcessors("/")));
}

} // namespace toolbox
