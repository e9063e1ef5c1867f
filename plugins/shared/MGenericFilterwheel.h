#pragma once

// One of the filter-wheel manager's generic devices: it stands for the real wheel the user assigned to it and
// passes its moves on to that wheel; without one it does nothing.

#include "CFilterwheel.h"

class MGenericFilterwheel : public CFilterwheel {
public:
    // The real wheel this device stands for; null while none is assigned.
    virtual CFilterwheel* GetAssignedFW() const = 0;

    void SetFilterPosition(short position, long mode) override
    {
        if (CFilterwheel* wheel = GetAssignedFW())
            wheel->SetFilterPosition(position, mode);
    }
};
