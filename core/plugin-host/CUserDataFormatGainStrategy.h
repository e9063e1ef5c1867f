#pragma once

#include "plugin-host/CUserDataFormatStrategy.h"

// A gain: a number shown without decimals and, from the first number on, with " %" after it; text that is no
// number (such as Auto) is shown as it is.
class CUserDataFormatGainStrategy : public CUserDataFormatStrategy {
public:
    using CUserDataFormatStrategy::CUserDataFormatStrategy;

    CBetterString GetDisplayString(const CBetterString& value) override;
};
