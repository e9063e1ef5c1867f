#pragma once

// Gives a flag a value for the length of a scope and puts back what it held, whatever way the scope is left.

#include "toolbox/base/MacTypes.h"

class FlagScope {
public:
    explicit FlagScope(Boolean& flag, Boolean value = true)
        : itsFlag(flag)
        , saved(flag)
    {
        itsFlag = value;
    }
    ~FlagScope() { itsFlag = saved; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    Boolean& itsFlag;
    Boolean saved;
};
