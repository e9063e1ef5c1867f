#pragma once

// The shutter of the CAN shutter unit ("SPCk" n).

#include "CZeissShutter.h"

class MCANShutter : public CZeissShutter {
public:
    explicit MCANShutter(int number);
};
