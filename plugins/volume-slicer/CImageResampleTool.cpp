#include "CImageResampleTool.h"

#include "CBSplineFilter.h"
#include "CBellFilter.h"
#include "CLanczos3Filter.h"
#include "CMitchellFilter.h"
#include "CResampleTables.h"
#include "CSimpleFilter.h"
#include "CTriangleFilter.h"
#include "DeepRowRing.h"
#include "DoubleHalfStep.h"
#include "HalfStep.h"
#include "QuarterHalving.h"
#include "ResampleColumns.h"
#include "ResampleRows.h"

#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/ImageKinds.h"
#include "image/RegionSpans.h"
#include "toolbox/base/ParallelFor.h"
#include "toolbox/base/PixelComponents.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace {

constexpr short kGrey8Type = 5;
constexpr short quorvex_mac32bitColourImageType = 8;

// The three pixel kinds: how rows become lanes and lane sums go back into rows along rows, and how source rows
// are summed along columns.
struct Grey8 {
    using Value = UInt8;
    static constexpr long kRows = kGreyRows, kLanes = kGreyLanes;
    static void ToLanes(const Value* const* rows, long count, double* out) { GreyRowsToLanes(rows, count, out); }
    static void StoreLanes(const double* sums, long count, double, Value* const* out)
    {
        StoreGreyLanes(sums, count, out);
    }
    static long StoreLaneSums(
        const double* row, const FlatContributions& table, long first, long count, double, Value* const* out)
    {
        return StoreGreyLaneSums(row, table, first, count, out);
    }
    static void SumRows(const Value* const* rows, const double* w, long count, long width, double, Value* out)
    {
        SumGreyRows(rows, w, count, width, out);
    }
    // Sums of fixed shares: in 16-bit lanes, as far as the sums of pixels up to 255 fit them.
    using Fixed = SInt16;
    static constexpr int kFixedBits = 16;
    static constexpr double kMost = 255.0;
    // Halving row tables summed along each row on its own (HalfStep).
    static constexpr bool kHalves = true;
    // Other row tables' lanes summed two destination pixels at a time, from the shares' pair weights.
    static constexpr bool kPairWeights = true;
    static void ToFixedLanes(const Value* const* rows, long count, Fixed* out)
    {
        GreyRowsToFixedLanes(rows, count, out);
    }
    static void StoreFixedLanes(const Fixed* row, const FlatContributions& table, const FixedShares& shares, long first,
        long count, SInt32, Value* const* out)
    {
        StoreFixedGreyLanes(row, table, shares, first, count, out);
    }
    static void SumFixedRows(
        const Value* const* rows, const SInt32* k, long count, int bits, long width, SInt32, Value* out)
    {
        SumFixedGreyRows(rows, k, count, bits, width, out);
    }
};

struct Deep16 {
    using Value = UInt16;
    static constexpr long kRows = kGreyRows, kLanes = kGreyLanes;
    static void ToLanes(const Value* const* rows, long count, double* out) { DeepRowsToLanes(rows, count, out); }
    static void StoreLanes(const double* sums, long count, double top, Value* const* out)
    {
        StoreDeepLanes(sums, count, top, out);
    }
    static long StoreLaneSums(
        const double* row, const FlatContributions& table, long first, long count, double top, Value* const* out)
    {
        return StoreDeepLaneSums(row, table, first, count, top, out);
    }
    static void SumRows(const Value* const* rows, const double* w, long count, long width, double top, Value* out)
    {
        SumDeepRows(rows, w, count, width, top, out);
    }
    using Fixed = SInt32;
    static constexpr int kFixedBits = 32;
    static constexpr double kMost = 65535.0;
    static constexpr bool kHalves = true;
    static constexpr bool kPairWeights = false;
    static void ToFixedLanes(const Value* const* rows, long count, Fixed* out)
    {
        DeepRowsToFixedLanes(rows, count, out);
    }
    static void StoreFixedLanes(const Fixed* row, const FlatContributions& table, const FixedShares& shares, long first,
        long count, SInt32 top, Value* const* out)
    {
        StoreFixedDeepLanes(row, table, shares, first, count, top, out);
    }
    static void SumFixedRows(
        const Value* const* rows, const SInt32* k, long count, int bits, long width, SInt32 top, Value* out)
    {
        SumFixedDeepRows(rows, k, count, bits, width, top, out);
    }
};

struct Colour32 {
    using Value = UInt32;
    static constexpr long kRows = kColourRows, kLanes = kColourLanes;
    static void ToLanes(const Value* const* rows, long count, double* out) { ColourRowsToLanes(rows, count, out); }
    static void StoreLanes(const double* sums, long count, double, Value* const* out)
    {
        StoreColourLanes(sums, count, out);
    }
    static long StoreLaneSums(
        const double* row, const FlatContributions& table, long first, long count, double, Value* const* out)
    {
        return StoreColourLaneSums(row, table, first, count, out);
    }
    static void SumRows(const Value* const* rows, const double* w, long count, long width, double, Value* out)
    {
        SumColourRows(rows, w, count, width, out);
    }
    // Sums of fixed shares: each component in 16-bit lanes, as grey's.
    using Fixed = SInt16;
    static constexpr int kFixedBits = 16;
    static constexpr double kMost = 255.0;
    static constexpr bool kHalves = false;
    static constexpr bool kPairWeights = false;
    static void ToFixedLanes(const Value* const* rows, long count, Fixed* out)
    {
        ColourRowsToFixedLanes(rows, count, out);
    }
    static void StoreFixedLanes(const Fixed* row, const FlatContributions& table, const FixedShares& shares, long first,
        long count, SInt32, Value* const* out)
    {
        StoreFixedColourLanes(row, table, shares, first, count, out);
    }
    static void SumFixedRows(
        const Value* const* rows, const SInt32* k, long count, int bits, long width, SInt32, Value* out)
    {
        SumFixedColourRows(rows, k, count, bits, width, out);
    }
};

// Pixels of one image addressed from its bounds' top-left corner; the image is locked meanwhile.
template <class Value> struct Plane {
    Value* base;
    long stride; // in pixels
    Rect bounds;
    Value* At(long h, long v) const { return base + (v - bounds.top) * stride + (h - bounds.left); }
};

template <class Value> Plane<Value> PlaneOf(const CGWorld& image)
{
    Plane<Value> plane {};
    image.GetSize(&plane.bounds);
    if constexpr (sizeof(Value) == 2) {
        const auto& deep = dynamic_cast<const CDeepGrayGWorld&>(image);
        plane.base = reinterpret_cast<Value*>(*deep.GetPixels());
        plane.stride = deep.GetDeepRowBytes() / 2;
    } else {
        plane.base = reinterpret_cast<Value*>(image.GetBaseAddress());
        plane.stride = image.GetRowBytes() / long(sizeof(Value));
    }
    return plane;
}

struct Span {
    int v, left, right;
};
constexpr long kSpansPerPiece = 8;
// Along rows the lane sums are made this many destination pixels at a time, so that they stay in the nearest
// cache until they are stored.
constexpr long kChunk = 256;

bool Inside(const CRect& inner, const Rect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
        && inner.bottom <= outer.bottom;
}

// Doubles on a cache line's boundary, kept by each thread for its next rows and passes.
double* ThreadBuffer(int which, long count)
{
    constexpr long kLine = 64 / sizeof(double);
    thread_local std::vector<double> buffers[4];
    std::vector<double>& buffer = buffers[which];
    if (long(buffer.size()) < count + kLine)
        buffer.resize(size_t(count + kLine));
    const auto address = reinterpret_cast<std::uintptr_t>(buffer.data());
    return buffer.data() + (kLine - long(address / sizeof(double) % kLine)) % kLine;
}

// Rows summed side by side along rows: up to kRows spans of the same columns on rows that follow each other.
struct RowGroup {
    long span, rows;
};

std::vector<RowGroup> RowGroups(const std::vector<Span>& spans, long most)
{
    std::vector<RowGroup> groups;
    for (long i = 0; i < long(spans.size());) {
        const Span& s = spans[size_t(i)];
        long n = 1;
        while (n < most && i + n < long(spans.size())) {
            const Span& next = spans[size_t(i + n)];
            if (next.v != s.v + n || next.left != s.left || next.right != s.right)
                break;
            ++n;
        }
        groups.push_back({ i, n });
        i += n;
    }
    return groups;
}

// A group's rows kept as they are where a halving row table sums each row on its own straight from the source, a
// whole row at a time so that it is read from end to end.
template <class Kind> struct KeptRows {
    using Value = typename Kind::Value;
    bool halves = false;
    const Value* rows[Kind::kRows] {};
    long Chunk(long width) const { return halves ? std::max(width, kChunk) : kChunk; }
    // Answers whether it keeps the rows (else they become lanes).
    bool Keep(const Value* const* in)
    {
        if (halves)
            std::copy(in, in + Kind::kRows, rows);
        return halves;
    }
};

// A group's rows as one row of doubles, and the lane sums of a chunk made from it and stored; or, for a deep grey
// halving table (half), each row summed on its own straight from the source.
template <class Kind> class DoubleLanes {
public:
    using Value = typename Kind::Value;
    DoubleLanes(const FlatContributions& table, double top, long width, const DoubleHalfStep* half = nullptr)
        : itsTable(table)
        , itsTop(top)
        , itsWidth(width)
        , itsLanes(half ? nullptr : ThreadBuffer(0, width * Kind::kLanes))
        , itsSums(half ? nullptr : ThreadBuffer(1, kChunk * Kind::kLanes))
        , itsHalf(half)
    {
        itsKept.halves = half != nullptr;
    }
    // How many destination pixels Store makes at a time.
    long Chunk(long width) const { return itsKept.Chunk(width); }
    void Load(const Value* const* rows)
    {
        if (!itsKept.Keep(rows))
            Kind::ToLanes(rows, itsWidth, itsLanes);
    }
    void Store(long first, long count, Value* const* out)
    {
        if constexpr (std::is_same_v<Kind, Deep16>)
            if (itsHalf) {
                const Value* const* rows = itsKept.rows;
                // A group short of kRows rows repeats its last one, to be stored nowhere.
                for (long r = 0; r < Kind::kRows && (r == 0 || rows[r] != rows[r - 1]); ++r)
                    StoreDoubleHalfStepDeep(rows[r], itsWidth, *itsHalf, itsTable, first, count, itsTop, out[r]);
                return;
            }
        const long n = Kind::StoreLaneSums(itsLanes, itsTable, first, count, itsTop, out);
        if (n == count)
            return;
        Value* rest[Kind::kRows];
        for (long r = 0; r < Kind::kRows; ++r)
            rest[r] = out[r] + n;
        GatherLaneSums(itsLanes, Kind::kLanes, itsTable, first + n, count - n, itsSums);
        Kind::StoreLanes(itsSums, count - n, itsTop, rest);
    }

private:
    const FlatContributions& itsTable;
    double itsTop;
    long itsWidth;
    double* itsLanes;
    double* itsSums;
    const DoubleHalfStep* itsHalf;
    KeptRows<Kind> itsKept;
};

// The halving of a deep grey row table of double shares, when it has one.
template <class Kind>
const DoubleHalfStep* DoubleHalfStepFor(const FlatContributions& table, long width, DoubleHalfStep& step)
{
    return std::is_same_v<Kind, Deep16> && DoubleHalfStepOf(table, width, step) ? &step : nullptr;
}

// The same with whole-number lanes and fixed shares, each pixel's sums stored as they are made; or, for a halving
// table (half), each row summed on its own straight from the source.
template <class Kind> class FixedLanes {
public:
    using Value = typename Kind::Value;
    FixedLanes(const FlatContributions& table, const FixedShares& shares, SInt32 top, long width, const HalfStep* half)
        : itsTable(table)
        , itsShares(shares)
        , itsTop(top)
        , itsWidth(width)
        , itsLanes(reinterpret_cast<typename Kind::Fixed*>(ThreadBuffer(0, width * Kind::kLanes)))
        , itsHalf(half)
    {
        itsKept.halves = half != nullptr;
    }
    long Chunk(long width) const { return itsKept.Chunk(width); }
    void Load(const Value* const* rows)
    {
        if (!itsKept.Keep(rows))
            Kind::ToFixedLanes(rows, itsWidth, itsLanes);
    }
    void Store(long first, long count, Value* const* out)
    {
        if constexpr (Kind::kHalves)
            if (itsHalf) {
                for (long r = 0; r < Kind::kRows; ++r) {
                    if constexpr (sizeof(Value) == 1)
                        StoreHalfStepGrey(itsKept.rows[r], *itsHalf, itsTable, itsShares, first, count, out[r]);
                    else
                        StoreHalfStepDeep(itsKept.rows[r], *itsHalf, itsTable, itsShares, first, count, itsTop, out[r]);
                }
                return;
            }
        Kind::StoreFixedLanes(itsLanes, itsTable, itsShares, first, count, itsTop, out);
    }

private:
    const FlatContributions& itsTable;
    const FixedShares& itsShares;
    SInt32 itsTop;
    long itsWidth;
    typename Kind::Fixed* itsLanes;
    const HalfStep* itsHalf;
    KeptRows<Kind> itsKept;
};

// The halving of a kind's fixed row table, when it has one.
template <class Kind>
const HalfStep* HalfStepFor(const FlatContributions& table, const FixedShares& shares, long width, HalfStep& step)
{
    return Kind::kHalves && HalfStepOf(table, shares, width, Kind::kMost, step) ? &step : nullptr;
}

// Along rows: a group's rows become one row of lanes once, a group short of kRows rows repeating its last row
// and storing the repeats nowhere, and its lane sums are made and stored a chunk at a time. makeLanes makes each
// thread's DoubleLanes or FixedLanes.
template <class Kind, class MakeLanes>
void RowPass(const typename Kind::Value* first, long stride, const Plane<typename Kind::Value>& to,
    const std::vector<Span>& spans, const CRect& destRect, const MakeLanes& makeLanes)
{
    using Value = typename Kind::Value;
    const std::vector<RowGroup> groups = RowGroups(spans, Kind::kRows);
    toolbox::ParallelFor(long(groups.size()), 1, [&](long begin, long end) {
        auto lanes = makeLanes();
        const long chunk = lanes.Chunk(destRect.Width());
        auto* nowhere = reinterpret_cast<Value*>(ThreadBuffer(2, chunk));
        for (long g = begin; g < end; ++g) {
            const Span& span = spans[size_t(groups[size_t(g)].span)];
            const long rows = groups[size_t(g)].rows;
            const Value* in[Kind::kRows];
            for (long r = 0; r < Kind::kRows; ++r)
                in[r] = first + (span.v - destRect.top + std::min(r, rows - 1)) * stride;
            lanes.Load(in);
            for (long left = span.left; left < span.right; left += chunk) {
                const long n = std::min(chunk, span.right - left);
                Value* out[Kind::kRows];
                for (long r = 0; r < Kind::kRows; ++r)
                    out[r] = r < rows ? to.At(left, span.v + r) : nowhere;
                lanes.Store(left - destRect.left, n, out);
            }
        }
    });
}

// Along columns a whole row shares one list: the source rows it names are summed across the span by
// sum(rows, start of the list, its count, width, out).
template <class Kind, class Sum>
void ColumnPass(const typename Kind::Value* first, long stride, const Plane<typename Kind::Value>& to,
    const FlatContributions& table, const std::vector<Span>& spans, const CRect& destRect, const Sum& sum)
{
    using Value = typename Kind::Value;
    toolbox::ParallelFor(long(spans.size()), kSpansPerPiece, [&](long begin, long end) {
        std::vector<const Value*> rows;
        for (long i = begin; i < end; ++i) {
            const Span& span = spans[size_t(i)];
            const long y = span.v - destRect.top;
            const UInt32 start = table.start[size_t(y)], count = table.count[size_t(y)];
            rows.resize(count);
            for (UInt32 k = 0; k < count; ++k)
                rows[k] = first + long(table.pixel[start + k]) * stride + (span.left - destRect.left);
            sum(rows.data(), start, long(count), span.right - span.left, to.At(span.left, span.v));
        }
    });
}

// Both passes with whole-number sums when every share of the table is a fixed one and the kind's lanes hold
// the sums (and top is a value of the kind); answers whether they ran.
template <class Kind>
bool RunFixedPass(const typename Kind::Value* first, long stride, long width, const Plane<typename Kind::Value>& to,
    const FlatContributions& table, const std::vector<Span>& spans, const CRect& destRect, bool rows, double top)
{
    using Value = typename Kind::Value;
    if constexpr (Kind::kFixedBits == 0)
        return false;
    else {
        if (!(top >= 0.0 && top <= Kind::kMost))
            return false;
        FixedShares shares = FixedSharesOf(table, false);
        if (!FitsLanes(shares, Kind::kMost, Kind::kFixedBits))
            return false;
        const auto whole = SInt32(std::floor(top));
        HalfStep step;
        const HalfStep* half = rows ? HalfStepFor<Kind>(table, shares, width, step) : nullptr;
        if (Kind::kPairWeights && rows && !half)
            AddPairWeights(shares, table);
        if (rows)
            RowPass<Kind>(first, stride, to, spans, destRect,
                [&] { return FixedLanes<Kind>(table, shares, whole, width, half); });
        else
            ColumnPass<Kind>(first, stride, to, table, spans, destRect,
                [&](const Value* const* in, UInt32 start, long count, long n, Value* out) {
                    Kind::SumFixedRows(in, shares.weight.data() + start, count, shares.bits, n, whole, out);
                });
        return true;
    }
}

// One pass: each destination pixel of destRect inside region is the sum of the source pixels its list names,
// along the row (rows) or the column of the source rectangle. Each span writes its own destination pixels alone,
// so the spans are shared out over the processors.
template <class Kind>
void RunPass(const CGWorld& source, CGWorld& destination, const CRect& srcRect, const CRect& destRect,
    const CRegion& region, const CContributionTable& filter, bool rows, double top)
{
    using Value = typename Kind::Value;
    const Plane<Value> from = PlaneOf<Value>(source), to = PlaneOf<Value>(destination);
    if (!Inside(srcRect, from.bounds))
        Failure(paramErr, 0);
    const long extent = rows ? destRect.Width() : destRect.Height();
    QX_ASSERT(long(filter.size()) >= extent);
    const FlatContributions table = FlattenContributions(filter, std::max(extent, 0L));
    const Value* first = from.At(srcRect.left, srcRect.top);
    std::vector<Span> spans;
    ForEachSpanWithin(region, destRect, [&](int v, int left, int right) { spans.push_back({ v, left, right }); });
    if (RunFixedPass<Kind>(first, from.stride, srcRect.Width(), to, table, spans, destRect, rows, top))
        return;
    DoubleHalfStep step;
    const DoubleHalfStep* half = rows ? DoubleHalfStepFor<Kind>(table, srcRect.Width(), step) : nullptr;
    if (rows)
        RowPass<Kind>(first, from.stride, to, spans, destRect,
            [&] { return DoubleLanes<Kind>(table, top, srcRect.Width(), half); });
    else
        ColumnPass<Kind>(first, from.stride, to, table, spans, destRect,
            [&](const Value* const* in, UInt32 start, long count, long n, Value* out) {
                Kind::SumRows(in, table.weight.data() + start, count, n, top, out);
            });
}

// Destination rows made together in a band: about this many intermediate rows a band on one thread, fewer to give
// every processor a few bands; and the most bytes of intermediate rows a band may take (else the two passes run).
constexpr long kBandRows = 128;
constexpr double kMostBandBytes = 2 << 20;

// Rows top .. bottom - 1 of destRect and the spans on them.
struct Band {
    long top, bottom;
    size_t firstSpan, endSpan;
};

std::vector<Band> BandsOf(const std::vector<Span>& spans, const CRect& destRect, long perBand)
{
    std::vector<Band> out;
    size_t s = 0;
    for (long top = 0; top < destRect.Height(); top += perBand) {
        const long bottom = std::min<long>(top + perBand, destRect.Height());
        const size_t first = s;
        while (s < spans.size() && spans[s].v - destRect.top < bottom)
            ++s;
        if (s > first)
            out.push_back({ top, bottom, first, s });
    }
    return out;
}

// Both tables of a kind with fixed shares, and the rows of a band.
template <class Kind> struct FusedTables {
    const FlatContributions &rowTable, &columnTable;
    const FixedShares &rowShares, &columnShares;
    SInt32 top;
    long perBand;
    const HalfStep* half;
    // Pixels both of whose tables halve by quarters, or null.
    const QuarterHalving<typename Kind::Value>* halving;
};

// The spans of a band summed along columns: the intermediate rows of a span's list found by rowOf(row) and summed
// by sum(rows from the span's left on, start of the list, its count, span).
template <class Row, class RowOf, class Sum>
void SumSpans(const FlatContributions& columnTable, const std::vector<Span>& spans, const Band& band,
    const CRect& destRect, const RowOf& rowOf, const Sum& sum)
{
    std::vector<const Row*> rows;
    for (size_t i = band.firstSpan; i < band.endSpan; ++i) {
        const Span& span = spans[i];
        const long y = span.v - destRect.top;
        const UInt32 start = columnTable.start[size_t(y)], shares = columnTable.count[size_t(y)];
        rows.resize(shares);
        for (UInt32 k = 0; k < shares; ++k)
            rows[k] = rowOf(long(columnTable.pixel[start + k])) + (span.left - destRect.left);
        sum(rows.data(), start, long(shares), span);
    }
}

// One band: the intermediate rows its lists name in columnTable (from lo on) made by lanes into a buffer along rows,
// then its spans summed along columns by sum(rows, start of the list, its count, width, out).
template <class Kind, class Lanes, class Sum>
void RowsThenColumns(const typename Kind::Value* first, long stride, const Plane<typename Kind::Value>& to,
    const FlatContributions& columnTable, Lanes& lanes, const Sum& sum, const std::vector<Span>& spans,
    const Band& band, const CRect& destRect)
{
    using Value = typename Kind::Value;
    const long width = destRect.Width();
    const auto names = columnTable.pixel.begin() + columnTable.start[size_t(band.top)];
    const auto namesEnd = columnTable.pixel.begin() + columnTable.start[size_t(band.bottom - 1)]
        + columnTable.count[size_t(band.bottom - 1)];
    long lo = 0, count = 0;
    if (names != namesEnd) {
        const auto [low, high] = std::minmax_element(names, namesEnd);
        lo = long(*low);
        count = long(*high) - lo + 1;
    }
    auto* buffer = reinterpret_cast<Value*>(ThreadBuffer(3, (count * width * long(sizeof(Value)) + 7) / 8));
    const long chunk = lanes.Chunk(width);
    auto* nowhere = reinterpret_cast<Value*>(ThreadBuffer(2, chunk));
    for (long g = 0; g < count; g += Kind::kRows) {
        const Value* in[Kind::kRows];
        for (long r = 0; r < Kind::kRows; ++r)
            in[r] = first + (lo + std::min(g + r, count - 1)) * stride;
        lanes.Load(in);
        for (long left = 0; left < width; left += chunk) {
            Value* out[Kind::kRows];
            for (long r = 0; r < Kind::kRows; ++r)
                out[r] = g + r < count ? buffer + (g + r) * width + left : nowhere;
            lanes.Store(left, std::min(chunk, width - left), out);
        }
    }
    SumSpans<Value>(
        columnTable, spans, band, destRect, [&](long r) { return buffer + (r - lo) * width; },
        [&](const Value* const* rows, UInt32 start, long shares, const Span& span) {
            sum(rows, start, shares, span.right - span.left, to.At(span.left, span.v));
        });
}

// The same with the fixed shares of both tables.
template <class Kind>
void RowsThenColumns(const typename Kind::Value* first, long stride, long srcWidth,
    const Plane<typename Kind::Value>& to, const FusedTables<Kind>& t, const std::vector<Span>& spans, const Band& band,
    const CRect& destRect)
{
    using Value = typename Kind::Value;
    FixedLanes<Kind> lanes(t.rowTable, t.rowShares, t.top, srcWidth, t.half);
    RowsThenColumns<Kind>(
        first, stride, to, t.columnTable, lanes,
        [&](const Value* const* in, UInt32 start, long count, long n, Value* out) {
            Kind::SumFixedRows(in, t.columnShares.weight.data() + start, count, t.columnShares.bits, n, t.top, out);
        },
        spans, band, destRect);
}

// Whether a kind's pixels can be halved along both axes at once.
template <class Kind>
constexpr bool kHalvesBothWays
    = std::is_same_v<Kind, Grey8> || std::is_same_v<Kind, Deep16> || std::is_same_v<Kind, Colour32>;

// The rows of a band whose column lists halve by quarters made by the halving, the others as any band's.
template <class Kind>
void HalvedBand(const typename Kind::Value* first, long stride, const Plane<typename Kind::Value>& to,
    const FusedTables<Kind>& t, const std::vector<Span>& spans, const Band& band, const CRect& destRect, long srcWidth)
{
    using Value = typename Kind::Value;
    const QuarterHalving<Value>& halving = *t.halving;
    const long lo = std::max(band.top, halving.FirstRow()), hi = std::min(band.bottom, halving.EndRow());
    if (lo >= hi) {
        RowsThenColumns<Kind>(first, stride, srcWidth, to, t, spans, band, destRect);
        return;
    }
    size_t from = band.firstSpan;
    while (from < band.endSpan && spans[from].v - destRect.top < lo)
        ++from;
    size_t end = from;
    while (end < band.endSpan && spans[end].v - destRect.top < hi)
        ++end;
    if (from > band.firstSpan)
        RowsThenColumns<Kind>(first, stride, srcWidth, to, t, spans, { band.top, lo, band.firstSpan, from }, destRect);
    const long width = destRect.Width();
    typename QuarterHalving<Value>::Band rows(halving, first, stride, width);
    std::vector<Value> row;
    long made = -1;
    for (size_t i = from; i < end; ++i) {
        const Span& span = spans[i];
        const long y = span.v - destRect.top;
        if (span.left == destRect.left && span.right == destRect.right) {
            rows.Row(y, to.At(span.left, span.v));
            continue;
        }
        if (made != y) {
            row.resize(size_t(width));
            rows.Row(y, row.data());
            made = y;
        }
        std::copy_n(row.data() + (span.left - destRect.left), span.right - span.left, to.At(span.left, span.v));
    }
    if (end < band.endSpan)
        RowsThenColumns<Kind>(first, stride, srcWidth, to, t, spans, { hi, band.bottom, end, band.endSpan }, destRect);
}

template <class Kind>
void OneBand(const typename Kind::Value* first, long stride, long srcWidth, const Plane<typename Kind::Value>& to,
    const FusedTables<Kind>& t, const std::vector<Span>& spans, const Band& band, const CRect& destRect)
{
    if constexpr (kHalvesBothWays<Kind>)
        if (t.halving) {
            HalvedBand<Kind>(first, stride, to, t, spans, band, destRect, srcWidth);
            return;
        }
    RowsThenColumns<Kind>(first, stride, srcWidth, to, t, spans, band, destRect);
}

// A deep destination's display made again as a resize ends, band by band: each band's rows shown by the thread
// that made them while their values are still in its cache, then the image's rows that no band showed.
class BandDisplay {
public:
    BandDisplay(CDeepGrayGWorld& image, const CRect& destRect)
        : itsImage(image)
        , itsBounds(BoundsOf(image))
        , itsWriter(image, itsBounds)
        , itsTop(destRect.top - itsBounds.top)
        , itsShown(size_t(std::max(0, itsBounds.bottom - itsBounds.top)), 0)
    {
    }
    // Rows top .. bottom - 1 of the destination rectangle, rows no other call shows.
    void Show(long top, long bottom)
    {
        const long from = std::max(0L, itsTop + top), to = std::min(long(itsShown.size()), itsTop + bottom);
        if (from >= to)
            return;
        itsWriter.Rows(from, to, nullptr);
        std::fill(itsShown.begin() + from, itsShown.begin() + to, 1);
    }
    void ShowTheRest()
    {
        const long height = long(itsShown.size());
        for (long row = 0; row < height; ++row) {
            long end = row;
            while (end < height && !itsShown[size_t(end)])
                ++end;
            if (end == row)
                continue;
            Rect area = itsBounds;
            area.top = short(itsBounds.top + row);
            area.bottom = short(itsBounds.top + end);
            itsImage.RefreshDisplay(area);
            row = end;
        }
    }

private:
    static Rect BoundsOf(const CGWorld& image)
    {
        Rect bounds;
        image.GetSize(&bounds);
        return bounds;
    }

    CDeepGrayGWorld& itsImage;
    Rect itsBounds;
    CDeepGrayGWorld::RowWriter itsWriter;
    long itsTop;
    std::vector<char> itsShown;
};

// The bands of perBand rows shared out over the processors, each made by
// oneBand(first source pixel, source stride, destination plane, spans, band).
template <class Kind, class OneBand>
void BandPasses(const CGWorld& source, CGWorld& destination, const CRect& srcRect, const CRect& destRect,
    const CRegion& region, long perBand, const OneBand& oneBand)
{
    using Value = typename Kind::Value;
    CGWLocker sourceLock(source, false);
    CGWLocker destinationLock(destination, false);
    const Plane<Value> from = PlaneOf<Value>(source), to = PlaneOf<Value>(destination);
    if (!Inside(srcRect, from.bounds))
        Failure(paramErr, 0);
    std::vector<Span> spans;
    spans.reserve(size_t(destRect.Height()));
    ForEachSpanWithin(region, destRect, [&](int v, int left, int right) { spans.push_back({ v, left, right }); });
    const std::vector<Band> bands = BandsOf(spans, destRect, perBand);
    const Value* first = from.At(srcRect.left, srcRect.top);
    std::optional<BandDisplay> display;
    if constexpr (std::is_same_v<Kind, Deep16>)
        display.emplace(dynamic_cast<CDeepGrayGWorld&>(destination), destRect);
    toolbox::ParallelFor(long(bands.size()), 1, [&](long begin, long end) {
        for (long b = begin; b < end; ++b) {
            oneBand(first, from.stride, to, spans, bands[size_t(b)]);
            if (display)
                display->Show(bands[size_t(b)].top, bands[size_t(b)].bottom);
        }
    });
    if (display)
        display->ShowTheRest();
}

// Destination rows a band for a column table of lists up to shares long, or 0 where the band's intermediate rows
// would take more than kMostBandBytes.
long RowsPerBand(const CRect& srcRect, long width, long height, long shares, long valueBytes)
{
    const double scale = double(height) / double(srcRect.Height());
    // Rounded up, so that there are no more bands than four a processor: a band more gives ParallelFor more
    // items than pieces, and it would make pieces of two bands, half as many, which balance the threads worse.
    const long mostBands = 4L * long(toolbox::ParallelWorkers());
    const long perBand
        = std::clamp(long(double(kBandRows) * scale), 8L, std::max(8L, (height + mostBands - 1) / mostBands));
    const double bandRows = double(perBand) / scale + double(2 * shares + 2);
    return bandRows * double(width) * double(valueBytes) > kMostBandBytes ? 0 : perBand;
}

// The same, or where a band of those rows would take more than kMostBandBytes, as many rows as fit, so that a wide
// image too is made a band at a time instead of through a whole intermediate image written and read back (and, for
// a new tool, first cleared by the system); 0 where not even a few rows fit.
long FittingRowsPerBand(const CRect& srcRect, long width, long height, long shares, long valueBytes)
{
    if (const long perBand = RowsPerBand(srcRect, width, height, shares, valueBytes))
        return perBand;
    const double scale = double(height) / double(srcRect.Height());
    const double fit = (kMostBandBytes / (double(width) * double(valueBytes)) - double(2 * shares + 2)) * scale;
    return fit >= 8.0 ? long(fit) : 0;
}

// A band of deep grey rows whose row table halves in doubles: the intermediate rows made into a ring as the column
// lists name them, and each span summed from the ring.
void DeepRingBand(const UInt16* first, long stride, long srcWidth, const Plane<UInt16>& to,
    const FlatContributions& rowTable, const FlatContributions& columnTable, const DoubleHalfStep& half, long slots,
    double top, const std::vector<Span>& spans, const Band& band, const CRect& destRect)
{
    DeepRowRing ring(first, stride, srcWidth, rowTable, half, destRect.Width(), slots, top);
    SumSpans<double>(
        columnTable, spans, band, destRect, [&](long r) { return ring.Row(r); },
        [&](const double* const* rows, UInt32 start, long shares, const Span& span) {
            SumDeepDoubleRows(
                rows, columnTable.weight.data() + start, shares, span.right - span.left, top, to.At(span.left, span.v));
        });
}

// Both passes at once in doubles, a band at a time as with fixed shares below: the intermediate rows of a band are
// clipped to top and truncated as those of the intermediate image would be, so these are the same sums of the same
// values as the two passes one after the other, and the same pixels. Answers whether it ran.
template <class Kind>
bool FusedDoublePasses(const CGWorld& source, CGWorld& destination, const CRect& srcRect, const CRect& destRect,
    const CRegion& region, const FlatContributions& rowTable, const FlatContributions& columnTable, double top)
{
    using Value = typename Kind::Value;
    const long perBand = FittingRowsPerBand(
        srcRect, destRect.Width(), destRect.Height(), long(columnTable.shares), long(sizeof(Value)));
    if (perBand == 0)
        return false;
    const long srcWidth = srcRect.Width();
    DoubleHalfStep step;
    const DoubleHalfStep* half = DoubleHalfStepFor<Kind>(rowTable, srcWidth, step);
    if constexpr (std::is_same_v<Kind, Deep16>) {
        const long slots = half ? DeepRowRing::SlotsFor(columnTable) : 0;
        if (half && double(slots) * double(destRect.Width()) * sizeof(double) <= kMostBandBytes) {
            BandPasses<Kind>(source, destination, srcRect, destRect, region, perBand,
                [&](const Value* first, long stride, const Plane<Value>& to, const std::vector<Span>& spans,
                    const Band& band) {
                    DeepRingBand(
                        first, stride, srcWidth, to, rowTable, columnTable, *half, slots, top, spans, band, destRect);
                });
            return true;
        }
    }
    BandPasses<Kind>(source, destination, srcRect, destRect, region, perBand,
        [&](const Value* first, long stride, const Plane<Value>& to, const std::vector<Span>& spans, const Band& band) {
            DoubleLanes<Kind> lanes(rowTable, top, srcWidth, half);
            RowsThenColumns<Kind>(
                first, stride, to, columnTable, lanes,
                [&](const Value* const* in, UInt32 start, long count, long n, Value* out) {
                    Kind::SumRows(in, columnTable.weight.data() + start, count, n, top, out);
                },
                spans, band, destRect);
        });
    return true;
}

// Both passes at once where both tables have fixed shares, a band of destination rows at a time: the rows of the
// intermediate image a band's lists name are made into a buffer of the thread's own and summed along columns while
// they are still in cache, instead of the whole intermediate image being written and read again. The same sums of
// the same values, so the same pixels. Answers whether it ran.
template <class Kind>
bool FusedFixedPasses(CImageResampleTool& tool, const CGWorld& source, CGWorld& destination, const CRect& srcRect,
    const CRect& destRect, const CRegion& region, double top)
{
    using Value = typename Kind::Value;
    if constexpr (Kind::kFixedBits == 0)
        return false;
    else {
        const long width = destRect.Width(), height = destRect.Height();
        if (!(top >= 0.0 && top <= Kind::kMost) || srcRect.Width() <= 0 || srcRect.Height() <= 0 || width <= 0
            || height <= 0)
            return false;
        CResampleTables& made = tool.TablesFor(srcRect.Width(), srcRect.Height(), width, height);
        const FlatContributions &rowTable = made.RowTable(), &columnTable = made.ColumnTable();
        FixedShares& rowShares = made.RowShares();
        const FixedShares& columnShares = made.ColumnShares();
        if (!FitsLanes(rowShares, Kind::kMost, Kind::kFixedBits)
            || !FitsLanes(columnShares, Kind::kMost, Kind::kFixedBits))
            return FusedDoublePasses<Kind>(source, destination, srcRect, destRect, region, rowTable, columnTable, top);
        const long perBand = RowsPerBand(srcRect, width, height, long(columnTable.shares), long(sizeof(Value)));
        if (perBand == 0)
            return false;
        HalfStep step;
        const HalfStep* half = HalfStepFor<Kind>(rowTable, rowShares, srcRect.Width(), step);
        if (Kind::kPairWeights && !half)
            AddPairWeights(rowShares, rowTable);
        QuarterHalving<Value> halving;
        bool halves = false;
        if constexpr (kHalvesBothWays<Kind>)
            halves = (std::is_same_v<Kind, Deep16> || top == Kind::kMost)
                && QuarterHalving<Value>::Of(rowTable, rowShares, columnTable, columnShares, srcRect.Width(),
                    srcRect.Height(), halving, SInt32(std::floor(top)));
        const FusedTables<Kind> tables { rowTable, columnTable, rowShares, columnShares, SInt32(std::floor(top)),
            perBand, half, halves ? &halving : nullptr };
        const long srcWidth = srcRect.Width();
        BandPasses<Kind>(source, destination, srcRect, destRect, region, perBand,
            [&](const Value* first, long stride, const Plane<Value>& to, const std::vector<Span>& spans,
                const Band& band) { OneBand<Kind>(first, stride, srcWidth, to, tables, spans, band, destRect); });
        return true;
    }
}

double DeepMaximum(short type)
{
    return type == 16 ? 65535.0 : double((1L << type) - 1);
}

} // namespace

CImageResampleTool::CImageResampleTool() = default;

CImageResampleTool::~CImageResampleTool() = default;

void CImageResampleTool::SetFilter(CFilterMode mode, CResampleFilter* custom)
{
    itsTables.reset();
    itsFilter.reset();
    itsFilterMode = mode;
    switch (mode) {
    case kSimpleFilter:
        itsFilter = std::make_unique<CSimpleFilter>();
        break;
    case kTriangleFilter:
        itsFilter = std::make_unique<CTriangleFilter>();
        break;
    case kBellFilter:
        itsFilter = std::make_unique<CBellFilter>();
        break;
    case kBSplineFilter:
        itsFilter = std::make_unique<CBSplineFilter>();
        break;
    case kMitchellFilter:
        itsFilter = std::make_unique<CMitchellFilter>();
        break;
    case kLanczos3Filter:
        itsFilter = std::make_unique<CLanczos3Filter>();
        break;
    case kCustomFilter: {
        CResampleFilter* aFilter = custom;
        QX_ASSERT(aFilter);
        itsFilter.reset(aFilter);
        break;
    }
    default:
        itsFilterMode = kAutoFilter;
        break;
    }
}

double CImageResampleTool::GetFilterSize() const
{
    QX_ASSERT(itsFilter);
    return itsFilter->GetSize();
}

double CImageResampleTool::CalcFilterValue(double x) const
{
    QX_ASSERT(itsFilter);
    return itsFilter->GetValue(x);
}

void CImageResampleTool::CalculateXFilterContributions(
    unsigned long sourceSize, unsigned long destinationSize, unsigned long offset, CContributionTable& table)
{
    CalculateFilterContributions(sourceSize, destinationSize, offset, table);
}

void CImageResampleTool::CalculateYFilterContributions(
    unsigned long sourceSize, unsigned long destinationSize, unsigned long offset, CContributionTable& table)
{
    CalculateFilterContributions(sourceSize, destinationSize, offset, table);
}

namespace {

// Lists are reserved up to this many shares ahead; longer ones (a tiny destination of a huge source) grow as they go.
constexpr double kMostReserved = 4096.0;

} // namespace

void CImageResampleTool::ChooseAutoFilter(unsigned long sourceSize, unsigned long destinationSize)
{
    if (itsFilterMode != kAutoFilter)
        return;
    // NaN counts as enlarging.
    if (double(destinationSize) / double(sourceSize) < 1.0)
        itsFilter = std::make_unique<CSimpleFilter>();
    else
        itsFilter = std::make_unique<CLanczos3Filter>();
}

namespace {

// The kernel's weights for the last two lists asked, each by the distances from its centre to its source pixels
// that gave them: a resize by a whole ratio (halving, doubling) asks the same distances list after list, and a
// kernel of the tool's own gives the same weights for the same distances. Each list's shares other than 0 are kept
// by their places in it too, so that a list made again skips its zeros at once.
class KernelMemo {
public:
    static constexpr long kMostShares = 16;

    struct Entry {
        long count = -1;
        // centre - left, where every distance of the list is exact (Exact).
        double phase = NAN;
        double distance[kMostShares];
        double weight[kMostShares];
        // The shares other than 0: their places in the list and their weights.
        long shares = 0;
        long place[kMostShares];
        double share[kMostShares];
    };

    explicit KernelMemo(double reach)
        : itsReach(reach)
    {
    }

    // The list of count pixels from left on about centre, or null where none is kept.
    const Entry* Find(double centre, double left, long count)
    {
        const double phase = Exact(centre) ? centre - left : NAN;
        for (Entry& entry : itsEntries) {
            if (entry.count != count)
                continue;
            // Both lists' distances are the exact phase - t: equal phases give equal distances.
            if (!std::isnan(phase) && !std::isnan(entry.phase)) {
                if (entry.phase == phase)
                    return &entry;
                continue;
            }
            long t = 0;
            while (t < count && entry.distance[t] == centre - (left + double(t)))
                ++t;
            if (t == count) {
                // Its distances are this list's, exact where this list's are.
                if (!std::isnan(phase))
                    entry.phase = phase;
                return &entry;
            }
        }
        return nullptr;
    }
    // Keeps the weights weightOf(distance) of such a list, in place of the older one kept, and answers them.
    template <class WeightOf> const Entry* Keep(double centre, double left, long count, const WeightOf& weightOf)
    {
        Entry& entry = itsEntries[itsNext];
        itsNext = 1 - itsNext;
        entry.count = count;
        entry.phase = Exact(centre) ? centre - left : NAN;
        entry.shares = 0;
        for (long t = 0; t < count; ++t) {
            entry.distance[t] = centre - (left + double(t));
            entry.weight[t] = weightOf(entry.distance[t]);
            if (entry.weight[t] != 0.0) {
                entry.place[entry.shares] = t;
                entry.share[entry.shares++] = entry.weight[t];
            }
        }
        return &entry;
    }

private:
    // Whether centre - j is exact for every whole j within the reach of centre: both are whole multiples of the
    // ulp of centre (at most 1 below 2^52), and so is their difference, which is less than centre and so less than
    // 2^53 of those ulps.
    bool Exact(double centre) const { return centre >= itsReach + 1.0 && centre < 0x1p52; }

    double itsReach;
    Entry itsEntries[2];
    int itsNext = 0;
};

} // namespace

double CImageResampleTool::KernelReach(unsigned long sourceSize, unsigned long destinationSize) const
{
    const double scale = double(destinationSize) / double(sourceSize);
    // NaN counts as enlarging.
    return scale < 1.0 ? GetFilterSize() / scale : GetFilterSize();
}

template <class List, class Share>
void CImageResampleTool::EachShare(unsigned long sourceSize, unsigned long destinationSize, unsigned long offset,
    unsigned long from, unsigned long to, const List& list, const Share& share) const
{
    const double scale = double(destinationSize) / double(sourceSize);
    const bool shrinking = scale < 1.0; // NaN counts as enlarging
    const double width = KernelReach(sourceSize, destinationSize);
    const double fscale = shrinking ? 1.0 / scale : 1.0;
    const long n = long(sourceSize);
    const auto weightOf = [&](double distance) {
        return shrinking ? CalcFilterValue(distance / fscale) / fscale : CalcFilterValue(distance);
    };
    // Mirrored at the edges; a kernel reaching beyond a whole source length past an edge reads the edge.
    const auto shareOf = [&](double j, double weight) {
        long k = std::labs(long(j));
        if (k >= n)
            k = 2 * n - k - 1;
        k = std::clamp(k, 0L, n - 1);
        share(UInt32(k + long(offset)), weight);
    };
    // A custom kernel may answer differently from one call to the next.
    const bool memoise = itsFilterMode != kCustomFilter;
    KernelMemo memo(width);
    for (unsigned long i = from; i < to; ++i) {
        const double centre = double(i) / scale;
        const double left = std::ceil(centre - width), right = std::floor(centre + width);
        list(i, n > 0 && right >= left ? std::min(right - left + 1.0, kMostReserved) : 0.0);
        if (n <= 0 || !(right >= left))
            continue;
        const double count = right - left + 1.0;
        if (memoise && count <= double(KernelMemo::kMostShares)) {
            const long m = long(count);
            const KernelMemo::Entry* kept = memo.Find(centre, left, m);
            if (!kept)
                kept = memo.Keep(centre, left, m, weightOf);
            if (left >= 0.0 && right < double(n)) {
                // Inside the source: nothing to mirror.
                const long first = long(left) + long(offset);
                for (long k = 0; k < kept->shares; ++k)
                    share(UInt32(first + kept->place[k]), kept->share[k]);
            } else {
                for (long k = 0; k < kept->shares; ++k)
                    shareOf(left + double(kept->place[k]), kept->share[k]);
            }
            continue;
        }
        for (double j = left; j <= right; j += 1.0)
            if (const double weight = weightOf(centre - j); weight != 0.0)
                shareOf(j, weight);
    }
}

void CImageResampleTool::CalculateFilterContributions(
    unsigned long sourceSize, unsigned long destinationSize, unsigned long offset, CContributionTable& table)
{
    table.clear();
    ChooseAutoFilter(sourceSize, destinationSize);
    table.reserve(destinationSize);
    EachShare(
        sourceSize, destinationSize, offset, 0, destinationSize,
        [&](unsigned long, double most) {
            // One allocation a list instead of one for each doubling of it.
            table.emplace_back().reserve(size_t(most));
        },
        [&](UInt32 pixel, double weight) {
            table.back().push_back({ pixel, weight });
        });
}

namespace {

// Destination pixels whose lists a thread makes at a time where a table is made on several.
constexpr long kListsPerPiece = 128;
// Shares reserved ahead for a table made on the calling thread; a larger one grows as it goes.
constexpr double kMostReservedShares = 1 << 16;

} // namespace

FlatContributions CImageResampleTool::FlatFilterContributions(unsigned long sourceSize, unsigned long destinationSize)
{
    ChooseAutoFilter(sourceSize, destinationSize);
    const long extent = long(destinationSize);
    FlatContributions flat;
    flat.start.resize(destinationSize);
    flat.count.resize(destinationSize);
    const auto lists = [&](long begin, long end, const auto& list, const auto& share) {
        EachShare(sourceSize, destinationSize, 0, (unsigned long)begin, (unsigned long)end, list, share);
    };
    if (itsFilterMode == kCustomFilter) {
        // A custom kernel is asked on the calling thread only, and once a place.
        const double most = double(extent) * (2.0 * KernelReach(sourceSize, destinationSize) + 1.0);
        flat.pixel.reserve(size_t(most <= kMostReservedShares ? most : kMostReservedShares));
        flat.weight.reserve(flat.pixel.capacity());
        UInt32* count = nullptr;
        lists(
            0, extent,
            [&](unsigned long i, double) {
                flat.start[i] = UInt32(flat.pixel.size());
                *(count = &flat.count[i]) = 0;
            },
            [&](UInt32 pixel, double weight) {
                flat.pixel.push_back(pixel);
                flat.weight.push_back(weight);
                ++*count;
            });
        PadContributions(flat);
        return flat;
    }
    // The tool's own kernels are functions of x alone that any thread may ask: each list is counted first, then
    // made where the counts put it and padded, on several threads. Asking the kernel twice costs less than a vector
    // for each piece, whose memory every thread would fault in anew.
    toolbox::ParallelFor(extent, kListsPerPiece, [&](long begin, long end) {
        UInt32* count = nullptr;
        lists(
            begin, end, [&](unsigned long i, double) { *(count = &flat.count[i]) = 0; },
            [&](UInt32, double) { ++*count; });
    });
    UInt32 total = 0;
    for (long i = 0; i < extent; ++i) {
        flat.start[size_t(i)] = total;
        total += flat.count[size_t(i)];
    }
    flat.pixel.resize(total);
    flat.weight.resize(total);
    SizePaddedLists(flat);
    flat.reach = toolbox::ParallelReduce(
        extent, kListsPerPiece, 0.0,
        [&](long begin, long end) {
            UInt32 at = 0;
            lists(
                begin, end, [&](unsigned long i, double) { at = flat.start[i]; },
                [&](UInt32 pixel, double weight) {
                    flat.pixel[at] = pixel;
                    flat.weight[at++] = weight;
                });
            double most = 0;
            for (long i = begin; i < end; ++i)
                most = LargerReach(most, PadList(flat, i));
            return most;
        },
        LargerReach);
    return flat;
}

CResampleTables& CImageResampleTool::TablesFor(long sourceWidth, long sourceHeight, long width, long height)
{
    // A subclass may make other tables each time, and a custom kernel may change under the tool.
    const bool own = typeid(*this) == typeid(CImageResampleTool);
    if (own && itsFilterMode != kCustomFilter && itsTables
        && itsTables->IsFor(sourceWidth, sourceHeight, width, height))
        return *itsTables;
    itsTables.reset();
    itsTables = std::make_unique<CResampleTables>(*this, sourceWidth, sourceHeight, width, height, own);
    return *itsTables;
}

void CImageResampleTool::ApplyTool(const CGWorld& srcImage, CGWorld& destImage, const CRect& sourceRect,
    const CRect& destinationRect, const CRegion* region)
{
    QX_ASSERT((srcImage.GetQuorvexType() == quorvex_mac32bitColourImageType) || Is8BitGrayGW(&srcImage)
        || IsDeepGrayGW(&srcImage));
    if (EqualRect(&sourceRect, &destinationRect)) {
        CGWLocker sourceLock(srcImage, false);
        CGWLocker destinationLock(destImage, false);
        srcImage.CopyOut(&destImage, &sourceRect, &destinationRect, 0, nullptr);
        return;
    }
    Rect bounds;
    destImage.GetSize(&bounds);
    CRegion area(bounds);
    if (region)
        area.SectWith(*region);
    QX_ASSERT(srcImage.GetQuorvexType() == destImage.GetQuorvexType());
    const short type = destImage.GetQuorvexType();
    if (type == kGrey8Type)
        ApplyTool8BitGrey(srcImage, destImage, sourceRect, destinationRect, area);
    else if (type == quorvex_mac32bitColourImageType)
        ApplyTool32BitColour(srcImage, destImage, sourceRect, destinationRect, area);
    else if ((type >= 9 && type <= 14) || type == 16)
        ApplyToolDeepGrey(srcImage, destImage, sourceRect, destinationRect, area);
    else
        QX_ASSERT(0);
}

namespace {

// The intermediate image's bounds: the destination rectangle with the source's height.
Rect IntermediateBounds(const CRect& sourceRect, const CRect& destinationRect)
{
    Rect r = destinationRect;
    r.bottom = short(r.top + sourceRect.Height());
    return r;
}

} // namespace

void CImageResampleTool::ApplyTwoPasses(const CGWorld& source, CGWorld& destination, const CRect& sourceRect,
    const CRect& destinationRect, const CRegion& region, short intermediateKind, double maxValue)
{
    const CRect tempRect(IntermediateBounds(sourceRect, destinationRect));
    const CRegion whole(tempRect);
    const short type = destination.GetQuorvexType();
    if (type == kGrey8Type
            ? FusedFixedPasses<Grey8>(*this, source, destination, sourceRect, destinationRect, region, maxValue)
            : type == quorvex_mac32bitColourImageType
            ? FusedFixedPasses<Colour32>(*this, source, destination, sourceRect, destinationRect, region, maxValue)
            : FusedFixedPasses<Deep16>(*this, source, destination, sourceRect, destinationRect, region, maxValue))
        return;
    // Made only now: the passes at once need none, and a new one would be cleared for nothing.
    CGWorld& intermediate = IntermediateImage(tempRect, intermediateKind);
    switch (type) {
    case kGrey8Type:
        HResample8BitGrey(source, intermediate, sourceRect, tempRect, whole);
        VResample8BitGrey(intermediate, destination, tempRect, destinationRect, region);
        break;
    case quorvex_mac32bitColourImageType:
        HResample32BitColour(source, intermediate, sourceRect, tempRect, whole);
        VResample32BitColour(intermediate, destination, tempRect, destinationRect, region);
        break;
    default:
        HResampleDeepGrey(source, intermediate, sourceRect, tempRect, whole, maxValue);
        VResampleDeepGrey(intermediate, destination, tempRect, destinationRect, region, maxValue);
        break;
    }
}

CGWorld& CImageResampleTool::IntermediateImage(const Rect& bounds, short kind)
{
    if (!itsIntermediate || kind != itsIntermediateKind || !EqualRect(&bounds, &itsIntermediateBounds)) {
        itsIntermediate.reset();
        if (kind < 0)
            itsIntermediate = std::make_unique<CDeepGrayGWorld>(&bounds, short(-kind), nullptr, 0);
        else
            itsIntermediate = std::make_unique<CGWorld>(&bounds, kind, nullptr, 0);
        itsIntermediateKind = kind;
        itsIntermediateBounds = bounds;
    }
    return *itsIntermediate;
}

void CImageResampleTool::ApplyTool8BitGrey(const CGWorld& source, CGWorld& destination, const CRect& sourceRect,
    const CRect& destinationRect, const CRegion& region)
{
    ApplyTwoPasses(source, destination, sourceRect, destinationRect, region, 8, 255.0);
}

void CImageResampleTool::ApplyTool32BitColour(const CGWorld& source, CGWorld& destination, const CRect& sourceRect,
    const CRect& destinationRect, const CRegion& region)
{
    ApplyTwoPasses(source, destination, sourceRect, destinationRect, region, 32, 255.0);
}

void CImageResampleTool::ApplyToolDeepGrey(const CGWorld& source, CGWorld& destination, const CRect& sourceRect,
    const CRect& destinationRect, const CRegion& region)
{
    (void)dynamic_cast<const CDeepGrayGWorld&>(source);
    const short type = dynamic_cast<CDeepGrayGWorld&>(destination).GetQuorvexType();
    ApplyTwoPasses(source, destination, sourceRect, destinationRect, region, short(-type), DeepMaximum(type));
}

namespace {

// Both images locked and the pass's table made once, for one pass of one pixel kind.
template <class Kind>
void LockedPass(CImageResampleTool& tool, const CGWorld& source, CGWorld& destination, const CRect& srcRect,
    const CRect& destRect, const CRegion& region, bool rows, double top)
{
    CGWLocker sourceLock(source, false);
    CGWLocker destinationLock(destination, false);
    CContributionTable filter;
    if (rows) {
        QX_ASSERT(destRect.Height() == srcRect.Height());
        tool.CalculateXFilterContributions((unsigned long)std::max<long>(srcRect.Width(), 0),
            (unsigned long)std::max<long>(destRect.Width(), 0), 0, filter);
    } else {
        QX_ASSERT(destRect.Width() == srcRect.Width());
        tool.CalculateYFilterContributions((unsigned long)std::max<long>(srcRect.Height(), 0),
            (unsigned long)std::max<long>(destRect.Height(), 0), 0, filter);
    }
    RunPass<Kind>(source, destination, srcRect, destRect, region, filter, rows, top);
}

} // namespace

void CImageResampleTool::HResample8BitGrey(const CGWorld& source, CGWorld& destination, const CRect& sourceRect,
    const CRect& destinationRect, const CRegion& region)
{
    LockedPass<Grey8>(*this, source, destination, sourceRect, destinationRect, region, true, 255.0);
}

void CImageResampleTool::VResample8BitGrey(const CGWorld& source, CGWorld& destination, const CRect& sourceRect,
    const CRect& destinationRect, const CRegion& region)
{
    LockedPass<Grey8>(*this, source, destination, sourceRect, destinationRect, region, false, 255.0);
}

void CImageResampleTool::HResampleDeepGrey(const CGWorld& source, CGWorld& destination, const CRect& sourceRect,
    const CRect& destinationRect, const CRegion& region, double maxValue)
{
    LockedPass<Deep16>(*this, source, destination, sourceRect, destinationRect, region, true, maxValue);
}

void CImageResampleTool::VResampleDeepGrey(const CGWorld& source, CGWorld& destination, const CRect& sourceRect,
    const CRect& destinationRect, const CRegion& region, double maxValue)
{
    LockedPass<Deep16>(*this, source, destination, sourceRect, destinationRect, region, false, maxValue);
    dynamic_cast<CDeepGrayGWorld&>(destination).DeepBufferToGWorld();
}

void CImageResampleTool::HResample32BitColour(const CGWorld& source, CGWorld& destination, const CRect& sourceRect,
    const CRect& destinationRect, const CRegion& region)
{
    LockedPass<Colour32>(*this, source, destination, sourceRect, destinationRect, region, true, 255.0);
}

void CImageResampleTool::VResample32BitColour(const CGWorld& source, CGWorld& destination, const CRect& sourceRect,
    const CRect& destinationRect, const CRegion& region)
{
    LockedPass<Colour32>(*this, source, destination, sourceRect, destinationRect, region, false, 255.0);
}
