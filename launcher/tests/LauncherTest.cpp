// The Quorvex program started as a user would, without an X display: it runs its event loop until it is asked
// to quit, then ends cleanly; files named on its command line that cannot be opened are reported, and it keeps
// running.

#include "support/ExternalTools.h"
#include "support/ProgramStarter.h"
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

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The program, started as a user would and without DISPLAY; its standard error goes to errorPath when one is given.
pid_t StartProgram(const std::vector<std::string>& files = {}, const std::string& errorPath = {},
    const std::string& program = QUORVEX_PROGRAM_PATH)
{
    pid_t pid = quorvex_test::StartProgramQuitBlocked(program, files, errorPath);
    EXPECT_GT(pid, 0) << program;
    return pid;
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
    // The present file holds no image: the program tells so in its error alert, which nobody answers here; asked
    // to quit, it ends the alert and quits.
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(pid, 20), 0);
    EXPECT_NE(report.find(missing), std::string::npos) << report;
    EXPECT_NE(report.find("\"" + folder + "\""), std::string::npos) << "a folder is no document: " << report;
    EXPECT_EQ(report.find(present), std::string::npos) << report;
}

// An application bundle of its own around the program: the build's framework and resources, and the plug-ins
// named (none: no Plugins folder). Without the framework only its library is there (the program finds the libraries
// it links beside itself), not the framework's bundle. Answers the program's path.
std::string MakeApplication(const std::string& name, const std::vector<std::string>& plugIns, bool withFramework = true)
{
    namespace fs = std::filesystem;
    const fs::path contents = fs::path(quorvex_test::TestHome().MakeFolder(name)) / "Quorvex.app" / "Contents";
    const fs::path built = QUORVEX_APP_CONTENTS_DIR;
    fs::create_directories(contents / "MacOS");
    fs::copy_file(QUORVEX_PROGRAM_PATH, contents / "MacOS" / "Quorvex");
    fs::copy_file(built / "Info.plist", contents / "Info.plist");
    fs::create_directory_symlink(built / "Resources", contents / "Resources");
    if (withFramework) {
        fs::create_directory_symlink(built / "Frameworks", contents / "Frameworks");
    } else {
        const fs::path library = fs::path("QuorvexCore.framework") / "QuorvexCore";
        fs::create_directories(contents / "Frameworks" / library.parent_path());
        fs::create_symlink(built / "Frameworks" / library, contents / "Frameworks" / library);
        for (const fs::directory_entry& entry : fs::directory_iterator(built / "Frameworks")) {
            if (entry.is_regular_file())
                fs::create_symlink(entry.path(), contents / "Frameworks" / entry.path().filename());
        }
    }
    for (const std::string& plugIn : plugIns) {
        fs::create_directories(contents / "Plugins");
        fs::copy(fs::path(QUORVEX_TEST_PLUGINS_DIR) / (plugIn + ".plugin"), contents / "Plugins" / (plugIn + ".plugin"),
            fs::copy_options::recursive);
    }
    return (contents / "MacOS" / "Quorvex").string();
}

std::vector<std::string> Lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The program of the application made, its probe plug-ins writing the messages of start-up and exit to a new
// trace file.
pid_t StartTraced(const std::string& program, const std::string& trace)
{
    std::filesystem::remove(trace);
    setenv("QUORVEX_PROBE_TRACE", trace.c_str(), 1);
    pid_t pid = StartProgram({}, {}, program);
    unsetenv("QUORVEX_PROBE_TRACE");
    return pid;
}

TEST(LauncherTest, StartsItsPlugInsAndTellsThemToQuitOnSigterm)
{
    const std::string program = MakeApplication("with-plugins", { "Alpha", "Beta" });
    const std::string trace = quorvex_test::TestHome().Path() + "/plugin-trace.txt";
    pid_t pid = StartTraced(program, trace);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(pid, 30), 0);
    // Alpha holds Alph and an internal module, Beta holds Beta, ssrv and VMGR; 5 goes to menu modules, 20 to file
    // modules, 19 to both kinds.
    const std::vector<std::string> expected
        = { "Alpha 1", "Alpha 1", "Beta 1", "Beta 1", "Beta 1", "Alpha 5", "Beta 20", "Alpha 19", "Beta 19", "Alpha 45",
              "Alpha 45", "Beta 45", "Beta 45", "Beta 45", "Alpha 2", "Alpha 2", "Beta 2", "Beta 2", "Beta 2" };
    EXPECT_EQ(Lines(trace), expected);
}

// A plug-in whose code calls a function nothing provides is refused at start-up, the others start, and the
// session log opens with its alert; asked to quit then, the program ends the alert and quits.
TEST(LauncherTest, APlugInThatCannotBeBoundIsRefusedAndTheProgramQuitsFromItsAlert)
{
    const std::string program = MakeApplication("unbound", { "Unbound", "Alpha" });
    const std::string trace = quorvex_test::TestHome().Path() + "/unbound-trace.txt";
    pid_t pid = StartTraced(program, trace);
    ASSERT_GT(pid, 0);
    const timespec pause = { 0, 20'000'000 };
    for (int waited = 0; waited < 1000 && Lines(trace).size() < 4; ++waited)
        nanosleep(&pause, nullptr);
    ASSERT_EQ(Lines(trace), (std::vector<std::string> { "Alpha 1", "Alpha 1", "Alpha 5", "Alpha 19" }));
    // The log's alert comes on the third idle pass: long before this.
    const timespec settle = { 1, 0 };
    nanosleep(&settle, nullptr);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the program ended by itself";
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(pid, 30), 0);
}

TEST(LauncherTest, WithoutTheFrameworkItSaysSoAndEnds)
{
    const std::string program = MakeApplication("without-framework", {}, false);
    const std::string errors = quorvex_test::TestHome().Path() + "/framework-errors.txt";
    pid_t pid = StartProgram({}, errors, program);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitForExit(pid, 20), 1);
    const std::vector<std::string> report = Lines(errors);
    ASSERT_FALSE(report.empty());
    EXPECT_NE(report[0].find("framework"), std::string::npos) << report[0];
}

// The folders a binary's dynamic section names for its libraries (RUNPATH and RPATH), as readelf shows them.
std::vector<std::string> SearchPathsOf(const std::string& binary)
{
    std::vector<std::string> paths;
    for (const std::string& line : quorvex_test::CommandOutputLines("readelf -d '" + binary + "' 2>/dev/null")) {
        const size_t open = line.find("path: [");
        if (open == std::string::npos)
            continue;
        std::string list = line.substr(open + 7, line.rfind(']') - open - 7);
        for (size_t start = 0; start <= list.size();) {
            size_t colon = std::min(list.find(':', start), list.size());
            paths.push_back(list.substr(start, colon - start));
            start = colon + 1;
        }
    }
    return paths;
}

bool IsElfFile(const std::filesystem::directory_entry& entry)
{
    if (!entry.is_regular_file() || entry.is_symlink())
        return false;
    char magic[4] = {};
    std::ifstream(entry.path(), std::ios::binary).read(magic, 4);
    return std::string(magic, 4) == "\x7f" "ELF";
}

// A binary finds its libraries only relative to itself: it names no folder by its absolute path.
void ExpectOnlyOriginRelativeSearchPaths(const std::string& binary)
{
    for (const std::string& path : SearchPathsOf(binary))
        EXPECT_EQ(path.rfind("$ORIGIN", 0), 0u) << binary << " searches " << path;
}

// Every binary of an installed copy.
void ExpectOnlyOriginRelativeSearchPathsBelow(const std::string& folder)
{
    namespace fs = std::filesystem;
    bool any = false;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (IsElfFile(entry)) {
            any = true;
            ExpectOnlyOriginRelativeSearchPaths(entry.path().string());
        }
    }
    EXPECT_TRUE(any) << folder;
}

// Every program and library the build makes (the build lists them).
TEST(LauncherTest, NoBinaryLooksForItsLibrariesByAnAbsolutePath)
{
    if (!quorvex_test::HaveTool("readelf"))
        GTEST_SKIP() << "readelf is not installed";
    std::ifstream list(std::string(QUORVEX_BUILD_DIR) + "/binaries.txt");
    ASSERT_TRUE(list.good());
    for (std::string binary; std::getline(list, binary);) {
        if (std::filesystem::exists(binary))
            ExpectOnlyOriginRelativeSearchPaths(binary);
    }
    ExpectOnlyOriginRelativeSearchPaths(QUORVEX_PROGRAM_PATH);
}

// The program installed under a prefix, that prefix then renamed: the copy starts, loads its plug-ins and quits,
// and the dynamic loader never even looks into the build tree or the folder it was installed to.
TEST(LauncherTest, AnInstalledCopyRunsAfterItsFolderIsRenamedAndLoadsNothingFromTheBuild)
{
    namespace fs = std::filesystem;
    if (!quorvex_test::HaveTool("readelf"))
        GTEST_SKIP() << "readelf is not installed";
    const fs::path home = quorvex_test::TestHome().MakeFolder("relocated");
    const fs::path installed = home / "installed";
    const std::string install = std::string("'") + QUORVEX_CMAKE_COMMAND + "' --install '" + QUORVEX_BUILD_DIR
        + "' --prefix '" + installed.string() + "' >/dev/null 2>&1 && echo installed";
    ASSERT_EQ(quorvex_test::CommandOutput(install), "installed\n");
    const fs::path moved = home / "moved";
    fs::rename(installed, moved);
    ExpectOnlyOriginRelativeSearchPathsBelow(moved.string());
    const fs::path app = moved / "lib" / "quorvex" / "Quorvex.app";
    ASSERT_TRUE(fs::is_directory(app / "Contents" / "Plugins"));

    const std::string loaderLog = (home / "loader").string();
    setenv("LD_DEBUG", "libs,files", 1);
    setenv("LD_DEBUG_OUTPUT", loaderLog.c_str(), 1);
    pid_t pid = StartProgram({}, {}, (app / "Contents" / "MacOS" / "Quorvex").string());
    unsetenv("LD_DEBUG");
    unsetenv("LD_DEBUG_OUTPUT");
    ASSERT_GT(pid, 0);
    // Quitting once the plug-ins are being loaded.
    const std::string plugIns = app.string() + "/Contents/Plugins/";
    std::string log;
    for (int waited = 0; waited < 1500 && log.find(plugIns) == std::string::npos; ++waited) {
        const timespec pause = { 0, 20'000'000 };
        nanosleep(&pause, nullptr);
        log.clear();
        for (const fs::directory_entry& entry : fs::directory_iterator(home)) {
            if (entry.path().filename().string().rfind("loader", 0) == 0) {
                std::ifstream in(entry.path());
                log.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        }
    }
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(pid, 60), 0);
    EXPECT_NE(log.find(plugIns), std::string::npos) << "the plug-ins were loaded from the copy";
    // The framework, from beside the program ($ORIGIN is the program's folder).
    EXPECT_NE(log.find("trying file=" + app.string() + "/Contents/MacOS/../Frameworks/QuorvexCore.framework/QuorvexCore"),
        std::string::npos)
        << log.substr(0, 2000);
    EXPECT_EQ(log.find(QUORVEX_BUILD_DIR), std::string::npos) << "the loader looked into the build tree";
    EXPECT_EQ(log.find(installed.string() + "/"), std::string::npos) << "the loader looked for the folder renamed";
}

} // namespace
