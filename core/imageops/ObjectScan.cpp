#include "imageops/ObjectScan.h"

#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "imageops/ImagePixels.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/RegionBuilder.h"
#include "toolbox/quickdraw/Regions.h"

#include <algorithm>
#include <bit>
#include <utility>
#include <vector>

using namespace imageops;

namespace {

// Owns a region until it is released.
struct RegionOwner {
    RgnHandle region;
    ~RegionOwner()
    {
        if (region)
            DisposeRgn(region);
    }
    RgnHandle Release()
    {
        RgnHandle kept = region;
        region = nullptr;
        return kept;
    }
};

bool TouchesEdge(RgnHandle region, const Rect& edges)
{
    const Rect& r = (**region).rgnBBox;
    return r.top == edges.top || r.left == edges.left || r.bottom == edges.bottom || r.right == edges.right;
}

// 1 bit a pixel with 0 white and 1 black, as a mask layer holds them: copying such an image into the working
// bitmap changes no bit.
bool IsPlainBitmap(const CGWorld& source)
{
    if (source.GetDepth() != 1)
        return false;
    CTabHandle colours = source.GetColours();
    if (!colours || (**colours).ctSize != 1)
        return false;
    const RGBColor& zero = (**colours).ctTable[0].rgb;
    const RGBColor& one = (**colours).ctTable[1].rgb;
    return zero.red == 0xFFFF && zero.green == 0xFFFF && zero.blue == 0xFFFF && one.red == 0 && one.green == 0
        && one.blue == 0;
}

} // namespace

ObjectScan::ObjectScan(const CGWorld& source)
{
    source.GetSize(&bounds);
    width = long(bounds.right) - bounds.left;
    height = long(bounds.bottom) - bounds.top;
    // At least one clear column at the right, so that no object reaches the copy's last word.
    Rect copyBounds = bounds;
    copyBounds.right = short(bounds.left + (width / 32 + 1) * 32);
    bitmap = std::make_unique<CGWorld>(&copyBounds, 1, nullptr, 0);
    if (IsPlainBitmap(source)) {
        CopyInverted(source);
    } else {
        bitmap->Clear();
        {
            CGWLocker sourceLock(source, false);
            bitmap->CopyIn(&source, &bounds, &bounds, srcCopy, nullptr);
        }
        bitmap->Invert(nullptr, true);
    }
    // Held for the whole scan: locking the copy for each object costs more than finding a small one.
    bitmapLock = std::make_unique<CGWLocker>(bitmap.get(), false);
    bitsBase = RowOf<UInt8>(*bitmap, 0);
    rowBytes = bitmap->GetRowBytes();
}

// What copying into the cleared bitmap and inverting it does, row by row: the bits past the width are set.
void ObjectScan::CopyInverted(const CGWorld& source)
{
    CGWLocker sourceLock(source, false);
    CGWLocker bitmapLock(bitmap.get(), false);
    const long wholeBytes = width / 8;
    const UInt8 lastMask = UInt8(0xFF00 >> (width % 8));
    const long rowBytes = bitmap->GetRowBytes();
    for (long y = 0; y < height; ++y) {
        const UInt8* from = RowOf<UInt8>(source, y);
        UInt8* to = RowOf<UInt8>(*bitmap, y);
        for (long n = 0; n < wholeBytes; ++n)
            to[n] = UInt8(~from[n]);
        std::fill(to + wholeBytes, to + rowBytes, UInt8(0xFF));
        if (width % 8)
            to[wholeBytes] = UInt8(~(from[wholeBytes] & lastMask));
    }
}

ObjectScan::~ObjectScan() = default;

bool ObjectScan::IsClear(long x, long y) const
{
    const UInt8* bits = bitsBase + y * rowBytes;
    return (bits[x >> 3] & (0x80 >> (x & 7))) == 0;
}

long ObjectScan::Find(const UInt8* bits, long x, long limit, bool set)
{
    const UInt8 flip = set ? 0 : 0xFF;
    long byte = x >> 3;
    // The bits from x on, at the top of the byte; the zeros shifted in lie past the byte.
    if (const UInt8 first = UInt8((bits[byte] ^ flip) << (x & 7)))
        return std::min(limit, x + std::countl_zero(first));
    for (++byte; byte * 8 < limit; ++byte)
        if (const UInt8 word = UInt8(bits[byte] ^ flip))
            return std::min(limit, byte * 8 + std::countl_zero(word));
    return limit;
}

long ObjectScan::RunStart(const UInt8* bits, long x)
{
    long byte = x >> 3;
    // The bits before x in its byte, the one just before x lowest.
    if (const UInt8 before = UInt8(bits[byte] >> (8 - (x & 7))))
        return x - std::countr_zero(before);
    for (--byte; byte >= 0; --byte)
        if (bits[byte])
            return byte * 8 + 8 - std::countr_zero(bits[byte]);
    return 0;
}

void ObjectScan::SetBits(UInt8* bits, long start, long end)
{
    if (start >= end)
        return;
    const long first = start >> 3, last = (end - 1) >> 3;
    const UInt8 head = UInt8(0xFF >> (start & 7)), tail = UInt8(0xFF00 >> (((end - 1) & 7) + 1));
    if (first == last) {
        bits[first] |= UInt8(head & tail);
        return;
    }
    bits[first] |= head;
    std::fill(bits + first + 1, bits + last, UInt8(0xFF));
    bits[last] |= tail;
}

RgnHandle ObjectScan::FillFrom(CGWorld& source, long x, long y)
{
    Rect frame;
    source.GetSize(&frame);
    QX_ASSERT(source.GetDepth() == 1);
    QX_ASSERT((frame.right - frame.left) % 32 == 0);
    CGWorld mask(&frame, 1, nullptr, 0);
    {
        CGWLocker sourceLock(source, false);
        CGWLocker maskLock(mask, false);
        SeedFill(source.GetBaseAddress(), mask.GetBaseAddress(), short(source.GetRowBytes()), short(mask.GetRowBytes()),
            short(frame.bottom - frame.top), short((frame.right - frame.left) / 16), short(x), short(y));
        FailIfOSErr(QDError());
    }
    RegionOwner region { NewRgn() };
    FailIfNull(region.region);
    mask.GetBitsRgn(region.region);
    if (EmptyRgn(region.region))
        SetRectRgn(region.region, short(frame.left + x), short(frame.top + y), short(frame.left + x + 1),
            short(frame.top + y + 1));
    return region.Release();
}

void ObjectScan::FillObject(long x, long y, RgnHandle region)
{
    runs.clear();
    seeds.assign(1, { x, y });
    while (!seeds.empty()) {
        const auto [h, v] = seeds.back();
        seeds.pop_back();
        UInt8* bits = bitsBase + v * rowBytes;
        if (!IsClear(h, v))
            continue;
        const long start = RunStart(bits, h);
        const long end = Find(bits, h, width, true);
        SetBits(bits, start, end);
        runs.push_back({ v, start, end });
        for (long next : { v - 1, v + 1 }) {
            if (next < 0 || next >= height)
                continue;
            // One seed at the start of each clear run of the next row that meets this run.
            const UInt8* nextBits = bitsBase + next * rowBytes;
            for (long n = Find(nextBits, start, end, false); n < end; n = Find(nextBits, n, end, false)) {
                seeds.emplace_back(n, next);
                n = Find(nextBits, n, end, true);
            }
        }
    }
    // The runs row by row and left to right, in the image's coordinates.
    std::sort(
        runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.v != b.v ? a.v < b.v : a.left < b.left; });
    builder.Reset();
    for (size_t n = 0; n < runs.size(); ++n) {
        if (n == 0 || runs[n].v != runs[n - 1].v)
            builder.StartRow(int(bounds.top + runs[n].v));
        builder.AddSpan(int(bounds.left + runs[n].left), int(bounds.left + runs[n].right));
    }
    FailIfOSErr(builder.Finish(region));
}

RgnHandle ObjectScan::Next(bool skipEdges, const Rect& edges)
{
    RegionOwner object { NewRgn() };
    FailIfNull(object.region);
    return Next(object.region, skipEdges, edges) ? object.Release() : nullptr;
}

bool ObjectScan::Next(RgnHandle object, bool skipEdges, const Rect& edges)
{
    for (; row < height; ++row, column = 0) {
        const UInt8* bits = bitsBase + row * rowBytes;
        while (column < width) {
            // Whole bytes without an object pixel are passed over at once.
            if ((column & 7) == 0 && bits[column >> 3] == 0xFF) {
                column += 8;
                continue;
            }
            if (!IsClear(column, row)) {
                ++column;
                continue;
            }
            FillObject(column, row, object);
            if (skipEdges && TouchesEdge(object, edges))
                continue;
            return true;
        }
    }
    return false;
}

short ObjectScan::PercentDone() const
{
    return height > 0 ? short(row * 100 / height) : 100;
}
