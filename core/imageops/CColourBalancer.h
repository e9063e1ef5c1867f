#pragma once

// Brightness, contrast and red, green and blue levels of colour images. Each channel value v (8 bits; the top
// byte of the 16-bit colour component) becomes v + its channel offset + the brightness, then, unless the
// contrast is exactly 1, pivot + truncation ((v - pivot) x contrast), clamped to 0..255.

#include "foundation/CCollaborator.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

class CGWorld;

class CColourBalancer : public CCollaborator {
public:
    // Every pixel of the image; 16- and 32-bit images directly, others through a 32-bit copy. The region is
    // not used. A null image fails with -108.
    void Adjust(CGWorld* image, RgnHandle region);
    // The rule for one colour (16-bit components), as a colour search procedure: the colour is changed and
    // the answer is always false (not found).
    static Boolean AdjustSearchProc(RGBColor* colour, long* position);
    // The channel value v (0..255) of channel (0 red, 1 green, 2 blue) after the settings.
    UInt8 AdjustValue(int channel, int value) const;

    SInt32 brightness = 0;
    double contrast = 1.0;
    SInt32 pivot = -1;
    SInt32 redOffset = 0;
    SInt32 greenOffset = 0;
    SInt32 blueOffset = 0;

private:
    // The balancer of the Adjust running now.
    static const CColourBalancer* sCurrent;
};
