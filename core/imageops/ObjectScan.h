#pragma once

// The scan behind both object finders: a private 1-bit copy of an image in which object pixels (the set or
// dark pixels of the image) are clear bits, searched row by row; each object met is flood-filled from its
// first pixel through horizontal and vertical neighbours and painted over so that it is found only once. The
// fill and the region made of it cost what the object's box holds, not what the image holds.

#include "toolbox/quickdraw/QuickDrawTypes.h"
#include "toolbox/quickdraw/RegionBuilder.h"

#include <memory>
#include <utility>
#include <vector>

class CGWLocker;
class CGWorld;

class ObjectScan {
public:
    explicit ObjectScan(const CGWorld& source);
    ~ObjectScan();
    ObjectScan(const ObjectScan&) = delete;
    ObjectScan& operator=(const ObjectScan&) = delete;

    // The next object's region (the caller's), or null when the scan is over; with skipEdges, objects whose
    // bounds share a side with edges are passed over.
    RgnHandle Next(bool skipEdges, const Rect& edges);
    // The same into the caller's region: false, with the region left unspecified, when the scan is over.
    bool Next(RgnHandle object, bool skipEdges, const Rect& edges);
    short PercentDone() const;
    // The region of the clear bits of the working copy connected to (x, y), counted from its top-left; the
    // working copy must be 1-bit and a multiple of 32 pixels wide (else 1037).
    static RgnHandle FillFrom(CGWorld& bitmap, long x, long y);

    long GetColumn() const { return column; }
    long GetRow() const { return row; }

private:
    // The source's bits into the working copy, inverted, for a plain 1-bit source.
    void CopyInverted(const CGWorld& source);
    bool IsClear(long x, long y) const;
    // The first column from x on, before limit, whose bit is set (or clear): limit when there is none.
    static long Find(const UInt8* bits, long x, long limit, bool set);
    // The first column of the clear bits that end at x (whose bit is clear).
    static long RunStart(const UInt8* bits, long x);
    // Sets the bits start .. end - 1.
    static void SetBits(UInt8* bits, long start, long end);
    // Fills the object from (x, y), painting it over, and makes region its region.
    void FillObject(long x, long y, RgnHandle region);

    struct Run {
        long v, left, right; // right is one past the run
    };

    std::unique_ptr<CGWorld> bitmap;
    std::unique_ptr<CGWLocker> bitmapLock;
    // The fill's runs and the points it is still to start from, kept from one object to the next.
    std::vector<Run> runs;
    std::vector<std::pair<long, long>> seeds;
    // Builds each object's region, its memory kept from one object to the next.
    toolbox::RegionBuilder builder;
    // The working copy's bits, locked while the scan lasts.
    UInt8* bitsBase = nullptr;
    long rowBytes = 0;
    Rect bounds;
    long column = 0;
    long row = 0;
    long width;
    long height;
};
