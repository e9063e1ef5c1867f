/*
 * Pairs each successful Lock on a target with one Unlock; a copy takes a lock of its own, so the
 * target must outlive every XLock on it.
 */
#include "XLock.h"

#include "foundation/FailureReporting.h"

XLock::XLock(const XLockable& object, XLockMode lockMode)
{
    ArrangeLock(&object, lockMode);
}

XLock::XLock(const XLock& other)
{
    ArrangeLock(other.target, other.mode);
}

XLock& XLock::operator=(const XLock& other)
{
    if (&other == this)
        return *this;
    ArrangeUnlock(target, mode);
    ArrangeLock(other.target, other.mode);
    return *this;
}

XLock::~XLock()
{
    ArrangeUnlock(target, mode);
}

void XLock::ArrangeLock(const XLockable* theObject, XLockMode lockMode)
{
    QX_ASSERT(theObject);
    target = theObject;
    mode = lockMode;
    // Cleared before Lock, which may throw: after a failed assignment the destructor still runs
    // and must not unlock.
    held = false;
    theObject->Lock(lockMode);
    held = true;
}

void XLock::ArrangeUnlock(const XLockable* object, XLockMode lockMode)
{
    if (held && object)
        object->Unlock(lockMode);
    held = false;
}
