/*
 * Checks how many processors the toolbox believes it may use, from three sides: quota texts, the
 * affinity mask and control group files. The text parsers get plain strings. The affinity tests
 * change real masks, so they do it in a thread or process of their own. The control group tests
 * build a small proc and sys tree in a temporary directory and hand that directory to
 * CgroupProcessors as its root.
 */
#include "toolbox/base/UsableProcessors.h"

#include "toolbox/base/ParallelFor.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Zero stands for no limit, and malformed texts give it just as "max" does. A part of a processor
// counts as a whole one: 150000 / 100000 is 1.5 and gives 2, while 50000 / 100000 gives 1.
TEST(UsableProcessorsTest, QuotaTextsGiveTheProcessorsRoundedUp)
{
    struct Case {
        const char* cpuMax;
        int processors;
    };
    for (Case c : { Case { "max 100000\n", 0 }, Case { "200000 100000\n", 2 }, Case { "150000 100000", 2 },
             Case { "50000 100000", 1 }, Case { "100000 100000", 1 }, Case { "1000000 50000", 20 }, Case { "", 0 },
             Case { "fast", 0 }, Case { "-1 100000", 0 }, Case { "200000 0", 0 }, Case { "200000 100000 3", 0 },
             Case { "2e5 100000", 0 } })
        EXPECT_EQ(toolbox::CpuMaxProcessors(c.cpuMax), c.processors) << '"' << c.cpuMax << '"';

    // The older form keeps quota and period in two files, and a quota of -1 means unlimited.
    // 250000 / 100000 is 2.5 and gives 3; a period of zero gives no limit.
    struct V1Case {
        const char* quota;
        const char* period;
        int processors;
    };
    for (V1Case c : { V1Case { "-1\n", "100000\n", 0 }, V1Case { "250000\n", "100000\n", 3 },
             V1Case { "400000", "100000", 4 }, V1Case { "x", "100000", 0 }, V1Case { "100000", "0", 0 } })
        EXPECT_EQ(toolbox::CfsQuotaProcessors(c.quota, c.period), c.processors) << c.quota << " / " << c.period;
}

// The processors of the calling thread's mask, in order.
std::vector<int> MaskProcessors()
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    // EXPECT_EQ doesn't return, so after a failed call the loop below still runs over the zeroed
    // mask.
    EXPECT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
    std::vector<int> processors;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &mask))
            processors.push_back(cpu);
    return processors;
}

// Restricts the calling thread only, but threads it starts afterwards inherit the mask. False when
// the system refuses, as it does for an empty list.
bool Pin(const std::vector<int>& processors)
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    for (int cpu : processors)
        CPU_SET(cpu, &mask);
    return sched_setaffinity(0, sizeof mask, &mask) == 0;
}

TEST(UsableProcessorsTest, TheAffinityMaskIsCounted)
{
    const std::vector<int> all = MaskProcessors();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(toolbox::AffinityProcessors(), int(all.size()));
    EXPECT_LE(toolbox::UsableProcessors(), int(all.size()));
    EXPECT_GE(toolbox::UsableProcessors(), 1);
    // A thread of its own, so that the test's other threads keep their processors.
    std::thread([&] {
        // The second round widens the mask again, which works because both processors come from
        // the thread's first mask. With a single processor, both rounds use a count of 1.
        for (size_t count : { size_t(1), std::min<size_t>(2, all.size()) }) {
            ASSERT_TRUE(Pin({ all.begin(), all.begin() + long(count) }));
            EXPECT_EQ(toolbox::AffinityProcessors(), int(count));
            EXPECT_EQ(toolbox::UsableProcessors(), int(count));
        }
    }).join();
}

// A process pinned to two processors (or one, where it has only one) before its first loop sizes its pool by
// them: no loop then runs on more threads.
TEST(UsableProcessorsTest, APinnedProcessSizesItsPoolByItsProcessors)
{
    // The threadsafe style runs the test binary afresh for the child, so no pool sized by an
    // earlier test is carried into it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: 2 when pinning failed, 1 when the pool or the set
    // of threads seen is too large or the pool size is wrong, 0 when all is well.
    EXPECT_EXIT(
        {
            const std::vector<int> all = MaskProcessors();
            const std::vector<int> two(all.begin(), all.begin() + long(std::min<size_t>(2, all.size())));
            if (!Pin(two))
                _exit(2);
            std::set<std::thread::id> threads;
            std::mutex lock;
            toolbox::ParallelFor(10000, 1, [&](long, long) {
                // The pause keeps the loop going long enough for further threads to take part and
                // be recorded.
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                // The set is shared by the threads running the loop, so each insertion needs the
                // lock.
                std::lock_guard<std::mutex> guard(lock);
                threads.insert(std::this_thread::get_id());
            });
            _exit(toolbox::ParallelWorkers() == int(two.size()) && threads.size() <= two.size() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

class CgroupQuotaTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running side by side out of each other's
        // directories.
        root = fs::temp_directory_path() / ("usable-processors-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "proc/self");
    }
    void TearDown() override { fs::remove_all(root); }

    // The path must be relative, since joining an absolute one would discard root. A second call
    // for the same path replaces the text, and the temporary stream is closed before the function
    // returns, so the next read sees it.
    void Write(const fs::path& path, const std::string& text)
    {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    }

    fs::path root;
};

// In each line the fourth field is the directory within the hierarchy that is mounted, the fifth
// the mount point. The cpu hierarchy therefore shows group /job/x at /sys/fs/cgroup/cpu,cpuacct
// itself.
constexpr const char* kHybridMounts
    = "36 27 0:32 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
      "37 36 0:33 /job/x /sys/fs/cgroup/cpu,cpuacct rw,relatime - cgroup cgroup rw,cpu,cpuacct\n"
      "40 36 0:36 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
      "46 36 0:42 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";

TEST_F(CgroupQuotaTest, TheFewestProcessorsOfTheGroupAndTheGroupsAboveItAreTaken)
{
    Write("proc/self/mountinfo", "30 1 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw,nsdelegate\n");
    Write("proc/self/cgroup", "0::/cluster/job.slice/step\n");
    EXPECT_EQ(toolbox::CgroupProcessors(root), 0); // no quota files at all
    Write("sys/fs/cgroup/cluster/job.slice/step/cpu.max", "max 100000\n");
    EXPECT_EQ(toolbox::CgroupProcessors(root), 0);
    // Quotas are added at other levels of the same path, each lower than the last, so every step
    // must change the answer: 6, then 3.5 rounded up to 4, then 2. The group's own "max" never
    // hides them.
    Write("sys/fs/cgroup/cluster/cpu.max", "600000 100000\n");
    EXPECT_EQ(toolbox::CgroupProcessors(root), 6);
    Write("sys/fs/cgroup/cluster/job.slice/cpu.max", "350000 100000\n");
    EXPECT_EQ(toolbox::CgroupProcessors(root), 4);
    // The mount point is a container's own group.
    Write("sys/fs/cgroup/cpu.max", "200000 100000\n");
    EXPECT_EQ(toolbox::CgroupProcessors(root), 2);
}

TEST_F(CgroupQuotaTest, VersionOneQuotasAreReadBelowTheirMountedRoot)
{
    Write("proc/self/mountinfo", kHybridMounts);
    // Taking the mounted root /job/x off /job/x/task leaves task, the directory below the mount
    // point where the first quota is written.
    Write("proc/self/cgroup", "4:memory:/job/x\n2:cpu,cpuacct:/job/x/task\n0::/\n");
    Write("sys/fs/cgroup/cpu,cpuacct/task/cpu.cfs_quota_us", "-1\n");
    Write("sys/fs/cgroup/cpu,cpuacct/task/cpu.cfs_period_us", "100000\n");
    EXPECT_EQ(toolbox::CgroupProcessors(root), 0);
    Write("sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "300000\n");
    Write("sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n");
    EXPECT_EQ(toolbox::CgroupProcessors(root), 3);
    // Where both kinds are mounted, the smaller quota holds.
    Write("sys/fs/cgroup/unified/cpu.max", "100000 100000\n");
    EXPECT_EQ(toolbox::CgroupProcessors(root), 1);
}

TEST_F(CgroupQuotaTest, MissingOrForeignTextsSetNoLimit)
{
    EXPECT_EQ(toolbox::CgroupProcessors(root), 0);
    Write("proc/self/mountinfo", "garbage\n\n1 2 3\n");
    Write("proc/self/cgroup", "nonsense\n");
    EXPECT_EQ(toolbox::CgroupProcessors(root), 0);
    // A group outside the hierarchy's mounted root (another namespace's) is looked for at the mount point.
    Write("proc/self/mountinfo", kHybridMounts);
    // The name /job/xy begins with the characters of /job/x but isn't below it, so comparing bare
    // prefixes would go wrong here.
    Write("proc/self/cgroup", "2:cpu,cpuacct:/job/xy\n");
    Write("sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "200000\n");
    Write("sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n");
    EXPECT_EQ(toolbox::CgroupProcessors(root), 2);
}

} // namespace
