#include "support/KillWhileSaving.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quorvex_test {

void KillWhileSaving(int kills, const std::function<void(unsigned)>& save, const std::function<void()>& check)
{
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
                for (unsigned i = 0;; ++i)
                    save(i);
            } catch (...) {
            }
            _exit(1);
        }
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

} // namespace quorvex_test
