#include "image/CHandleLocker.h"

#include "foundation/Failure.h"
#include "toolbox/storage/MacMemory.h"

#include <exception>

namespace {

constexpr UInt8 kLockedStateBit = 0x80;

} // namespace

Boolean MemoryBlocksNeverMove()
{
    // Blocks here do not move, but a purgeable block can still be emptied when memory runs short, and
    // only a lock keeps it; so handles are locked as on a system whose memory moves.
    return false;
}

CHandleLocker::CHandleLocker(Handle h)
    : fHandle(h)
    , fWasLocked(true)
{
    if (MemoryBlocksNeverMove())
        return;
    HandleState state = HGetState(h);
    FailIfOSErr(MemError());
    fWasLocked = (UInt8(state) & kLockedStateBit) != 0;
    if (!fWasLocked) {
        HLock(h);
        FailIfOSErr(MemError());
    }
}

CHandleLocker::~CHandleLocker() noexcept(false)
{
    if (!fHandle || fWasLocked || MemoryBlocksNeverMove())
        return;
    HUnlock(fHandle);
    OSErr err = MemError();
    // While another failure is on its way out, a second one would end the program: keep the first.
    if (err != noErr && std::uncaught_exceptions() == 0)
        Failure(err, 0);
}
