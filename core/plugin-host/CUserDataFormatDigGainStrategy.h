#pragma once

#include "plugin-host/CUserDataFormatStrategy.h"

// A digital gain given as a bit shift n: 2 to the power n, or "1/" and 2 to the power -n for a negative n.
class CUserDataFormatDigGainStrategy : public CUserDataFormatStrategy {
public:
    using CUserDataFormatStrategy::CUserDataFormatStrategy;

    CBetterString GetDisplayString(const CBetterString& value) override;
};
