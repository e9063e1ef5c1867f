#pragma once

// What the density-slicing dialog and the module's tasks do alike: make a slice layer of a source layer, and take
// the slicer's ranges from the pixels inside the user's selection.

#include "toolbox/base/MacTypes.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

class CGWorldSlicer;
class CLayer;
class CLayerManager;

// The slice layer's name: the source's name followed by the suffix, cut to 255 characters.
void SliceLayerName(const CLayer* source, ConstStr255Param suffix, Str255 name);

// A new 1-bit marker layer (type 2) named name in the manager whose pixels are set where the source's lie inside
// the slicer's ranges, with the source's time stamp and the slicer's bounds, shifted right by shift, as user data.
// A failure after the layer was added takes it out of the manager again before it goes on.
CLayer* MakeSliceLayer(
    CLayerManager* manager, CLayer* source, CGWorldSlicer& slicer, ConstStr255Param name, unsigned long shift);

// Sets the ranges of the slicer's mode from the layer's pixels inside the region: the colour extremes of 8-bit
// and 32-bit layers; for a deep-grey layer the grey extremes narrow red (RGB) or intensity (HSI) alone, the other
// two ranges spanning the layer's whole scale.
void SetRangesFromRegion(CGWorldSlicer& slicer, CLayer* layer, RgnHandle region);

// The same from the selection of the layer's image view; false, and the slicer as it was, when there is no
// selection or an empty one.
bool SetRangesFromSelection(CGWorldSlicer& slicer, CLayer* layer);

// Whether the layer's image view has a selection that is empty.
bool HasEmptySelection(const CLayer* layer);
