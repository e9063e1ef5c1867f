// Start-up with plug-ins: the program started from an application bundle of its own, asked to quit at once (the
// request waits until the event loop takes it), and timed until it has ended, with 62 small plug-ins in its
// Plugins folder against none, in one run. Goal: the 62 cost under 0.3 s together.

#include "support/ProgramStarter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

enum { kPlugIns = 62 };

// An application bundle around the built program, with count copies of the probe plug-in, each with a module
// signature of its own.
std::string MakeApplication(const fs::path& folder, int count)
{
    const fs::path contents = folder / "Quorvex.app" / "Contents";
    const fs::path built = QUORVEX_APP_CONTENTS_DIR;
    fs::create_directories(contents / "MacOS");
    fs::copy_file(built / "MacOS" / "Quorvex", contents / "MacOS" / "Quorvex", fs::copy_options::overwrite_existing);
    fs::copy_file(built / "Info.plist", contents / "Info.plist", fs::copy_options::overwrite_existing);
    fs::create_directory_symlink(built / "Resources", contents / "Resources");
    fs::create_directory_symlink(built / "Frameworks", contents / "Frameworks");
    const fs::path probe = fs::path(QUORVEX_TEST_PLUGINS_DIR) / "Beta.plugin" / "Contents";
    for (int n = 0; n < count; ++n) {
        const std::string name = "P" + std::to_string(100 + n);
        const fs::path bundle = contents / "Plugins" / (name + ".plugin") / "Contents";
        fs::create_directories(bundle / "MacOS");
        fs::create_directories(bundle / "Resources");
        fs::copy_file(probe / "MacOS" / "Beta", bundle / "MacOS" / name);
        std::ifstream plist(probe / "Info.plist");
        std::string info((std::istreambuf_iterator<char>(plist)), std::istreambuf_iterator<char>());
        for (size_t at = info.find(">Beta<"); at != std::string::npos; at = info.find(">Beta<", at))
            info.replace(at + 1, 4, name);
        std::ofstream(bundle / "Info.plist") << info;
        const fs::path source = bundle / "Resources" / (name + ".r");
        std::ofstream(source) << "resource 'MDIR' (128) { ostype 'PLG+', ostype '" << name
                              << "', word 0, word 0, byte 1, byte 1, byte 1, byte 0, byte 1, byte 0, byte 0, byte 0, "
                                 "long 60, long 0, word 0, word 0, word 128, word 5000 };\n"
                              << "resource 'STR ' (128) { \"Plug-in " << name << "\" };\n";
        const std::string command = std::string(QUORVEX_REZC_PATH) + " -o "
            + (bundle / "Resources" / (name + ".rsrc")).string() + " " + source.string();
        if (std::system(command.c_str()) != 0)
            return {};
        fs::remove(source);
    }
    return (contents / "MacOS" / "Quorvex").string();
}

// Seconds from the start of the program to its end, quit asked for at once; negative when it failed.
double StartAndQuit(const std::string& program)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = quorvex_test::StartProgramQuitBlocked(program);
    if (pid < 0)
        return -1;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? taken.count() : -1;
}

void BM_StartUpWith62PlugIns(benchmark::State& state)
{
    char pattern[] = "/tmp/quorvex-startup-XXXXXX";
    const fs::path home = mkdtemp(pattern);
    setenv("HOME", home.c_str(), 1);
    for (const char* variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        setenv(variable, (home / variable).c_str(), 1);
    const std::string bare = MakeApplication(home / "bare", 0);
    const std::string loaded = MakeApplication(home / "loaded", kPlugIns);
    if (bare.empty() || loaded.empty()) {
        state.SkipWithError("the application bundles could not be made");
        return;
    }
    double without = 0;
    double with = 0;
    for (auto _ : state) {
        const double a = StartAndQuit(bare);
        const double b = StartAndQuit(loaded);
        if (a < 0 || b < 0) {
            state.SkipWithError("the program did not end cleanly");
            break;
        }
        without += a;
        with += b;
        state.SetIterationTime(b);
    }
    const double runs = double(state.iterations());
    state.counters["without_s"] = without / runs;
    state.counters["with_62_s"] = with / runs;
    state.counters["cost_of_62_s"] = (with - without) / runs;
    // Below 1: inside the goal of 0.3 s for the 62.
    state.counters["cost_over_goal"] = (with - without) / runs / 0.3;
    fs::remove_all(home);
}

} // namespace

BENCHMARK(BM_StartUpWith62PlugIns)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
