#pragma once

#include "plugin-host/CUserDataFormatStrategy.h"

// A number in fixed notation with a set number of decimals.
class CUserDataFormatFloatStrategy : public CUserDataFormatStrategy {
public:
    CUserDataFormatFloatStrategy(const CBetterString& name, const CBetterString& prefix, const CBetterString& suffix,
        short iconID, short decimals);

    CBetterString GetDisplayString(const CBetterString& value) override;

private:
    short decimals;
};
