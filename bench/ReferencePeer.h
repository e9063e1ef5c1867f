#pragma once

// A reference script that keeps its pixels and times one operation each time it is asked: the bench times its own
// operation and the reference's in turn, so that a burst of load on the shared machine weighs on both alike. The
// script (beside this file, run by Debian's Python) prints a check line first, then the seconds of one run for
// each line it reads.

#include "NumpyReference.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class ReferencePeer {
public:
    ReferencePeer(const std::string& script, const std::string& operation, const std::vector<PixelPlane>& planes,
        const char* dtype, int height, int width)
        : path((std::filesystem::temp_directory_path() / ("quorvex-peer-" + std::to_string(getpid()))).string())
    {
        {
            std::ofstream file(path, std::ios::binary);
            for (const PixelPlane& plane : planes)
                file.write(static_cast<const char*>(plane.data), std::streamsize(plane.bytes));
        }
        int toPeer[2] = { -1, -1 }, fromPeer[2] = { -1, -1 };
        if (pipe(toPeer) != 0 || pipe(fromPeer) != 0)
            return;
        const std::string program = QUORVEX_BENCH_DIR "/" + script, rows = std::to_string(height),
                          columns = std::to_string(width), layers = std::to_string(planes.size());
        child = fork();
        if (child == 0) {
            dup2(toPeer[0], STDIN_FILENO);
            dup2(fromPeer[1], STDOUT_FILENO);
            for (int descriptor : { toPeer[0], toPeer[1], fromPeer[0], fromPeer[1] })
                close(descriptor);
            execl("/usr/bin/python3", "/usr/bin/python3", program.c_str(), operation.c_str(), path.c_str(), dtype,
                rows.c_str(), columns.c_str(), layers.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toPeer[0]);
        close(fromPeer[1]);
        ask = fdopen(toPeer[1], "w");
        answers = fdopen(fromPeer[0], "r");
        char line[512] = {};
        if (child > 0 && answers && std::fgets(line, sizeof line, answers))
            check = line;
        while (!check.empty() && (check.back() == '\n' || check.back() == ' '))
            check.pop_back();
    }
    ~ReferencePeer()
    {
        if (ask)
            std::fclose(ask);
        if (answers)
            std::fclose(answers);
        if (child > 0)
            waitpid(child, nullptr, 0);
        std::filesystem::remove(path);
    }
    ReferencePeer(const ReferencePeer&) = delete;
    ReferencePeer& operator=(const ReferencePeer&) = delete;

    // The line the script printed first; empty when it did not start.
    const std::string& Check() const { return check; }
    // The seconds of one run of the reference; 0 when it did not answer.
    double Run()
    {
        double seconds = 0;
        if (!ask || !answers || check.empty() || std::fputs("\n", ask) < 0 || std::fflush(ask) != 0
            || std::fscanf(answers, "%lf", &seconds) != 1)
            return 0;
        return seconds;
    }

private:
    std::string path;
    pid_t child = -1;
    FILE* ask = nullptr;
    FILE* answers = nullptr;
    std::string check;
};
