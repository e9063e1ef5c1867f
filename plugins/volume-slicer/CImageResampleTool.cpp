#include "CImageResampleTool.h"

#include "CBSplineFilter.h"
#include "CBellFilter.h"
#include "CLanczos3Filter.h"
#include "CMitchellFilter.h"
#include "CSimpleFilter.h"
#include "CTriangleFilter.h"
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
#include <vector>

namespace {

constexpr short kGrey8Type = 5;
constexpr short quorvex_mac32bitColourImageType = 8;

// The three pixel kinds: how a row becomes doubles, how a source row is added along columns and how sums are
// stored. Lanes: the doubles of one pixel's sum.
struct Grey8 {
    using Value = UInt8;
    static constexpr long kLanes = 1;
    static void ToDoubles(const Value* row, long count, double* out) { GreyToDoubles(row, count, out); }
    static void Gather(const double* row, const FlatContributions& table, long first, long count, double* sums)
    {
        GatherGreySums(row, table, first, count, sums);
    }
    static void AddRow(const Value* row, double w, long count, double* sums) { AddGreyRow(row, w, count, sums); }
    static void Store(const double* sums, long count, double, Value* out) { StoreGrey(sums, count, out); }
    static void ToLanes(const Value* first, long stride, long count, double* out)
    {
        GreyRowsToLanes(first, stride, count, out);
    }
    static void StoreLanes(const double* sums, long count, double, Value* const* out)
    {
        StoreGreyLanes(sums, count, out);
    }
};

struct Deep16 {
    using Value = UInt16;
    static constexpr long kLanes = 1;
    static void ToDoubles(const Value* row, long count, double* out) { DeepToDoubles(row, count, out); }
    static void Gather(const double* row, const FlatContributions& table, long first, long count, double* sums)
    {
        GatherGreySums(row, table, first, count, sums);
    }
    static void AddRow(const Value* row, double w, long count, double* sums) { AddDeepRow(row, w, count, sums); }
    static void Store(const double* sums, long count, double top, Value* out) { StoreDeep(sums, count, top, out); }
    static void ToLanes(const Value* first, long stride, long count, double* out)
    {
        DeepRowsToLanes(first, stride, count, out);
    }
    static void StoreLanes(const double* sums, long count, double top, Value* const* out)
    {
        StoreDeepLanes(sums, count, top, out);
    }
};

struct Colour32 {
    using Value = UInt32;
    static constexpr long kLanes = kColourLanes;
    static void ToDoubles(const Value* row, long count, double* out) { ColourToDoubles(row, count, out); }
    static void Gather(const double* row, const FlatContributions& table, long first, long count, double* sums)
    {
        GatherLaneSums(row, table, first, count, sums);
    }
    static void AddRow(const Value* row, double w, long count, double* sums) { AddColourRow(row, w, count, sums); }
    static void Store(const double* sums, long count, double, Value* out) { StoreColour(sums, count, out); }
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
// Along columns the sums of a row are made this many pixels at a time, so that they stay in the nearest cache
// while every source row of the list is added.
constexpr long kColumnBlock = 512;

bool Inside(const CRect& inner, const Rect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
        && inner.bottom <= outer.bottom;
}

// Four spans of the same columns on rows that follow each other: grey rows are then summed four side by side.
bool FourRows(const std::vector<Span>& spans, long i, long end)
{
    if (i + kColourLanes > end)
        return false;
    for (long j = 1; j < kColourLanes; ++j) {
        const Span& s = spans[size_t(i + j)];
        if (s.v != spans[size_t(i)].v + j || s.left != spans[size_t(i)].left || s.right != spans[size_t(i)].right)
            return false;
    }
    return true;
}

// Along a row: the row's pixels become doubles once, for all the spans of that row in a piece.
template <class Kind> struct RowPass {
    using Value = typename Kind::Value;
    const Value* first;
    long stride, width, destLeft;
    const FlatContributions& table;
    std::vector<double> row, sums;
    long converted = -1;

    void Run(const Span& span, Value* out, long y, double top)
    {
        if (y != converted) {
            row.resize(size_t(width * Kind::kLanes));
            Kind::ToDoubles(first + y * stride, width, row.data());
            converted = y;
        }
        const long count = span.right - span.left;
        sums.resize(size_t(count * Kind::kLanes));
        Kind::Gather(row.data(), table, span.left - destLeft, count, sums.data());
        Kind::Store(sums.data(), count, top, out);
    }

    // Four grey rows at once, their pixels as the lanes of one row of doubles.
    void RunFour(const Span* four, const Plane<Value>& to, long y, double top)
    {
        row.resize(size_t(width * kColourLanes));
        Kind::ToLanes(first + y * stride, stride, width, row.data());
        converted = -1;
        const long count = four[0].right - four[0].left;
        sums.resize(size_t(count * kColourLanes));
        GatherLaneSums(row.data(), table, four[0].left - destLeft, count, sums.data());
        Value* out[kColourLanes];
        for (long r = 0; r < kColourLanes; ++r)
            out[r] = to.At(four[0].left, four[r].v);
        Kind::StoreLanes(sums.data(), count, top, out);
    }
};

// Along columns a whole row shares one list: its source rows are added a row at a time, block by block, each sum
// still taking its shares in the list's order.
template <class Kind>
void ColumnPass(const typename Kind::Value* first, long stride, const FlatContributions& table, const Span& span,
    long y, long destLeft, typename Kind::Value* out, double top, std::vector<double>& sums)
{
    const UInt32 start = table.start[size_t(y)], count = table.count[size_t(y)];
    for (long left = span.left; left < span.right; left += kColumnBlock) {
        const long n = std::min(kColumnBlock, long(span.right) - left);
        sums.assign(size_t(n * Kind::kLanes), 0.0);
        for (UInt32 k = start; k < start + count; ++k) {
            const auto* line = first + long(table.pixel[k]) * stride + (left - destLeft);
            Kind::AddRow(line, table.weight[k], n, sums.data());
        }
        Kind::Store(sums.data(), n, top, out + (left - span.left));
    }
}

// One pass: each destination pixel of destRect inside region is the sum of the source pixels its list names,
// along the row (rows) or the column of the source rectangle.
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
    // Each span writes its own destination pixels alone, so the spans are shared out over the processors.
    std::vector<Span> spans;
    ForEachSpanWithin(region, destRect, [&](int v, int left, int right) { spans.push_back({ v, left, right }); });
    toolbox::ParallelFor(long(spans.size()), kSpansPerPiece, [&](long begin, long end) {
        RowPass<Kind> rowPass { first, from.stride, srcRect.Width(), destRect.left, table, {}, {} };
        std::vector<double> sums;
        for (long i = begin; i < end; ++i) {
            const Span& span = spans[size_t(i)];
            Value* out = to.At(span.left, span.v);
            const long y = span.v - destRect.top;
            if constexpr (Kind::kLanes == 1) {
                if (rows && FourRows(spans, i, end)) {
                    rowPass.RunFour(&span, to, y, top);
                    i += kColourLanes - 1;
                    continue;
                }
            }
            if (rows)
                rowPass.Run(span, out, y, top);
            else
                ColumnPass<Kind>(first, from.stride, table, span, y, destRect.left, out, top, sums);
        }
    });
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

void CImageResampleTool::CalculateFilterContributions(
    unsigned long sourceSize, unsigned long destinationSize, unsigned long offset, CContributionTable& table)
{
    table.clear();
    const double scale = double(destinationSize) / double(sourceSize);
    const bool shrinking = scale < 1.0; // NaN counts as enlarging
    if (itsFilterMode == kAutoFilter) {
        if (shrinking)
            itsFilter = std::make_unique<CSimpleFilter>();
        else
            itsFilter = std::make_unique<CLanczos3Filter>();
    }
    const double width = shrinking ? GetFilterSize() / scale : GetFilterSize();
    const double fscale = shrinking ? 1.0 / scale : 1.0;
    const long n = long(sourceSize);
    table.reserve(destinationSize);
    for (unsigned long i = 0; i < destinationSize; ++i) {
        CContributionList list;
        const double centre = double(i) / scale;
        const double left = std::ceil(centre - width), right = std::floor(centre + width);
        for (double j = left; n > 0 && j <= right; j += 1.0) {
            const double weight
                = shrinking ? CalcFilterValue((centre - j) / fscale) / fscale : CalcFilterValue(centre - j);
            if (weight == 0.0)
                continue;
            // Mirrored at the edges; a kernel reaching beyond a whole source length past an edge reads the edge.
            long k = std::labs(long(j));
            if (k >= n)
                k = 2 * n - k - 1;
            k = std::clamp(k, 0L, n - 1);
            list.push_back({ UInt32(k + long(offset)), weight });
        }
        table.push_back(std::move(list));
    }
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
    const CRect& destinationRect, const CRegion& region, CGWorld& intermediate, double maxValue)
{
    const CRect tempRect(IntermediateBounds(sourceRect, destinationRect));
    const CRegion whole(tempRect);
    switch (destination.GetQuorvexType()) {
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
    CGWorld& intermediate = IntermediateImage(IntermediateBounds(sourceRect, destinationRect), 8);
    ApplyTwoPasses(source, destination, sourceRect, destinationRect, region, intermediate, 255.0);
}

void CImageResampleTool::ApplyTool32BitColour(const CGWorld& source, CGWorld& destination, const CRect& sourceRect,
    const CRect& destinationRect, const CRegion& region)
{
    CGWorld& intermediate = IntermediateImage(IntermediateBounds(sourceRect, destinationRect), 32);
    ApplyTwoPasses(source, destination, sourceRect, destinationRect, region, intermediate, 255.0);
}

void CImageResampleTool::ApplyToolDeepGrey(const CGWorld& source, CGWorld& destination, const CRect& sourceRect,
    const CRect& destinationRect, const CRegion& region)
{
    (void)dynamic_cast<const CDeepGrayGWorld&>(source);
    const short type = dynamic_cast<CDeepGrayGWorld&>(destination).GetQuorvexType();
    CGWorld& intermediate = IntermediateImage(IntermediateBounds(sourceRect, destinationRect), short(-type));
    ApplyTwoPasses(source, destination, sourceRect, destinationRect, region, intermediate, DeepMaximum(type));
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
