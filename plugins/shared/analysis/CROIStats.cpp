/*
 * Measures the part of a layer that lies in a region: grey statistics, area, boundary length and
 * number of objects. The constructors settle which region is used and cut it to the layer.
 * CalcStats collects the values either as a histogram or, for small regions of deep images, as a
 * sorted list, and both forms go through Summarise. CalcPerimeter works from the region alone and
 * follows the outline of each object in it. FillAreaRec only converts what these two left in the
 * members, so both have to run before it; until then area and perimeter are not numbers.
 */
#include "shared/analysis/CROIStats.h"

#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CCalibration.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CRegionTester.h"
#include "image/RegionSpans.h"
#include "imageops/CBetterObjectFinder.h"
#include "imageops/ImagePixels.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/quickdraw/Regions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <span>

namespace {

// The largest UInt32, which also serves as the starting minimum since no counted value can exceed
// it.
constexpr UInt32 kNotComputed = UInt32(-1);
constexpr long kByteBins = 256;
// Added to the bit depth in depthCode to mark grey: 8 bits become 136, a 12-bit deep layer 140.
constexpr SInt16 kGreyFlag = 128;

Rect BoundsOf(RgnHandle region)
{
    Rect bounds;
    GetRegionBounds(region, &bounds);
    return bounds;
}

Rect Intersection(const Rect& a, const Rect& b)
{
    Rect r = { std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
        std::min(a.right, b.right) };
    // Rectangles that do not meet would give negative sides, and two negative sides multiply to a
    // positive area in AreaOf. Collapsing them makes that area 0.
    if (r.bottom < r.top)
        r.bottom = r.top;
    if (r.right < r.left)
        r.right = r.left;
    return r;
}

// Hands the value of every pixel of the image that lies in the region (all of them without one) to add(value),
// run by run along the rows. rowAt(n) is row n of the image counted from its top, valueAt(row, column) the value
// there (column counted from the image's left).
template <typename RowAt, typename ValueAt, typename Add>
void EachPixel(const Rect& imageBounds, RgnHandle region, RowAt rowAt, ValueAt valueAt, Add add)
{
    ForEachSpanWithin(region, imageBounds, [&](int v, int left, int right) {
        const auto* row = rowAt(v - imageBounds.top);
        for (long x = left - imageBounds.left; x < right - imageBounds.left; ++x)
            add(valueAt(row, x));
    });
}

// The bins are not checked against the value, so valueAt must stay below their number. The scans
// below ensure it: a byte, the mean of three bytes, or a deep value cut to maxValue.
template <typename RowAt, typename ValueAt>
void CountPixels(const Rect& imageBounds, RgnHandle region, RowAt rowAt, ValueAt valueAt, UInt32* bins)
{
    EachPixel(imageBounds, region, rowAt, valueAt, [bins](UInt32 value) { ++bins[value]; });
}

void ScanIndexImage(const CGWorld& image, RgnHandle region, UInt32* bins)
{
    CGWLocker lock(image, false);
    Rect bounds;
    image.GetSize(&bounds);
    CountPixels(
        bounds, region, [&](long row) { return imageops::RowOf<UInt8>(image, row); },
        [](const UInt8* row, long x) { return UInt32(row[x]); }, bins);
}

void ScanColourImage(const CGWorld& image, RgnHandle region, UInt32* bins)
{
    CGWLocker lock(image, false);
    Rect bounds;
    image.GetSize(&bounds);
    CountPixels(
        bounds, region, [&](long row) { return imageops::RowOf<UInt32>(image, row); },
        [](const UInt32* row, long x) {
            const UInt32 pixel = row[x];
            // The plain mean of the three components, rounded down: 255, 255 and 254 add up to 764
            // and count as 254.
            return (toolbox::Red32(pixel) + toolbox::Green32(pixel) + toolbox::Blue32(pixel)) / 3;
        },
        bins);
}

void ScanDeepImage(const CDeepGrayGWorld& image, RgnHandle region, UInt32 maxValue, UInt32* bins)
{
    CGWLocker lock(image, false);
    Rect bounds;
    image.GetSize(&bounds);
    CountPixels(
        bounds, region, [&](long row) { return imageops::DeepRowOf(image, row); },
        [maxValue](const UInt16* row, long x) { return std::min(UInt32(row[x]), maxValue); }, bins);
}

// The deep values of the region's pixels into values, which has room for them, in ascending order, and the sums
// of their coordinates: answers how many there are.
size_t SortDeepValues(
    const CDeepGrayGWorld& image, RgnHandle region, UInt32 maxValue, UInt16* values, CentreOfGravitySums& sums)
{
    CGWLocker lock(image, false);
    Rect bounds;
    image.GetSize(&bounds);
    size_t count = 0;
    const UInt16 largest = UInt16(maxValue);
    ForEachSpanWithin(region, bounds, [&](int v, int left, int right) {
        // Whole spans are added before any value is looked at, so the centre also counts pixels
        // that the black and white exclusion later drops.
        sums.AddSpan(v, left, right);
        const UInt16* row = imageops::DeepRowOf(image, v - bounds.top);
        for (long x = left - bounds.left; x < right - bounds.left; ++x)
            values[count++] = std::min(row[x], largest);
    });
    std::sort(values, values + count);
    return count;
}

// Calls each(value, count) for every value among the sorted values, in ascending order, with how often it occurs.
template <typename Each> void EachRun(std::span<const UInt16> sorted, Each each)
{
    // The input must be sorted, as only neighbours are compared: 3, 3, 7 gives each(3, 2) and then
    // each(7, 1).
    for (size_t start = 0; start < sorted.size();) {
        size_t end = start + 1;
        while (end < sorted.size() && sorted[end] == sorted[start])
            ++end;
        each(UInt32(sorted[start]), UInt32(end - start));
        start = end;
    }
}

long AreaOf(const Rect& r)
{
    return (long(r.bottom) - r.top) * (long(r.right) - r.left);
}

// A 1-bit image of the region's bounds with the region's pixels set.
std::unique_ptr<CGWorld> BitsOf(RgnHandle region)
{
    Rect bounds = BoundsOf(region);
    auto image = std::make_unique<CGWorld>(&bounds, 1, nullptr, 0);
    // The loop only sets bits, so the image has to start out empty.
    image->Clear();
    CRegionTester tester(region);
    CGWLocker lock(image.get(), false);
    for (long y = bounds.top; y < bounds.bottom; ++y) {
        UInt8* row = imageops::RowOf<UInt8>(*image, y - bounds.top);
        for (long x = bounds.left; x < bounds.right; ++x)
            if (tester.Contains(x, y))
                row[(x - bounds.left) / 8] |= UInt8(0x80 >> ((x - bounds.left) % 8));
    }
    return image;
}

// The moves of the boundary walk.
enum Move : UInt16 { kUp = 0, kDown = 1, kLeft = 2, kRight = 3, kInvalid = 4, kSaddleA = 5, kSaddleB = 6 };

} // namespace

// The move for each window of four pixels: top left 1, top right 2, bottom left 4, bottom right 8.
const UInt16 gSteerage[16] = { 4, 0, 3, 3, 2, 0, 5, 3, 1, 6, 1, 1, 2, 0, 2, 4 };

// Without a calibration a pixel measures 1 by 1, so lengths and areas come out in pixels.
void PixelSizeOf(const CCalibration* calibration, double* x, double* y)
{
    *x = *y = 1.0;
    if (calibration && calibration->IsCalibrated())
        calibration->GetCalibration(x, y);
}

// The caller's handle is borrowed, not copied, and must stay valid as long as this object uses it.
// A null region is replaced by an empty one owned here.
CROIStats::CROIStats(RgnHandle source, CLayer* measured, CCalibration* units)
    : region(source)
    , layer(measured)
    , calibration(units)
    , perimeter(std::numeric_limits<double>::quiet_NaN())
    , area(std::numeric_limits<double>::quiet_NaN())
{
    if (!region) {
        clipped.emplace();
        region = *clipped;
    }
    CutToLayer();
}

CROIStats::CROIStats(CRegion&& source, CLayer* measured, CCalibration* units)
    : region(nullptr)
    , clipped(std::in_place, source)
    , layer(measured)
    , calibration(units)
    , perimeter(std::numeric_limits<double>::quiet_NaN())
    , area(std::numeric_limits<double>::quiet_NaN())
{
    // The handle can be set only now that clipped holds the region it refers to.
    region = *clipped;
    CutToLayer();
}

// A region that lies within the layer is used as it is. One that sticks out is cut in the object's
// own copy, so the caller's region is never changed. ScanSparse later reads a filled clipped as a
// sign that pixels may have been lost.
void CROIStats::CutToLayer()
{
    Rect bounds;
    layer->GetLayerBounds(&bounds);
    extent = BoundsOf(region);
    const bool inside = extent.top >= bounds.top && extent.left >= bounds.left && extent.bottom <= bounds.bottom
        && extent.right <= bounds.right;
    if (inside)
        return;
    if (!clipped)
        clipped.emplace(region);
    clipped->SectWith(CRegion(bounds));
    region = *clipped;
    extent = BoundsOf(region);
}

CROIStats::~CROIStats() = default;

void CROIStats::WorkOutDepth(long& bins)
{
    bins = kByteBins;
    if (layer->IsDeepGreyscaleLayer()) {
        const long bits = layer->GetColourInfo();
        depthCode = SInt16(bits + kGreyFlag);
        // One bin for each possible value, so 12 bits give 4096.
        bins = 1L << bits;
        return;
    }
    const short depth = layer->GetLayerDepth();
    const long seed = layer->GetColourInfo();
    depthCode = depth;
    // Depth 8 is marked grey only with seed 40 and depth 4 only with seed 36, while depth 2 is
    // marked whatever its seed. Depth 8 with another seed keeps the code 8.
    if ((depth == 8 && seed == 40) || (depth == 4 && seed == 36) || depth == 2)
        depthCode = SInt16(depth + kGreyFlag);
}

void CROIStats::CalcStats(unsigned char black, unsigned char white)
{
    excludeBlack = black;
    excludeWhite = white;
    // A layer its caller holds ready for many regions is not opened again for each: the drawing state an
    // opening saves and restores costs more than the statistics of a small region.
    std::optional<CLayerLocker> lock;
    if (!layer->IsPrepared())
        lock.emplace(layer, false);
    if (!layer->GetImage())
        Failure(memFullErr, 0);
    long bins = 0;
    WorkOutDepth(bins);
    // Results of an earlier call are dropped before the scan, so the object can be measured again
    // with other exclusions.
    area = std::numeric_limits<double>::quiet_NaN();
    maximum = mean = mode = kNotComputed;
    exactMean = exactDeviation = std::numeric_limits<double>::quiet_NaN();
    histogram.clear();
    sortedCount = 0;
    sparse = false;
    centreSums.reset();
    // Must be set before either scan: it is the limit for deep values and the level that counts as
    // white in them.
    maxValue = UInt32(bins - 1);
    // A refusal comes before ScanSparse has stored anything, so the histogram way can start from
    // the same state.
    if (ScanSparse(bins)) {
        Summarise([this](auto each) { EachRun(SortedValues(), each); });
        return;
    }
    histogram.assign(size_t(bins), 0);
    Scan();
    Summarise([this](auto each) {
        for (UInt32 value = 0; value < histogram.size(); ++value)
            if (const UInt32 count = histogram[value])
                each(value, count);
    });
}

// Both forms give the same bins: excluded levels are zeroed in the stored histogram and already
// removed from the sorted values.
std::vector<UInt32> CROIStats::GetHistogram() const
{
    if (!sparse)
        return histogram;
    std::vector<UInt32> bins(size_t(maxValue) + 1, 0);
    for (UInt16 value : SortedValues())
        ++bins[value];
    return bins;
}

bool CROIStats::ScanSparse(long bins)
{
    // Clearing and walking a bin for every possible value costs more than sorting the values of a region much
    // smaller than the bins, as most objects of a deep image are.
    CGWorld& image = *layer->GetImage();
    Rect bounds;
    image.GetSize(&bounds);
    // An upper limit for the number of pixels, since the region may fill only part of its bounds.
    // SortDeepValues does not check its room, so the limit is tested against kMostSparse before it
    // runs.
    const long most = AreaOf(Intersection(bounds, extent));
    if (bins <= kByteBins || most * kBinsPerPixel > bins || most > kMostSparse)
        return false;
    // The same type codes that Scan treats as deep; for other images the cast to a reference below
    // would throw.
    if (layer->GetImageTypeCode() < 9 || layer->GetImageTypeCode() > 16)
        return false;
    CentreOfGravitySums sums;
    const size_t count
        = SortDeepValues(dynamic_cast<CDeepGrayGWorld&>(image), region, maxValue, sortedValues.data(), sums);
    // A region cut to the layer or the image has lost pixels the centre counts.
    if (!clipped && most == AreaOf(extent))
        centreSums = sums;
    // Values were already cut to maxValue, so excluding white also removes pixels that lay above
    // it.
    auto excluded
        = [this](UInt16 value) { return (excludeBlack && value == 0) || (excludeWhite && value == maxValue); };
    // remove_if keeps the order of what remains, so the values are still sorted for EachRun.
    sortedCount
        = size_t(std::remove_if(sortedValues.data(), sortedValues.data() + count, excluded) - sortedValues.data());
    sparse = true;
    return true;
}

// Fills the histogram by image type, then empties the bins of the excluded levels. Excluded pixels
// thereby vanish from the count, and so from the area and the mean as well.
void CROIStats::Scan()
{
    CGWorld& image = *layer->GetImage();
    UInt32* bins = histogram.data();
    UInt32 black = 0, white = kByteBins - 1;
    switch (layer->GetImageTypeCode()) {
    case 5:
    case 6:
        ScanIndexImage(image, region, bins);
        // These images are counted by their raw index, where 0 is white and 255 black, so the two
        // ends change places.
        black = kByteBins - 1;
        white = 0;
        break;
    case 8:
        ScanColourImage(image, region, bins);
        break;
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
        ScanDeepImage(dynamic_cast<CDeepGrayGWorld&>(image), region, maxValue, bins);
        white = maxValue;
        break;
    default: {
        // Other types are first drawn into a 32-bit buffer. It has the region's bounds, so the
        // same region can be used to walk it.
        std::unique_ptr<CGWorld> buffer(MakeStatsBuffer(layer, region));
        ScanColourImage(*buffer, region, bins);
        break;
    }
    }
    if (excludeBlack)
        histogram[black] = 0;
    if (excludeWhite)
        histogram[white] = 0;
}

// eachCount is run twice, first for the sums and then for the spread about the mean, so it must
// deliver the same pairs both times. It must also go upwards, because the maximum is simply the
// last value seen.
template <typename EachCount> void CROIStats::Summarise(EachCount eachCount)
{
    minimum = kNotComputed;
    maximum = 0;
    sum = 0;
    pixelCount = 0;
    UInt32 modeValue = 0, modeCount = 0;
    eachCount([&](UInt32 value, UInt32 count) {
        minimum = std::min(minimum, value);
        maximum = value;
        sum += UInt64(count) * value;
        pixelCount += count;
        // The strict comparison lets the lowest of several equally frequent values be the mode.
        if (count > modeCount) {
            modeValue = value;
            modeCount = count;
        }
    });
    mode = modeValue;
    double sx, sy;
    PixelSizeOf(calibration, &sx, &sy);
    area = double(pixelCount) * sx * sy;
    // Nothing was counted, because the region is empty or all its pixels were excluded; zeros are
    // given instead of dividing by 0.
    if (pixelCount == 0) {
        minimum = maximum = mean = mode = 0;
        exactMean = exactDeviation = 0;
        deviation = 0;
        return;
    }
    // For three pixels of 10 and one of 20 the sum is 50, so mean is 12 and exactMean 12.5. The
    // squares about 12 add up to 76, and 76 / 4 = 19 gives deviation 4; those about 12.5 add up to
    // 75, which gives exactDeviation about 4.33.
    mean = UInt32(SInt64(sum) / SInt64(pixelCount));
    exactMean = double(sum) / double(pixelCount);
    // The record's field keeps its whole number about the truncated mean; the exact one is about the exact mean.
    UInt64 squares = 0;
    double exactSquares = 0;
    eachCount([&](UInt32 value, UInt32 count) {
        const SInt64 difference = SInt64(value) - SInt64(mean);
        squares += UInt64(count) * UInt64(difference * difference);
        const double exactDifference = double(value) - exactMean;
        exactSquares += double(count) * exactDifference * exactDifference;
    });
    deviation = UInt16(std::sqrt(double(squares / pixelCount)));
    exactDeviation = std::sqrt(exactSquares / double(pixelCount));
}

// The caller owns the result. The mask's bounds serve as both source and destination rectangle, so
// the buffer keeps the layer's coordinates.
CGWorld* CROIStats::MakeStatsBuffer(CLayer* source, RgnHandle mask)
{
    CLayerLocker lock(source, false);
    if (!source->GetImage())
        Failure(memFullErr, 0);
    Rect bounds = BoundsOf(mask);
    auto buffer = std::make_unique<CGWorld>(&bounds, 32, nullptr, 0);
    buffer->CopyIn(source->GetImage(), &bounds, &bounds, 0, mask);
    // Ownership is let go only after the copy, so a failure before this point still frees the
    // buffer.
    return buffer.release();
}

void CROIStats::CalcPerimeter(unsigned char diagonal)
{
    double sx, sy;
    PixelSizeOf(calibration, &sx, &sy);
    perimeter = 0;
    objectCount = 0;
    // A rectangle needs no search or walk. It passes 0 corners, so diagonal makes no difference:
    // 10 by 5 pixels give 20 + 10 = 30 at pixel size 1.
    if (IsRegionRectangular(region)) {
        const Rect bounds = BoundsOf(region);
        perimeter
            = BoundaryLength(2 * (bounds.right - bounds.left), 2 * (bounds.bottom - bounds.top), 0, sx, sy, diagonal);
        objectCount = 1;
        return;
    }
    std::unique_ptr<CGWorld> bits = BitsOf(region);
    CBetterObjectFinder finder(bits.get());
    CPtrArray<CRegion> objects;
    finder.FindAllObjects(&objects);
    // The regions found are disposed of here even when a walk below fails.
    ScopeGuard release([&objects] { objects.DisposeItems(); });
    objectCount = SInt32(objects.GetNumItems());
    for (long n = 1; n <= objects.GetNumItems(); ++n) {
        SInt32 horizontal = 0, vertical = 0, corners = 0;
        CalcPerimeter(*objects.NthItem(n), horizontal, vertical, corners);
        // Lengths are worked out object by object, so a rectangular object beside irregular ones
        // is still measured by its plain edges.
        perimeter += BoundaryLength(horizontal, vertical, corners, sx, sy, diagonal);
    }
}

double CROIStats::BoundaryLength(
    SInt32 horizontal, SInt32 vertical, SInt32 corners, double sx, double sy, bool diagonal)
{
    const float h = float(horizontal), v = float(vertical), d = float(corners);
    // Gives back to each corner the x edge and the y edge that the walk took off, so this is the
    // full length along the pixel edges.
    if (!diagonal || corners == 0)
        return h * sx + v * sy + d * sx + d * sy;
    // The walk takes one edge in x and one in y off for each corner. The line through the midpoints of the edges
    // cuts each corner by half an edge each way instead; scaled by pi (1 + sqrt 2) / 8, its length is unbiased over
    // the orientations a boundary takes, so that a disc measures its circumference.
    const double kUnbiased = std::numbers::pi * (1 + std::numbers::sqrt2) / 8;
    // An L of three pixels has 8 edges and 6 corners, so h = v = -2 and d = 6. At pixel size 1 the
    // plain sum is 8; here it is 1 + 1 + 3 x 1.414 = 6.24, times 0.948, about 5.92.
    return kUnbiased * ((h + d / 2) * sx + (v + d / 2) * sy + d / 2 * std::hypot(sx, sy));
}

// Adds to the three counters without clearing them, so the caller starts them at 0. Only the
// outline reached from the first pixel is followed; holes add nothing.
void CROIStats::CalcPerimeter(RgnHandle object, SInt32& horizontal, SInt32& vertical, SInt32& diagonal)
{
    if (EmptyRgn(object))
        return;
    const Rect bounds = BoundsOf(object);
    if (IsRegionRectangular(object)) {
        horizontal += 2 * (bounds.right - bounds.left);
        vertical += 2 * (bounds.bottom - bounds.top);
        return;
    }
    // The object in a grid of its bounds with 5 empty pixels around, one byte a pixel.
    constexpr long kMargin = 5;
    // The walk runs one pixel outside the object and each window reads one further right and down;
    // the empty margin keeps those reads inside the grid.
    const long width = long(bounds.right) - bounds.left + 2 * kMargin;
    const long height = long(bounds.bottom) - bounds.top + 2 * kMargin;
    std::vector<UInt8> grid(size_t(width * height), 0);
    CRegionTester tester(object);
    for (long y = bounds.top; y < bounds.bottom; ++y)
        for (long x = bounds.left; x < bounds.right; ++x)
            grid[size_t((y - bounds.top + kMargin) * width + x - bounds.left + kMargin)] = tester.Contains(x, y);
    auto pixel = [&](long x, long y) { return UInt32(grid[size_t(y * width + x)]); };
    long x0 = -1, y0 = -1;
    // Rows are searched from the top and each from the left, so the start is the leftmost pixel of
    // the highest row.
    for (long y = kMargin - 1; y < height && x0 < 0; ++y)
        for (long x = kMargin - 1; x < width; ++x)
            if (pixel(x, y)) {
                x0 = x;
                y0 = y;
                break;
            }
    if (x0 < 0)
        quorvex_assertion_failed("startPtr", __FILE__, __LINE__);
    // The walk starts at the lower left corner of that pixel, as if it had just come down its left
    // edge.
    long x = x0 - 1, y = y0;
    UInt16 previous = kDown;
    // Every window is left at most once in each direction.
    for (long steps = 4 * width * height; steps > 0; --steps) {
        // The window stands for the point where its four pixels meet, and the move keeps the
        // object on the left. Only the top right pixel set gives 2, a move right along its lower
        // edge; both right pixels give 10, a move down.
        const UInt32 code = pixel(x, y) + 2 * pixel(x + 1, y) + 4 * pixel(x, y + 1) + 8 * pixel(x + 1, y + 1);
        UInt16 move = gSteerage[code];
        // Two pixels that touch only at a corner leave two ways on. The direction of arrival picks
        // the one that crosses to the other pixel, which treats them as joined.
        if (move == kSaddleA)
            move = previous == kUp ? kRight : kLeft;
        else if (move == kSaddleB)
            move = previous == kRight ? kDown : kUp;
        // A window that is all empty or all set has no edge to follow.
        if (move == kInvalid)
            Failure(paramErr, 0);
        const bool vertically = move == kUp || move == kDown;
        const bool wasVertical = previous == kUp || previous == kDown;
        if (vertically == wasVertical) {
            ++(vertically ? vertical : horizontal);
        } else {
            // A turn does not count its own edge and takes back one of the other direction,
            // putting both into a single corner. So horizontal + diagonal remains the number of
            // horizontal edges, likewise for vertical, and the counters may go below 0 in small
            // objects.
            --(vertically ? horizontal : vertical);
            ++diagonal;
        }
        x += move == kRight ? 1 : move == kLeft ? -1 : 0;
        y += move == kDown ? 1 : move == kUp ? -1 : 0;
        previous = move;
        if (x == x0 - 1 && y == y0)
            return;
    }
    Failure(paramErr, 0);
}

void CROIStats::FillAreaRec(AreaMeasureRecord* record)
{
    if (!record)
        quorvex_assertion_failed("theRec", __FILE__, __LINE__);
    record->area = float(area);
    record->perimeter = float(perimeter);
    // The fields are signed but hold the low 16 bits of the value: 40000 is stored as -25536 and
    // must be read back as unsigned.
    record->maxIntensity = SInt16(UInt16(maximum));
    record->minIntensity = SInt16(UInt16(minimum));
    record->meanIntensity = SInt16(UInt16(mean));
    record->modeIntensity = SInt16(UInt16(mode));
    record->pixelDepth = depthCode;
    record->standardDeviation = SInt16(deviation);
    auto grey = [](UInt32 value) {
        // A byte level goes into the high byte alone: 200 becomes 0xC800.
        const UInt16 level = UInt16(value * 256);
        return RGBColor { level, level, level };
    };
    record->maxColour = grey(maximum);
    record->minColour = grey(minimum);
    record->meanColour = grey(mean);
    record->modeColour = grey(mode);
    // Computes 4 pi area / perimeter squared, which is 1 for a circle and about 0.785 for a
    // square. Without a perimeter from CalcPerimeter the result is not a number.
    const float area4 = float(4.0 * double(record->area));
    const float squared = record->perimeter * record->perimeter;
    record->shapeFactor = float(double(area4) * M_PI / double(squared));
}
