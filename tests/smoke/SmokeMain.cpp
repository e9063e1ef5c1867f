// Checks that the application bundle was assembled and that the framework loads and answers.

#include "foundation/FrameworkIdentity.h"
#include "toolbox/storage/MacMemory.h"

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

// The bundle path comes from the first argument, or is build/Quorvex.app under the working
// directory. A missing path is counted instead of ending the run, so one run reports all of them;
// the exit status is 0 only when none is missing and the memory check passes.
int main(int argc, char** argv)
{
    fs::path app = argc > 1 ? fs::path(argv[1]) : fs::path("build/Quorvex.app");
    const fs::path required[] = {
        app / "Contents/MacOS",
        app / "Contents/Frameworks/QuorvexCore.framework/QuorvexCore",
        app / "Contents/Frameworks/QuorvexCore.framework/Info.plist",
        app / "Contents/Plugins",
    };
    int failures = 0;
    for (const fs::path& path : required) {
        bool present = fs::exists(path);
        std::printf("%-8s %s\n", present ? "ok" : "MISSING", path.c_str());
        failures += present ? 0 : 1;
    }
    Handle probe = NewHandleClear(16);
    // A null handle ends the test here, before its size is asked.
    bool memoryWorks = probe && GetHandleSize(probe) == 16;
    DisposeHandle(probe);
    std::printf("%-8s toolbox memory\n", memoryWorks ? "ok" : "FAILED");
    std::printf("framework %s\n", kQuorvexFrameworkIdentifier);
    return failures == 0 && memoryWorks ? 0 : 1;
}
