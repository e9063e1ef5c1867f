#pragma once

// The program's icon for the desktop's task bar and window switcher: 32 x 32 pixels, row by row, as
// 0xAARRGGBB words. It is the icon family 128 of the resource chain ('ICN#' and its colour kin) when the
// program has one, else a small lens drawn here.

#include "toolbox/base/MacTypes.h"

#include <vector>

namespace toolbox {

class ApplicationIcon {
public:
    static constexpr short kSide = 32;
    static constexpr short kFamilyID = 128;

    // Empty when no off-screen world could be made.
    static std::vector<UInt32> Pixels();
};

} // namespace toolbox
