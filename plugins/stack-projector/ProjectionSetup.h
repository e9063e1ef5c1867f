#pragma once

// What the projection dialog, its preview and the automation task work out alike before they render: the layers
// to project, whether they make grey output, the depth step and the factor that fits a deep stack into its width.

#include "foundation/CPtrArray.h"
#include "toolbox/base/MacTypes.h"

#include <memory>

class CLayer;
class CLayerManager;

namespace projection {

// Layers of this type are never projected.
constexpr short kLeftOutLayerType = 15;

// The selected layers from the top down, leaving out those of the left-out type; empty when there are none.
std::unique_ptr<CPtrArray<CLayer>> SelectedLayers(CLayerManager* manager);
// 8 bits deep with the grey colour table, or deep grey.
bool IsGreyLayer(CLayer* layer);
bool AllGrey(const CPtrArray<CLayer>& layers);
// The depth step for a spacing in pixel widths, sampling every factor-th pixel across: factor when gaps are filled
// or factor x spacing is below factor, else the whole part of factor x spacing.
long DepthStep(bool fillGaps, double spacing, long factor = 1);
// Fails with the Resource Manager's error for a resource that is missing, resNotFound when it reports none.
[[noreturn]] void FailMissingResource();
// The angle after one more increment: a negative sum gets 359 added, then the remainder by 360 is taken.
long NextAngle(long angle, long increment);
// min(w, h) / E when the stack's depth E = trunc((count - 1) x spacing + 1) exceeds min(w, h), else 1.
double FitFactor(const Rect& bounds, long count, double spacing);

} // namespace projection
