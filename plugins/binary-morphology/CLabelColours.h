#pragma once

// The colours that tell apart the objects of one pass of the feature-aware dilation: each differs from every
// earlier one, none is white, black or any other grey (where red, green and blue are equal), red changes
// fastest and blue slowest, so blue reaches its top only once every other colour has been given. Asking for a
// colour past the last fails with -50.

#include "toolbox/base/MacTypes.h"

class CLabelColours {
public:
    // The first colour is dark red (1, 0, 0); a start index lets a caller begin further on.
    explicit CLabelColours(UInt32 startIndex = 0);

    // The colour as a 32-bit pixel (0x00RRGGBB) and steps on; -50 once every colour has been given.
    UInt32 Next();

    // How many colours there are: every 24-bit colour but the 256 greys.
    static constexpr UInt32 kCount = (1u << 24) - 256;

private:
    UInt32 index;
};
