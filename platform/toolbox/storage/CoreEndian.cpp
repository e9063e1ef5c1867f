/*
 * Keeps one process-wide table of flippers, keyed by domain and type, and runs the matching one
 * over a block of data. A mutex guards each access to the table, and CoreEndianFlipData looks up
 * its routine through CoreEndianGetFlipper.
 */
#include "toolbox/storage/CoreEndian.h"

#include "toolbox/base/MacErrors.h"

#include <map>
#include <mutex>
#include <utility>

namespace {

struct Flipper {
    CoreEndianFlipProc proc;
    void* refcon;
};

struct Flippers {
    std::mutex lock;
    std::map<std::pair<OSType, OSType>, Flipper> installed;
};

Flippers& Registry()
{
    static Flippers flippers;
    return flippers;
}

} // namespace

OSStatus CoreEndianInstallFlipper(OSType dataDomain, OSType dataType, CoreEndianFlipProc proc, void* refcon)
{
    Flippers& flippers = Registry();
    std::lock_guard<std::mutex> hold(flippers.lock);
    // A null routine is never stored, so a flipper that is found can be called without a check.
    if (proc)
        flippers.installed[{ dataDomain, dataType }] = { proc, refcon };
    else
        flippers.installed.erase({ dataDomain, dataType });
    return noErr;
}

OSStatus CoreEndianGetFlipper(OSType dataDomain, OSType dataType, CoreEndianFlipProc* proc, void** refcon)
{
    Flippers& flippers = Registry();
    std::lock_guard<std::mutex> hold(flippers.lock);
    auto found = flippers.installed.find({ dataDomain, dataType });
    if (found == flippers.installed.end())
        return paramErr;
    if (proc)
        *proc = found->second.proc;
    if (refcon)
        *refcon = found->second.refcon;
    return noErr;
}

OSStatus CoreEndianFlipData(
    OSType dataDomain, OSType dataType, SInt16 id, void* data, ByteCount dataSize, Boolean currentlyNative)
{
    CoreEndianFlipProc proc = nullptr;
    void* refcon = nullptr;
    if (CoreEndianGetFlipper(dataDomain, dataType, &proc, &refcon) != noErr)
        return noErr;
    // The lock was released when the lookup returned, so a flipper may itself install or look up
    // flippers; under the lock, which is not recursive, that would deadlock.
    return proc(dataDomain, dataType, id, data, dataSize, currentlyNative, refcon);
}
