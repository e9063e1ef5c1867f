#pragma once

// Colour from the display image of a red, green, green, blue mosaic frame: 8-bit indices (0 white, 255 black) whose
// red pixels lie where the sensor's row and column are both even. Each output pixel takes its own colour from its
// site and the other two from the means of the neighbours that carry them (those outside the frame left out; a
// mean of none is 0), each component (gain x (255 - index)) >> 16, held to 255, gains 16.16 fixed point. Only
// the colour components of the output words are written.

#include "toolbox/base/MacTypes.h"

struct TMosaicFrame {
    const UInt8* pixels;
    long rowBytes;
    long width;
    long height;
    // The sensor row and column parity of the frame's first pixel.
    bool oddRow;
    bool oddColumn;
};

void DemosaicRGGB(
    const TMosaicFrame& frame, long width, long height, UInt32* out, long outRowBytes, const UInt32 gains[3]);
