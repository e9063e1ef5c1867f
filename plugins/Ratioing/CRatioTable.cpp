/*
 * Computes ratio images from a stored mapping, range and pair of thresholds. IRatioTable must come
 * first and SetRange next, because SetRange stores nothing while there is no table, and the deep
 * grey path uses the same stored values. RatioGWorlds then picks a route by depth: raw 8-bit
 * indices, 32-bit channels, or 32-bit copies made by CopyIntoWork, which RatioGWorlds2 uses for
 * all pairs. Work images and colour maps are kept between calls and rebuilt when the size or the
 * colour seed changes.
 */
#include "CRatioTable.h"

#include "RatioGeometry.h"
#include "image/RatioMapping.h"

#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "imageops/ImagePixels.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr long kTableBytes = long(kRatioTableSide) * kRatioTableSide;

bool SameSize(const CGWorld& a, const CGWorld& b)
{
    return HasSize(a, BoundsAtOrigin(b));
}

bool SameSizes(const CGWorld* a, const CGWorld* b, const CGWorld* c)
{
    return a && b && c && SameSize(*a, *b) && SameSize(*a, *c);
}

// Copies between the full bounds of the two images, whatever their depths. It takes no locks
// itself, so callers hold them around the call.
void CopyWhole(const CGWorld& source, CGWorld& destination)
{
    Rect from;
    source.GetSize(&from);
    Rect to;
    destination.GetSize(&to);
    destination.CopyIn(&source, &from, &to, srcCopy, nullptr);
}

} // namespace

CRatioTable::CRatioTable() = default;

CRatioTable::~CRatioTable()
{
    if (table) {
        HUnlock(table);
        DisposeHandle(table);
    }
}

void CRatioTable::IRatioTable()
{
    if (table)
        return;
    // The handle is stored before the check, so a failed allocation leaves table null and a later
    // call can try again. Locking it keeps the cells from moving, so pointers from Cells() hold
    // until the destructor.
    table = NewHandleClear(kTableBytes);
    FailIfNull(table);
    HLockHi(table);
}

// Levels are not range-checked and must be 0 to 255. Numerator 2 over denominator 3 reads byte 2 ×
// 256 + 3 = 515.
UInt8 CRatioTable::Cell(int numeratorLevel, int denominatorLevel) const
{
    const UInt8* cells = Cells();
    return cells ? cells[numeratorLevel * kRatioTableSide + denominatorLevel] : UInt8(0);
}

void CRatioTable::SetRange(
    tMappingType mapping, double minimum, double maximum, UInt16 numeratorLimit, UInt16 denominatorLimit)
{
    if (!table)
        return;
    if (minimum == 0.0)
        quorvex_assertion_failed("min", __FILE__, __LINE__);
    if (maximum == 0.0)
        quorvex_assertion_failed("max", __FILE__, __LINE__);
    // The finite tests are needed because a NaN makes the ordered comparisons here false and would
    // otherwise be stored.
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || minimum < 0.0 || maximum < 0.0 || minimum > maximum)
        return;
    // A new object holds 0.0 for both ends, so a first call with non-zero ends cannot match and
    // does fill the zeroed table.
    if (mapping == mappingType && minimum == minRatio && maximum == maxRatio && numeratorLimit == numeratorThreshold
        && denominatorLimit == denominatorThreshold)
        return;
    mappingType = mapping;
    minRatio = minimum;
    maxRatio = maximum;
    numeratorThreshold = numeratorLimit;
    denominatorThreshold = denominatorLimit;
    BuildTable();
}

// Fills ordinary cells through the mapping and gives level 255, the saturated one, fixed results:
// a quotient of clipped values would say nothing about the real ratio.
void CRatioTable::BuildTable()
{
    const RatioMapping map = RatioMapping::ForTable(mappingType, minRatio, maxRatio);
    // Cells stand for 8-bit levels, so just the low byte of a threshold counts here: 300 acts as
    // 44.
    const int tN = numeratorThreshold & 0xFF;
    const int tD = denominatorThreshold & 0xFF;
    UInt8* cells = reinterpret_cast<UInt8*>(*table);
    constexpr int kTop = kRatioTableSide - 1;
    for (int d = 0; d < kTop; ++d) {
        for (int n = 0; n < kRatioTableSide; ++n) {
            // Passing d > tD means d is at least 1, so the division never meets zero. With both
            // thresholds 0, n = 100 and d = 50 map the ratio 2.0; a pair that fails a threshold
            // maps 0.0.
            const double r = n > tN && d > tD ? double(n) / double(d) : 0.0;
            cells[n * kRatioTableSide + d] = UInt8(map.Map(r));
        }
        // Replaces what the inner loop wrote for n = 255: the top value if the denominator passes
        // its threshold, unless the numerator threshold is itself 255, which no level can exceed.
        cells[kTop * kRatioTableSide + d] = UInt8(tN < kTop && d > tD ? kTop : 0);
    }
    // Denominator 255 was left out of the loop above. This column depends on the numerator
    // threshold alone and settles the corner cell (255, 255) too.
    for (int n = 0; n < kRatioTableSide; ++n)
        cells[n * kRatioTableSide + kTop] = UInt8(n > tN ? kTop : 0);
}

// Besides returning the class of the pair it stores it in ratioMode, which RatioGWorlds tests
// again after its switch. Unequal depths, such as 8 with 32, are mixed.
SInt32 CRatioTable::CalcRatioMode(const CGWorld& numerator, const CGWorld& denominator)
{
    const short a = numerator.GetDepth();
    const short b = denominator.GetDepth();
    if (a == 8 && b == 8)
        ratioMode = kMode8Bit;
    else if (a == 32 && b == 32)
        ratioMode = kMode32Bit;
    else if (a == 16 && b == 16)
        ratioMode = kMode16Bit;
    else
        ratioMode = kModeMixed;
    return ratioMode;
}

void CRatioTable::Ensure32BitWork(const Rect& bounds)
{
    // Testing the first image is enough because the three exist together or not at all; the catch
    // block keeps that true when a later allocation fails.
    if (numeratorWork && HasSize(*numeratorWork, bounds))
        return;
    numeratorWork.reset();
    denominatorWork.reset();
    resultWork.reset();
    try {
        numeratorWork = std::make_unique<CGWorld>(&bounds, 32, nullptr, 0);
        denominatorWork = std::make_unique<CGWorld>(&bounds, 32, nullptr, 0);
        resultWork = std::make_unique<CGWorld>(&bounds, 32, nullptr, 0);
    } catch (...) {
        numeratorWork.reset();
        denominatorWork.reset();
        resultWork.reset();
        throw;
    }
}

void CRatioTable::CopyIntoWork(const CGWorld& numerator, const CGWorld& denominator)
{
    // This comes before the locks because it may replace the work images that are locked below.
    Ensure32BitWork(BoundsAtOrigin(numerator));
    CGWLocker lockN(numerator, false);
    CGWLocker lockD(denominator, false);
    CGWLocker lockA(*numeratorWork, false);
    CGWLocker lockB(*denominatorWork, false);
    CopyTo32(numerator, *numeratorWork);
    CopyTo32(denominator, *denominatorWork);
}

void CRatioTable::CopyTo32(const CGWorld& source, CGWorld& destination)
{
    CTabHandle colours = source.GetDepth() == 8 ? source.GetColours() : nullptr;
    if (!colours) {
        CopyWhole(source, destination);
        return;
    }
    // The map is found by seed and not by handle: tables with equal seeds share it, and a table
    // whose colours change has to get a new seed to be noticed.
    if (!haveExpandMap || (**colours).ctSeed != expandSeed) {
        // The 256 indices copied once show what the copy makes of each.
        const Rect ramp { 0, 0, 1, 256 };
        CGWorld indices(&ramp, 8, colours, 0);
        CGWorld pixels(&ramp, 32, nullptr, 0);
        CGWLocker lockI(indices, false);
        CGWLocker lockP(pixels, false);
        UInt8* row = imageops::RowOf<UInt8>(indices, 0);
        for (int i = 0; i < 256; ++i)
            row[i] = UInt8(i);
        CopyWhole(indices, pixels);
        std::copy_n(imageops::RowOf<UInt32>(pixels, 0), 256, expandMap.begin());
        expandSeed = (**colours).ctSeed;
        haveExpandMap = true;
    }
    const imageops::ImageSize size = imageops::SizeOf(source);
    for (long row = 0; row < size.height; ++row) {
        const UInt8* in = imageops::RowOf<UInt8>(source, row);
        UInt32* out = imageops::RowOf<UInt32>(destination, row);
        for (long x = 0; x < size.width; ++x)
            out[x] = expandMap[in[x]];
    }
}

namespace {

bool AllGrey(const CGWorld& image)
{
    using namespace toolbox;
    const imageops::ImageSize size = imageops::SizeOf(image);
    for (long row = 0; row < size.height; ++row) {
        const UInt32* p = imageops::RowOf<UInt32>(image, row);
        for (long x = 0; x < size.width; ++x) {
            const UInt32 red = Red32(p[x]);
            if (Green32(p[x]) != red || Blue32(p[x]) != red)
                return false;
        }
    }
    return true;
}

} // namespace

void CRatioTable::CopyResultInto(const CGWorld& result, CGWorld& destination)
{
    CTabHandle colours = destination.GetDepth() == 8 ? destination.GetColours() : nullptr;
    // The grey test can read the whole image, so it runs last, and just for an 8-bit destination
    // with colours. One coloured pixel sends the image through the general copy, since greyMap
    // holds 256 greys and nothing else.
    if (!colours || !AllGrey(result)) {
        CopyWhole(result, destination);
        return;
    }
    if (!haveGreyMap || (**colours).ctSeed != greySeed) {
        const Rect ramp { 0, 0, 1, 256 };
        CGWorld greys(&ramp, 32, nullptr, 0);
        CGWorld indices(&ramp, 8, colours, 0);
        CGWLocker lockG(greys, false);
        CGWLocker lockI(indices, false);
        UInt32* row = imageops::RowOf<UInt32>(greys, 0);
        for (UInt32 v = 0; v < 256; ++v)
            row[v] = toolbox::GreyPixel32(v);
        CopyWhole(greys, indices);
        std::copy_n(imageops::RowOf<UInt8>(indices, 0), 256, greyMap.begin());
        greySeed = (**colours).ctSeed;
        haveGreyMap = true;
    }
    const imageops::ImageSize size = imageops::SizeOf(result);
    for (long row = 0; row < size.height; ++row) {
        // All three channels are equal here, so red alone gives the grey level.
        const UInt32* in = imageops::RowOf<UInt32>(result, row);
        UInt8* out = imageops::RowOf<UInt8>(destination, row);
        for (long x = 0; x < size.width; ++x)
            out[x] = greyMap[toolbox::Red32(in[x])];
    }
}

// Looks up raw indices, so the result is a set of indices into the numerator's colours; work8
// carries those colours, and the last copy converts from them to the destination.
void CRatioTable::Ratio8Bit(const CGWorld& numerator, const CGWorld& denominator, CGWorld& destination)
{
    CTabHandle colours = numerator.GetColours();
    const Rect bounds = BoundsAtOrigin(numerator);
    if (!work8 || !SameSize(*work8, numerator)) {
        work8.reset();
        work8 = std::make_unique<CGWorld>(&bounds, 8, colours, 0);
    }
    // A changed handle, or a changed seed under the same handle, gives work8 the colours again.
    // The null tests come before the dereferences.
    if (colours != numeratorColours
        || (colours && work8->GetColours() && (**work8->GetColours()).ctSeed != (**colours).ctSeed)) {
        numeratorColours = colours;
        if (colours)
            work8->SetColours(colours, false);
    }
    {
        CGWLocker lockN(numerator, false);
        CGWLocker lockD(denominator, false);
        CGWLocker lockW(*work8, false);
        const UInt8* cells = Cells();
        const imageops::ImageSize size = imageops::SizeOf(numerator);
        for (long row = 0; row < size.height; ++row) {
            const UInt8* n = imageops::RowOf<UInt8>(numerator, row);
            const UInt8* d = imageops::RowOf<UInt8>(denominator, row);
            UInt8* out = imageops::RowOf<UInt8>(*work8, row);
            for (long x = 0; x < size.width; ++x)
                out[x] = cells[n[x] * kRatioTableSide + d[x]];
        }
    }
    CGWLocker lockW(*work8, false);
    CGWLocker lockOut(destination, false);
    CopyWhole(*work8, destination);
}

namespace {

// Each channel is looked up by itself: red 200 over red 100 reads cell 200 × 256 + 100 = 51300,
// whatever green and blue hold.
QX_VECTOR_CLONES void RatioRow32(const UInt8* cells, const UInt32* n, const UInt32* d, UInt32* out, long width)
{
    using namespace toolbox;
    for (long x = 0; x < width; ++x) {
        const UInt32 a = n[x];
        const UInt32 b = d[x];
        out[x] = Pixel32(cells[Red32(a) * kRatioTableSide + Red32(b)], cells[Green32(a) * kRatioTableSide + Green32(b)],
            cells[Blue32(a) * kRatioTableSide + Blue32(b)]);
    }
}

} // namespace

void CRatioTable::Ratio32Bit(const CGWorld& numerator, const CGWorld& denominator, CGWorld& destination) const
{
    CGWLocker lockN(numerator, false);
    CGWLocker lockD(denominator, false);
    CGWLocker lockOut(destination, false);
    const UInt8* cells = Cells();
    const imageops::ImageSize size = imageops::SizeOf(numerator);
    for (long row = 0; row < size.height; ++row)
        RatioRow32(cells, imageops::RowOf<UInt32>(numerator, row), imageops::RowOf<UInt32>(denominator, row),
            imageops::RowOf<UInt32>(destination, row), size.width);
}

short CRatioTable::RatioGWorlds(CGWorld* numerator, CGWorld* denominator, CGWorld* destination)
{
    if (!SameSizes(numerator, denominator, destination) || !table)
        return paramErr;
    switch (CalcRatioMode(*numerator, *denominator)) {
    case kMode8Bit:
        Ratio8Bit(*numerator, *denominator, *destination);
        return noErr;
    case kMode16Bit:
        // Nothing reads 16-bit colour words here: the pair goes through 32-bit copies.
        return RatioGWorlds2(numerator, denominator, destination);
    default:
        break;
    }
    if (destination->GetDepth() != 32)
        return paramErr;
    if (ratioMode == kMode32Bit) {
        Ratio32Bit(*numerator, *denominator, *destination);
        return noErr;
    }
    CopyIntoWork(*numerator, *denominator);
    Ratio32Bit(*numeratorWork, *denominatorWork, *destination);
    return noErr;
}

short CRatioTable::RatioGWorlds2(CGWorld* numerator, CGWorld* denominator, CGWorld* destination)
{
    if (!SameSizes(numerator, denominator, destination) || !table)
        return paramErr;
    // Called for its stored result: GetRatioMode then reports this pair, while the route here does
    // not depend on it.
    CalcRatioMode(*numerator, *denominator);
    CopyIntoWork(*numerator, *denominator);
    Ratio32Bit(*numeratorWork, *denominatorWork, *resultWork);
    CGWLocker lockC(*resultWork, false);
    CGWLocker lockOut(*destination, false);
    CopyResultInto(*resultWork, *destination);
    return noErr;
}

short CRatioTable::RatioDeepGrayGWorlds(
    CDeepGrayGWorld* numerator, CDeepGrayGWorld* denominator, CDeepGrayGWorld* destination, short bits)
{
    if (bits < 9 || bits > 16 || !SameSizes(numerator, denominator, destination))
        return paramErr;
    // For 12 bits top is 4095, and the thresholds are cut to the same 12 bits below: 5000 acts as
    // 904.
    const UInt32 top = (UInt32(1) << bits) - 1;
    const RatioMapping map = RatioMapping::ForDeepGrey(mappingType, minRatio, maxRatio, top);
    const UInt32 tN = numeratorThreshold & top;
    const UInt32 tD = denominatorThreshold & top;
    // 65536 entries cover every UInt16, so the lookups need no bounds test. Entry 0 is a filler,
    // because zero pixels are settled before any logarithm is read.
    if (map.IsLogarithmic() && logValues.empty()) {
        logValues.resize(65536);
        logValues[0] = 0.0;
        for (size_t v = 1; v < logValues.size(); ++v)
            logValues[v] = std::log(double(v));
    }
    const std::vector<double> noLogs;
    const std::vector<double>& logs = map.IsLogarithmic() ? logValues : noLogs;
    {
        CGWLocker lockN(*numerator, false);
        CGWLocker lockD(*denominator, false);
        CGWLocker lockOut(*destination, false);
        const UInt16* a = imageops::DeepValuesOf(*numerator);
        const UInt16* b = imageops::DeepValuesOf(*denominator);
        UInt16* out = imageops::DeepValuesOf(*destination);
        const imageops::ImageSize size = imageops::SizeOf(*numerator);
        const long count = size.width * size.height;
        for (long i = 0; i < count; ++i) {
            const UInt32 n = a[i];
            const UInt32 d = b[i];
            UInt32 value;
            // The order matters: zeros go first, which rules out division by zero, then the
            // saturated numerator, then the saturated denominator. With 12 bits and thresholds of
            // 100, n = 4095 over d = 200 gives 4095, over d = 50 gives 0, and n = 50 over d = 4095
            // gives 0.
            if (n == 0 || d == 0)
                value = 0;
            else if (n == top)
                value = tN == top ? 0 : (d > tD ? top : 0);
            else if (d == top)
                value = n > tN ? top : 0;
            else if (n <= tN || d <= tD)
                value = 0;
            else
                value = logs.empty() ? map.Map(double(n) / double(d))
                                     : map.MapQuotient(double(n) / double(d), logs[n], logs[d]);
            out[i] = UInt16(value);
        }
    }
    destination->DeepBufferToGWorld();
    return noErr;
}
