#pragma once

// The smallest and largest red, green and blue, or hue, saturation and value, of a layer's pixels inside a region
// of interest, each component on its own and on the 16-bit colour scale (byte x 257). The layer is copied once to
// 32 bits over the region's bounds. An empty region, a layer of type 15 and a layer without an image give minima
// 0xFFFF and maxima 0, ranges that select nothing.

#include "foundation/CRegion.h"
#include "foundation/ColourConversions.h"

#include <functional>
#include <memory>

class CGWorld;
class CLayer;

class CROIColourStats {
public:
    // Copies the region (the caller keeps its own) cut to the layer's bounds, and the layer's pixels inside it.
    CROIColourStats(RgnHandle region, CLayer* layer);
    virtual ~CROIColourStats();
    CROIColourStats(const CROIColourStats&) = delete;
    CROIColourStats& operator=(const CROIColourStats&) = delete;

    virtual void GetRGBMinMax(RGBColor* min, RGBColor* max) const;
    virtual void GetHSVMinMax(HSVColor* min, HSVColor* max) const;

private:
    enum : short { kUnmeasuredLayerType = 15 };
    // Calls each with the widened colour of every pixel inside the region.
    void Scan(const std::function<void(const RGBColor&)>& each) const;

    CRegion region;
    CLayer* layer;
    std::unique_ptr<CGWorld> colours;
};
