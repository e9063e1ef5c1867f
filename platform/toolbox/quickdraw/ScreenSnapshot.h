#pragma once

// The screen pixels under a rectangle, kept so that what a menu box covered can be put back.

#include "toolbox/quickdraw/QuickDraw.h"

#include <vector>

namespace toolbox {

class ScreenSnapshot {
public:
    // Keeps the pixels of r clipped to the screen.
    explicit ScreenSnapshot(const Rect& r);
    void Restore() const;

private:
    Rect mArea {};
    std::vector<UInt32> mPixels;
};

} // namespace toolbox
