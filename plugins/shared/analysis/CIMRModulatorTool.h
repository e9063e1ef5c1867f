#pragma once

// Makes an intensity-modulated ratio image: a 32-bit colour image whose colour is the ratio image's (each ratio
// pixel already rendered through its colour table) and whose brightness follows a modulating image, scaled by the
// modulating image's intensity range. The minimum is not subtracted, so the brightest pixels of a modulating image
// whose darkest pixel is above 0 saturate in proportion.

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <memory>

class CGWorld;

class CIMRModulatorTool {
public:
    CIMRModulatorTool() = default;
    virtual ~CIMRModulatorTool() = default;

    // The inputs may have any depth (those that are not 32-bit are modulated through 32-bit copies of the ratio
    // image's bounds); the destination must be 32-bit.
    virtual void MakeModulatedGWorld(const CGWorld& ratioGW, const CGWorld& modGW, CGWorld& destGW);
    // All three 32-bit and of one size (assertions otherwise). The destination is erased to white first; red,
    // green and blue become ratio × modulating / range, clamped to 0 .. 255; its alpha byte keeps the erased value.
    virtual void MakeModulatedGWorldSelf(const CGWorld& ratioGW, const CGWorld& modGW, CGWorld& destGW);

    // A 32-bit copy of the image's bounds area (colours converted), moved to the origin.
    static std::unique_ptr<CGWorld> CopyAs32Bit(const CGWorld& image, const Rect& bounds);
};
