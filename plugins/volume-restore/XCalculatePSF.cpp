/*
 * Fills a volume plane by plane with the light pattern of a point source. MakePSF checks the
 * optics and records the peak; for each plane SampleProfile then takes a radial profile through
 * PSF and PupilIntegral, and GraphToFilter spreads it around the plane's four corners. Tapering
 * and scaling come last. The peak must be set before the first profile, because the cut-off is
 * measured against it. The optics fields are read by several threads during sampling, so they must
 * not change while a volume is being made.
 */
#include "XCalculatePSF.h"

#include "VolumeRestoreGlobals.h"
#include "XComplexIntegrator.h"
#include "XFFTVolume.h"
#include "XInterpolatedArray.h"

#include "foundation/CWorkerJob.h"
#include "foundation/Failure.h"
#include "toolbox/base/ParallelFor.h"

#include <algorithm>
#include <cmath>
#include <vector>

XCalculatePSF::XCalculatePSF()
{
    progress.AddStages(1);
}

// J0 is even, so the sign of x has no effect: one branch works on x squared, the other on the
// absolute value.
double XCalculatePSF::BesselJ0(double x)
{
    const double ax = std::fabs(x);
    if (ax < 8.0) {
        const double y = x * x;
        const double ans1 = 57568490574.0
            + y * (-13362590354.0 + y * (651619640.7 + y * (-11214424.18 + y * (77392.33017 + y * (-184.9052456)))));
        const double ans2
            = 57568490411.0 + y * (1029532985.0 + y * (9494680.718 + y * (59272.64853 + y * (267.8532712 + y * 1.0))));
        return ans1 / ans2;
    }
    const double z = 8.0 / ax;
    const double y = z * z;
    // The shift is pi/4, and the 0.636619772 below is 2/pi.
    const double xx = ax - 0.785398164;
    const double ans1
        = 1.0 + y * (-0.1098628627e-2 + y * (0.2734510407e-4 + y * (-0.2073370639e-5 + y * 0.2093887211e-6)));
    const double ans2 = -0.1562499995e-1
        + y * (0.1430488765e-3 + y * (-0.6911147651e-5 + y * (0.7621095161e-6 - y * 0.934935152e-7)));
    return std::sqrt(0.636619772 / ax) * (std::cos(xx) * ans1 - z * std::sin(xx) * ans2);
}

std::complex<double> XCalculatePSF::IntegrateAllComplex(double rho, const PupilPoint* point)
{
    const double sine = rho * point->sineFactor;
    // The root is taken as complex so that a sine above 1 gives an imaginary cosine instead of
    // NaN. With NA below the refractive index and rho up to 1, the cosine stays real.
    const std::complex<double> cosine = std::sqrt(std::complex<double>(1.0 - sine * sine, -0.0));
    const std::complex<double> phase = point->axialPhase * cosine;
    return rho * BesselJ0(rho * point->lateralFactor) * std::exp(std::complex<double>(0.0, 1.0) * phase);
}

// At the origin the Bessel and exponential factors are practically 1, so the integral of rho from
// 0 to 1 gives 0.5 and its square 0.25.
double XCalculatePSF::PSF(double r, double z) const
{
    return std::norm(PupilIntegral(r, z));
}

std::complex<double> XCalculatePSF::PupilIntegral(double r, double z) const
{
    // The sine of the image-side angle is NA / magnification, and this is its tangent: 1.4 /
    // sqrt(63 * 63 - 1.4 * 1.4) is about 0.0222. The root needs NA below the magnification.
    const double apertureTangent
        = numericalAperture / std::sqrt(magnification * magnification - numericalAperture * numericalAperture);
    const double waveNumber = 6.2831854 / wavelength;
    const PupilPoint point { numericalAperture / refractiveIndex, waveNumber * refractiveIndex * z,
        waveNumber * apertureTangent * r };
    XComplexIntegrator integrator;
    integrator.SetMaxIter(30);
    integrator.SetTermError(0.001);
    // The integrator carries only a long, so the point's address travels in it; long must be as
    // wide as a pointer. The point is a local that outlives the Integrate call below.
    integrator.SetFunction(
        [](double rho, long self) { return IntegrateAllComplex(rho, reinterpret_cast<const PupilPoint*>(self)); },
        reinterpret_cast<long>(&point));
    return integrator.Integrate(0.0, 1.0);
}

void XCalculatePSF::CheckOptics(const XFFTVolume& volume) const
{
    const double values[]
        = { refractiveIndex, magnification, numericalAperture, wavelength, planeSpacing, pixelSpacing };
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    for (double value : values)
        if (!std::isfinite(value) || !(value > 0.0))
            Failure(paramErr, 0);
    // The first limit keeps the cosine in the integrand real, the second keeps the root in
    // PupilIntegral above zero.
    if (!(numericalAperture < refractiveIndex) || !(numericalAperture < magnification))
        Failure(paramErr, 0);
    // Zero counts as even, so the parity test below would let an empty volume through.
    if (volume.GetLogicalWidth() == 0 || volume.GetHeight() == 0 || volume.GetDepth() == 0)
        Failure(paramErr, 0);
    // The window needs even heights and depths: refused here, before any plane is written.
    if (volume.GetHeight() % 2 != 0 || volume.GetDepth() % 2 != 0)
        Failure(OddDimensionFailure(), 0);
}

void XCalculatePSF::MakePSF(XFFTVolume& volume)
{
    CheckOptics(volume);
    progress.ResetAllStages();
    const std::size_t w = volume.GetLogicalWidth(), h = volume.GetHeight(), d = volume.GetDepth();
    const std::size_t size = std::min(w, h);
    // Four samples per pixel along half the diagonal of the smaller square: a size of 512 gives
    // 724.08 * 4 * 0.5, cut to 1448 samples.
    const long count = long(std::sqrt(2.0 * double(size) * double(size)) * 4.0 * 0.5);
    std::vector<double> psfData(std::size_t(std::max(count, 1L)));
    peak = PSF(0, 0);
    const std::size_t half = d / 2;
    double z = 0;
    // Defocus runs in wrap-around order, so that focus lies in plane 0. With 8 planes, z is 0, 1,
    // 2, 3 and then -4, -3, -2, -1 plane spacings.
    for (std::size_t p = 0; p < 2 * half; ++p) {
        if (p == half)
            z = -planeSpacing * double(half);
        // A plane takes tens of milliseconds at camera size: a job's stop is heard between planes.
        CWorkerJob::StopPoint();
        SampleProfile(psfData, z);
        XInterpolatedArray profile;
        profile.SetSampleData(psfData.data(), count);
        // Radii are looked up in pixels, and SampleProfile steps by a quarter of one.
        profile.SetSpacing(0.25);
        GraphToFilter(&profile, &volume, size, p);
        progress.SetStageProgress(1, long(100 * (p + 1) / d), 0);
        z += planeSpacing;
    }
    // The taper changes the sum, so it has to come before the scaling.
    volume.KaiserWindowVolume();
    // The transforms never read the reserved values at the row ends: only the image values make the kernel's
    // light, and they alone sum to 1.
    const double sum = volume.FindImageSum();
    // An all-zero or non-finite volume cannot be scaled to 1 and is refused before the division.
    if (!std::isfinite(sum) || !(sum > 0.0))
        Failure(paramErr, 0);
    volume *= float(1.0 / sum);
    progress.ResetAllStages();
}

void XCalculatePSF::SampleProfile(std::vector<double>& samples, double z) const
{
    std::fill(samples.begin(), samples.end(), 0.0);
    const long count = long(samples.size());
    // The radii are accumulated as one sample after another would, so that every thread count gives the same
    // values.
    std::vector<double> radii(samples.size());
    double r = 0;
    for (double& radius : radii) {
        radius = r;
        r += pixelSpacing / 4.0;
    }
    // The samples are independent: a block of them is taken on all processors at once, and the first that falls
    // below the cut ends the profile; the block's samples after it are dropped.
    const long block = std::max(64L, 16L * toolbox::ParallelWorkers());
    for (long first = 0; first < count; first += block) {
        const long end = std::min(count, first + block);
        // ParallelFor counts from 0, hence the added first. Each index writes its own element, so
        // the threads need no lock.
        toolbox::ParallelFor(end - first, 2, [&](long begin, long stop) {
            for (long i = first + begin; i < first + stop; ++i)
                samples[std::size_t(i)] = PSF(radii[std::size_t(i)], z);
        });
        // The scan runs in order of radius after the whole block is done, so the cut does not
        // depend on thread timing. With a peak of 0.25 the cut is 0.000025; a NaN sample ends the
        // profile too.
        for (long i = first; i < end; ++i)
            if (!(samples[std::size_t(i)] > 0.0001 * peak)) {
                std::fill(samples.begin() + i + 1, samples.end(), 0.0);
                return;
            }
    }
}

void XCalculatePSF::GraphToFilter(
    const XInterpolatedArray* profile, XFFTVolume* volume, unsigned long size, unsigned long plane)
{
    // GraphToArea locks the volume again while this lock is held, so write locks must nest.
    XLock lock(*volume, kWriteLock);
    const long w = long(volume->GetLogicalWidth()), h = long(volume->GetHeight());
    // For a 512 by 256 plane q is 128: columns 0 to 127 and 384 to 511 are written, and those
    // between keep their zeros.
    const double q = double(size) / 2.0;
    const long e = long(q - 1.0);
    const long farX = long(std::floor(double(w) - q)), farY = long(std::floor(double(h) - q));
    GraphToArea(profile, volume, 0, 0, 0, 0, e, e, plane);
    GraphToArea(profile, volume, w, 0, farX, 0, w - 1, e, plane);
    GraphToArea(profile, volume, 0, h, 0, farY, e, h - 1, plane);
    GraphToArea(profile, volume, w, h, farX, farY, w - 1, h - 1, plane);
}

// Both ends of the ranges are included. A centre at w or h lies one past the last element, which
// makes the far corners mirror the near ones.
void XCalculatePSF::GraphToArea(const XInterpolatedArray* profile, XFFTVolume* volume, long centreX, long centreY,
    long firstX, long firstY, long lastX, long lastY, unsigned long plane)
{
    XLock lock(*volume, kWriteLock);
    for (long y = firstY; y <= lastY; ++y)
        for (long x = firstX; x <= lastX; ++x) {
            // Three columns and four rows from the centre give a radius of 5 pixels, which is
            // sample 20 of the profile.
            const double dx = double(x - centreX), dy = double(y - centreY);
            (*volume)(std::size_t(x), std::size_t(y), plane)
                = float(profile->GetSamplePoint(std::sqrt(dx * dx + dy * dy)));
        }
}
