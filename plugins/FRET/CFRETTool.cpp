/*
 * Computes a FRET index for each pixel of three equally sized images and either writes it as a
 * 16-bit output or finds the range of the indexes. The public methods choose the 8-bit or deep
 * path from the donor's type; both paths share the same templates, which take the formula from
 * Calculator and the pixel format from a Rows type. WalkRow applies the thresholds and computes
 * the index, so output and range analysis work on exactly the same pixels. Apply sends each index
 * through OutputMapping, while PreFlight keeps the extremes.
 */
#include "CFRETTool.h"

#include "FRETCalculators.h"

#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "imageops/ImagePixels.h"

#include <cmath>

namespace {

// Intensities of one row: an 8-bit byte indexes a grey table whose entry 0 is white, a deep value is itself.
struct EightBitRows {
    static const UInt8* Row(const CGWorld& image, long row) { return imageops::RowOf<UInt8>(image, row); }
    // Inverts the byte so that a brighter pixel gives a larger number: 0 gives 255, 200 gives 55
    // and 255 gives 0.
    static SInt32 Intensity(UInt8 stored) { return 255 - SInt32(stored); }
    static constexpr double kTop = 255.0;
};

struct DeepRows {
    static const UInt16* Row(const CGWorld& image, long row)
    {
        // The cast is unchecked; it holds because only the 16-bit methods, whose parameters are
        // already deep images, use this type.
        return imageops::DeepRowOf(static_cast<const CDeepGrayGWorld&>(image), row);
    }
    static SInt32 Intensity(UInt16 stored) { return stored; }
    static constexpr double kTop = 65535.0;
};

// The output mapping, made once per call.
struct OutputMapping {
    // Needs a range that FRETOutputRangeUsable has accepted, as a zero width would divide by zero
    // and a logarithm needs positive limits. Linear limits 0 and 2 give a scale of 32767.5, so
    // index 1 is stored as 32767; logarithmic limits 1 and 100 put index 10 halfway, also 32767.
    explicit OutputMapping(const CFRETInfo& info)
        : lo(info.minimumOutput)
        , hi(info.maximumOutput)
        , logarithmic(info.logarithmic)
        , offset(logarithmic ? std::log(lo) : lo)
        , scale(1.0 / ((logarithmic ? std::log(hi) : hi) - offset) * 65535.0)
    {
    }

    UInt16 operator()(double x) const
    {
        // An index that is not a number is stored as 0, the same value as one at or below the
        // lower limit and a pixel that fails a threshold.
        if (std::isnan(x) || lo >= x)
            return 0;
        if (x >= hi)
            return 65535;
        const double position = ((logarithmic ? std::log(x) : x) - offset) * scale;
        if (!(position > 0.0))
            return 0;
        // Rounding can carry an index just under the upper limit to 65535 or beyond, and a cast
        // out of UInt16's range is undefined. The cast itself drops the fraction.
        return position >= 65535.0 ? 65535 : UInt16(position);
    }

    // Members are initialised in this order: offset needs lo and logarithmic, and scale needs
    // offset, so the declarations must not be rearranged.
    double lo, hi;
    bool logarithmic;
    double offset, scale;
};

// Calls pixel(x, column) for each pixel of the row that passes the three thresholds, the FRET test first, then
// the acceptor's, then the donor's; failing pixels get fail(column).
template <typename Calculator, typename Rows, typename Pass, typename Fail>
void WalkRow(const CFRETInfo& info, const CGWorld& donor, const CGWorld& acceptor, const CGWorld& fret, long row,
    long width, Pass pass, Fail fail)
{
    const auto* d = Rows::Row(donor, row);
    const auto* a = Rows::Row(acceptor, row);
    const auto* f = Rows::Row(fret, row);
    for (long i = 0; i < width; ++i) {
        const SInt32 F = Rows::Intensity(f[i]);
        const SInt32 A = Rows::Intensity(a[i]);
        const SInt32 D = Rows::Intensity(d[i]);
        // An intensity equal to its threshold fails: with a threshold of 10, 10 is rejected and 11
        // passes. The index is computed only after all three tests, so even thresholds of 0 keep
        // zero intensities away from the calculator.
        if (F <= info.fretThreshold || A <= info.acceptorThreshold || D <= info.donorThreshold) {
            fail(i);
            continue;
        }
        pass(Calculator::Index(F, A, D, info.acceptorBleedthrough, info.donorBleedthrough), i);
    }
}

template <typename Calculator, typename Rows>
void Apply(
    const CFRETInfo& info, const CGWorld& donor, const CGWorld& acceptor, const CGWorld& fret, CDeepGrayGWorld& output)
{
    // The rows are walked with the donor's size for every image, so a smaller one would be read or
    // written past its end.
    if (!imageops::SameBounds(donor, acceptor) || !imageops::SameBounds(donor, fret)
        || !imageops::SameBounds(donor, output))
        Failure(paramErr, 0);
    if (!FRETOutputRangeUsable(info))
        Failure(paramErr, 0);
    // The lockers last until the function returns, which covers every row pointer taken in the
    // loop.
    CGWLocker lockDonor(donor, false), lockAcceptor(acceptor, false), lockFret(fret, false), lockOut(output, false);
    const OutputMapping map(info);
    const imageops::ImageSize size = imageops::SizeOf(donor);
    for (long row = 0; row < size.height; ++row) {
        UInt16* out = imageops::DeepRowOf(output, row);
        WalkRow<Calculator, Rows>(
            info, donor, acceptor, fret, row, size.width, [&](double x, long i) { out[i] = map(x); },
            [&](long i) { out[i] = 0; });
    }
}

template <typename Calculator, typename Rows>
std::pair<double, double> PreFlight(
    const CFRETInfo& info, const CGWorld& donor, const CGWorld& acceptor, const CGWorld& fret)
{
    if (!imageops::SameBounds(donor, acceptor) || !imageops::SameBounds(donor, fret))
        Failure(paramErr, 0);
    CGWLocker lockDonor(donor, false), lockAcceptor(acceptor, false), lockFret(fret, false);
    // Starts crossed over, so that the first index usually replaces both. Indexes that are not
    // numbers fail both comparisons and leave the range alone.
    double minimum = Rows::kTop, maximum = -Rows::kTop;
    const imageops::ImageSize size = imageops::SizeOf(donor);
    for (long row = 0; row < size.height; ++row) {
        WalkRow<Calculator, Rows>(
            info, donor, acceptor, fret, row, size.width,
            [&](double x, long) {
                if (x < minimum)
                    minimum = x;
                if (x > maximum)
                    maximum = x;
            },
            [](long) {});
    }
    // If no pixel passes, the starting values are still crossed and are swapped: an 8-bit image
    // then gives -255 and 255, so the first value is never above the second.
    return minimum <= maximum ? std::pair { minimum, maximum } : std::pair { maximum, minimum };
}

} // namespace

template <typename Calculator>
void CFRETTool<Calculator>::ApplyTool(
    const CFRETInfo& info, const CGWorld& donor, const CGWorld& acceptor, const CGWorld& fret, CDeepGrayGWorld& output)
{
    // The donor alone decides the path, and the other two must match it: a deep donor with an
    // 8-bit acceptor or FRET image fails an assertion.
    if (auto deepDonor = dynamic_cast<const CDeepGrayGWorld*>(&donor)) {
        auto deepAcceptor = dynamic_cast<const CDeepGrayGWorld*>(&acceptor);
        QX_ASSERT(deepAcceptor);
        auto deepFret = dynamic_cast<const CDeepGrayGWorld*>(&fret);
        QX_ASSERT(deepFret);
        ApplyTool16(info, *deepDonor, *deepAcceptor, *deepFret, output);
        return;
    }
    QX_ASSERT(donor.GetDepth() == 8);
    QX_ASSERT(acceptor.GetDepth() == 8);
    QX_ASSERT(fret.GetDepth() == 8);
    ApplyTool8(info, donor, acceptor, fret, output);
}

template <typename Calculator>
std::pair<double, double> CFRETTool<Calculator>::PreFlightAnalysis(
    const CFRETInfo& info, const CGWorld& donor, const CGWorld& acceptor, const CGWorld& fret)
{
    if (auto deepDonor = dynamic_cast<const CDeepGrayGWorld*>(&donor)) {
        auto deepAcceptor = dynamic_cast<const CDeepGrayGWorld*>(&acceptor);
        QX_ASSERT(deepAcceptor);
        auto deepFret = dynamic_cast<const CDeepGrayGWorld*>(&fret);
        QX_ASSERT(deepFret);
        return PreFlightAnalysis16(info, *deepDonor, *deepAcceptor, *deepFret);
    }
    return PreFlightAnalysis8(info, donor, acceptor, fret);
}

template <typename Calculator>
void CFRETTool<Calculator>::ApplyTool8(
    const CFRETInfo& info, const CGWorld& donor, const CGWorld& acceptor, const CGWorld& fret, CDeepGrayGWorld& output)
{
    Apply<Calculator, EightBitRows>(info, donor, acceptor, fret, output);
    // Follows Apply because that writes only the deep rows; the GWorld is brought up to date once
    // they are all final.
    output.DeepBufferToGWorld();
}

template <typename Calculator>
void CFRETTool<Calculator>::ApplyTool16(const CFRETInfo& info, const CDeepGrayGWorld& donor,
    const CDeepGrayGWorld& acceptor, const CDeepGrayGWorld& fret, CDeepGrayGWorld& output)
{
    Apply<Calculator, DeepRows>(info, donor, acceptor, fret, output);
    output.DeepBufferToGWorld();
}

template <typename Calculator>
std::pair<double, double> CFRETTool<Calculator>::PreFlightAnalysis8(
    const CFRETInfo& info, const CGWorld& donor, const CGWorld& acceptor, const CGWorld& fret)
{
    return PreFlight<Calculator, EightBitRows>(info, donor, acceptor, fret);
}

template <typename Calculator>
std::pair<double, double> CFRETTool<Calculator>::PreFlightAnalysis16(
    const CFRETInfo& info, const CDeepGrayGWorld& donor, const CDeepGrayGWorld& acceptor, const CDeepGrayGWorld& fret)
{
    return PreFlight<Calculator, DeepRows>(info, donor, acceptor, fret);
}

// The template bodies are visible only here, so other code can link only to the calculators
// listed; a new one needs its own line.
template class CFRETTool<CNetFRETCalculator>;
template class CFRETTool<CFRETNCalculator>;
template class CFRETTool<CNfretCalculator>;
template class CFRETTool<CnFIdonorCalculator>;
