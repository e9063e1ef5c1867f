#pragma once

// The 298-byte header of a layer that follows the block header of every image block, in host order.

#include "files/LiffFormat.h"

#include "toolbox/quickdraw/QuickDrawTypes.h"
#include <cstddef>

class CLayer;

struct LiffLayerHeader {
    static constexpr size_t kSize = kLiffLayerHeaderSize;

    bool extended = true; // when false, the fields marked (x) are ignored
    SInt16 layerNumber = 0;
    SInt16 layerType = 0;
    SInt16 depth = 0;
    SInt16 opacity = 100;
    SInt16 transferMode = 0;
    bool topLayer = false; // (x)
    UInt32 imageTypeCode = 0;
    RGBColor markerColour = { 0, 0, 0 };
    SInt32 ticks = 0;
    Str255 name = { 0 }; // at most 127 characters are stored
    SInt64 microseconds = 0; // (x)
    bool timeBaseLayer = false; // (x)
    bool locked = false; // (x)

    // The header of a layer as it is now; top says whether it is the layer on top.
    static LiffLayerHeader Of(CLayer& layer, bool top);

    void Decode(const UInt8* bytes);
    void Encode(UInt8* bytes) const;
};
