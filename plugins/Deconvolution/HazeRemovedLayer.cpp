/*
 * Builds one result layer in two stages: an empty layer matching the source's depth is added to
 * the target, then the engine fills its image. The engine must already hold the stack and
 * settings, since only the focus plane is set here.
 */
#include "HazeRemovedLayer.h"

#include "CDeconvolver.h"
#include "shared/entry/MCaldrisUserDataUtils.h"

#include "foundation/CBetterString.h"
#include "foundation/CTimeStamp.h"
#include "foundation/Failure.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "image/ImageKinds.h"

namespace {

// Added to the bit depth when asking for a deep grey layer: 12 bits become 140.
constexpr short kDeepGreyRequest = 128;
constexpr long kGreyChannel = 1;

CLayer* NewResultLayer(CLayer* source, CLayerManager& target, const CBetterString& name)
{
    Str255 title;
    name.GetPStr(title);
    if (source->IsDeepGreyscaleLayer()) {
        CLayerLocker lock(source, false);
        const short bits = static_cast<CDeepGrayGWorld*>(source->GetImage())->GetBitsDepth();
        return target.AddNewLayer(kImageLayer, short(bits + kDeepGreyRequest), title, false);
    }
    const short depth = source->GetLayerDepth();
    CLayer* layer = target.AddNewLayer(kImageLayer, depth, title, false);
    FailIfNull(layer);
    if (depth == 8) {
        CLayerLocker lock(source, false);
        layer->SetLayerDepth(8, source->GetImage()->GetColours(), false, false);
    }
    return layer;
}

} // namespace

CLayer* MakeHazeRemovedLayer(
    CLayer* source, long focus, CDeconvolver& engine, CLayerManager& target, const CBetterString& name)
{
    engine.SetFocusLayer(focus);
    CLayer* layer = NewResultLayer(source, target, name);
    FailIfNull(layer);
    try {
        {
            CLayerLocker readSource(source, false);
            // A colour run makes its kernels and haze channel by channel itself. Grey needs the
            // three steps in this order, as each uses what the one before left in the engine.
            if (IsColourGW(source->GetImage())) {
                CLayerLocker write(layer, true);
                engine.DeconvolveColour(layer->GetImage());
            } else {
                engine.MakeFilters();
                engine.CalculateHaze(kGreyChannel);
                CLayerLocker write(layer, true);
                engine.RemoveHaze(layer->GetImage(), kGreyChannel);
            }
        }
        *layer->GetTimeStamp() = *source->GetTimeStamp();
        MCaldrisUserDataUtils::CopyCaldrisUserData(*source, *layer);
    } catch (...) {
        // The layer is already in the target, so it is taken out before it is deleted.
        target.RemoveLayer(layer, true);
        delete layer;
        throw;
    }
    return layer;
}
