#include "shared/cameras/MCallCFM.h"

#include "app/CSessionLog.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "toolbox/base/MacErrors.h"

#include <dlfcn.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

enum : short { kLoaderMessageLevel = 512 };

// The shared object that stands for each vendor library. The bundle's Frameworks folder, on the plug-ins'
// search path, holds the simulated ones; a vendor's own Linux library of that file name is found on the
// system's library path.
std::string FileOfLibrary(const char* library)
{
    static const std::map<std::string, std::string> kFiles = { { "C14 Library", "libC14Library.so" },
        { "DC500 Library", "libDC500Library.so" }, { "LeicaDFC.lib", "libLeicaDFC.so" },
        { "QCam.framework", "libQCam.so" }, { "dcamapi", "libdcamapi.so" }, { "PVCAM", "libpvcam.so" },
        { "Axiocamlib", "libAxioCam.so" }, { "ASLsnapper", "libASLsnapper.so" }, { "SpotCam", "libSpotCam.so" } };
    auto found = kFiles.find(library);
    return found == kFiles.end() ? std::string(library) : found->second;
}

void LogLoaderMessage(const char* message)
{
    AddSessionLogLine(message, long(std::strlen(message)), kLoaderMessageLevel);
}

void* OpenLibrary(const char* library)
{
    static std::mutex lock;
    static std::map<std::string, void*> connections;
    std::lock_guard<std::mutex> hold(lock);
    auto found = connections.find(library);
    if (found != connections.end())
        return found->second;
    void* connection = dlopen(FileOfLibrary(library).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!connection) {
        const char* message = dlerror();
        CSessionLog::AddDebugLine("Quorvex: MCallCFM - Error " + std::to_string(int(cfragNoLibraryErr))
            + " opening library " + library + ", error info is " + (message ? message : ""));
        LogLoaderMessage(message ? message : library);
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
