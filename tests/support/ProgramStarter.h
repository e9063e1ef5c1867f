#pragma once

// Starting the Quorvex program as a user would, without an X display, for tests and benchmarks of the whole
// program.

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace quorvex_test {

// Starts program with the arguments, the quit signals blocked (so that a request to quit made at once waits until
// the program takes it) and without DISPLAY; its standard error goes to errorPath and its standard output to
// outputPath when they are given. Answers the process, or -1 when it could not be started.
inline pid_t StartProgramQuitBlocked(const std::string& program, const std::vector<std::string>& words = {},
    const std::string& errorPath = {}, const std::string& outputPath = {})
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
    if (!outputPath.empty())
        posix_spawn_file_actions_addopen(
            &actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> copies = words;
    std::vector<char*> arguments = { const_cast<char*>(program.c_str()) };
    for (std::string& word : copies)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, arguments.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? pid : -1;
}

} // namespace quorvex_test
