#pragma once

// Finds the objects of an image (connected sets of set or dark pixels, neighbours horizontal and vertical)
// as regions, in the order a scan of rows from the top, each from the left, first meets them.

#include "foundation/CPtrArray.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <memory>

class CGWorld;
class CRegion;
class ObjectScan;

enum : long { kSkipEdgeObjects = 1 };

class CBetterObjectFinder {
public:
    explicit CBetterObjectFinder(const CGWorld* source);
    virtual ~CBetterObjectFinder();
    CBetterObjectFinder(const CBetterObjectFinder&) = delete;
    CBetterObjectFinder& operator=(const CBetterObjectFinder&) = delete;

    // The next object in region and true, or region emptied and false when none is left.
    virtual Boolean FindObject(CRegion* region);
    // The same into a region handle the caller owns.
    Boolean FindObject(RgnHandle region);
    // Replaces the list's items by copies of every object left; -50 without a list.
    virtual void FindAllObjects(CPtrArray<CRegion>* list);
    // Rows scanned, in percent of the image's height.
    virtual short PercentDone();
    // Bit 0 (kSkipEdgeObjects): pass over objects whose bounds touch an edge of the image.
    virtual void SetFlags(long flags);
    virtual long GetFlags();
    virtual void SetupBitmap();

    // The leftmost point of the region's top row; -50 for an empty region.
    static void FindPointInRegion(Point* point, const CRegion* region);

private:
    SInt32 flags = 0;
    const CGWorld* source;
    std::unique_ptr<ObjectScan> scan;
};
