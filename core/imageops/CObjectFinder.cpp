/*
 * Finds a layer's objects through an ObjectScan built at construction and advanced by each
 * FindObject call, whereas FindOneObject fills from a given point without touching that scan.
 */
#include "imageops/CObjectFinder.h"

#include "foundation/Failure.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "imageops/CBetterObjectFinder.h"
#include "imageops/ObjectScan.h"

CObjectFinder::CObjectFinder(CLayer& source)
    : layer(&source)
{
    // During construction this runs CObjectFinder's own version, even if a derived class overrides
    // it.
    SetupBitmap();
}

CObjectFinder::~CObjectFinder() = default;

void CObjectFinder::SetupBitmap()
{
    CLayerLocker lock(layer, false);
    FailIfNull(layer->GetImage());
    scan = std::make_unique<ObjectScan>(*layer->GetImage());
}

RgnHandle CObjectFinder::FindObject()
{
    Rect edges;
    layer->GetLayerBounds(&edges);
    return scan->Next((flags & kSkipEdgeObjects) != 0, edges);
}

short CObjectFinder::PercentDone() const
{
    return scan->PercentDone();
}

RgnHandle CObjectFinder::FindOneObject(CGWorld& bitmap, long x, long y)
{
    return ObjectScan::FillFrom(bitmap, x, y);
}
