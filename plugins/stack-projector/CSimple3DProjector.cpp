#include "CSimple3DProjector.h"

#include "controls/CProgress.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/ImageKinds.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/base/ParallelFor.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/QuickDrawText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

using toolbox::Blue32;
using toolbox::Green32;
using toolbox::Pixel32;
using toolbox::Red32;

namespace {

constexpr short kStopped = -128;
// Microseconds between two progress reports, each where the progress window serves the events and hears a Stop:
// with a slice's rows scanned in pieces of a few milliseconds, the events wait well under 100 ms.
constexpr UInt64 kProgressInterval = 20000;
// Voxels of a slice scanned on each thread between two chances of a report.
constexpr long kVoxelsPerChunk = 1L << 18;
// Fewer scanned voxels a slice than this are not worth a second thread.
constexpr long kVoxelsPerBand = 1L << 15;
constexpr long kRowsPerBand = 4;
// Fewer voxels than this are folded into a view's rays on one thread.
constexpr long kVoxelsPerPiece = 1L << 18;
constexpr short kGeneva = 3;
constexpr short kLabelSize = 9;

enum class VoxelKind { kGrey8, kColour32, kThousands, kIndexed };

// The grey level of a colour; (v, v, v) gives v.
inline UInt32 Luminance(UInt32 pixel)
{
    return (Red32(pixel) * 77 + Green32(pixel) * 151 + Blue32(pixel) * 28) >> 8;
}

inline bool Inside(UInt32 value, UInt32 low, UInt32 high)
{
    return low <= value && value <= high;
}

// What one slice's scan needs, copied out of the renderer so the bands read nothing shared but constants.
struct Scan {
    double m[4][4];
    double z = 0;
    long xStep = 1, yStep = 1, xLimit = 0;
    long centreX = 0, centreY = 0;
    Rect bounds = { 0, 0, 0, 0 };
    long rowBytes = 0;
    long nearDepth = 0, depthRange = 0;
    UInt32 windowMin = 0, windowMax = 0xFFFFFF;
    bool windowing = false;
    // The slice's rows.
    const UInt8* source = nullptr;
    long sourceRowBytes = 0;
    short sourceDepth = 8;
    UInt32 colours[256] = {};
};

inline UInt32 Cued(const Scan& scan, UInt32 c, long depth)
{
    const long value = long(c) * (depth - scan.nearDepth) / scan.depthRange;
    return UInt32(std::clamp(value, 0L, 255L));
}

// The frame pixel a voxel lands on, or null outside the frame (its first column and row included).
inline UInt8* Landing(const Scan& scan, UInt8* target, double x, double y, long bytesPerPixel, long* depth)
{
    const long h = long(x * scan.m[0][0] + y * scan.m[1][0] + scan.z * scan.m[2][0] + scan.m[3][0]) + scan.centreX;
    const long v = long(x * scan.m[0][1] + y * scan.m[1][1] + scan.z * scan.m[2][1] + scan.m[3][1]) + scan.centreY;
    if (h <= scan.bounds.left || h >= scan.bounds.right || v <= scan.bounds.top || v >= scan.bounds.bottom)
        return nullptr;
    *depth = long(x * scan.m[0][2] + y * scan.m[1][2] + scan.z * scan.m[2][2] + scan.m[3][2]);
    return target + (v - scan.bounds.top) * scan.rowBytes + (h - scan.bounds.left) * bytesPerPixel;
}

inline void PlotColour(const Scan& scan, UInt8* target, double x, double y, UInt32 pixel)
{
    if (scan.windowing) {
        const UInt32 r = Red32(pixel), g = Green32(pixel), b = Blue32(pixel);
        pixel = Pixel32(Inside(r, Red32(scan.windowMin), Red32(scan.windowMax)) ? r : 0,
            Inside(g, Green32(scan.windowMin), Green32(scan.windowMax)) ? g : 0,
            Inside(b, Blue32(scan.windowMin), Blue32(scan.windowMax)) ? b : 0);
    }
    if (pixel == 0)
        return;
    long depth = 0;
    UInt8* at = Landing(scan, target, x, y, 4, &depth);
    if (!at)
        return;
    if (scan.depthRange != 0) {
        pixel = Pixel32(
            Cued(scan, Red32(pixel), depth), Cued(scan, Green32(pixel), depth), Cued(scan, Blue32(pixel), depth));
        if (pixel == 0)
            return;
    }
    const UInt32 old = toolbox::LoadPixel32(at);
    const UInt32 brightest = Pixel32(std::max(Red32(old), Red32(pixel)), std::max(Green32(old), Green32(pixel)),
        std::max(Blue32(old), Blue32(pixel)));
    if (brightest != old)
        toolbox::StorePixel32(at, brightest);
}

inline void PlotGrey(const Scan& scan, UInt8* target, double x, double y, UInt32 v)
{
    if (scan.windowing
        && !(Inside(v, Red32(scan.windowMin), Red32(scan.windowMax))
            && Inside(v, Green32(scan.windowMin), Green32(scan.windowMax))
            && Inside(v, Blue32(scan.windowMin), Blue32(scan.windowMax))))
        return;
    if (v == 0)
        return;
    long depth = 0;
    UInt8* at = Landing(scan, target, x, y, 1, &depth);
    if (!at)
        return;
    if (scan.depthRange != 0 && (v = Cued(scan, v, depth)) == 0)
        return;
    if (255u - *at < v)
        *at = UInt8(255 - v);
}

template <VoxelKind kKind> inline UInt32 ColourAt(const Scan& scan, const UInt8* row, long x)
{
    if constexpr (kKind == VoxelKind::kGrey8)
        return toolbox::GreyPixel32(255u - row[x]);
    else if constexpr (kKind == VoxelKind::kColour32)
        return toolbox::LoadPixel32(row + 4 * x) & 0xFFFFFF;
    else if constexpr (kKind == VoxelKind::kThousands)
        return toolbox::Pixel16To32(toolbox::LoadPixel16(row + 2 * x));
    else {
        const long bit = x * scan.sourceDepth;
        const unsigned index = (row[bit >> 3] >> (8 - scan.sourceDepth - (bit & 7))) & ((1u << scan.sourceDepth) - 1);
        return scan.colours[index];
    }
}

// Rows first ... last - 1 of the scanned rows (y = row x y step) into the target's maximum.
template <bool kFrame32, VoxelKind kKind> void ScanRows(const Scan& scan, UInt8* target, long first, long last)
{
    for (long row = first; row < last; ++row) {
        const long y = row * scan.yStep;
        const UInt8* pixels = scan.source + y * scan.sourceRowBytes;
        for (long x = 0; x < scan.xLimit; x += scan.xStep) {
            if constexpr (kKind == VoxelKind::kGrey8 && !kFrame32) {
                PlotGrey(scan, target, double(x), double(y), 255u - pixels[x]);
            } else {
                const UInt32 colour = ColourAt<kKind>(scan, pixels, x);
                if constexpr (kFrame32)
                    PlotColour(scan, target, double(x), double(y), colour);
                else
                    PlotGrey(scan, target, double(x), double(y), Luminance(colour));
            }
        }
    }
}

// How many of 0, step, 2 step ... lie below limit.
inline long StepsOf(long limit, long step)
{
    return limit > 0 ? (limit + step - 1) / step : 0;
}

// The steps k, lo <= k < hi, kept where low < start + k x step < high.
void KeepInside(long start, long step, long low, long high, long& lo, long& hi)
{
    const auto floorDiv = [](long a, long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
    if (step == 0) {
        if (start <= low || start >= high)
            hi = lo;
        return;
    }
    const long first = step > 0 ? floorDiv(low - start, step) + 1 : floorDiv(high - start, step) + 1;
    const long end = step > 0 ? -floorDiv(start - high, step) : -floorDiv(start - low, step);
    lo = std::max(lo, first);
    hi = std::min(hi, end);
}

// The brightest of a voxel and a frame pixel as PlotGrey and PlotColour keep it, without windows or depth cue.
inline UInt8 BrightestGrey(UInt8 frame, UInt8 voxel)
{
    // Both hold 255 - intensity: the smaller is the brighter, and a black voxel (255) changes nothing.
    return std::min(frame, voxel);
}

inline UInt32 BrightestColour(UInt32 frame, UInt32 voxel)
{
    voxel &= 0xFFFFFF;
    const UInt32 brightest = Pixel32(std::max(Red32(frame), Red32(voxel)), std::max(Green32(frame), Green32(voxel)),
        std::max(Blue32(frame), Blue32(voxel)));
    return voxel ? brightest : frame;
}

// Grey runs go 64 voxels at a time in vector registers, tiles 16 by 16. The run functions are compiled for AVX-512
// and AVX2 as well, where a vector of 64 voxels takes one or two instructions instead of four.
#define QX_WIDE_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
typedef UInt8 GreyLanes __attribute__((vector_size(16)));
// Vectors wider than the baseline's registers pass only between functions of this file, inlined into the clones.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef UInt8 WideLanes __attribute__((vector_size(64)));
constexpr long kGreyLanes = long(sizeof(GreyLanes));
constexpr long kWideLanes = long(sizeof(WideLanes));

template <class Lanes> [[gnu::always_inline]] inline Lanes LoadLanes(const UInt8* at)
{
    Lanes lanes;
    std::memcpy(&lanes, at, sizeof lanes);
    return lanes;
}

template <class Lanes> [[gnu::always_inline]] inline void StoreLanes(UInt8* at, const Lanes& lanes)
{
    std::memcpy(at, &lanes, sizeof lanes);
}

template <class Lanes> [[gnu::always_inline]] inline Lanes BrightestLanes(const Lanes& a, const Lanes& b)
{
    return a < b ? a : b;
}

// Vectors side by side from at (vector k at k widths, the last at last) merged with the rows below from, walking
// down the rows once.
template <int kVectors>
[[gnu::always_inline]] inline void MergeGreyBlock(UInt8* at, const UInt8* from, long rowBytes, long rows, long last)
{
    WideLanes b[kVectors];
    long offsets[kVectors];
#pragma GCC unroll 8
    for (int k = 0; k < kVectors; ++k) {
        offsets[k] = k + 1 < kVectors ? k * kWideLanes : last;
        b[k] = LoadLanes<WideLanes>(at + offsets[k]);
    }
    for (long r = 0; r < rows; ++r) {
        const UInt8* row = from + r * rowBytes;
#pragma GCC unroll 8
        for (int k = 0; k < kVectors; ++k)
            b[k] = BrightestLanes(b[k], LoadLanes<WideLanes>(row + offsets[k]));
    }
#pragma GCC unroll 8
    for (int k = 0; k < kVectors; ++k)
        StoreLanes(at + offsets[k], b[k]);
}

constexpr long kBlockVectors = 8;

// at[i] = the brightest of at[i] and of from[i] in each of the rows (rowBytes apart), 0 <= i < n. Up to eight
// vectors side by side walk down the rows together, so that a row of a slice is read in one go; a part of a vector
// left at the end is taken by a last vector that overlaps the one before (merging a voxel twice changes nothing).
QX_WIDE_CLONES void MergeGreyRows(UInt8* at, const UInt8* from, long rowBytes, long rows, long n)
{
    if (n < kWideLanes) {
        for (long i = 0; i < n; ++i) {
            UInt8 brightest = at[i];
            for (long r = 0; r < rows; ++r)
                brightest = BrightestGrey(brightest, from[r * rowBytes + i]);
            at[i] = brightest;
        }
        return;
    }
    constexpr long kBlock = kBlockVectors * kWideLanes;
    long i = 0;
    for (; i + kBlock <= n; i += kBlock)
        MergeGreyBlock<kBlockVectors>(at + i, from + i, rowBytes, rows, kBlock - kWideLanes);
    const long left = n - i, last = left - kWideLanes;
    if (left <= 0)
        return;
    switch ((left + kWideLanes - 1) / kWideLanes) {
    case 1:
        return MergeGreyBlock<1>(at + i, from + i, rowBytes, rows, last);
    case 2:
        return MergeGreyBlock<2>(at + i, from + i, rowBytes, rows, last);
    case 3:
        return MergeGreyBlock<3>(at + i, from + i, rowBytes, rows, last);
    case 4:
        return MergeGreyBlock<4>(at + i, from + i, rowBytes, rows, last);
    case 5:
        return MergeGreyBlock<5>(at + i, from + i, rowBytes, rows, last);
    case 6:
        return MergeGreyBlock<6>(at + i, from + i, rowBytes, rows, last);
    case 7:
        return MergeGreyBlock<7>(at + i, from + i, rowBytes, rows, last);
    default:
        return MergeGreyBlock<8>(at + i, from + i, rowBytes, rows, last);
    }
}

// at[i] = the brightest of at[i] and from[i], 0 <= i < n, streaming through both.
QX_WIDE_CLONES void MergeGreyRun(UInt8* at, const UInt8* from, long n)
{
    if (n < kWideLanes) {
        for (long i = 0; i < n; ++i)
            at[i] = BrightestGrey(at[i], from[i]);
        return;
    }
    long i = 0;
    for (; i + 2 * kWideLanes <= n; i += 2 * kWideLanes) {
        const WideLanes a = BrightestLanes(LoadLanes<WideLanes>(at + i), LoadLanes<WideLanes>(from + i));
        const WideLanes b = BrightestLanes(
            LoadLanes<WideLanes>(at + i + kWideLanes), LoadLanes<WideLanes>(from + i + kWideLanes));
        StoreLanes(at + i, a);
        StoreLanes(at + i + kWideLanes, b);
    }
    if (i + kWideLanes <= n) {
        StoreLanes(at + i, BrightestLanes(LoadLanes<WideLanes>(at + i), LoadLanes<WideLanes>(from + i)));
        i += kWideLanes;
    }
    if (i < n) {
        const long last = n - kWideLanes;
        StoreLanes(at + last, BrightestLanes(LoadLanes<WideLanes>(at + last), LoadLanes<WideLanes>(from + last)));
    }
}

[[gnu::always_inline]] inline GreyLanes Reversed(GreyLanes lanes)
{
    return __builtin_shuffle(lanes, GreyLanes { 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 });
}


// Voxel i onto at[-i].
QX_WIDE_CLONES void MergeGreyRunBackwards(UInt8* at, const UInt8* from, long n)
{
    long i = 0;
    for (; i + kGreyLanes <= n; i += kGreyLanes) {
        UInt8* into = at - i - (kGreyLanes - 1);
        StoreLanes(into, BrightestLanes(LoadLanes<GreyLanes>(into), Reversed(LoadLanes<GreyLanes>(from + i))));
    }
    for (; i < n; ++i)
        at[-i] = BrightestGrey(at[-i], from[i]);
}

// Sixteen rows of sixteen voxels turned into sixteen columns: lanes[j] holds voxel j of every row.
[[gnu::always_inline]] inline void Transpose(GreyLanes (&lanes)[16])
{
    // Four rounds of interleaving pairs, each doubling the run of one row's voxels that lie together.
    for (int round = 0; round < 4; ++round) {
        GreyLanes next[16];
        for (int pair = 0; pair < 8; ++pair) {
            const GreyLanes a = lanes[pair], b = lanes[pair + 8];
            next[2 * pair] = __builtin_shuffle(
                a, b, GreyLanes { 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23 });
            next[2 * pair + 1] = __builtin_shuffle(
                a, b, GreyLanes { 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31 });
        }
        std::memcpy(lanes, next, sizeof next);
    }
}

// Sixteen grey rows (rowBytes apart from rows) whose voxels run down the frame side by side, from voxel done on in
// tiles of sixteen: voxel j of the rows lands on the frame row rowAt + j x rowStep, row i of them on the pixel i
// across from there (from the last when across is negative). Gives the first voxel left for one row at a time.
QX_WIDE_CLONES long MergeGreyTiles(const UInt8* rows, long rowBytes, long done, long end, UInt8* rowAt,
    long rowStep, long across)
{
    for (; done + kGreyLanes <= end; done += kGreyLanes) {
        GreyLanes lanes[kGreyLanes];
        for (long i = 0; i < kGreyLanes; ++i)
            lanes[i] = LoadLanes<GreyLanes>(rows + i * rowBytes + done);
        Transpose(lanes);
        for (long j = 0; j < kGreyLanes; ++j) {
            UInt8* at = rowAt + (done + j) * rowStep;
            StoreLanes(at, BrightestLanes(LoadLanes<GreyLanes>(at), across > 0 ? lanes[j] : Reversed(lanes[j])));
        }
    }
    return done;
}

// The brightest lane of a vector, halving it four times.
[[gnu::always_inline]] inline UInt8 BrightestLane(const WideLanes& wide)
{
    GreyLanes lanes = LoadLanes<GreyLanes>(reinterpret_cast<const UInt8*>(&wide));
    for (long k = 1; k < kWideLanes / kGreyLanes; ++k)
        lanes = BrightestLanes(lanes, LoadLanes<GreyLanes>(reinterpret_cast<const UInt8*>(&wide) + k * kGreyLanes));
    // Each half onto the other: lane 0 ends with the brightest of 16, 8, 4 and 2 lanes.
    constexpr GreyLanes kHalves[] = { { 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7 },
        { 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3 }, { 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1 } };
    for (const GreyLanes& halves : kHalves)
        lanes = BrightestLanes(lanes, __builtin_shuffle(lanes, halves));
    return BrightestGrey(lanes[0], lanes[1]);
}

// The brightest voxel of a run; 255 (black) for none. A tail shorter than a vector is read by an overlapping one.
[[gnu::always_inline]] inline UInt8 BrightestOf(const UInt8* from, long n)
{
    if (n < kWideLanes) {
        UInt8 brightest = 255;
        for (long i = 0; i < n; ++i)
            brightest = BrightestGrey(brightest, from[i]);
        return brightest;
    }
    WideLanes lanes = LoadLanes<WideLanes>(from + n - kWideLanes);
    for (long i = 0; i + kWideLanes <= n; i += kWideLanes)
        lanes = BrightestLanes(lanes, LoadLanes<WideLanes>(from + i));
    return BrightestLane(lanes);
}

QX_WIDE_CLONES UInt8 BrightestOfRun(const UInt8* from, long n)
{
    return BrightestOf(from, n);
}

// The brightest voxel of each of rows rows (rowBytes apart), n voxels each, merged into at[0 ... rows - 1].
QX_WIDE_CLONES void MergeGreyRowEnds(UInt8* at, const UInt8* from, long rowBytes, long rows, long n)
{
    for (long r = 0; r < rows; ++r)
        at[r] = BrightestGrey(at[r], BrightestOf(from + r * rowBytes, n));
}

// A run of n voxels of a row (from, fromStride bytes apart) onto frame pixels stride bytes apart from at.
template <bool kFrame32> void MergeRun(UInt8* at, long stride, const UInt8* from, long fromStride, long n)
{
    if constexpr (kFrame32) {
        if (stride == 0) {
            // The run lands on one pixel: its brightest voxel is the one that counts.
            UInt32 brightest = 0;
            for (long i = 0; i < n; ++i)
                brightest = BrightestColour(brightest, toolbox::LoadPixel32(from + i * fromStride));
            toolbox::StorePixel32(at, BrightestColour(toolbox::LoadPixel32(at), brightest));
        } else if (stride == 4 && fromStride == 4) {
            for (long i = 0; i < n; ++i)
                toolbox::StorePixel32(
                    at + 4 * i, BrightestColour(toolbox::LoadPixel32(at + 4 * i), toolbox::LoadPixel32(from + 4 * i)));
        } else {
            for (long i = 0; i < n; ++i)
                toolbox::StorePixel32(at + i * stride,
                    BrightestColour(toolbox::LoadPixel32(at + i * stride), toolbox::LoadPixel32(from + i * fromStride)));
        }
    } else {
        if (stride == 0 && fromStride == 1) {
            *at = BrightestGrey(*at, BrightestOfRun(from, n));
        } else if (stride == 0) {
            UInt8 brightest = 255;
            for (long i = 0; i < n; ++i)
                brightest = BrightestGrey(brightest, from[i * fromStride]);
            *at = BrightestGrey(*at, brightest);
        } else if (stride == 1 && fromStride == 1) {
            MergeGreyRun(at, from, n);
        } else if (stride == -1 && fromStride == 1) {
            MergeGreyRunBackwards(at, from, n);
        } else {
            for (long i = 0; i < n; ++i)
                at[i * stride] = BrightestGrey(at[i * stride], from[i * fromStride]);
        }
    }
}

// Rows first ... last - 1 of a view along an axis: the matrix's values are whole, so each row's voxels land a fixed
// number of pixels apart (none when the row runs along the view) and a row is merged as one run, the voxels
// outside the frame (its first column and row included) cut off beforehand. The frame is the one the voxel by voxel
// scan makes.
template <bool kFrame32> void ScanAxisRows(const Scan& scan, UInt8* target, long first, long last)
{
    constexpr long kBytes = kFrame32 ? 4 : 1;
    const long steps = (scan.xLimit + scan.xStep - 1) / scan.xStep;
    const long dh = long(scan.m[0][0]) * scan.xStep, dv = long(scan.m[0][1]) * scan.xStep;
    const long stride = dv * scan.rowBytes + dh * kBytes, fromStride = scan.xStep * kBytes;
    const auto h0Of = [&](long y) {
        return long(double(y) * scan.m[1][0] + scan.z * scan.m[2][0] + scan.m[3][0]) + scan.centreX;
    };
    const auto v0Of = [&](long y) {
        return long(double(y) * scan.m[1][1] + scan.z * scan.m[2][1] + scan.m[3][1]) + scan.centreY;
    };
    // The steps lo ... hi - 1 of a row that land inside the frame, merged as one run.
    const auto mergeRow = [&](long row, long lo, long hi) {
        const long y = row * scan.yStep, h0 = h0Of(y), v0 = v0Of(y);
        KeepInside(h0, dh, scan.bounds.left, scan.bounds.right, lo, hi);
        KeepInside(v0, dv, scan.bounds.top, scan.bounds.bottom, lo, hi);
        if (lo >= hi)
            return;
        UInt8* at = target + (v0 + dv * lo - scan.bounds.top) * scan.rowBytes + (h0 + dh * lo - scan.bounds.left) * kBytes;
        const UInt8* from = scan.source + y * scan.sourceRowBytes + lo * fromStride;
        MergeRun<kFrame32>(at, stride, from, fromStride, hi - lo);
    };
    long row = first;
    // Grey rows that run down the frame side by side: sixteen at a time, turned into sixteen frame rows.
    const long across = long(scan.m[1][0]);
    const bool tiles = !kFrame32 && dh == 0 && (dv == 1 || dv == -1) && (across == 1 || across == -1)
        && scan.m[1][1] == 0 && scan.yStep == 1;
    for (; tiles && row + kGreyLanes <= last; row += kGreyLanes) {
        const long h0 = h0Of(row), hEnd = h0 + across * (kGreyLanes - 1), v0 = v0Of(row);
        long lo = 0, hi = steps;
        KeepInside(v0, dv, scan.bounds.top, scan.bounds.bottom, lo, hi);
        long done = 0;
        if (std::min(h0, hEnd) > scan.bounds.left && std::max(h0, hEnd) < scan.bounds.right) {
            UInt8* rowAt = target + (std::min(h0, hEnd) - scan.bounds.left) + (v0 - scan.bounds.top) * scan.rowBytes;
            done = MergeGreyTiles(scan.source + row * scan.sourceRowBytes, scan.sourceRowBytes, lo, hi, rowAt,
                dv * scan.rowBytes, across);
        }
        for (long i = 0; i < kGreyLanes; ++i)
            mergeRow(row + i, done, steps);
    }
    for (; row < last; ++row)
        mergeRow(row, 0, steps);
}

template <bool kFrame32> void ScanRowsOfKind(VoxelKind kind, const Scan& scan, UInt8* target, long first, long last)
{
    switch (kind) {
    case VoxelKind::kGrey8:
        return ScanRows<kFrame32, VoxelKind::kGrey8>(scan, target, first, last);
    case VoxelKind::kColour32:
        return ScanRows<kFrame32, VoxelKind::kColour32>(scan, target, first, last);
    case VoxelKind::kThousands:
        return ScanRows<kFrame32, VoxelKind::kThousands>(scan, target, first, last);
    case VoxelKind::kIndexed:
        return ScanRows<kFrame32, VoxelKind::kIndexed>(scan, target, first, last);
    }
}

VoxelKind KindOf(const CGWorld* slice)
{
    switch (slice->GetDepth()) {
    case 32:
        return VoxelKind::kColour32;
    case 16:
        return VoxelKind::kThousands;
    case 8:
        if (Is8BitGrayGW(slice) || IsDeepGrayGW(slice))
            return VoxelKind::kGrey8;
        return VoxelKind::kIndexed;
    default:
        return VoxelKind::kIndexed;
    }
}

// The colours of an indexed slice by index, each 16-bit component reduced to its high byte.
void TakeColours(const CGWorld* slice, Scan& scan)
{
    CTabHandle table = slice->GetColours();
    const bool own = !table;
    if (own)
        table = GetCTable(slice->GetDepth());
    if (!table)
        Failure(memFullErr, 0);
    const long entries = std::min<long>((**table).ctSize + 1, 1L << scan.sourceDepth);
    for (long i = 0; i < entries; ++i) {
        const RGBColor& c = (**table).ctTable[i].rgb;
        scan.colours[i] = Pixel32(c.red >> 8, c.green >> 8, c.blue >> 8);
    }
    if (own)
        DisposeCTable(table);
}

// The red channel of an image: red = level, or (0, level, level) for the cyan eye.
void LayEye(const CGWorld* eye, CGWorld* frame, bool cyan)
{
    Rect bounds;
    frame->GetSize(&bounds);
    const long width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    const auto* from = reinterpret_cast<const UInt8*>(eye->GetBaseAddress());
    auto* to = reinterpret_cast<UInt8*>(frame->GetBaseAddress());
    const long fromRowBytes = eye->GetRowBytes(), toRowBytes = frame->GetRowBytes();
    for (long v = 0; v < height; ++v)
        for (long h = 0; h < width; ++h) {
            const UInt32 level = Luminance(toolbox::LoadPixel32(from + v * fromRowBytes + 4 * h));
            UInt8* at = to + v * toRowBytes + 4 * h;
            if (!cyan) {
                toolbox::StorePixel32(at, Pixel32(level, 0, 0));
                continue;
            }
            const UInt32 old = toolbox::LoadPixel32(at);
            toolbox::StorePixel32(at, Pixel32(Red32(old), std::max(Green32(old), level), std::max(Blue32(old), level)));
        }
}

} // namespace

struct CSimple3DProjector::Band {
    UInt8* target = nullptr;
    std::vector<UInt8> own;
};

// The brightest voxel so far of each ray of a grey view along an axis, the plane's columns and rows running along
// the two volume axes across the view: each slice is folded in reading its rows in their own order, and the plane is
// laid on the frame, turned or mirrored as the view wants, once at the end.
struct CSimple3DProjector::RayPlane {
    // The volume axes (0 x, 1 y, 2 z) the rays, the plane's columns and its rows run along; no rays is -1.
    int depthAxis = -1, columnAxis = 0, rowAxis = 1;
    // Rows of rays lie pitch bytes apart; along z, as far apart as the first slice's rows, so that a slice of that
    // layout is merged as one run (the voxels between the rows' ends fall on rays never laid). Made at the first
    // slice.
    long columns = 0, rows = 0, pitch = 0;
    std::vector<UInt8> rays;
    // The slice folded last: met again at the next depth, it gives what it gave there.
    const CGWorld* lastSlice = nullptr;
    long lastRow = -1;

    UInt8* Row(long r) { return rays.data() + r * pitch; }
    // Slice rows 0 ... sliceRows - 1 of the scan (depth step kz) into the rays.
    void Fold(const CGWorld* slice, const Scan& scan, long sliceRows, long kz);

private:
    void FoldAlongZ(const Scan& scan, long sliceRows, long n);
    void FoldAlongY(const Scan& scan, long sliceRows, long n, UInt8* into);
    void FoldAlongX(const Scan& scan, long sliceRows, long n, UInt8* into);
};

void CSimple3DProjector::RayPlane::Fold(const CGWorld* slice, const Scan& scan, long sliceRows, long kz)
{
    if (rays.empty()) {
        const bool everyVoxel = scan.xStep == 1 && scan.yStep == 1;
        pitch = depthAxis == 2 && everyVoxel ? std::max(columns, scan.sourceRowBytes) : columns;
        rays.assign(size_t(pitch) * size_t(rows), 255);
    }
    const long sliceColumns = StepsOf(scan.xLimit, scan.xStep);
    const bool again = slice == lastSlice;
    lastSlice = slice;
    if (depthAxis == 2) {
        // Each slice's voxels lie on rays of their own: a slice twice over adds nothing.
        if (!again)
            FoldAlongZ(scan, std::min(sliceRows, rows), std::min(sliceColumns, columns));
        return;
    }
    if (kz >= rows)
        return;
    const long previous = lastRow;
    lastRow = kz;
    if (again && previous >= 0)
        std::memcpy(Row(kz), Row(previous), size_t(pitch));
    else if (depthAxis == 1)
        FoldAlongY(scan, sliceRows, std::min(sliceColumns, columns), Row(kz));
    else
        FoldAlongX(scan, std::min(sliceRows, columns), sliceColumns, Row(kz));
}

// Slice row y onto plane row y.
void CSimple3DProjector::RayPlane::FoldAlongZ(const Scan& scan, long sliceRows, long n)
{
    const long rowStride = scan.yStep * scan.sourceRowBytes;
    // A slice as wide as the plane, its rows as far apart: what lies between a row's end and the next row falls on
    // the plane's columns never laid.
    if (rowStride == pitch && scan.xStep == 1 && n == columns) {
        const long bytes = (sliceRows - 1) * pitch + n;
        toolbox::ParallelFor(bytes, kVoxelsPerPiece, [&](long begin, long end) {
            MergeGreyRun(Row(0) + begin, scan.source + begin, end - begin);
        });
        return;
    }
    toolbox::ParallelFor(sliceRows, std::max(1L, kVoxelsPerPiece / std::max(n, 1L)), [&](long begin, long end) {
        for (long y = begin; y < end; ++y) {
            const UInt8* from = scan.source + y * rowStride;
            if (scan.xStep == 1)
                MergeGreyRun(Row(y), from, n);
            else
                MergeRun<false>(Row(y), 1, from, scan.xStep, n);
        }
    });
}

// Every slice row onto one plane row.
void CSimple3DProjector::RayPlane::FoldAlongY(const Scan& scan, long sliceRows, long n, UInt8* into)
{
    const long rowStride = scan.yStep * scan.sourceRowBytes;
    // Pieces of whole vectors of columns, each walking down every row.
    const long pieceColumns = kBlockVectors * kWideLanes, pieces = (n + pieceColumns - 1) / pieceColumns;
    toolbox::ParallelFor(pieces, std::max(1L, kVoxelsPerPiece / std::max(sliceRows * pieceColumns, 1L)),
        [&](long begin, long end) {
            const long from = begin * pieceColumns, to = std::min(n, end * pieceColumns);
            if (scan.xStep == 1) {
                MergeGreyRows(into + from, scan.source + from, rowStride, sliceRows, to - from);
                return;
            }
            for (long y = 0; y < sliceRows; ++y)
                MergeRun<false>(into + from, 1, scan.source + y * rowStride + from * scan.xStep, scan.xStep, to - from);
        });
}

// The brightest of each slice row onto one column of a plane row.
void CSimple3DProjector::RayPlane::FoldAlongX(const Scan& scan, long sliceRows, long n, UInt8* into)
{
    const long rowStride = scan.yStep * scan.sourceRowBytes;
    toolbox::ParallelFor(sliceRows, std::max(1L, kVoxelsPerPiece / std::max(n, 1L)), [&](long begin, long end) {
        if (scan.xStep == 1) {
            MergeGreyRowEnds(into + begin, scan.source + begin * rowStride, rowStride, end - begin, n);
            return;
        }
        for (long y = begin; y < end; ++y)
            MergeRun<false>(into + y, 0, scan.source + y * rowStride, scan.xStep, n);
    });
}

CSimple3DProjector::CSimple3DProjector()
{
    SetSubsample(10, 10, 10);
}

C3DMatrix CSimple3DProjector::CentredMatrix(long ax, long ay, long az, double sx, double sy, double sz) const
{
    C3DMatrix matrix;
    matrix.Translate(-(lastColumn / 2), -(lastRow / 2), -(depthExtent / 2));
    matrix.Scale(sx, sy, sz);
    matrix.Rotate(ax, ay, az);
    return matrix;
}

C3DMatrix CSimple3DProjector::ViewMatrix(
    long tx, long ty, long tz, long ax, long ay, long az, double sx, double sy, double sz) const
{
    C3DMatrix matrix = CentredMatrix(ax, ay, az, sx, sy, sz);
    matrix.Translate(0, 0, depthExtent / 2 + kViewDistance);
    matrix.Translate(tx, ty, tz);
    return matrix;
}

short CSimple3DProjector::ProjectOne(CGWorld* theFrame, long tx, long ty, long tz, long ax, long ay, long az, double sx,
    double sy, double sz, CProgress* progress, long progressFrom, long progressTo)
{
    C3DMatrix matrix = ViewMatrix(tx, ty, tz, ax, ay, az, sx, sy, sz);
    // Quarter turns at full size look straight along an axis: the degree factor's rounding would otherwise leave
    // values a hair off whole and set some voxels a pixel aside.
    if (ax % 90 == 0 && ay % 90 == 0 && az % 90 == 0 && sx == 1 && sy == 1 && sz == 1)
        matrix.RoundToWhole();
    return ProjectOneMatrix(theFrame, matrix, progress, progressFrom, progressTo);
}

long CSimple3DProjector::LargestSide() const
{
    return std::max({ lastColumn, lastRow, depthExtent });
}

void CSimple3DProjector::ComputeDepthScale()
{
    const double largest = double(LargestSide());
    const long r = long(std::sqrt(2.0 * largest * largest)) / 2;
    nearDepth = kViewDistance - r;
    depthRange = depthCue ? 2 * r : 0;
}

void CSimple3DProjector::TakeFrame(CGWorld* theFrame)
{
    frame = theFrame;
    frame->GetSize(&frameBounds);
    centreX = (frameBounds.right - frameBounds.left) / 2;
    centreY = (frameBounds.bottom - frameBounds.top) / 2;
    frameBase = frame->GetBaseAddress();
    frameRowBytes = frame->GetRowBytes();
}

std::vector<CSimple3DProjector::Band> CSimple3DProjector::MakeBands() const
{
    const long rows = lastRow / std::max(yStep, 1L) + 1;
    const long voxels = rows * (lastColumn / std::max(xStep, 1L) + 1);
    long count = std::clamp<long>(toolbox::ParallelWorkers(), 1, std::max(rows / kRowsPerBand, 1L));
    // A view along an axis merges a slice faster than the bands' own frames could be copied and folded.
    if (voxels < kVoxelsPerBand || (axisView && !windowing && depthRange == 0))
        count = 1;
    std::vector<Band> bands(static_cast<size_t>(count));
    const size_t bytes = size_t(frameRowBytes) * size_t(frameBounds.bottom - frameBounds.top);
    bands[0].target = reinterpret_cast<UInt8*>(frameBase);
    for (size_t b = 1; b < bands.size(); ++b) {
        bands[b].own.assign(bands[0].target, bands[0].target + bytes);
        bands[b].target = bands[b].own.data();
    }
    return bands;
}

CSimple3DProjector::RayPlane CSimple3DProjector::MakeRayPlane() const
{
    RayPlane plane;
    if (!axisView || windowing || depthRange != 0 || frameDepth != 8)
        return plane;
    int depthAxis = 0;
    for (int axis = 0; axis < 3; ++axis)
        if (view.At(axis, 2) != 0)
            depthAxis = axis;
    plane.columnAxis = depthAxis == 0 ? 1 : 0;
    plane.rowAxis = depthAxis == 2 ? 1 : 2;
    const long counts[3] = { StepsOf(lastColumn, std::max(xStep, 1L)), StepsOf(lastRow, std::max(yStep, 1L)),
        StepsOf(depthExtent, std::max(zStep, 1L)) };
    plane.columns = counts[plane.columnAxis];
    plane.rows = counts[plane.rowAxis];
    if (plane.columns > 0 && plane.rows > 0)
        plane.depthAxis = depthAxis;
    return plane;
}

// The plane is scanned as a slice of its own under the view's matrix with the depth axis taken out: the same
// rows, tiles and cut at the frame's edges as the slices' own.
void CSimple3DProjector::LayRayPlane(const RayPlane& plane) const
{
    if (plane.depthAxis < 0 || plane.rays.empty())
        return;
    const long steps[3] = { std::max(xStep, 1L), std::max(yStep, 1L), std::max(zStep, 1L) };
    Scan scan;
    for (int j = 0; j < 4; ++j) {
        scan.m[0][j] = view.At(plane.columnAxis, j) * double(steps[plane.columnAxis]);
        scan.m[1][j] = view.At(plane.rowAxis, j) * double(steps[plane.rowAxis]);
        scan.m[2][j] = 0;
        scan.m[3][j] = view.At(3, j);
    }
    scan.xLimit = plane.columns;
    scan.centreX = centreX;
    scan.centreY = centreY;
    scan.bounds = frameBounds;
    scan.rowBytes = frameRowBytes;
    scan.source = plane.rays.data();
    scan.sourceRowBytes = plane.pitch;
    ScanAxisRows<false>(scan, reinterpret_cast<UInt8*>(frameBase), 0, plane.rows);
}

bool CSimple3DProjector::ScanSlice(
    const CGWorld* slice, std::vector<Band>& bands, RayPlane& rays, const std::function<bool()>& goOn) const
{
    Rect size;
    slice->GetSize(&size);
    Scan scan;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            scan.m[row][column] = view.At(row, column);
    scan.z = double(currentDepth);
    scan.xStep = std::max(xStep, 1L);
    scan.yStep = std::max(yStep, 1L);
    // A smaller slice than the first is read only inside its own rows.
    scan.xLimit = std::min<long>(lastColumn, size.right - size.left - 1);
    const long yLimit = std::min<long>(lastRow, size.bottom - size.top - 1);
    scan.centreX = centreX;
    scan.centreY = centreY;
    scan.bounds = frameBounds;
    scan.rowBytes = frameRowBytes;
    scan.nearDepth = nearDepth;
    scan.depthRange = depthRange;
    scan.windowMin = windowMinimum;
    scan.windowMax = windowMaximum;
    scan.windowing = windowing;
    scan.source = reinterpret_cast<const UInt8*>(slice->GetBaseAddress());
    scan.sourceRowBytes = slice->GetRowBytes();
    scan.sourceDepth = slice->GetDepth();
    if (scan.xLimit <= 0 || yLimit <= 0 || !scan.source)
        return true;
    const VoxelKind kind = KindOf(slice);
    if (kind == VoxelKind::kIndexed) {
        if (scan.sourceDepth != 1 && scan.sourceDepth != 2 && scan.sourceDepth != 4 && scan.sourceDepth != 8)
            Failure(paramErr, 0);
        TakeColours(slice, scan);
    }
    const long rows = (yLimit + scan.yStep - 1) / scan.yStep;
    if (rays.depthAxis >= 0 && kind == VoxelKind::kGrey8) {
        rays.Fold(slice, scan, rows, currentDepth / std::max(zStep, 1L));
        return true;
    }
    const long count = long(bands.size());
    // Along an axis, a slice of the frame's own kind is merged row by row.
    const bool alongAxis = axisView && !scan.windowing && scan.depthRange == 0
        && (frameDepth == 32 ? kind == VoxelKind::kColour32 : kind == VoxelKind::kGrey8);
    // The rows go in pieces of a few milliseconds' work, so that a large slice does not hold the progress back.
    const long rowVoxels = std::max(StepsOf(scan.xLimit, scan.xStep), 1L);
    const long chunk = std::max(kRowsPerBand, kVoxelsPerChunk / rowVoxels) * count;
    for (long from = 0; from < rows; from += chunk) {
        if (from > 0 && !goOn())
            return false;
        const long span = std::min(chunk, rows - from);
        toolbox::ParallelFor(count, 1, [&](long begin, long end) {
            for (long b = begin; b < end; ++b) {
                const long first = from + span * b / count, last = from + span * (b + 1) / count;
                if (alongAxis && frameDepth == 32)
                    ScanAxisRows<true>(scan, bands[size_t(b)].target, first, last);
                else if (alongAxis)
                    ScanAxisRows<false>(scan, bands[size_t(b)].target, first, last);
                else if (frameDepth == 32)
                    ScanRowsOfKind<true>(kind, scan, bands[size_t(b)].target, first, last);
                else
                    ScanRowsOfKind<false>(kind, scan, bands[size_t(b)].target, first, last);
            }
        });
    }
    return true;
}

void CSimple3DProjector::FoldBands(std::vector<Band>& bands) const
{
    if (bands.size() < 2)
        return;
    const long width = frameBounds.right - frameBounds.left, height = frameBounds.bottom - frameBounds.top;
    toolbox::ParallelFor(height, 16, [&](long begin, long end) {
        for (long v = begin; v < end; ++v) {
            UInt8* into = bands[0].target + v * frameRowBytes;
            for (size_t b = 1; b < bands.size(); ++b) {
                const UInt8* from = bands[b].target + v * frameRowBytes;
                for (long h = 0; h < width; ++h) {
                    if (frameDepth == 8) {
                        into[h] = std::min(into[h], from[h]);
                        continue;
                    }
                    const UInt32 a = toolbox::LoadPixel32(into + 4 * h), c = toolbox::LoadPixel32(from + 4 * h);
                    toolbox::StorePixel32(into + 4 * h,
                        Pixel32(std::max(Red32(a), Red32(c)), std::max(Green32(a), Green32(c)),
                            std::max(Blue32(a), Blue32(c))));
                }
            }
        }
    });
}

short CSimple3DProjector::ScanVolume(
    CProgress* progress, long progressFrom, long progressTo, std::vector<Band>& bands, RayPlane& rays)
{
    UInt64 nextProgress = toolbox::UpTimeMicroseconds();
    UInt32 nextYield = TickCount();
    ClearAbort();
    const long step = std::max(zStep, 1L);
    long z = 0;
    // A report when one is due, where the progress window serves the events; false when it says to stop.
    const auto goOn = [&] {
        if (!progress || toolbox::UpTimeMicroseconds() < nextProgress)
            return true;
        if (!progress->Update(progressFrom + (progressTo - progressFrom) * z / depthExtent))
            return false;
        nextProgress = toolbox::UpTimeMicroseconds() + kProgressInterval;
        return true;
    };
    for (; z < depthExtent; z += step) {
        if (AbortRequested())
            return kStopped;
        const CGWorld* slice = LockSourceGW(z);
        currentDepth = z;
        {
            // A slice that was locked is there to unlock: nothing can fail here.
            ScopeGuard unlock([&] {
                try {
                    UnlockSourceGW(z);
                } catch (...) {
                }
            });
            if (!ScanSlice(slice, bands, rays, goOn))
                return kStopped;
        }
        if (!goOn())
            return kStopped;
        if (yieldInterval != kNeverYield && TickCount() > nextYield) {
            nextYield += yieldInterval;
            CThread::Yield(0);
        }
    }
    return AbortRequested() ? kStopped : 0;
}

short CSimple3DProjector::ProjectOneMatrix(
    CGWorld* theFrame, const C3DMatrix& matrix, CProgress* progress, long progressFrom, long progressTo)
{
    view.Copy(matrix);
    axisView = axisPath && view.IsAxisAligned();
    if (!theFrame)
        Failure(memFullErr, 0);
    frameDepth = theFrame->GetDepth();
    if (frameDepth != 8 && frameDepth != 32)
        Failure(gRB + 1, 0);
    ClearToBlack(theFrame);
    theFrame->Lock();
    ScopeGuard unlock([theFrame] { theFrame->Unlock(); });
    TakeFrame(theFrame);
    ComputeDepthScale();
    std::vector<Band> bands = MakeBands();
    RayPlane rays = MakeRayPlane();
    // What was drawn stays in the frame, also after a stop or a failure.
    ScopeGuard fold([&] {
        FoldBands(bands);
        LayRayPlane(rays);
    });
    return ScanVolume(progress, progressFrom, progressTo, bands, rays);
}

short CSimple3DProjector::ProjectOneStereo(CGWorld* theFrame, long tx, long ty, long tz, long ax, long ay, long az,
    double sx, double sy, double sz, CProgress* progress, long progressFrom, long progressTo, long angle)
{
    if (!theFrame)
        Failure(memFullErr, 0);
    if (theFrame->GetDepth() != 32)
        Failure(gRB + 1, 0);
    const C3DMatrix centred = CentredMatrix(ax, ay, az, sx, sy, sz);
    Rect bounds;
    theFrame->GetSize(&bounds);
    const long half = angle / 2, middle = progressFrom + (progressTo - progressFrom) / 2;
    const long back = depthExtent / 2 + kViewDistance;

    CGWorld left(&bounds, 32, nullptr, 0);
    C3DMatrix leftMatrix = centred;
    leftMatrix.Translate(0, 0, -kViewDistance);
    leftMatrix.Rotate(0, half, 0);
    leftMatrix.Translate(0, 0, kViewDistance);
    leftMatrix.Translate(0, 0, back);
    leftMatrix.Translate(tx, ty, tz);
    if (const short result = ProjectOneMatrix(&left, leftMatrix, progress, progressFrom, middle))
        return result;
    {
        CGWLocker lockEye(left, false), lockFrame(*theFrame, false);
        LayEye(&left, theFrame, false);
    }

    CGWorld right(&bounds, 32, nullptr, 0);
    C3DMatrix rightMatrix = centred;
    rightMatrix.Translate(0, 0, back);
    rightMatrix.Translate(0, 0, -kViewDistance);
    rightMatrix.Rotate(0, 360 - half, 0);
    rightMatrix.Translate(0, 0, kViewDistance);
    rightMatrix.Translate(tx, ty, tz);
    if (const short result = ProjectOneMatrix(&right, rightMatrix, progress, middle, progressTo))
        return result;
    CGWLocker lockEye(right, false), lockFrame(*theFrame, false);
    LayEye(&right, theFrame, true);
    return 0;
}

Point CSimple3DProjector::ProjectWireCoord(long x, long y, long z) const
{
    double turned[3];
    view.Transform(double(x), double(y), double(z), turned);
    Point point;
    point.h = SInt16(long(turned[0]) + centreX);
    point.v = SInt16(long(turned[1]) + centreY);
    return point;
}

void CSimple3DProjector::DrawBox(long x, long y, long e) const
{
    const auto moveTo = [this](long px, long py, long pz) {
        const Point p = ProjectWireCoord(px, py, pz);
        MoveTo(p.h, p.v);
    };
    const auto lineTo = [this](long px, long py, long pz) {
        const Point p = ProjectWireCoord(px, py, pz);
        LineTo(p.h, p.v);
    };
    for (const long depth : { 0L, e }) {
        moveTo(0, 0, depth);
        lineTo(x, 0, depth);
        lineTo(x, y, depth);
        lineTo(0, y, depth);
        lineTo(0, 0, depth);
    }
    const long corners[4][2] = { { 0, 0 }, { x, 0 }, { x, y }, { 0, y } };
    for (const auto& corner : corners) {
        moveTo(corner[0], corner[1], 0);
        lineTo(corner[0], corner[1], e);
    }
}

void CSimple3DProjector::DrawAxes(long x, long y, long e) const
{
    const long length = 4 * LargestSide() / 10;
    TextFace(0);
    TextFont(kGeneva);
    TextSize(kLabelSize);
    const long qx = x / 2, qy = y / 2, qz = e / 2;
    const long ends[3][3] = { { qx + length, qy, qz }, { qx, qy + length, qz }, { qx, qy, qz + length } };
    const unsigned char labels[3][2] = { { 1, 'x' }, { 1, 'y' }, { 1, 'z' } };
    for (int axis = 0; axis < 3; ++axis) {
        const Point from = ProjectWireCoord(qx, qy, qz);
        const Point to = ProjectWireCoord(ends[axis][0], ends[axis][1], ends[axis][2]);
        MoveTo(from.h, from.v);
        LineTo(to.h, to.v);
        Move(3, 3);
        DrawString(labels[axis]);
    }
}

short CSimple3DProjector::ProjectOneWireframe(
    CGWorld* theFrame, long tx, long ty, long tz, long ax, long ay, long az, double sx, double sy, double sz)
{
    if (!theFrame)
        Failure(memFullErr, 0);
    ClearToBlack(theFrame);
    theFrame->Lock();
    ScopeGuard unlock([theFrame] { theFrame->Unlock(); });
    TakeFrame(theFrame);
    view.Copy(ViewMatrix(tx, ty, tz, ax, ay, az, sx, sy, sz));
    GWorldPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    theFrame->SetPortToGW(&savedPort, &savedDevice);
    GWorldPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    PenState pen;
    GetPenState(&pen);
    RGBColor fore, backColour;
    GetForeColor(&fore);
    GetBackColor(&backColour);
    const short font = GetPortTextFont(port), size = GetPortTextSize(port);
    const Style face = GetPortTextFace(port);
    ScopeGuard restore([&] {
        SetPenState(&pen);
        RGBForeColor(&fore);
        RGBBackColor(&backColour);
        TextFont(font);
        TextSize(size);
        TextFace(face);
        SetGWorld(savedPort, savedDevice);
    });
    PenNormal();
    const RGBColor red = { 0xFFFF, 0, 0 }, green = { 0, 0xFFFF, 0 };
    RGBForeColor(&red);
    DrawBox(lastColumn, lastRow, depthExtent);
    RGBForeColor(&green);
    DrawAxes(lastColumn, lastRow, depthExtent);
    return 0;
}
