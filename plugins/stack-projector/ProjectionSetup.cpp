/*
 * Works out what a projection needs before it renders: which layers take part, whether they are
 * all grey, and how the stack is sampled, turned and fitted. The functions keep no state, so each
 * answer depends on its arguments and what the layers or the Resource Manager report.
 */
#include "ProjectionSetup.h"

#include "image/CLayer.h"
#include "image/CLayerManager.h"

#include "foundation/Failure.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/Resources.h"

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
    // Items count from 1. An empty list passes as all grey.
    for (long i = 1; i <= layers.GetNumItems(); ++i)
        if (!IsGreyLayer(layers.NthItem(i)))
            return false;
    return true;
}

long DepthStep(bool fillGaps, double spacing, long factor)
{
    const double span = double(factor) * spacing;
    if (fillGaps || span < double(factor))
        return factor;
    // The cap keeps the conversion within the range of long. Spacing 2.5 with factor 1 gives 2.
    return long(std::min(span, 1e9));
}

void FailMissingResource()
{
    const OSErr error = ResError();
    Failure(error != noErr ? error : OSErr(resNotFound), 0);
}

long NextAngle(long angle, long increment)
{
    long sum = angle + increment;
    if (sum < 0)
        sum += 359;
    return sum % 360;
}

double FitFactor(const Rect& bounds, long count, double spacing)
{
    const long smaller = std::min(bounds.right - bounds.left, bounds.bottom - bounds.top);
    // The added 1 gives a single layer a depth of 1. Ten layers at spacing 4 are 37 deep, so a 24
    // x 18 frame gives 18 / 37.
    const long depth = long(double(count - 1) * spacing + 1.0);
    return depth > smaller ? double(smaller) / double(depth) : 1.0;
}

} // namespace projection
