#pragma once

// How a stage coordinate kept in a layer's user data is shown: the stored value is in micrometres and is shown
// in micrometres below 10 mm, in millimetres from there.

#include "plugin-host/CUserDataFormatStrategy.h"

class CUserDataFormatXYStageStrategy : public CUserDataFormatStrategy {
public:
    CUserDataFormatXYStageStrategy(
        const CBetterString& name, const CBetterString& prefix, const CBetterString& suffix, short iconID);

    CBetterString GetDisplayString(const CBetterString& value) override;
    virtual void BuildString(float micrometres, CBetterString& out);
};
