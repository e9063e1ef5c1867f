#pragma once

// Saved states of the Jenoptik C14's scan mode; offered while its grabber is the current one.

#include "plugin-host/MStateStrategy.h"

class MJenoptikC14ResStateStrategy : public MStateStrategy {
public:
    explicit MJenoptikC14ResStateStrategy(const CBetterString& name);

    MState* MakeState() override;
    bool IsStateValidInContext() const override;
};
