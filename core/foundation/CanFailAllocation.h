#pragma once

// Allocations that would rather fail than draw the application's memory reserve below its floor. They never
// raise: a shortage shows as a null result or as the Memory Manager's error. Until an application object
// exists they allocate directly.

#include "toolbox/base/MacTypes.h"

// Sets the application's can-fail flag; answers the previous flag (true, changing nothing, without an
// application).
Boolean SetAllocation(Boolean canFail);
void SetCriticalOperation(Boolean critical);

// Lets allocations fail for its lifetime, then puts the previous setting back.
class AllocationsMayFail {
public:
    AllocationsMayFail()
        : saved(SetAllocation(true))
    {
    }
    ~AllocationsMayFail() { SetAllocation(saved); }
    AllocationsMayFail(const AllocationsMayFail&) = delete;
    AllocationsMayFail& operator=(const AllocationsMayFail&) = delete;

private:
    Boolean saved;
};

Handle NewHandleCanFail(Size size);
void ResizeHandleCanFail(Handle h, Size size);
// A resource, or null when it is missing or memory is short.
Handle GetResourceCanFail(ResType type, short id);
Handle GetNamedResourceCanFail(ResType type, ConstStr255Param name);

// The Memory Manager's grow-zone function: lets the application draw on its reserve, keeping the handle that
// must not move locked meanwhile.
long GrowZoneFunc(Size bytesNeeded);
