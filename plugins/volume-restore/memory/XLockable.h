#pragma once

// Every container of bulk numbers is read or written only between a lock and its unlock. A lock is an access
// count on the one thread that runs the engine, never mutual exclusion; the mode tells a container whether the
// holder will write, so that shared storage can be separated first.

enum XLockMode {
    kWriteLock = 1,
    kReadLock = 2
};

// Any mode with bit 0 set counts as a write.
inline bool IsWriteMode(XLockMode mode)
{
    return (mode & 1) != 0;
}

class XLockable {
public:
    XLockable() = default;
    // A copy starts unlocked, whatever the state of the object copied.
    XLockable(const XLockable&) { }
    XLockable& operator=(const XLockable&) { return *this; }
    virtual ~XLockable() = default;

    void Lock(XLockMode mode) const { LockSelf(mode); }
    void Unlock(XLockMode mode) const { UnlockSelf(mode); }

    // For a lockable that locks another it contains, inside its own LockSelf and UnlockSelf.
    static void LockFor(const XLockable& object, XLockMode mode) { object.Lock(mode); }
    static void UnlockFor(const XLockable& object, XLockMode mode) { object.Unlock(mode); }

protected:
    virtual void LockSelf(XLockMode) const { }
    virtual void UnlockSelf(XLockMode) const { }
};

// Logs a broken invariant the way a failed assertion does, without raising: for destructors, from which a
// failure must never leave.
void XReportInDestructor(bool holds, const char* expression, const char* file, int line) noexcept;

#define XCHECK_IN_DESTRUCTOR(expression) XReportInDestructor((expression), #expression, __FILE__, __LINE__)
