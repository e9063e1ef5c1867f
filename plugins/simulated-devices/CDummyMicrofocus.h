#pragma once

// A simulated fine-focus device; its autofocus wanders by a pseudo-random amount.

#include "shared/devices/CMicrofocus.h"

class CDummyMicrofocus : public CMicrofocus {
public:
    explicit CDummyMicrofocus(short number);

    void MFAutoFocus() override;

    // The generator's seed, shared by every simulated device of the run.
    static double sSeed;
};
