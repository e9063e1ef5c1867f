/*
 * Walks the layers from the top down, locks each, converts those of another type and lists the
 * resulting images in that order.
 */
#include "CSliceSources.h"

#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"

CSliceSources::CSliceSources(
    CLayerManager& manager, unsigned long criteria, short count, const CGWorld& kind, unsigned long type)
{
    CLayer* layer = manager.GetLayerBelow(nullptr, criteria);
    for (short k = 0; k < count; ++k, layer = manager.GetLayerBelow(layer, criteria)) {
        QX_ASSERT(layer);
        layer->GetDeferredImage();
        locks.push_back(std::make_unique<CLayerLocker>(layer, false));
        CGWorld* image = layer->GetImage();
        if (!image)
            Failure(memFullErr, 0);
        if (layer->GetImageTypeCode() != type) {
            Rect bounds;
            image->GetSize(&bounds);
            std::unique_ptr<CGWorld> copy(kind.Clone(&bounds));
            CGWLocker from(*image, false), to(*copy, false);
            copy->CopyIn(image, &bounds, &bounds, srcCopy, nullptr);
            // The list holds plain pointers: copies keeps a converted image alive, while an
            // unconverted one stays the layer's own.
            image = copy.get();
            copies.push_back(std::move(copy));
        }
        images.Add(image);
    }
}

// Defined here, where the held classes are complete; the locks go first, then the copies.
CSliceSources::~CSliceSources() = default;
