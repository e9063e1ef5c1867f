#pragma once

// A focus drive of the device library, as the acquisition manager drives it. Positions are in units of 0.1 um;
// the limits are those the user set on the drive. MoveToZPos with noWait true queues the move and returns at
// once; with false it returns when the motor has stopped.

#include "foundation/CBetterString.h"

class CFocusDrive {
public:
    virtual ~CFocusDrive() = default;
    virtual long GetZUpperLimit() const = 0;
    virtual long GetZLowerLimit() const = 0;
    virtual void MoveToZPos(long position, bool noWait) = 0;
    virtual CBetterString GetName() const = 0;
};
