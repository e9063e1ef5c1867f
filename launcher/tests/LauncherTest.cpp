// The Quorvex program started as a user would, without an X display: it runs its event loop until it is asked
// to quit, then ends cleanly; files named on its command line that cannot be opened are reported, and it keeps
// running.

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Starts the program with the quit signals blocked, so that a request to quit made at once waits until the
// program takes it, and without DISPLAY; its standard error goes to errorPath when one is given.
pid_t StartProgram(const std::vector<std::string>& files = {}, const std::string& errorPath = {})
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
    sigaddset(&blocked, SIGHUP);
    posix_spawnattr_setsigmask(&attributes, &blocked);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errorPath.empty())
        posix_spawn_file_actions_addopen(
            &actions, STDERR_FILENO, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> words = files;
    std::vector<char*> arguments = { const_cast<char*>(QUORVEX_PROGRAM_PATH) };
    for (std::string& word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);
    pid_t pid = -1;
    int error = posix_spawn(&pid, QUORVEX_PROGRAM_PATH, &actions, &attributes, arguments.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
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

// SIGTERM, and the hang-up of the terminal the program was started from.
TEST(LauncherTest, RunsHeadlessAndQuitsWhenAsked)
{
    for (int quitSignal : { SIGTERM, SIGHUP }) {
        pid_t pid = StartProgram();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, quitSignal), 0);
        EXPECT_EQ(WaitForExit(pid, 20), 0) << strsignal(quitSignal);
    }
}

TEST(LauncherTest, FilesThatCannotBeOpenedAreReportedAndTheProgramRunsOn)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("launch");
    std::string present = folder + "/present.pic";
    std::ofstream(present) << "pixels";
    std::string missing = folder + "/missing.pic";
    std::string errors = folder + "/errors.txt";
    pid_t pid = StartProgram({ present, missing, folder }, errors);
    ASSERT_GT(pid, 0);
    // Quitting before the files were taken would prove nothing: wait for the report first.
    std::string report;
    for (int waited = 0; waited < 500 && report.find(folder + "\"") == std::string::npos; ++waited) {
        const timespec pause = { 0, 20'000'000 };
        nanosleep(&pause, nullptr);
        std::ifstream in(errors);
        report.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The present file holds no image: the program tells so in its error alert, which nobody answers here, so it
    // is stopped rather than asked to quit.
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    WaitForExit(pid, 20);
    EXPECT_NE(report.find(missing), std::string::npos) << report;
    EXPECT_NE(report.find("\"" + folder + "\""), std::string::npos) << "a folder is no document: " << report;
    EXPECT_EQ(report.find(present), std::string::npos) << report;
}

} // namespace
