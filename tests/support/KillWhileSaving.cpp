#include "support/KillWhileSaving.h"

#include <gtest/gtest.h>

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
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                for (unsigned i = 0;; ++i)
                    save(i);
            } catch (...) {
            }
            _exit(1);
        }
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
