#pragma once

// The Dage DC-330 colour camera: its video line length under standard 2.

#include "CSNP24Camera.h"

class CDageDC330Camera : public CSNP24Camera {
public:
    using CSNP24Camera::CSNP24Camera;

    void InputStandardChanged(short standard) override;
};
