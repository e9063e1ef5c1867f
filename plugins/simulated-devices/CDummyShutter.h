#pragma once

// A simulated shutter: opens and closes at once.

#include "shared/devices/CFilterwheel.h"

class CDummyShutter : public CFilterwheel {
public:
    explicit CDummyShutter(short number);

    void SetShutterState(ShutterState state, long mode) override;
    ShutterState GetShutterState() override;
    bool GetDeviceBusy() override;

private:
    ShutterState itsState = kShutterClosed;
};
