/*
 * Hands out the objects of an image one at a time by passing each request to an ObjectScan, which
 * keeps its place between calls. FindAllObjects therefore collects what earlier FindObject calls
 * have left.
 */
#include "imageops/CBetterObjectFinder.h"

#include "foundation/CRegion.h"
#include "foundation/Failure.h"
#include "image/CGWorld.h"
#include "imageops/ObjectScan.h"
#include "toolbox/quickdraw/Regions.h"

CBetterObjectFinder::CBetterObjectFinder(const CGWorld* image)
    : source(image)
{
    SetupBitmap();
}

// Defined here because the unique_ptr needs the complete ObjectScan type, which the header only
// declares.
CBetterObjectFinder::~CBetterObjectFinder() = default;

void CBetterObjectFinder::SetupBitmap()
{
    FailIfNull(source);
    scan = std::make_unique<ObjectScan>(*source);
}

void CBetterObjectFinder::SetFlags(long newFlags)
{
    flags = SInt32(newFlags);
}

long CBetterObjectFinder::GetFlags()
{
    return flags;
}

short CBetterObjectFinder::PercentDone()
{
    return scan->PercentDone();
}

Boolean CBetterObjectFinder::FindObject(CRegion* region)
{
    FailIfNull(region);
    return FindObject(RgnHandle(*region));
}

Boolean CBetterObjectFinder::FindObject(RgnHandle region)
{
    FailIfNull(region);
    Rect edges;
    source->GetSize(&edges);
    // The flag is read on each call, so a change made by SetFlags applies from the next object on.
    if (!scan->Next(region, (flags & kSkipEdgeObjects) != 0, edges)) {
        SetEmptyRgn(region);
        return false;
    }
    return true;
}

void CBetterObjectFinder::FindAllObjects(CPtrArray<CRegion>* list)
{
    if (!list)
        Failure(paramErr, 1);
    list->DisposeItems();
    try {
        CRegion object;
        // One region is reused for the search, so the list gets a copy of it each time.
        while (FindObject(&object))
            list->Add(new CRegion(object));
    } catch (...) {
        list->DisposeItems();
        throw;
    }
}

void CBetterObjectFinder::FindPointInRegion(Point* point, const CRegion* region)
{
    FailIfNull(point);
    if (!region || region->Empty())
        Failure(paramErr, 8);
    Rect bounds;
    region->GetBounds(&bounds);
    // The bounds enclose a non-empty region tightly, so its top row holds at least one point.
    for (short h = bounds.left; h < bounds.right; ++h) {
        Point candidate { bounds.top, h };
        if (region->PtIn(candidate)) {
            *point = candidate;
            return;
        }
    }
}
