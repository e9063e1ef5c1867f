#pragma once

// Automatic white balance: factors that bring the red, green and blue maxima of an image to the maximum of a
// reference channel (red when its maximum is the largest, else green when its is, else blue: every tie picks
// blue). A channel whose maximum is 0 keeps the factor 1.

#include "toolbox/quickdraw/QuickDrawTypes.h"

class CGWorld;

class MWhiteBalanceTool {
public:
    // Any depth (others than 32 through a 32-bit copy).
    void CalculateBalance(CGWorld& image);
    void CalculateBalanceSelf(CGWorld& image);
    // Keeps in maxima (8-bit values in the components) the largest channel values of the 32-bit pixel.
    static void ColourBalanceProc(unsigned char* pixel, RGBColor* maxima);
    // The channel offset of the colour balance that a factor asks for: truncation (factor x 128 - 128).
    static long OffsetOf(double factor);

    double red = 1.0;
    double green = 1.0;
    double blue = 1.0;
};
