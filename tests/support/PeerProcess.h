#pragma once

// A device played by a script on the far side of a pseudo-terminal: the script makes the terminal pair, prints
// "path <terminal>" as its first line, and then one line for everything it was sent and did. The test reads those
// lines; closing the script's input tells it to stop.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace quorvex_test {

class PeerProcess {
public:
    explicit PeerProcess(const std::vector<std::string>& command)
    {
        // Close-on-exec, so that a peer started later does not hold this one's input open.
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        for (int fd : { in[0], in[1], out[0], out[1] })
            posix_spawn_file_actions_addclose(&actions, fd);
        std::vector<char*> argv;
        for (const std::string& word : command)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            ADD_FAILURE() << "cannot start " << command[0];
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input = in[1];
        output = out[0];
        std::string first = Line();
        if (first.rfind("path ", 0) == 0)
            path = first.substr(5);
        else
            ADD_FAILURE() << "the peer did not name its terminal: " << first;
    }
    ~PeerProcess() { Finish(); }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // The next line, without its end; empty when none came within the time.
    std::string Line(int milliseconds = 5000)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;) {
            size_t end = buffered.find('\n');
            if (end != std::string::npos) {
                std::string line = buffered.substr(0, end);
                buffered.erase(0, end + 1);
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (output < 0 || left.count() <= 0) {
                std::string rest = output < 0 ? buffered : std::string();
                if (output < 0)
                    buffered.clear();
                return rest;
            }
            pollfd wait = { output, POLLIN, 0 };
            if (::poll(&wait, 1, int(left.count())) <= 0)
                continue;
            char chunk[4096];
            ssize_t n = ::read(output, chunk, sizeof chunk);
            if (n <= 0) {
                ::close(output);
                output = -1;
                continue;
            }
            buffered.append(chunk, size_t(n));
        }
    }

    // Gives a cue to a peer that takes them (serial_peer.py's LinePeer) and waits until it has taken it: the lines
    // it printed meanwhile are kept for Finish. False when it did not acknowledge the cue.
    bool Cue(const std::string& cue)
    {
        const std::string line = cue + "\n";
        if (input < 0 || ::write(input, line.data(), line.size()) != ssize_t(line.size()))
            return false;
        for (;;) {
            std::string heard = Line();
            if (heard.empty())
                return false;
            if (heard == "cued " + cue)
                return true;
            heardBefore.push_back(heard);
        }
    }

    // Waits for the script to print the line (up to the milliseconds); the lines before it are kept for Finish.
    bool Await(const std::string& awaited, int milliseconds = 5000)
    {
        for (;;) {
            std::string heard = Line(milliseconds);
            if (heard.empty())
                return false;
            if (heard == awaited)
                return true;
            heardBefore.push_back(heard);
        }
    }

    // Tells the script to stop and answers every line it still wrote, up to its end.
    std::vector<std::string> Finish()
    {
        std::vector<std::string> lines = std::move(heardBefore);
        heardBefore.clear();
        if (input >= 0)
            ::close(input);
        input = -1;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (output >= 0 || !buffered.empty()) {
            std::string line = Line(1000);
            if (!line.empty())
                lines.push_back(line);
            if (std::chrono::steady_clock::now() > until) {
                ADD_FAILURE() << "the peer did not stop";
                ::kill(pid, SIGKILL);
                break;
            }
        }
        if (pid > 0) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            pid = -1;
        }
        return lines;
    }

    std::string path;
    int exitStatus = -1;

private:
    pid_t pid = -1;
    int input = -1;
    int output = -1;
    std::string buffered;
    std::vector<std::string> heardBefore;
};

} // namespace quorvex_test
