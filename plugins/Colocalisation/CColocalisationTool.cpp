#include "CColocalisationTool.h"

#include "foundation/CRect.h"
#include "foundation/Failure.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CRegionTester.h"
#include "imageops/ImagePixels.h"
#include "toolbox/base/PixelComponents.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using toolbox::Blue32;
using toolbox::Green32;
using toolbox::Pixel32;
using toolbox::Red32;

namespace {

constexpr UInt32 kWhite = 0x00FFFFFF;
constexpr short kGreyFlag = 0x80;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The tint of selected pixels in the preview: about half-way between the pixel and the overlay colour.
constexpr UInt32 kTintWeight = 0x7F7F;

// The rows of an 8-bit image: colour-table indexes, intensity 255 - index.
struct IndexRows {
    const UInt8* base;
    long rowBytes;
    const UInt8* Row(long r) const { return base + r * rowBytes; }
    static UInt32 At(const UInt8* row, long c) { return 255u - row[c]; }
};

// The rows of a deep grey image: the intensities themselves.
struct DeepRows {
    const UInt16* base;
    long width;
    const UInt16* Row(long r) const { return base + r * width; }
    static UInt32 At(const UInt16* row, long c) { return row[c]; }
};

IndexRows IndexRowsOf(const CGWorld& image)
{
    return { reinterpret_cast<const UInt8*>(image.GetBaseAddress()), image.GetRowBytes() };
}

DeepRows DeepRowsOf(const CGWorld& image)
{
    const auto& deep = static_cast<const CDeepGrayGWorld&>(image);
    return { imageops::DeepValuesOf(deep), imageops::SizeOf(deep).width };
}

const CDeepGrayGWorld* AsDeep(const CGWorld& image)
{
    return dynamic_cast<const CDeepGrayGWorld*>(&image);
}

inline UInt32 ChannelMax(UInt32 a, UInt32 b)
{
    return Pixel32(std::max(Red32(a), Red32(b)), std::max(Green32(a), Green32(b)), std::max(Blue32(a), Blue32(b)));
}

// The first and one past the last of the n source cells that output cell i of m covers; at least one.
std::pair<long, long> CoveredCells(long i, long m, long n)
{
    const long first = i * n / m;
    return { first, std::max(first + 1, ((i + 1) * n + m - 1) / m) };
}

// Pixel (c, r) of a width-wide image held row after row; an empty one takes the channel-wise maximum of its eight
// neighbours.
UInt32 WidenedDot(const std::vector<UInt32>& pixels, long width, long c, long r)
{
    const long height = long(pixels.size()) / width;
    UInt32 colour = pixels[size_t(r * width + c)];
    if ((colour & toolbox::ComponentsMask(32)) != 0)
        return colour;
    for (long v = std::max(r - 1, 0L); v < std::min(r + 2, height); ++v)
        for (long h = std::max(c - 1, 0L); h < std::min(c + 2, width); ++h)
            colour = ChannelMax(colour, pixels[size_t(v * width + h)]);
    return colour;
}

UInt32 Blend(UInt32 s, UInt32 d)
{
    return (s * kTintWeight + d * (65535 - kTintWeight)) / 65535;
}

std::unique_ptr<CGWorld> NewImage(long width, long height, short depth)
{
    const Rect bounds { 0, 0, short(height), short(width) };
    return std::make_unique<CGWorld>(&bounds, depth, nullptr, 0);
}

void Fill32(CGWorld& image, UInt32 pixel)
{
    CGWLocker locker(image, false);
    const imageops::ImageSize size = imageops::SizeOf(image);
    for (long r = 0; r < size.height; ++r)
        std::fill_n(imageops::RowOf<UInt32>(image, r), size.width, pixel);
}

} // namespace

CColocalisationTool::CColocalisationTool()
    : fHistogram(NewImage(256, 256, 32))
{
    Update();
}

CColocalisationTool::~CColocalisationTool() = default;

void CColocalisationTool::SetImages(const CGWorld& x, const CGWorld& y)
{
    const CDeepGrayGWorld* deepX = AsDeep(x);
    const CDeepGrayGWorld* deepY = AsDeep(y);
    const bool pairOfIndexes = !deepX && !deepY && x.GetDepth() == 8 && y.GetDepth() == 8;
    const bool pairOfDeep = deepX && deepY && deepX->GetBitsDepth() == deepY->GetBitsDepth();
    if (!imageops::SameBounds(x, y) || !(pairOfIndexes || pairOfDeep))
        Failure(paramErr, 0);
    std::unique_ptr<CGWorld> copyX(x.Clone(nullptr));
    std::unique_ptr<CGWorld> copyY(y.Clone(nullptr));
    fX = std::move(copyX);
    fY = std::move(copyY);
}

std::unique_ptr<CGWorld> CColocalisationTool::MakeGraph(long width, long height) const
{
    width = std::max(width, 1L);
    height = std::max(height, 1L);
    const imageops::ImageSize size = imageops::SizeOf(*fHistogram);
    std::vector<std::pair<long, long>> columns(size_t(width), { 0, 0 });
    for (long c = 0; c < width; ++c)
        columns[size_t(c)] = CoveredCells(c, width, size.width);
    std::vector<UInt32> shrunk(size_t(width * height), 0);
    {
        CGWLocker lockHistogram(*fHistogram, false);
        // The address and row bytes are asked once: asking them per bin cost more than the maxima.
        const auto* const base = reinterpret_cast<const UInt8*>(fHistogram->GetBaseAddress());
        const long rowBytes = fHistogram->GetRowBytes();
        for (long r = 0; r < height; ++r) {
            UInt32* out = shrunk.data() + r * width;
            const std::pair<long, long> rows = CoveredCells(r, height, size.height);
            for (long bin = rows.first; bin < rows.second; ++bin) {
                const auto* row = reinterpret_cast<const UInt32*>(base + bin * rowBytes);
                for (long c = 0; c < width; ++c)
                    for (long k = columns[size_t(c)].first; k < columns[size_t(c)].second; ++k)
                        out[c] = ChannelMax(out[c], row[k]);
            }
        }
    }
    std::unique_ptr<CGWorld> graph = NewImage(width, height, 32);
    CGWLocker lockGraph(*graph, false);
    for (long r = 0; r < height; ++r) {
        UInt32* out = imageops::RowOf<UInt32>(*graph, r);
        for (long c = 0; c < width; ++c)
            out[c] = WidenedDot(shrunk, width, c, r);
    }
    return graph;
}

void CColocalisationTool::SetROI(const CRegion& region)
{
    fROI = region;
}

void CColocalisationTool::ResetStatistics()
{
    const UInt64 selectedX = fStats.selectedSumX, selectedY = fStats.selectedSumY;
    fStats = Statistics {};
    fStats.pearson = fStats.overlapR = fStats.overlapKx = fStats.overlapKy = kNaN;
    fStats.mx = fStats.my = kNaN;
    fStats.selectedSumX = selectedX;
    fStats.selectedSumY = selectedY;
    fBinShift = 0;
    fIndexInverted = true;
}

void CColocalisationTool::GreyRamps()
{
    fAxisSize = fFullRange = 256;
    for (UInt32 i = 0; i < 256; ++i)
        fXRamp[i] = fYRamp[i] = toolbox::GreyPixel32(255 * i / 256);
    if (imageops::SizeOf(*fHistogram).width != 256)
        fHistogram = NewImage(256, 256, 32);
    Fill32(*fHistogram, kWhite);
}

void CColocalisationTool::Update()
{
    ResetStatistics();
    if (!HasImages()) {
        GreyRamps();
    } else {
        const imageops::ImageSize size = imageops::SizeOf(*fX);
        fStats.totalPixels = UInt32(size.width * size.height);
        CGWLocker lockX(*fX, false), lockY(*fY, false);
        if (const CDeepGrayGWorld* deep = AsDeep(*fX)) {
            const UInt32 bits = UInt32(deep->GetBitsDepth());
            const UInt32 axisBits = std::min(bits, 9u);
            SetUpAxes(1u << bits, 1u << axisBits, bits - axisBits, false);
            HistogramPass(DeepRowsOf(*fX), DeepRowsOf(*fY));
        } else {
            SetUpAxes(256, 256, 0, true);
            HistogramPass(IndexRowsOf(*fX), IndexRowsOf(*fY));
        }
        fStats.valid = true;
        const double xy = double(fStats.sumXY), x2 = double(fStats.sumX2), y2 = double(fStats.sumY2);
        fStats.overlapR = xy / std::sqrt(x2 * y2);
        fStats.overlapKx = xy / x2;
        fStats.overlapKy = xy / y2;
    }
    fROI.SectWith(CRegion(CRect(0, 0, long(fAxisSize), long(fAxisSize))));
}

void CColocalisationTool::SetUpAxes(UInt32 fullRange, UInt32 axisSize, UInt32 binShift, bool inverted)
{
    fAxisSize = axisSize;
    fBinShift = binShift;
    fIndexInverted = inverted;
    if (fullRange != fFullRange) {
        fFullRange = fullRange;
        fXMinThreshold = fYMinThreshold = 0;
        fXMaxThreshold = fYMaxThreshold = fullRange - 1;
    }
    FillRamps();
    if (imageops::SizeOf(*fHistogram).width != long(axisSize))
        fHistogram = NewImage(axisSize, axisSize, 32);
    Fill32(*fHistogram, 0);
}

UInt32 CColocalisationTool::DisplayColour(const CGWorld& image, UInt32 intensity) const
{
    CTabHandle colours = image.GetColours();
    if (!colours || !*colours)
        return 0;
    long entry;
    if (const CDeepGrayGWorld* deep = AsDeep(image))
        entry = deep->GetDeepLUTValue(long(intensity));
    else
        entry = 255 - long(intensity);
    const ColorTable& table = **colours;
    if (entry < 0 || entry > table.ctSize)
        return 0;
    const RGBColor& rgb = table.ctTable[entry].rgb;
    return Pixel32(UInt32(rgb.red >> 8), UInt32(rgb.green >> 8), UInt32(rgb.blue >> 8));
}

void CColocalisationTool::FillRamps()
{
    for (UInt32 i = 0; i < fAxisSize; ++i) {
        const UInt32 v = i << fBinShift;
        fXRamp[i] = XWithin(v) ? DisplayColour(*fX, v) : 0;
        fYRamp[i] = YWithin(v) ? DisplayColour(*fY, v) : 0;
    }
}

template <typename Reader> void CColocalisationTool::HistogramPass(const Reader& xs, const Reader& ys)
{
    const imageops::ImageSize size = imageops::SizeOf(*fX);
    const Limits limits = CurrentLimits();
    CGWLocker lockHistogram(*fHistogram, false);
    const long top = long(fAxisSize) - 1;
    const UInt32 shift = fBinShift;
    // The image's address and row bytes are asked once: asking them per pixel cost as much as the pass.
    auto* const histogram = reinterpret_cast<UInt8*>(fHistogram->GetBaseAddress());
    const long histogramRowBytes = fHistogram->GetRowBytes();
    // The sums run in locals: the histogram's stores could otherwise alias the statistics and reload them.
    UInt32 overThreshold = 0;
    UInt64 sumX = 0, sumY = 0, sumXY = 0, sumX2 = 0, sumY2 = 0;
    for (long r = 0; r < size.height; ++r) {
        const auto* xRow = xs.Row(r);
        const auto* yRow = ys.Row(r);
        for (long c = 0; c < size.width; ++c) {
            const UInt32 x = Reader::At(xRow, c), y = Reader::At(yRow, c);
            const bool xIn = limits.X(x), yIn = limits.Y(y);
            if (xIn && yIn) {
                UInt32* bin = reinterpret_cast<UInt32*>(histogram + (top - long(y >> shift)) * histogramRowBytes)
                    + (x >> shift);
                if ((*bin & toolbox::ComponentsMask(32)) == 0)
                    *bin = ChannelMax(fXRamp[x >> shift], fYRamp[y >> shift]);
                ++overThreshold;
                sumXY += x * y;
            }
            if (xIn) {
                sumX += x;
                sumX2 += x * x;
            }
            if (yIn) {
                sumY += y;
                sumY2 += y * y;
            }
        }
    }
    Statistics& s = fStats;
    s.overThreshold = overThreshold;
    s.sumX = sumX;
    s.sumY = sumY;
    s.sumXY = sumXY;
    s.sumX2 = sumX2;
    s.sumY2 = sumY2;
    const UInt32 n = UInt32(size.width * size.height);
    const double mx = double(sumX) / n, my = double(sumY) / n;
    double dxdy = 0, dx2 = 0, dy2 = 0;
    for (long r = 0; r < size.height; ++r) {
        const auto* xRow = xs.Row(r);
        const auto* yRow = ys.Row(r);
        for (long c = 0; c < size.width; ++c) {
            const UInt32 x = Reader::At(xRow, c), y = Reader::At(yRow, c);
            const double dx = (limits.X(x) ? double(x) : 0.0) - mx;
            const double dy = (limits.Y(y) ? double(y) : 0.0) - my;
            dxdy += dx * dy;
            dx2 += dx * dx;
            dy2 += dy * dy;
        }
    }
    s.pearson = dxdy / std::sqrt(dx2 * dy2);
}

UInt32 CColocalisationTool::ImageToAxis(UInt32 value) const
{
    const UInt32 bin = value >> fBinShift;
    return fIndexInverted ? fAxisSize - 1 - bin : bin;
}

UInt32 CColocalisationTool::AxisToImage(UInt32 bin) const
{
    return (fIndexInverted ? fAxisSize - 1 - bin : bin) << fBinShift;
}

RGBColor CColocalisationTool::Widened(UInt32 pixel)
{
    return { toolbox::Expand8(Red32(pixel)), toolbox::Expand8(Green32(pixel)), toolbox::Expand8(Blue32(pixel)) };
}

RGBColor CColocalisationTool::GetXColour(UInt32 bin) const
{
    if (bin >= fAxisSize)
        Failure(kAssertionFailure, 0);
    return Widened(fXRamp[bin]);
}

RGBColor CColocalisationTool::GetYColour(UInt32 bin) const
{
    if (bin >= fAxisSize)
        Failure(kAssertionFailure, 0);
    return Widened(fYRamp[bin]);
}

void CColocalisationTool::Keep(const Selection& selection)
{
    fStats.selectedPixels = selection.pixels;
    fStats.selectedSumX = selection.sumX;
    fStats.selectedSumY = selection.sumY;
}

template <typename Reader>
CGWorld* CColocalisationTool::MaskPass(const Reader& xs, const Reader& ys, const CRegion& region)
{
    const imageops::ImageSize size = imageops::SizeOf(*fX);
    const Limits limits = CurrentLimits();
    std::unique_ptr<CGWorld> mask = NewImage(size.width, size.height, 8 | kGreyFlag);
    CRegionTester inside(region);
    Selection selection = NewSelection();
    CGWLocker lockMask(*mask, false);
    for (long r = 0; r < size.height; ++r) {
        const auto* xRow = xs.Row(r);
        const auto* yRow = ys.Row(r);
        UInt8* out = imageops::RowOf<UInt8>(*mask, r);
        for (long c = 0; c < size.width; ++c) {
            const UInt32 x = Reader::At(xRow, c), y = Reader::At(yRow, c);
            out[c] = limits.X(x) && limits.Y(y) && selection.Take(x, y, inside) ? 255 : 0;
        }
    }
    Keep(selection);
    return mask.release();
}

CGWorld* CColocalisationTool::MakeOverlay(const CRegion& region)
{
    fStats.selectedSumX = fStats.selectedSumY = 0;
    std::unique_ptr<CGWorld> mask;
    if (!region.Empty() && HasImages()) {
        fStats.selectedPixels = 0;
        CGWLocker lockX(*fX, false), lockY(*fY, false);
        if (AsDeep(*fX))
            mask.reset(MaskPass(DeepRowsOf(*fX), DeepRowsOf(*fY), region));
        else
            mask.reset(MaskPass(IndexRowsOf(*fX), IndexRowsOf(*fY), region));
    }
    FinishSelection();
    return mask.release();
}

template <typename Reader>
CGWorld* CColocalisationTool::PreviewPass(
    const Reader& xs, const Reader& ys, const CRegionTester* inside, const RGBColor& tint)
{
    const imageops::ImageSize size = imageops::SizeOf(*fX);
    const Limits limits = CurrentLimits();
    std::unique_ptr<CGWorld> preview = NewImage(size.width, size.height, 32);
    CGWLocker lockPreview(*preview, false);
    const UInt32 tintRed = tint.red >> 8, tintGreen = tint.green >> 8, tintBlue = tint.blue >> 8;
    const UInt32 shift = fBinShift;
    Selection selection = NewSelection();
    for (long r = 0; r < size.height; ++r) {
        const auto* xRow = xs.Row(r);
        const auto* yRow = ys.Row(r);
        UInt32* out = imageops::RowOf<UInt32>(*preview, r);
        for (long c = 0; c < size.width; ++c) {
            const UInt32 x = Reader::At(xRow, c), y = Reader::At(yRow, c);
            const bool xIn = limits.X(x), yIn = limits.Y(y);
            UInt32 colour = xIn ? fXRamp[x >> shift] : 0;
            if (yIn)
                colour = ChannelMax(colour, fYRamp[y >> shift]);
            if (inside && xIn && yIn && selection.Take(x, y, *inside)) {
                colour = Pixel32(Blend(tintRed, Red32(colour)), Blend(tintGreen, Green32(colour)),
                    Blend(tintBlue, Blue32(colour)));
            }
            out[c] = colour;
        }
    }
    if (inside)
        Keep(selection);
    return preview.release();
}

CGWorld* CColocalisationTool::MakePreviewImage(const CRegionTester* inside, const RGBColor& tint)
{
    CGWLocker lockX(*fX, false), lockY(*fY, false);
    if (AsDeep(*fX))
        return PreviewPass(DeepRowsOf(*fX), DeepRowsOf(*fY), inside, tint);
    return PreviewPass(IndexRowsOf(*fX), IndexRowsOf(*fY), inside, tint);
}

void CColocalisationTool::FinishSelection()
{
    fStats.mx = SInt64(fStats.sumX) > 0 ? double(fStats.selectedSumX) / double(fStats.sumX) : 0.0;
    fStats.my = SInt64(fStats.sumY) > 0 ? double(fStats.selectedSumY) / double(fStats.sumY) : 0.0;
}

CGWorld* CColocalisationTool::MakePreview(const RGBColor& overlay)
{
    if (!HasImages())
        return nullptr;
    fStats.selectedSumX = fStats.selectedSumY = 0;
    if (fROI.Empty()) {
        FinishSelection();
        return MakePreviewImage(nullptr, overlay);
    }
    // One pass makes the preview, tints what the region selects and counts it, as a mask pass would.
    fStats.selectedPixels = 0;
    CRegionTester inside(fROI);
    std::unique_ptr<CGWorld> preview(MakePreviewImage(&inside, overlay));
    FinishSelection();
    return preview.release();
}
