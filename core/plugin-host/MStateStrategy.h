#pragma once

#include "foundation/CBetterString.h"

class MState;

// A kind of saved state a plug-in offers, by name: it makes empty states of its kind, which then take their value
// from the hardware. Registered with the state-saver manager, which owns it from then on.
class MStateStrategy {
public:
    MStateStrategy() = default;
    virtual ~MStateStrategy() = default;
    MStateStrategy(const MStateStrategy&) = delete;
    MStateStrategy& operator=(const MStateStrategy&) = delete;

    // A new empty state; the caller owns it.
    virtual MState* MakeState() = 0;
    virtual bool IsStateValidInContext() const { return true; }

    const CBetterString& GetName() const { return name; }
    void SetName(const CBetterString& newName) { name = newName; }

protected:
    CBetterString name;
};
