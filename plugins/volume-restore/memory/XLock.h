#pragma once

// The scoped lock through which all code outside the containers' own locking takes locks, so that a failure
// thrown while a lock is held releases it.

#include "XLockable.h"

class XLock {
public:
    XLock(const XLockable& object, XLockMode mode);
    XLock(const XLock& other);
    XLock& operator=(const XLock& other);
    virtual ~XLock();

    const XLockable* GetTarget() const { return target; }
    XLockMode GetMode() const { return mode; }

protected:
    // Asserts the object, locks it and marks it held.
    void ArrangeLock(const XLockable* object, XLockMode lockMode);
    // Unlocks the object only while it is held.
    void ArrangeUnlock(const XLockable* object, XLockMode lockMode);

private:
    const XLockable* target = nullptr;
    XLockMode mode = kReadLock;
    bool held = false;
};
