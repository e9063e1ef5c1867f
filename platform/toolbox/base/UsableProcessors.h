#pragma once

// How many processors the process may keep busy: those its threads may run on, fewer where the CPU quota of its
// control group gives it less time than that.

#include <filesystem>
#include <string_view>

namespace toolbox {

// The processors of the affinity mask, fewer where the control group's quota is smaller (rounded up), at least 1.
int UsableProcessors();

// The processors of the calling thread's affinity mask; 0 where the system does not say.
int AffinityProcessors();

// The processors a cgroup v2 cpu.max text allows ("150000 100000": 2), or a cgroup v1 quota and period in
// microseconds (cpu.cfs_quota_us, cpu.cfs_period_us), rounded up; 0 for no limit ("max", -1) or a text that
// is not one.
int CpuMaxProcessors(std::string_view cpuMax);
int CfsQuotaProcessors(std::string_view quota, std::string_view period);

// The fewest processors the quotas of the process's control group and of the groups above it allow; 0 where none
// is set. The system's texts are read from under root ("/" but for a test's own tree): proc/self/cgroup names the
// group, proc/self/mountinfo where its hierarchy is mounted.
int CgroupProcessors(const std::filesystem::path& root);

} // namespace toolbox
