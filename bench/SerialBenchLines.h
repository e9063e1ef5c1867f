#pragma once

// What the serial benchmarks share: a device's queue on a line, a stand emulator on a pseudo-terminal of its own
// and the bare write-and-read loop they are timed against.

#include "CIOKitSerialPort.h"
#include "CSerialCommandQueue.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// A device's queue on the line, its port open as when the device has registered.
struct DeviceQueue {
    explicit DeviceQueue(const std::string& path, const CSerialPortConfig& config = CSerialPortConfig())
        : port("Bench line", path.c_str())
        , queue('bnch', 0, config, "Bench device")
    {
        queue.AttachToPort(&port);
        queue.SetHasClients();
        queue.SetPortConfig(config);
    }
    ~DeviceQueue() { queue.AttachToPort(nullptr); }

    CIOKitSerialPort port;
    CSerialCommandQueue queue;
};

// A stand emulator of a driver's tests, in a process of its own; it names its terminal first.
class StandEmulator {
public:
    explicit StandEmulator(std::string script, std::string option = "--quiet")
    {
        int out[2], in[2];
        if (::pipe(out) != 0 || ::pipe(in) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        for (int fd : { in[0], in[1], out[0], out[1] })
            posix_spawn_file_actions_addclose(&actions, fd);
        char* argv[] = { const_cast<char*>("/usr/bin/python3"), script.data(), const_cast<char*>("--quiet"),
            option.data(), nullptr };
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input = in[1];
        output = ::fdopen(out[0], "r");
        char line[512] = {};
        if (output && std::fgets(line, sizeof line, output) && std::string(line).rfind("path ", 0) == 0) {
            path = std::string(line + 5);
            path.erase(path.find_last_not_of("\r\n") + 1);
        }
    }
    ~StandEmulator()
    {
        if (input >= 0)
            ::close(input);
        // Read to its end, so that its last words find a reader.
        char line[512];
        while (output && std::fgets(line, sizeof line, output))
            ;
        if (output)
            std::fclose(output);
        if (pid > 0) {
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }
    StandEmulator(const StandEmulator&) = delete;
    StandEmulator& operator=(const StandEmulator&) = delete;

    bool Started(benchmark::State& state)
    {
        if (path.empty())
            state.SkipWithError("the stand emulator did not start");
        return !path.empty();
    }

    std::string path;

private:
    pid_t pid = -1;
    int input = -1;
    FILE* output = nullptr;
};

// Writes the bytes and reads until the byte that ends the reply; false when the line stays silent.
inline bool WriteAndReadTo(int descriptor, const std::string& bytes, char last)
{
    if (::write(descriptor, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        return false;
    char byte = 0;
    do {
        pollfd reply = { descriptor, POLLIN, 0 };
        ::poll(&reply, 1, 1000);
        if (::read(descriptor, &byte, 1) != 1)
            return false;
    } while (byte != last);
    return true;
}

} // namespace
