#pragma once

// A filter wheel, shutter or aperture of the device library, as the acquisition manager drives it: positions
// are 1-based; mode 1 returns only when the move is done.

class CFilterwheel {
public:
    virtual ~CFilterwheel() = default;
    virtual void SetFilterPosition(short position, long mode) = 0;
};
