#pragma once

// Finds the objects of a layer's image (connected sets of set or dark pixels, neighbours horizontal and
// vertical) as region handles, in the order a scan of rows from the top, each from the left, first meets them.

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <memory>

class CGWorld;
class CLayer;
class ObjectScan;

class CObjectFinder {
public:
    explicit CObjectFinder(CLayer& layer);
    virtual ~CObjectFinder();
    CObjectFinder(const CObjectFinder&) = delete;
    CObjectFinder& operator=(const CObjectFinder&) = delete;

    // The next object (the caller's region), or null when none is left.
    virtual RgnHandle FindObject();
    virtual void SetupBitmap();
    short PercentDone() const;

    // The region of the clear bits of a 1-bit image, a multiple of 32 pixels wide, connected to (x, y)
    // through horizontal and vertical neighbours; the pixel itself when it is set.
    static RgnHandle FindOneObject(CGWorld& bitmap, long x, long y);

    // Bit 0 (kSkipEdgeObjects): pass over objects whose bounds touch an edge of the layer.
    SInt32 flags = 0;

private:
    CLayer* layer;
    std::unique_ptr<ObjectScan> scan;
};
