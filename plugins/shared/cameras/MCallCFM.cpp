#include "shared/cameras/MCallCFM.h"

#include "app/CSessionLog.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "toolbox/base/MacErrors.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {

enum : short { kLoaderMessageLevel = 512 };

void LogLoaderMessage(const char* message)
{
    AddSessionLogLine(message, long(std::strlen(message)), kLoaderMessageLevel);
}

// The files of one camera library: the maker's, and the build's simulated stand-in under a name of its own.
struct LibraryFiles {
    std::string maker;
    std::string simulated;
};

LibraryFiles FilesOfLibrary(const char* library)
{
    static const std::map<std::string, LibraryFiles> kFiles = {
        { "C14 Library", { "libC14Library.so", "libQuorvexSimulatedC14.so" } },
        { "DC500 Library", { "libDC500Library.so", "libQuorvexSimulatedDC500.so" } },
        { "LeicaDFC.lib", { "libLeicaDFC.so", "libQuorvexSimulatedLeicaDFC.so" } },
        { "QCam.framework", { "libQCam.so", "libQuorvexSimulatedQCam.so" } },
        { "dcamapi", { "libdcamapi.so", "libQuorvexSimulatedDCAM.so" } },
        { "PVCAM", { "libpvcam.so", "libQuorvexSimulatedPVCAM.so" } },
        { "Axiocamlib", { "libAxioCam.so", "libQuorvexSimulatedAxioCam.so" } },
        { "ASLsnapper", { "libASLsnapper.so", "libQuorvexSimulatedSnapper.so" } },
        { "SpotCam", { "libSpotCam.so", "libQuorvexSimulatedSpotCam.so" } },
    };
    auto found = kFiles.find(library);
    return found == kFiles.end() ? LibraryFiles { library, {} } : found->second;
}

// The bundle's Frameworks folder, which holds the framework and the simulated libraries.
std::string FrameworksFolder()
{
    Dl_info info {};
    void (*inFramework)(const char*, long, short) = &AddSessionLogLine;
    if (dladdr(reinterpret_cast<void*>(inFramework), &info) == 0 || !info.dli_fname)
        return {};
    // <Frameworks>/QuorvexCore.framework/QuorvexCore
    std::string framework = info.dli_fname;
    size_t folder = framework.rfind('/');
    size_t frameworks = folder == std::string::npos || folder == 0 ? std::string::npos : framework.rfind('/', folder - 1);
    return frameworks == std::string::npos ? std::string() : framework.substr(0, frameworks);
}

bool SettingIsOn(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value && std::strcmp(value, "0") != 0;
}

// The places a library is opened from, in turn: the maker's library in the folders the camera set-up names, then
// on the system's library path (the plug-ins' own search path names no folder of the bundle), and only where
// neither has it the simulated one. With the simulated cameras chosen, only the simulated one.
std::vector<std::string> CandidatesFor(const char* library)
{
    LibraryFiles files = FilesOfLibrary(library);
    std::vector<std::string> candidates;
    if (!SettingIsOn(kSimulatedCamerasSetting)) {
        std::string_view folders = std::getenv(kCameraLibraryPathSetting) ? std::getenv(kCameraLibraryPathSetting) : "";
        while (!folders.empty()) {
            size_t colon = folders.find(':');
            std::string_view folder = folders.substr(0, colon);
            folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
            // Only an absolute folder: a relative one would depend on where the program was started.
            if (!folder.empty() && folder.front() == '/')
                candidates.push_back(std::string(folder) + "/" + files.maker);
        }
        candidates.push_back(files.maker);
    }
    std::string frameworks = FrameworksFolder();
    if (!files.simulated.empty() && !frameworks.empty())
        candidates.push_back(frameworks + "/" + files.simulated);
    return candidates;
}

// The first candidate that opens. When none does, failure is the loader's message for the first one tried (the
// maker's library, unless the simulated ones are chosen); a simulated library taken because no maker's library
// opened is said among the loader's debugging lines, with that message.
void* OpenFirstCandidate(const char* library, std::string* failure)
{
    const std::string simulated = FilesOfLibrary(library).simulated;
    for (const std::string& candidate : CandidatesFor(library)) {
        if (void* connection = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            if (!failure->empty() && !simulated.empty() && candidate.ends_with("/" + simulated))
                CSessionLog::AddDebugLine(
                    "Quorvex: MCallCFM - No vendor library " + std::string(library) + " (" + *failure + "), simulated");
            return connection;
        }
        const char* message = dlerror();
        if (failure->empty() && message)
            *failure = message;
    }
    return nullptr;
}

void* OpenLibrary(const char* library)
{
    static std::mutex lock;
    static std::map<std::string, void*> connections;
    std::lock_guard<std::mutex> hold(lock);
    auto found = connections.find(library);
    if (found != connections.end())
        return found->second;
    std::string failure;
    void* connection = OpenFirstCandidate(library, &failure);
    if (!connection) {
        CSessionLog::AddDebugLine("Quorvex: MCallCFM - Error " + std::to_string(int(cfragNoLibraryErr))
            + " opening library " + library + ", error info is " + failure);
        LogLoaderMessage(failure.empty() ? library : failure.c_str());
        Failure(cfragNoLibraryErr, 0);
    }
    connections.emplace(library, connection);
    return connection;
}

} // namespace

void* FindCameraLibraryEntry(const char* library, const char* entry)
{
    // The loader's steps are told only to whoever debugs the program, never on the standard output.
    CSessionLog::AddDebugLine(std::string("Quorvex: MCallCFM - Trying to open library ") + library);
    void* connection = OpenLibrary(library);
    CSessionLog::AddDebugLine(
        std::string("Quorvex: MCallCFM - Opened library ") + library + ", trying to get pointer to function " + entry);
    dlerror();
    void* funcAddr = dlsym(connection, entry);
    if (const char* message = dlerror()) {
        LogLoaderMessage(message);
        Failure(cfragNoSymbolErr, 0);
    }
    QX_ASSERT(funcAddr);
    CSessionLog::AddDebugLine("Quorvex: MCallCFM - Got function pointer, trying to make Mach-O pointer");
    return funcAddr;
}
