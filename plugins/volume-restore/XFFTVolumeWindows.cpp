// The operations of FFT volumes that prepare them for periodic convolution: windows, blending towards the faces
// and guard planes.

#include "XFFTVolume.h"

#include "toolbox/base/ParallelFor.h"

#include <algorithm>
#include <cmath>

// Term k of the sum is (x/2)^(2k) / (k!)^2; q builds its denominator as the running product of
// (2k)^2. For x = 2 the terms run 1, 1, 0.25, 0.0278 and so on. The terms grow until k is near
// x/2, so the fixed cut suits moderate x, such as the window's beta of about 8.64, and loses
// accuracy for much larger ones.
double XFFTVolume::ModifiedBessel(double x)
{
    // The series of I0, cut after twelve terms.
    double sum = 1.0, q = 1.0;
    for (int k = 1; k <= 12; ++k) {
        q *= double(2 * k) * double(2 * k);
        sum += std::pow(x, 2.0 * k) / q;
    }
    return sum;
}

void XFFTVolume::KaiserBesselWindow()
{
    XLock lock(*this, kWriteLock);
    float* row = Elements();
    const std::size_t w = GetLogicalWidth();
    const double half = double(w) * 0.5;
    const double beta = 3.14159265 * 2.75;
    const double i0Beta = ModifiedBessel(beta);
    // Each pass weights a mirrored pair, and the logical width is even, so every value is weighted
    // once. With w = 8, i runs from 0 to 3 over the pairs 0 and 7, 1 and 6, 2 and 5, 3 and 4, with
    // r = 0, 0.25, 0.5 and 0.75. The weight falls from 1 at the ends towards 1 / i0Beta in the
    // middle, because cyclic data has its origin at element 0. r stays below 1, which keeps the
    // root real.
    for (std::size_t i = 0; double(i) < half; ++i) {
        const double r = double(i) / half;
        const double weight = ModifiedBessel(beta * std::sqrt(1.0 - r * r)) / i0Beta;
        row[i] = float(row[i] * weight);
        row[w - 1 - i] = float(row[w - 1 - i] * weight);
    }
    ReplicateEndOfLines();
}

void XFFTVolume::MakeFilterVolume(const XFFTVolume& xFilter, const XFFTVolume& yFilter, const XFFTVolume& zFilter)
{
    const std::size_t imageWidth = GetLogicalWidth(), imageHeight = GetHeight(), imageDepth = GetDepth();
    // Each filter is a one-row volume whose logical width must equal the length of its axis.
    QX_ASSERT(imageDepth == zFilter.GetWidth() - 2);
    QX_ASSERT(imageHeight == yFilter.GetWidth() - 2);
    QX_ASSERT(imageWidth == xFilter.GetWidth() - 2);
    Fill(0);
    {
        XLock lock(*this, kWriteLock);
        XLock xLock(xFilter, kReadLock), yLock(yFilter, kReadLock), zLock(zFilter, kReadLock);
        const float *wx = xFilter.Elements(), *wy = yFilter.Elements(), *wz = zFilter.Elements();
        float* row = Elements();
        for (std::size_t z = 0; z < imageDepth; ++z)
            for (std::size_t y = 0; y < imageHeight; ++y, row += GetWidth())
                for (std::size_t x = 0; x < imageWidth; ++x)
                    row[x] = (wx[x] * wy[y]) * wz[z];
    }
    ReplicateEndOfLines();
}

// Height and depth must be even as well as the width: each becomes the logical width of a window,
// and the constructor fails on an odd one.
void XFFTVolume::KaiserWindowVolume()
{
    XFFTVolume xWindow(GetLogicalWidth(), 1, 1), yWindow(GetHeight(), 1, 1), zWindow(GetDepth(), 1, 1);
    for (XFFTVolume* window : { &xWindow, &yWindow, &zWindow }) {
        // Windowing a sequence of ones leaves the bare weights in it.
        window->Fill(1.0f);
        window->KaiserBesselWindow();
    }
    // Copied for its shape only: MakeFilterVolume overwrites the values.
    XFFTVolume filter(*this);
    filter.MakeFilterVolume(xWindow, yWindow, zWindow);
    *this *= filter;
    ReplicateEndOfLines();
}

namespace {

// The cyclic autocorrelation of a projection, scaled to 0 ... 1. A constant one has no shape to scale and
// becomes 0, so that it leaves the blend to the other axes.
void Autocorrelate(XFFTVolume& profile, XFFTVolume& projection)
{
    projection.FourierTransform();
    // The spectrum times its own conjugate is the squared magnitude, whose inverse transform is
    // the cyclic autocorrelation. A projection 2, 1, 0, 1 gives 6, 4, 2, 4, which is scaled below
    // to 1, 0.5, 0, 0.5. The projection itself is left holding its spectrum.
    profile = projection;
    profile.MultiplyConjugate(projection);
    profile.InverseFourierTransform();
    profile.ReplicateEndOfLines();
    const float minimum = profile.FindMin(), maximum = profile.FindMax();
    if (!(maximum > minimum)) {
        profile.Fill(0);
        return;
    }
    profile -= minimum;
    profile *= 1.0f / (maximum - minimum);
}

} // namespace

void XFFTVolume::CalcAutoCorrellationFunc(XFFTVolume& zProfile, XFFTVolume& yProfile, XFFTVolume& xProfile) const
{
    // The copies supply the shapes of the profiles; their values are cleared before the summing.
    XFFTVolume zSum(zProfile), ySum(yProfile), xSum(xProfile);
    zSum.Fill(0);
    ySum.Fill(0);
    xSum.Fill(0);
    {
        XLock lock(*this, kReadLock);
        XLock zLock(zSum, kWriteLock), yLock(ySum, kWriteLock), xLock(xSum, kWriteLock);
        float *pz = zSum.Elements(), *py = ySum.Elements(), *px = xSum.Elements();
        const std::size_t depth = zSum.GetLogicalWidth(), height = ySum.GetLogicalWidth(),
                          width = xSum.GetLogicalWidth();
        // The bounds stop at the shorter of profile and volume. A profile longer than its axis
        // keeps zeros in the rest of its sum, while a shorter one also limits what the other two
        // projections add up.
        for (std::size_t z = 0; z < depth && z < GetDepth(); ++z)
            for (std::size_t y = 0; y < height && y < GetHeight(); ++y) {
                const float* row = Elements() + (z * GetHeight() + y) * GetWidth();
                for (std::size_t x = 0; x < width && x < GetLogicalWidth(); ++x) {
                    const float v = row[x];
                    pz[z] += v;
                    py[y] += v;
                    px[x] += v;
                }
            }
    }
    Autocorrelate(zProfile, zSum);
    Autocorrelate(yProfile, ySum);
    Autocorrelate(xProfile, xSum);
}

void XFFTVolume::BlendData(
    const XFFTVolume& zProfile, const XFFTVolume& yProfile, const XFFTVolume& xProfile, XFFTVolume& source)
{
    XLock lock(*this, kWriteLock);
    XLock zLock(zProfile, kReadLock), yLock(yProfile, kReadLock), xLock(xProfile, kReadLock);
    XLock sourceLock(source, kReadLock);
    QX_ASSERT(source.GetWidth() == GetWidth());
    QX_ASSERT(source.GetHeight() == GetHeight());
    QX_ASSERT(source.GetDepth() == GetDepth());
    const float *pz = zProfile.Elements(), *py = yProfile.Elements(), *px = xProfile.Elements();
    const std::size_t depth = std::min(zProfile.GetLogicalWidth(), GetDepth());
    const std::size_t height = std::min(yProfile.GetLogicalWidth(), GetHeight());
    const std::size_t width = std::min(xProfile.GetLogicalWidth(), GetLogicalWidth());
    for (std::size_t z = 0; z < depth; ++z)
        for (std::size_t y = 0; y < height; ++y) {
            const std::size_t start = (z * GetHeight() + y) * GetWidth();
            float* row = Elements() + start;
            const float* from = source.Elements() + start;
            for (std::size_t x = 0; x < width; ++x) {
                // f is the share taken from source. It is 0 wherever one profile is 1, as at lag
                // 0, and 1 where all three are 0. Profiles of 0.5, 0.5 and 0 give f = 0.25, so an
                // own value of 100 and a source value of 20 blend to 80. Reserved values, and
                // elements beyond a shorter profile, stay unchanged.
                const float f = float((1.0 - double(py[y])) * (1.0 - double(px[x])) * (1.0 - double(pz[z])));
                row[x] = float(double(f * from[x]) + (1.0 - double(f)) * double(row[x]));
            }
        }
}

void XFFTVolume::InterpolateNewLayers(std::size_t n)
{
    InterpolateNewLayers(n, n);
}

void XFFTVolume::InterpolateNewLayers(std::size_t before, std::size_t after)
{
    const std::size_t depth = GetDepth(), guards = before + after;
    // At least one data plane must remain, which also keeps the index of the last one from
    // wrapping below zero. Otherwise no plane is changed and only the reserved values are set.
    if (guards > 0 && guards < depth) {
        XLock lock(*this, kWriteLock);
        const std::size_t plane = GetWidth() * GetHeight();
        float* volume = Elements();
        const float* first = volume + before * plane;
        const float* last = volume + (depth - after - 1) * plane;
        // The guard planes lie between the last data plane and the first across the wrap: one more equal step
        // than there are guard planes.
        const float steps = float(guards + 1);
        for (std::size_t k = 0; k < guards; ++k) {
            // The guards are visited in cyclic order, from behind the last data plane through the
            // wrap to just before the first. With depth 10, before 2 and after 3, the data are
            // planes 2 to 6 and k = 0 to 4 fills planes 7, 8, 9, 0 and 1 with shares 1/6 to 5/6.
            float* guard = volume + ((depth - after + k) % depth) * plane;
            const float share = float(k + 1) / steps;
            for (std::size_t i = 0; i < plane; ++i)
                guard[i] = last[i] + (first[i] - last[i]) * share;
        }
    }
    ReplicateEndOfLines();
}

void XFFTVolume::InterpolateNewColumns(std::size_t dataWidth)
{
    const std::size_t w = GetLogicalWidth(), stride = GetWidth();
    // Without data columns there is nothing to run from, and with no columns behind them nothing
    // to fill.
    if (dataWidth == 0 || dataWidth >= w)
        return;
    XLock lock(*this, kWriteLock);
    float* elements = Elements();
    // One more step than there are new columns, so neither data value is repeated. With w = 8 and
    // dataWidth = 5, a row running from 8 to 0 gets 6, 4 and 2 in columns 5 to 7.
    const float steps = float(w - dataWidth + 1);
    // Each row reads and writes only its own values, so groups of rows can be filled in any order.
    toolbox::ParallelFor(long(GetHeight() * GetDepth()), 256, [&](long first, long last) {
        for (float* row = elements + std::size_t(first) * stride; first < last; ++first, row += stride) {
            const float from = row[dataWidth - 1], to = row[0];
            for (std::size_t x = dataWidth; x < w; ++x)
                row[x] = from + (to - from) * (float(x - dataWidth + 1) / steps);
        }
    });
}
