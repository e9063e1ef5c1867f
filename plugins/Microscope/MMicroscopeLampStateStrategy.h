#pragma once

// Saved lamp states of one stand, offered only while that stand is the current one and present.

#include "plugin-host/MStateStrategy.h"
#include "shared/devices/CMicroscope.h"

class MMicroscopeLampStateStrategy : public MStateStrategy {
public:
    // A null stand is an assertion failure.
    explicit MMicroscopeLampStateStrategy(CMicroscope* microscope);

    MState* MakeState() override;
    bool IsStateValidInContext() const override;

private:
    CMicroscope* itsMicroscope;
};
