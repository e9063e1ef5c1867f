/*
 * Stamps a picture of a layer's density calibration where the user drops its outline, into the
 * image layer or a transparent layer above it. Stamp leads: it finds the image layer and its
 * calibration, picks or makes the target, builds the legend, has its outline dragged, and draws it
 * under an edit task that goes to the panorama. The calibration is checked before any layer is
 * made, so an uncalibrated image gains no empty layer.
 */
#include "CDensityStamp.h"

#include "CStampToolPane.h"
#include "OutlineDrag.h"

#include "documents/CLayerPanorama.h"
#include "foundation/CBetterString.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/GraphicsUtilities.h"
#include "image/CDensityCalibration.h"
#include "image/CGWorld.h"
#include "image/CImageEditTask.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"

#include <memory>

namespace {

constexpr short kTransparentLayerType = 14;
constexpr unsigned char kTaskName[]
    = { 17, 'C', 'a', 'l', 'i', 'b', 'r', 'a', 't', 'i', 'o', 'n', ' ', 'S', 't', 'a', 'm', 'p' };

} // namespace

CLayer* CDensityStamp::ImageLayerFor(CLayerManager* manager, CLayer* current)
{
    // The walk goes down past transparent layers and ends in null when none below is opaque or
    // there is no manager to ask.
    CLayer* layer = current;
    while (layer && layer->IsTransparent())
        layer = manager ? manager->GetLayerBelow(layer) : nullptr;
    return layer;
}

CLayer* CDensityStamp::TransparentLayerFor(CLayerManager* manager, CLayer* image, const CBetterString& suffix)
{
    if (!manager || !image)
        return nullptr;
    if (image->IsTransparent())
        return image;
    CLayerLocker reading(image, false);
    // Position 1 has no layer above it, so that case goes straight to making a new one.
    if (manager->GetLayerPosition(image) > 1) {
        CLayer* above = manager->GetLayerAbove(image);
        if (above && above->IsTransparent()) {
            manager->SelectLayer(above);
            return above;
        }
    }
    CLayer* layer = new CLayer(manager, kTransparentLayerType, 32);
    if (!layer->GetImage()) {
        // The manager has not been given the layer yet, so it must be deleted here before Failure
        // leaves.
        delete layer;
        Failure(memFullErr, 0);
    }
    manager->AddLayer(layer);
    manager->GetLayerList()->MoveItemToIndex(manager->GetLayerPosition(layer), manager->GetLayerPosition(image));
    layer->GetImage()->Clear();
    CBetterString name;
    image->GetLayerName(name);
    name += suffix;
    layer->SetLayerName(name);
    layer->SetLayerTransparency(true);
    manager->NotifyLayersAdded();
    manager->SelectLayer(layer);
    return layer;
}

RGBColor CDensityStamp::TextColour(RGBColor colour, bool transparent)
{
    // Only full white in all three channels is replaced: 65535, 65535, 65534 passes unchanged, as
    // does any colour on an opaque target.
    if (transparent && colour.red == 65535 && colour.green == 65535 && colour.blue == 65535)
        return RGBColor { kTransparentWhite, kTransparentWhite, kTransparentWhite };
    return colour;
}

Rect CDensityStamp::Destination(const Rect& pictureFrame, const Rect& outlineBounds, short modifiers)
{
    // The size stays and only the position changes. With a frame at top 10, left 20 and bounds at
    // top 100, left 200, the option key gives top 97, left 197.
    Rect destination = pictureFrame;
    const short shift = (modifiers & kOptionKey) ? 3 : 0;
    OffsetRect(&destination, short(outlineBounds.left - shift - pictureFrame.left),
        short(outlineBounds.top - shift - pictureFrame.top));
    return destination;
}

bool CDensityStamp::Stamp(CLayerPanorama* panorama, Point where, short modifiers, bool makeTransparent,
    RGBColor textColour, const CBetterString& layerSuffix)
{
    CLayerManager* manager = panorama ? panorama->GetLayerManager() : nullptr;
    const bool transparent = makeTransparent || (modifiers & kOptionKey);
    CLayer* image = ImageLayerFor(manager, panorama ? panorama->GetCurrentLayer() : nullptr);
    if (!image)
        return false;
    CDensityCalibration* calibration = image->GetDensityCalibration();
    QX_ASSERT(image->GetImage());
    if (!calibration || !calibration->IsCalibrated() || !image->GetImage())
        return false;
    CLayer* target = transparent ? TransparentLayerFor(manager, image, layerSuffix) : image;
    if (!target)
        return false;
    PicHandle legend = nullptr;
    calibration->MakeLUTBar(legend, *image->GetImage(), transparent, TextColour(textColour, transparent));
    if (!legend)
        Failure(memFullErr, 0);
    std::unique_ptr<Picture*, void (*)(PicHandle)> owned(legend, [](PicHandle p) { KillPicture(p); });
    toolbox::OwnedRegion outline;
    CStampToolPane::PictureRegion(legend, outline.get());
    DragOutline(panorama, outline.get(), where);
    Rect bounds;
    // Read after the drag, so that the bounds give the place where DragOutline left the region.
    GetRegionBounds(outline.get(), &bounds);
    Rect frame;
    GetPictureFrame(legend, &frame);
    const Rect destination = Destination(frame, bounds, modifiers);
    std::unique_ptr<CImageEditTask> task;
    {
        CLayerLocker drawing(target, true);
        // Built before the legend is drawn, while the target still holds its old pixels. The block
        // ends the lock ahead of the redraws.
        task = std::make_unique<CImageEditTask>(kTaskName, target);
        target->GetImage()->CopyPicture(legend, &destination);
    }
    manager->RefreshEnclosure();
    panorama->Refresh();
    // release gives up ownership, so this function must not touch the task afterwards.
    panorama->Notify(task.release());
    return true;
}
