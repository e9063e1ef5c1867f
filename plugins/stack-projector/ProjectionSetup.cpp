#include "ProjectionSetup.h"

#include "image/CLayer.h"
#include "image/CLayerManager.h"

#include <algorithm>

namespace projection {

namespace {

constexpr long kGreyTable = 40;

} // namespace

std::unique_ptr<CPtrArray<CLayer>> SelectedLayers(CLayerManager* manager)
{
    auto layers = std::make_unique<CPtrArray<CLayer>>();
    if (!manager)
        return layers;
    for (CLayer* layer = manager->GetLayerBelow(nullptr, kCritEverySelectedLayer); layer;
         layer = manager->GetLayerBelow(layer, kCritEverySelectedLayer))
        if (layer->GetLayerType() != kLeftOutLayerType)
            layers->Add(layer);
    return layers;
}

bool IsGreyLayer(CLayer* layer)
{
    return (layer->GetLayerDepth() == 8 && layer->GetColourInfo() == kGreyTable) || layer->IsDeepGreyscaleLayer();
}

bool AllGrey(const CPtrArray<CLayer>& layers)
{
    for (long i = 1; i <= layers.GetNumItems(); ++i)
        if (!IsGreyLayer(layers.NthItem(i)))
            return false;
    return true;
}

long DepthStep(bool fillGaps, double spacing)
{
    if (fillGaps || spacing < 1.0)
        return 1;
    return long(std::min(spacing, 1e9));
}

double FitFactor(const Rect& bounds, long count, double spacing)
{
    const long smaller = std::min(bounds.right - bounds.left, bounds.bottom - bounds.top);
    const long depth = long(double(count - 1) * spacing + 1.0);
    return depth > smaller ? double(smaller) / double(depth) : 1.0;
}

} // namespace projection
