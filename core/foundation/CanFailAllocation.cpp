/*
 * Wraps Memory Manager and Resource Manager calls so that the application's can-fail flag is set
 * just while they run. The flag lives in the application object, reached through SetAllocation,
 * and scope objects put the earlier value back on every way out. GrowZoneFunc serves the other
 * direction, where the Memory Manager asks the application for room.
 */
#include "foundation/CanFailAllocation.h"

#include "foundation/ApplicationServices.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

namespace {

// Sets the can-fail flag for the length of one call.
class CanFailScope {
public:
    CanFailScope()
        : saved(SetAllocation(true))
    {
    }
    // Restores the saved value rather than false, so that scopes can nest.
    ~CanFailScope() { SetAllocation(saved); }
    CanFailScope(const CanFailScope&) = delete;
    CanFailScope& operator=(const CanFailScope&) = delete;

private:
    Boolean saved;
};

// Keeps a handle's state across a call, also when the call throws.
class HandleStateScope {
public:
    explicit HandleStateScope(Handle h)
        : itsHandle(h)
        , saved(h ? HGetState(h) : 0)
    {
        // GZSaveHnd may answer null, in which case there is nothing to lock or restore.
        if (itsHandle)
            HLock(itsHandle);
    }
    ~HandleStateScope()
    {
        // Puts back the whole state instead of unlocking, so a handle that was locked before stays
        // locked.
        if (itsHandle)
            HSetState(itsHandle, saved);
    }
    HandleStateScope(const HandleStateScope&) = delete;
    HandleStateScope& operator=(const HandleStateScope&) = delete;

private:
    Handle itsHandle;
    HandleState saved;
};

} // namespace

Boolean SetAllocation(Boolean canFail)
{
    if (!gApplicationServices)
        return true;
    return gApplicationServices->RequestMemory(canFail);
}

void SetCriticalOperation(Boolean critical)
{
    if (gApplicationServices)
        gApplicationServices->SetCriticalOperation(critical);
}

Handle NewHandleCanFail(Size size)
{
    CanFailScope scope;
    return NewHandle(size);
}

void ResizeHandleCanFail(Handle h, Size size)
{
    CanFailScope scope;
    SetHandleSize(h, size);
}

Handle GetResourceCanFail(ResType type, short id)
{
    CanFailScope scope;
    return GetResource(type, id);
}

Handle GetNamedResourceCanFail(ResType type, ConstStr255Param name)
{
    CanFailScope scope;
    return GetNamedResource(type, name);
}

long GrowZoneFunc(Size bytesNeeded)
{
    if (!gApplicationServices)
        return 0;
    HandleStateScope protect(GZSaveHnd());
    // A nonzero answer makes the Memory Manager try the allocation again; 0 tells it that nothing
    // could be freed.
    return gApplicationServices->GrowMemory(bytesNeeded) ? 1 : 0;
}
