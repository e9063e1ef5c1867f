#include "image/CWandFill.h"

#include "foundation/Failure.h"
#include "image/MagicWand.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/RegionBuilder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace {

constexpr UInt8 kRedBit = 4;
constexpr UInt8 kGreenBit = 2;
constexpr UInt8 kBlueBit = 1;

// The colour tests of one depth: whether the pixel at column x of a row passes. Direct pixels hold three
// components of kBits bits, red highest.
template <typename Pixel, int kBits> struct DirectTest {
    const UInt8* red;
    const UInt8* green;
    const UInt8* blue;
    const bool* channelsMatch;
    bool operator()(const UInt8* row, long x) const
    {
        constexpr UInt32 kMask = (1u << kBits) - 1;
        Pixel value;
        std::memcpy(&value, row + x * long(sizeof value), sizeof value);
        return channelsMatch[red[(value >> (2 * kBits)) & kMask] | green[(value >> kBits) & kMask]
            | blue[value & kMask]];
    }
};

struct Indexed8Test {
    const bool* valueMatches;
    bool operator()(const UInt8* row, long x) const { return valueMatches[row[x]]; }
};

// Depths of 1, 2 and 4 bits: the first pixel of a byte in its high bits.
template <int kDepth> struct PackedTest {
    const bool* valueMatches;
    bool operator()(const UInt8* row, long x) const
    {
        long bit = x * kDepth;
        int shift = 8 - kDepth - int(bit & 7);
        return valueMatches[(row[bit >> 3] >> shift) & ((1 << kDepth) - 1)];
    }
};

// The runs of passing pixels of every row of an area, gathered into the sets that are connected through
// columns shared by runs of neighbouring rows: one sweep down the rows splits each row into runs and joins
// them to the runs they touch in the row above (a union-find whose sets are named by their first run).
// Coordinates count from the top-left of the area; rows are read in order, so the pixels stream through the
// caches once.
template <typename Test> class ConnectedRuns {
public:
    ConnectedRuns(const toolbox::PixelAccess& pixels, const Rect& area, const Test& test)
        : fWidth(area.right - area.left)
        , fRowStarts(size_t(area.bottom - area.top) + 1, 0)
        , fEdges(size_t(fWidth) + 1)
    {
        long firstColumn = area.left - pixels.Bounds().left;
        for (size_t v = 0; v + 1 < fRowStarts.size(); ++v) {
            Split(pixels.RowAddress(area.top + int(v)), firstColumn, test);
            fRowStarts[v + 1] = fRuns.size();
            if (v > 0)
                JoinRows(v);
        }
        NameSets();
    }

    // Adds to builder, top to bottom, the runs of the set that holds column h of row v, moved by (dh, dv).
    void AddSetOf(int h, int v, int dh, int dv, toolbox::RegionBuilder& builder) const
    {
        size_t first = fRowStarts[size_t(v)];
        size_t end = fRowStarts[size_t(v) + 1];
        while (first < end && fRuns[first].right <= h)
            ++first;
        if (first == end || fRuns[first].left > h)
            return;
        UInt32 set = fSet[first];
        for (size_t row = 0; row + 1 < fRowStarts.size(); ++row) {
            bool started = false;
            for (size_t i = fRowStarts[row]; i < fRowStarts[row + 1]; ++i) {
                if (fSet[i] != set)
                    continue;
                if (!started)
                    builder.StartRow(int(row) + dv);
                started = true;
                builder.AddSpan(fRuns[i].left + dh, fRuns[i].right + dh);
            }
        }
    }

private:
    // Map sides are at most kMaxPixelMapSide, so columns fit in 16 bits.
    struct Run {
        UInt16 left;
        UInt16 right;
    };

    // Appends the runs of a row. The columns where passing changes are written without branching on the
    // test, which on a noisy image a branch would guess wrong at every edge.
    void Split(const UInt8* row, long firstColumn, const Test& test)
    {
        size_t count = 0;
        bool previous = false;
        for (int x = 0; x < fWidth; ++x) {
            bool passes = test(row, firstColumn + x);
            fEdges[count] = UInt16(x);
            count += passes != previous;
            previous = passes;
        }
        if (previous)
            fEdges[count++] = UInt16(fWidth);
        for (size_t i = 0; i + 1 < count; i += 2) {
            fSet.push_back(UInt32(fRuns.size()));
            fRuns.push_back({ fEdges[i], fEdges[i + 1] });
        }
    }

    // Joins each run of row v to the runs of row v - 1 it shares a column with, walking both rows together.
    void JoinRows(size_t v)
    {
        size_t above = fRowStarts[v - 1];
        size_t aboveEnd = fRowStarts[v];
        size_t below = aboveEnd;
        size_t belowEnd = fRowStarts[v + 1];
        while (above < aboveEnd && below < belowEnd) {
            const Run& a = fRuns[above];
            const Run& b = fRuns[below];
            if (a.left < b.right && b.left < a.right)
                Join(UInt32(above), UInt32(below));
            // Runs of a row never touch, so the one that ends first can meet nothing further on.
            if (a.right <= b.right)
                ++above;
            if (b.right <= a.right)
                ++below;
        }
    }

    UInt32 Root(UInt32 run)
    {
        while (fSet[run] != run) {
            fSet[run] = fSet[fSet[run]];
            run = fSet[run];
        }
        return run;
    }

    void Join(UInt32 a, UInt32 b)
    {
        UInt32 rootA = Root(a);
        UInt32 rootB = Root(b);
        if (rootA < rootB)
            fSet[rootB] = rootA;
        else
            fSet[rootA] = rootB;
    }

    // Points every run straight at the first run of its set. A set's root is its first run, and every run
    // points to an earlier one, so one pass in order finds each root already resolved.
    void NameSets()
    {
        for (size_t i = 0; i < fSet.size(); ++i)
            fSet[i] = fSet[fSet[i]];
    }

    int fWidth;
    std::vector<size_t> fRowStarts;
    // The columns where the row being split changes between passing and not.
    std::vector<UInt16> fEdges;
    std::vector<Run> fRuns;
    std::vector<UInt32> fSet;
};

bool Inside(const Rect& r, Point p)
{
    return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom;
}

} // namespace

CWandFill::CWandFill(const BitMap* bits, Point seed, unsigned short tolerance, short layerType)
    : fPixels(bits)
    , fSeed(seed)
    , fSeedInMap(fPixels.IsValid() && Inside(fPixels.Bounds(), seed))
{
    if (fSeedInMap)
        BuildTables(tolerance, layerType);
}

void CWandFill::BuildTables(unsigned short tolerance, short layerType)
{
    RGBColor reference = fPixels.ColorOf(fPixels.Get(fSeed.h, fSeed.v));
    if (fPixels.IsDirect()) {
        int bits = fPixels.ComponentBits();
        for (UInt32 c = 0; c < (1u << bits); ++c) {
            UInt16 component = bits == 8 ? toolbox::Expand8(c) : toolbox::Expand5(c);
            fRed[c] = WandComponentMatches(component, reference.red, tolerance) ? kRedBit : 0;
            fGreen[c] = WandComponentMatches(component, reference.green, tolerance) ? kGreenBit : 0;
            fBlue[c] = WandComponentMatches(component, reference.blue, tolerance) ? kBlueBit : 0;
        }
        for (UInt8 c = 0; c < fChannelsMatch.size(); ++c)
            fChannelsMatch[c] = WandChannelsMatch(c & kRedBit, c & kGreenBit, c & kBlueBit, layerType);
    } else {
        for (UInt32 value = 0; value <= fPixels.PixelMask(); ++value)
            fValueMatches[value] = WandColourMatches(fPixels.ColorOf(value), reference, tolerance, layerType);
    }
}

RgnHandle CWandFill::Region(const Rect& area) const
{
    if (!fPixels.IsValid())
        Failure(paramErr, 0);
    Rect clip = fPixels.Bounds();
    clip.left = std::max(clip.left, area.left);
    clip.top = std::max(clip.top, area.top);
    clip.right = std::min(clip.right, area.right);
    clip.bottom = std::min(clip.bottom, area.bottom);
    if (!fSeedInMap || !Inside(clip, fSeed)) {
        RgnHandle empty = NewRgn();
        FailIfNull(empty);
        return empty;
    }
    try {
        return RegionAtDepth(clip);
    } catch (const std::bad_alloc&) {
        Failure(memFullErr, 0);
    }
}

RgnHandle CWandFill::RegionAtDepth(const Rect& clip) const
{
    switch (fPixels.Depth()) {
    case 32:
        return ConnectedRegion(
            clip, DirectTest<UInt32, 8> { fRed.data(), fGreen.data(), fBlue.data(), fChannelsMatch.data() });
    case 16:
        return ConnectedRegion(
            clip, DirectTest<UInt16, 5> { fRed.data(), fGreen.data(), fBlue.data(), fChannelsMatch.data() });
    case 8:
        return ConnectedRegion(clip, Indexed8Test { fValueMatches.data() });
    case 4:
        return ConnectedRegion(clip, PackedTest<4> { fValueMatches.data() });
    case 2:
        return ConnectedRegion(clip, PackedTest<2> { fValueMatches.data() });
    default:
        return ConnectedRegion(clip, PackedTest<1> { fValueMatches.data() });
    }
}

template <typename Test> RgnHandle CWandFill::ConnectedRegion(const Rect& clip, const Test& test) const
{
    ConnectedRuns<Test> runs(fPixels, clip, test);
    toolbox::RegionBuilder builder;
    runs.AddSetOf(fSeed.h - clip.left, fSeed.v - clip.top, clip.left, clip.top, builder);
    toolbox::OwnedRegion region;
    FailIfNull(region.get());
    FailIfOSErr(builder.Finish(region.get()));
    return region.release();
}
