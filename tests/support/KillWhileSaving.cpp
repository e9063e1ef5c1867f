/*
 * Runs work in forked children, so that it can be cut off or restricted while the test process
 * carries on. KillWhileSaving kills after random delays, whereas KillAtEachSystemCall uses ptrace
 * to stop at one chosen call after another. InChild, and OnFullDisk on top of it, bring back a
 * body's answer as an exit status. A child's changes to memory are lost with it, so the parent can
 * check only what it left outside, such as files.
 */
#include "support/KillWhileSaving.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <grp.h>
#include <random>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quorvex_test {

void KillWhileSaving(int kills, const std::function<void(unsigned)>& save, const std::function<void()>& check)
{
    // The fixed seed repeats the same delays on every run, though where a kill lands still depends
    // on timing.
    std::mt19937 random(20261216);
    // Up to a few saves long, so that kills land in every part of one.
    std::uniform_int_distribution<int> delay(0, 20000);
    for (int round = 0; round < kills; ++round) {
        // The child says when it begins to save: the delay before the kill counts from there, however long a
        // loaded machine takes to start it.
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(started[0]);
            const char ready = 1;
            while (write(started[1], &ready, 1) < 0 && errno == EINTR) { }
            close(started[1]);
            try {
                // The loop has no end of its own: the child leaves it only by the kill or by an
                // exception from save, which the parent reports as stopping by itself.
                for (unsigned i = 0;; ++i)
                    save(i);
            } catch (...) {
            }
            _exit(1);
        }
        // While the parent held this end open, the read below could not see end of file if the
        // child died before writing.
        close(started[1]);
        char ready = 0;
        while (read(started[0], &ready, 1) < 0 && errno == EINTR) { }
        close(started[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself";
        SCOPED_TRACE(round);
        check();
        if (testing::Test::HasFatalFailure() || testing::Test::HasNonfatalFailure())
            return;
    }
}

namespace {

// Runs the traced child on until it enters its call-th system call, and kills it there; false when it ended
// by itself first.
bool KillAtCall(pid_t child, int call)
{
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status))
        return false;
    // TRACESYSGOOD sets bit 0x80 in the signal of system call stops, which tells them from a real
    // SIGTRAP; EXITKILL ends the child if the test process dies.
    ptrace(PTRACE_SETOPTIONS, child, nullptr, reinterpret_cast<void*>(long(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL)));
    int entered = 0;
    // Starting at 0 discards the SIGSTOP the child raised, so that it runs on instead of stopping
    // again.
    int signal = 0;
    for (;;) {
        ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(long(signal)));
        signal = 0;
        if (waitpid(child, &status, 0) != child || WIFEXITED(status) || WIFSIGNALED(status))
            return false;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(status); // the child's own signal goes on to it
            continue;
        }
        __ptrace_syscall_info info {};
        ptrace(PTRACE_GET_SYSCALL_INFO, child, reinterpret_cast<void*>(sizeof info), &info);
        // A call stops the child on entry and again on exit, so only entries are counted. The kill
        // comes before the chosen call has done its work: with call 3, two have been let through.
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY && ++entered == call) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return true;
        }
    }
}

} // namespace

// Each round starts from reset and lets the child get one call further. check receives the number
// of the call, or 0 when the child ended by itself, which also ends the loop.
void KillAtEachSystemCall(const std::function<void()>& reset, const std::function<void()>& prepare,
    const std::function<void()>& step, const std::function<void(int call)>& check, int most)
{
    for (int call = 1; call <= most; ++call) {
        reset();
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                prepare();
                // Tracing begins after prepare, so its calls are not counted; the stop then lets
                // KillAtCall take control before step starts.
                ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
                raise(SIGSTOP);
                step();
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        const bool killed = KillAtCall(child, call);
        int status = 0;
        if (!killed)
            waitpid(child, &status, 0);
        SCOPED_TRACE("killed at system call " + std::to_string(call));
        check(killed ? call : 0);
        if (!killed || testing::Test::HasFailure())
            return;
    }
    ADD_FAILURE() << "the step made more than " << most << " system calls";
}

void CheckAndClearNewFiles(
    const std::string& folder, const std::string& prefix, const std::function<void(const std::string& path)>& check)
{
    // With prefix "new", the file new1 is checked and then removed, while ._new1 is removed
    // unchecked.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0)
            check(entry.path().string());
        // A companion of a file not yet renamed after it is cleared too.
        if (name.rfind(prefix, 0) == 0 || name.rfind("._" + prefix, 0) == 0)
            std::filesystem::remove(entry.path());
    }
}

// Only the low eight bits of the answer survive, so 300 comes back as 44. An exception gives 255;
// a failed fork or a child ended by a signal gives -1.
int InChild(const std::function<int()>& body)
{
    pid_t child = fork();
    if (child == 0) {
        int answer = 255;
        try {
            answer = body();
        } catch (...) {
        }
        _exit(answer);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

void LimitFileSize(size_t bytes)
{
    // With the signal ignored, a write past the limit fails with EFBIG instead of ending the
    // process.
    signal(SIGXFSZ, SIG_IGN);
    // The hard limit drops too, and an unprivileged process cannot raise it again, so this belongs
    // in a child.
    rlimit limit { rlim_t(bytes), rlim_t(bytes) };
    setrlimit(RLIMIT_FSIZE, &limit);
}

int OnFullDisk(const std::function<int()>& body)
{
    return InChild([&] {
        LimitFileSize(0);
        return body();
    });
}

bool BecomeNobody()
{
    constexpr gid_t kNobody = 65534;
    // The order matters: once setuid has given up root, the groups could no longer be changed.
    // Without the privilege to begin with, the answer is false.
    return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

} // namespace quorvex_test
