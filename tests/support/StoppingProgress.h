#pragma once

// A progress window whose user stops at the given value (0: never), for the calibrations of stage drivers.

#include "controls/CProgress.h"

namespace quorvex_test {

class StoppingProgress : public CProgress {
public:
    explicit StoppingProgress(long stopAt)
        : CProgress(100, CBetterString("Calibrating"), 0, 0)
        , stopAt(stopAt)
    {
    }
    Boolean Update(long value) override { return stopAt == 0 || value < stopAt; }
    long stopAt;
};

} // namespace quorvex_test
