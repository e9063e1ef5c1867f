#pragma once

// How a focus position kept in a layer's user data is shown: the stored value is in micrometres, like the
// z-stack's ZPosition, and is shown in micrometres below 10 mm, in millimetres from there.

#include "plugin-host/CUserDataFormatStrategy.h"

class CUserDataFormatFocusStrategy : public CUserDataFormatStrategy {
public:
    CUserDataFormatFocusStrategy(
        const CBetterString& name, const CBetterString& prefix, const CBetterString& suffix, short iconID);

    CBetterString GetDisplayString(const CBetterString& value) override;
    // The position in tenths of a micrometre.
    virtual void BuildString(long position, CBetterString& out);
};
