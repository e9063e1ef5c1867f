// A plug-in for the host's tests: it answers what it is asked, so that a test sees whether and how it was called.

#include "foundation/Failure.h"
#include "plugin-host/PlugInInterface.h"
#include "toolbox/storage/Resources.h"

#include "ProbeMessages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace {

long sCalls = 0;
void* sLastUndo = nullptr;
void (*sIdleHook)(void*) = nullptr;
void* sIdleContext = nullptr;

// The application's messages at start-up and exit, appended to the file QUORVEX_PROBE_TRACE names as lines of the
// plug-in's file name and the message, so that a test of the whole program sees them.
void Trace(short message)
{
    const char* path = std::getenv("QUORVEX_PROBE_TRACE");
    Dl_info self;
    if (!path || !dladdr(reinterpret_cast<void*>(&Trace), &self))
        return;
    const char* name = std::strrchr(self.dli_fname, '/');
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s %d\n", name ? name + 1 : self.dli_fname, message);
        std::fclose(file);
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) short PluginEntryPoint(
    short message, CPlugIn*, CModule*, PlugInCallbackProc callback, void* data)
{
    if (message == kProbeSetIdleHook) {
        const auto* set = static_cast<const ProbeIdleHook*>(data);
        sIdleHook = set->hook;
        sIdleContext = set->context;
        return noErr;
    }
    ++sCalls;
    for (short traced : { kPlugMsgStartUp, kPlugMsgQuit, kPlugMsgMakeMenus, kPlugMsgAppStartingUp, kPlugMsgAddFileTypes,
             kPlugMsgAboutToClose }) {
        if (message == traced)
            Trace(message);
    }
    long* slot = static_cast<long*>(data);
    switch (message) {
    case kPlugMsgStartUp:
        *static_cast<CModule**>(data) = nullptr;
        return noErr;
    case kPlugMsgIdle:
        // The data is the host's sleep time, a 32-bit number.
        if (sIdleHook)
            sIdleHook(sIdleContext);
        return noErr;
    case kPlugMsgGetBuildDate:
        *slot = kProbeBuildDate;
        return noErr;
    case kProbeThrow:
        Failure(*slot, 0);
    case kProbeCurrentResFile:
    case -kProbeCurrentResFile:
        *slot = CurResFile();
        return noErr;
    case kPlugMsgUndo:
        sLastUndo = data;
        return noErr;
    case kProbeLastUndo:
        *static_cast<void**>(data) = sLastUndo;
        return noErr;
    case kProbeCallCount:
        *slot = sCalls;
        return noErr;
    case kProbeCallback:
        return callback(short(slot[0]), short(slot[1]), slot + 3, reinterpret_cast<long*>(slot[2]));
    default:
        if (slot)
            *slot = message;
        return noErr;
    }
}
