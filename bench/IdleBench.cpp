// What the program costs while it sits idle: started headless as a user would (with no files named it opens its
// untitled image window), given a few seconds to settle, then left alone for 30 s (QUORVEX_IDLE_SECONDS sets
// another time). "cpu_percent" is the processor time it took in that time (user and system, the times getrusage
// counts for a process) over the wall time, as a percentage of one core. Goal: under 0.5. Every bundle of the
// program must be loaded: a run in which one is missing from its memory map is an error, and "plugins" counts them.
// bench/idle-cost.sh measures the same under an X server.

#include "support/ProgramStarter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// User and system time of a running process, in seconds (fields 14 and 15 of its stat line, after the name).
double ProcessorSeconds(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(file, line);
    const size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos)
        return -1;
    std::istringstream fields(line.substr(nameEnd + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int n = 3; n <= 15 && fields >> field; ++n) {
        if (n == 14)
            user = std::stoull(field);
        else if (n == 15)
            system = std::stoull(field);
    }
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

// The names of the program's bundles, as the build made them.
std::vector<std::string> PlugInNames()
{
    std::vector<std::string> names;
    std::istringstream list(QUORVEX_APP_PLUGINS);
    for (std::string name; std::getline(list, name, ',');)
        names.push_back(name);
    return names;
}

// The program's bundles that the process has not loaded (its memory map names every shared object it holds).
std::vector<std::string> MissingPlugIns(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/maps");
    const std::string maps { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
    std::vector<std::string> missing;
    for (const std::string& name : PlugInNames()) {
        if (maps.find("/" + name + ".plugin/Contents/MacOS/" + name + "\n") == std::string::npos)
            missing.push_back(name);
    }
    return missing;
}

// Asks the program to quit, and kills it when it has not ended after ten seconds.
void Stop(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int n = 0; n < 100; ++n) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

void BM_IdleWithAnImageWindow(benchmark::State& state)
{
    const char* setting = std::getenv("QUORVEX_IDLE_SECONDS");
    const int seconds = setting ? std::max(1, std::atoi(setting)) : 30;
    const fs::path home = fs::temp_directory_path() / ("quorvex-idle-" + std::to_string(getpid()));
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    for (auto _ : state) {
        const pid_t pid = quorvex_test::StartProgramQuitBlocked(
            std::string(QUORVEX_APP_CONTENTS_DIR) + "/MacOS/Quorvex", {}, (home / "errors.txt").string());
        if (pid < 0) {
            state.SkipWithError("the program could not be started");
            break;
        }
        std::this_thread::sleep_for(std::chrono::seconds(3));
        if (const std::vector<std::string> missing = MissingPlugIns(pid); !missing.empty()) {
            Stop(pid);
            state.SkipWithError(("the plug-in " + missing.front() + " is not loaded").c_str());
            break;
        }
        const double before = ProcessorSeconds(pid);
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const double after = ProcessorSeconds(pid);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        Stop(pid);
        if (before < 0 || after < 0) {
            state.SkipWithError("the program ended before it was measured");
            break;
        }
        state.SetIterationTime(wall);
        state.counters["cpu_percent"] = 100 * (after - before) / wall;
        state.counters["plugins"] = double(PlugInNames().size());
    }
    fs::remove_all(home);
}
BENCHMARK(BM_IdleWithAnImageWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
