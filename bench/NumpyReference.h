#pragma once

// Times the same operation in numpy or scipy on the same pixels, through image_reference.py beside this
// file, run by Debian's Python.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

struct PixelPlane {
    const void* data;
    size_t bytes;
};

// What a reference command printed: its seconds (0 when it could not run) and the line after them, if any.
struct ReferenceRun {
    double seconds = 0;
    std::string check;
};

inline ReferenceRun CommandRun(const std::string& command)
{
    ReferenceRun run;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        if (std::fscanf(pipe, "%lf", &run.seconds) != 1)
            run.seconds = 0;
        char line[512];
        while (std::fgets(line, sizeof line, pipe))
            if (run.check.empty() && line[0] != '\n')
                run.check = line;
        pclose(pipe);
    }
    while (!run.check.empty() && (run.check.back() == '\n' || run.check.back() == ' '))
        run.check.pop_back();
    return run;
}

// The number of seconds a reference command prints; 0 when it could not run.
inline double CommandSeconds(const std::string& command)
{
    return CommandRun(command).seconds;
}

// The median seconds of one reference operation on planes (all of height by width pixels of dtype), through a
// script beside this file (0 when Python could not run it), and the figures it checks by.
inline ReferenceRun ScriptReferenceRun(const std::string& script, const std::string& operation,
    const std::vector<PixelPlane>& planes, const char* dtype, int height, int width)
{
    std::string path
        = (std::filesystem::temp_directory_path() / ("quorvex-bench-" + std::to_string(getpid()))).string();
    {
        std::ofstream file(path, std::ios::binary);
        for (const PixelPlane& plane : planes)
            file.write(static_cast<const char*>(plane.data), std::streamsize(plane.bytes));
    }
    std::string command = "/usr/bin/python3 '" QUORVEX_BENCH_DIR "/" + script + "' " + operation + " '" + path
        + "' " + dtype + " " + std::to_string(height) + " " + std::to_string(width) + " "
        + std::to_string(planes.size());
    const ReferenceRun run = CommandRun(command);
    std::filesystem::remove(path);
    return run;
}

inline double ScriptReferenceSeconds(const std::string& script, const std::string& operation,
    const std::vector<PixelPlane>& planes, const char* dtype, int height, int width)
{
    return ScriptReferenceRun(script, operation, planes, dtype, height, width).seconds;
}

inline double ReferenceSeconds(
    const std::string& operation, const std::vector<PixelPlane>& planes, const char* dtype, int height, int width)
{
    return ScriptReferenceSeconds("image_reference.py", operation, planes, dtype, height, width);
}

// Sets the counter "ratio" to our mean time per iteration over the reference's time.
inline void ReportRatio(benchmark::State& state, double ourSeconds, double referenceSeconds)
{
    if (referenceSeconds <= 0) {
        state.SkipWithError("the numpy reference did not run");
        return;
    }
    state.counters["ratio"] = ourSeconds / double(state.iterations()) / referenceSeconds;
    state.counters["numpy_ms"] = referenceSeconds * 1000;
}
