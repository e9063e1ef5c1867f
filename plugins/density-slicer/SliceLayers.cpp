/*
 * Makes 1-bit slice layers and sets a slicer's ranges from a region or a selection. The selection
 * is reached through the layer's panorama, and a layer without one counts as having no selection.
 * SetRangesFromSelection hands its region to SetRangesFromRegion, which fills the ranges of the
 * slicer's current mode, so the mode has to be set first.
 */
#include "SliceLayers.h"

#include "shared/analysis/CGWorldSlicer.h"
#include "shared/analysis/CROIColourStats.h"
#include "shared/analysis/CROIStats.h"

#include "documents/CLayerPanorama.h"
#include "foundation/CTimeStamp.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CImageSelection.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/quickdraw/Regions.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr short kMarkerLayerType = 2;
constexpr short kOneBitDepth = 1;

// Slices the source's whole bounds into the new layer when both can be drawn with now.
void SliceInto(CLayer* source, CLayer* slice, CGWorldSlicer& slicer)
{
    if (!slice->PrepareToDrawToImage())
        return;
    // Each guard is set after its own layer was prepared, so an unprepared layer is not finished.
    // When the source can't be prepared, this guard still finishes the slice.
    ScopeGuard finishSlice([slice] { slice->FinishDrawing(); });
    if (!source->PrepareToDrawFromImage())
        return;
    ScopeGuard finishSource([source] { source->FinishDrawing(); });
    Rect bounds;
    source->GetLayerBounds(&bounds);
    slicer.SliceCopy(source->GetImage(), slice->GetImage(), &bounds, &bounds, nullptr);
}

CImageSelection* SelectionOf(const CLayer* layer)
{
    auto* panorama = layer ? dynamic_cast<CLayerPanorama*>(layer->GetPanorama()) : nullptr;
    return panorama ? panorama->GetSelection() : nullptr;
}

} // namespace

void SliceLayerName(const CLayer* source, ConstStr255Param suffix, Str255 name)
{
    source->GetLayerName(name);
    // The first byte holds the length. A source name of 250 characters leaves room for 5, so a
    // suffix of 6 loses its last character and the length ends at 255, the most one byte holds.
    const size_t room = 255 - size_t(name[0]);
    const size_t taken = std::min<size_t>(suffix[0], room);
    std::memcpy(name + 1 + name[0], suffix + 1, taken);
    name[0] = UInt8(name[0] + taken);
}

CLayer* MakeSliceLayer(
    CLayerManager* manager, CLayer* source, CGWorldSlicer& slicer, ConstStr255Param name, unsigned long shift)
{
    CLayer* slice = manager->AddNewLayer(kMarkerLayerType, kOneBitDepth, name, true);
    FailIfNull(slice);
    // Removal comes before deletion, so the manager isn't left holding a dead pointer. The guard
    // stays armed through slicing, time stamp and user data; dismissed earlier, a later failure
    // would leave a half-made layer behind.
    ScopeGuard takeAway([manager, slice] {
        manager->RemoveLayer(slice, true);
        delete slice;
    });
    SliceInto(source, slice, slicer);
    *slice->GetTimeStamp() = *source->GetTimeStamp();
    slicer.AddSettingsAsUserDataToLayer(*slice, shift);
    takeAway.Dismiss();
    return slice;
}

void SetRangesFromRegion(CGWorldSlicer& slicer, CLayer* layer, RgnHandle region)
{
    const bool hsi = slicer.GetMode() != 0;
    if (!layer->IsDeepGreyscaleLayer()) {
        CROIColourStats stats(region, layer);
        if (hsi) {
            HSVColor low, high;
            stats.GetHSVMinMax(&low, &high);
            slicer.SetHueRange(low.hue, high.hue);
            slicer.SetSatRange(low.saturation, high.saturation);
            slicer.SetIntRange(low.value, high.value);
        } else {
            RGBColor low, high;
            stats.GetRGBMinMax(&low, &high);
            slicer.SetRedRange(low.red, high.red);
            slicer.SetGreenRange(low.green, high.green);
            slicer.SetBlueRange(low.blue, high.blue);
        }
        return;
    }
    auto* panorama = dynamic_cast<CLayerPanorama*>(layer->GetPanorama());
    CROIStats stats(region, layer, panorama ? panorama->GetCalibration() : nullptr);
    stats.CalcStats(false, false);
    // Taken from the layer's own bit count, so 12 bits give 4095, the open end of the ranges that
    // the grey extremes don't narrow.
    const UInt16 top = UInt16((1L << layer->GetColourInfo()) - 1);
    const UInt16 low = UInt16(stats.GetMin()), high = UInt16(stats.GetMax());
    if (hsi) {
        slicer.SetHueRange(0, top);
        slicer.SetSatRange(0, top);
        slicer.SetIntRange(low, high);
    } else {
        slicer.SetRedRange(low, high);
        slicer.SetGreenRange(0, top);
        slicer.SetBlueRange(0, top);
    }
}

bool SetRangesFromSelection(CGWorldSlicer& slicer, CLayer* layer)
{
    CImageSelection* selection = SelectionOf(layer);
    if (!selection || !selection->SelectionNotEmpty())
        return false;
    RgnHandle region = selection->GetSelectionRgn();
    FailIfNull(region);
    // Disposes of the region even when the statistics fail.
    ScopeGuard dispose([region] { DisposeRgn(region); });
    SetRangesFromRegion(slicer, layer, region);
    return true;
}

bool HasEmptySelection(const CLayer* layer)
{
    const CImageSelection* selection = SelectionOf(layer);
    // False also when there is no selection object at all. SetRangesFromSelection returns false in
    // both cases; this call tells them apart.
    return selection && !selection->SelectionNotEmpty();
}
