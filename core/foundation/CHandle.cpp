#include "foundation/CHandle.h"

#include "foundation/Failure.h"
#include "toolbox/storage/MacMemory.h"

CHandle::CHandle()
    : itsHandle(NewHandle(1))
{
}

CHandle::CHandle(long size, Boolean clear)
    : itsHandle(size == 0 ? NewEmptyHandle()
            : clear       ? NewHandleClear(size)
                          : NewHandle(size))
{
}

CHandle::CHandle(const CHandle& other)
    : itsHandle(Duplicate(other.itsHandle))
{
}

CHandle::CHandle(Handle h)
    : itsHandle(Duplicate(h))
{
}

CHandle& CHandle::operator=(const CHandle& other)
{
    if (this != &other) {
        Dispose();
        itsHandle = Duplicate(other.itsHandle);
    }
    return *this;
}

CHandle::~CHandle()
{
    Dispose();
}

Handle CHandle::Duplicate(Handle h)
{
    if (!h)
        return nullptr;
    Handle copy = h;
    FailIfOSErr(HandToHand(&copy));
    return copy;
}

void CHandle::Dispose()
{
    if (itsHandle) {
        DisposeHandle(itsHandle);
        itsHandle = nullptr;
    }
}

long CHandle::GetSize() const
{
    return itsHandle ? GetHandleSize(itsHandle) : 0;
}

void CHandle::SetSize(long size)
{
    SetHandleSize(itsHandle, size);
    FailIfOSErr(MemError());
}

void CHandle::Realloc(long size)
{
    ReallocateHandle(itsHandle, size);
    FailIfOSErr(MemError());
}

void CHandle::Empty()
{
    EmptyHandle(itsHandle);
    FailIfOSErr(MemError());
}

void CHandle::Lock()
{
    HLock(itsHandle);
    FailIfOSErr(MemError());
}

void CHandle::Unlock()
{
    HUnlock(itsHandle);
    FailIfOSErr(MemError());
}
