// The Quorvex program started as a user would, without an X display: it runs its event loop until it is asked
// to quit, then ends cleanly.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

// Starts the program with SIGTERM blocked, so that a request to quit made at once waits until the program
// takes it, and without DISPLAY.
pid_t StartProgram()
{
    std::vector<std::string> settings;
    for (char** variable = environ; *variable; ++variable) {
        if (std::string(*variable).rfind("DISPLAY=", 0) != 0)
            settings.emplace_back(*variable);
    }
    std::vector<char*> environment;
    for (std::string& setting : settings)
        environment.push_back(setting.data());
    environment.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &blocked);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    char* arguments[] = { const_cast<char*>(QUORVEX_PROGRAM_PATH), nullptr };
    pid_t pid = -1;
    int error = posix_spawn(&pid, QUORVEX_PROGRAM_PATH, nullptr, &attributes, arguments, environment.data());
    posix_spawnattr_destroy(&attributes);
    EXPECT_EQ(error, 0) << QUORVEX_PROGRAM_PATH;
    return error == 0 ? pid : -1;
}

// The program's exit status, or -1 when it has not ended within the time allowed (it is then killed).
int WaitForExit(pid_t pid, int seconds)
{
    const timespec pause = { 0, 20'000'000 };
    for (int waited = 0; waited < seconds * 50; ++waited) {
        int status = 0;
        pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        nanosleep(&pause, nullptr);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

TEST(LauncherTest, RunsHeadlessAndQuitsWhenAsked)
{
    pid_t pid = StartProgram();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(pid, 20), 0);
}

} // namespace
