#include "CImageResampleTool.h"

#include "CBSplineFilter.h"
#include "CBellFilter.h"
#include "CLanczos3Filter.h"
#include "CMitchellFilter.h"
#include "CSimpleFilter.h"
#include "CTriangleFilter.h"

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

// A sum of shares clipped to 0 .. top and truncated; NaN is not above 0 and gives 0.
UInt32 Clipped(double sum, double top)
{
    if (!(sum > 0.0))
        return 0;
    return UInt32(sum > top ? top : sum);
}

// The three pixel kinds: how a share is added and how the sum is stored.
struct Grey8 {
    using Value = UInt8;
    struct Sum {
        double v = 0.0;
    };
    static void Add(Sum& s, Value p, double w) { s.v += double(p) * w; }
    static Value Store(const Sum& s, double) { return Value(Clipped(s.v, 255.0)); }
};

struct Deep16 {
    using Value = UInt16;
    struct Sum {
        double v = 0.0;
    };
    static void Add(Sum& s, Value p, double w) { s.v += double(p) * w; }
    static Value Store(const Sum& s, double top) { return Value(Clipped(s.v, top)); }
};

struct Colour32 {
    using Value = UInt32;
    struct Sum {
        double r = 0.0, g = 0.0, b = 0.0;
    };
    static void Add(Sum& s, Value p, double w)
    {
        s.r += double(toolbox::Red32(p)) * w;
        s.g += double(toolbox::Green32(p)) * w;
        s.b += double(toolbox::Blue32(p)) * w;
    }
    static Value Store(const Sum& s, double)
    {
        return toolbox::Pixel32(Clipped(s.r, 255.0), Clipped(s.g, 255.0), Clipped(s.b, 255.0));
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

bool Inside(const CRect& inner, const Rect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
        && inner.bottom <= outer.bottom;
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
    const Value* first = from.At(srcRect.left, srcRect.top);
    // Each span writes its own destination pixels alone, so the spans are shared out over the processors.
    std::vector<Span> spans;
    ForEachSpanWithin(region, destRect, [&](int v, int left, int right) { spans.push_back({ v, left, right }); });
    toolbox::ParallelFor(long(spans.size()), kSpansPerPiece, [&](long begin, long end) {
        std::vector<typename Kind::Sum> sums;
        for (long i = begin; i < end; ++i) {
            const auto [v, left, right] = spans[size_t(i)];
            Value* out = to.At(left, v);
            const long y = v - destRect.top;
            if (!rows) {
                // Along columns a whole row shares one list: its source rows are added a row at a time, each sum
                // still taking its shares in the list's order.
                sums.assign(size_t(right - left), typename Kind::Sum {});
                for (const CContribution& c : filter[size_t(y)]) {
                    const Value* line = first + long(c.pixel) * from.stride + (left - destRect.left);
                    for (int n = 0; n < right - left; ++n)
                        Kind::Add(sums[size_t(n)], line[n], c.weight);
                }
                for (int n = 0; n < right - left; ++n)
                    out[n] = Kind::Store(sums[size_t(n)], top);
                continue;
            }
            for (int h = left; h < right; ++h, ++out) {
                const long x = h - destRect.left;
                const Value* line = first + y * from.stride;
                typename Kind::Sum sum;
                for (const CContribution& c : filter[size_t(x)])
                    Kind::Add(sum, line[c.pixel], c.weight);
                *out = Kind::Store(sum, top);
            }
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

void CImageResampleTool::ApplyTool8BitGrey(const CGWorld& source, CGWorld& destination, const CRect& sourceRect,
    const CRect& destinationRect, const CRegion& region)
{
    const Rect bounds = IntermediateBounds(sourceRect, destinationRect);
    CGWorld intermediate(&bounds, 8, nullptr, 0);
    ApplyTwoPasses(source, destination, sourceRect, destinationRect, region, intermediate, 255.0);
}

void CImageResampleTool::ApplyTool32BitColour(const CGWorld& source, CGWorld& destination, const CRect& sourceRect,
    const CRect& destinationRect, const CRegion& region)
{
    const Rect bounds = IntermediateBounds(sourceRect, destinationRect);
    CGWorld intermediate(&bounds, 32, nullptr, 0);
    ApplyTwoPasses(source, destination, sourceRect, destinationRect, region, intermediate, 255.0);
}

void CImageResampleTool::ApplyToolDeepGrey(const CGWorld& source, CGWorld& destination, const CRect& sourceRect,
    const CRect& destinationRect, const CRegion& region)
{
    (void)dynamic_cast<const CDeepGrayGWorld&>(source);
    const short type = dynamic_cast<CDeepGrayGWorld&>(destination).GetQuorvexType();
    const Rect bounds = IntermediateBounds(sourceRect, destinationRect);
    CDeepGrayGWorld intermediate(&bounds, type, nullptr, 0);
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
