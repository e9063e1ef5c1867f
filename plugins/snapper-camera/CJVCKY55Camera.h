#pragma once

// The JVC KY-55 colour camera: its video line length per standard, and its active area under standard 2.

#include "CSNP24Camera.h"

class CJVCKY55Camera : public CSNP24Camera {
public:
    using CSNP24Camera::CSNP24Camera;

    void InputStandardChanged(short standard) override;
};
