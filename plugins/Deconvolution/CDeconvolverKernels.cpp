// The kernels of the haze removal: the defocus point-spread function sampled along one radius per neighbour
// plane, and square kernels read from those radial profiles.

#include "CComplexIntegrator.h"
#include "CDeconvolver.h"
#include "CInterpolatedArray.h"
#include "DeconvolutionGlobals.h"

#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "imageops/CKernelFilter.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kProfileSpacing = 0.25; // pixels between profile samples
// At four samples a pixel, 13 samples reach 3 pixels from the centre and 49 reach 12.
constexpr long kMinProfileSamples = 13, kMaxProfileSamples = 49;
constexpr double kProfileCutOff = 0.01; // of the centre value

// The complex square root of 1 - s^2 on the branch whose imaginary part is -sqrt(s^2 - 1) beyond 1.
std::complex<double> CosineOf(double s)
{
    // The negative zero selects the branch: s = 1.25 gives the root of -0.5625 as -0.75i, where a
    // positive zero would give +0.75i.
    return std::sqrt(std::complex<double>(1.0 - s * s, -0.0));
}

} // namespace

double CDeconvolver::BessJ0(double x)
{
    // J0 is even, so the sign of x is dropped. Below 8 a quotient of two polynomials in x squared
    // is used; at 0 it gives 57568490574 / 57568490411, which is 1 to about 3e-9.
    const double ax = std::fabs(x);
    if (ax < 8.0) {
        const double y = x * x;
        const double p = 57568490574.0
            + y * (-13362590354.0 + y * (651619640.7 + y * (-11214424.18 + y * (77392.33017 + y * (-184.9052456)))));
        const double q = 57568490411.0
            + y * (1029532985.0 + y * (9494680.718 + y * (59272.64853 + y * (267.8532712 + y * 1.0))));
        return p / q;
    }
    // From 8 on, the asymptotic form applies: a cosine and a sine shifted by pi/4, under the
    // decaying amplitude sqrt(2 / (pi x)).
    const double z = 8.0 / ax, y = z * z, xx = ax - 0.785398164;
    const double p1
        = 1.0 + y * (-0.001098628627 + y * (2.734510407e-5 + y * (-2.073370639e-6 + y * 2.093887211e-7)));
    const double p2
        = -0.01562499995 + y * (1.430488765e-4 + y * (-6.911147651e-6 + y * (7.621095161e-7 - y * 9.34935152e-8)));
    return std::sqrt(0.636619772 / ax) * (std::cos(xx) * p1 - z * std::sin(xx) * p2);
}

std::complex<double> CDeconvolver::IntegrateAllComplex(double rho, long context)
{
    // The integrator passes back the context that PSF handed it, the engine itself. PSF has to set
    // psfZ, psfK and psfB before integrating, because they are read here at each rho.
    const auto* engine = reinterpret_cast<const CDeconvolver*>(context);
    const double na = engine->numericalAperture, nOil = engine->oilRefIndex;
    const std::complex<double> cOil = CosineOf(rho * na / nOil);
    std::complex<double> w = nOil * engine->psfZ * cOil;
    // A zero depth leaves out the specimen's term, and sampleRefIndex is then not used as a
    // divisor.
    if (engine->sampleDepth != 0.0) {
        const double nSample = engine->sampleRefIndex, ratio = nOil / nSample;
        const std::complex<double> cSample = CosineOf(rho * na / nSample);
        w += nSample * engine->sampleDepth * (cSample - ratio * ratio * cOil);
    }
    const std::complex<double> phase = std::exp(std::complex<double>(0.0, engine->psfK) * w);
    return rho * BessJ0(engine->psfB * rho) * phase;
}

double CDeconvolver::PSF(double r, double z)
{
    const double na = numericalAperture, m = lensMagnification;
    psfZ = z;
    // The root needs a magnification larger than the numerical aperture; 100 and 1.4 give about
    // 0.014.
    psfTanAlpha = na / std::sqrt(m * m - na * na);
    psfK = 2.0 * M_PI / wavelength;
    psfB = psfK * psfTanAlpha * r;
    CComplexIntegrator integrator;
    integrator.maxIter = 20;
    integrator.termError = 0.001;
    integrator.SetFunction(IntegrateAllComplex, reinterpret_cast<long>(this));
    std::complex<double> integral;
    try {
        integral = integrator.Integrate(0.0, 1.0);
    } catch (const CException&) {
        Failure(FailureCode(kNotConverged), 0);
    }
    // The intensity is the squared magnitude of the amplitude; std::norm does not take the root.
    return std::norm(integral);
}

void CDeconvolver::SampleProfile(double z, CInterpolatedArray* profile)
{
    const double dr = rStep * kProfileSpacing;
    std::vector<double> values;
    for (long i = 0;; ++i) {
        values.push_back(PSF(double(i) * dr, z));
        DoYield();
        // Sampling goes on while fewer than 13 values exist, or while fewer than 49 exist and the
        // last is above 1% of the centre. The minimum keeps a quickly falling profile long enough
        // for a kernel, and the maximum ends a slowly falling one.
        const long n = i + 1;
        if (!((n <= kMaxProfileSamples - 1 && values[size_t(i)] > kProfileCutOff * values[0])
                || n <= kMinProfileSamples - 1))
            break;
    }
    profile->SetSampleData(values.data(), long(values.size()));
    profile->SetStart(0.0);
    // The values were taken at steps of rStep / 4 but are stored with a spacing in pixels, so
    // GraphToFilter can look them up by pixel distance.
    profile->SetSpacing(kProfileSpacing);
}

double CDeconvolver::MakeSideFilters(long count, long used, double sign, CPtrArray<CKernelFilter>* kernels,
    long stage, long progressStart, long borderExtra)
{
    double total = 0.0;
    for (long k = 1; k <= count; ++k) {
        CInterpolatedArray profile;
        SampleProfile(sign * double(k) * zStep, &profile);
        const double quarter = double(profile.GetCount()) * kProfileSpacing;
        // The square must fit inside the sampled circle, or GetSamplePoint fails at its corners.
        // With 49 samples, 12.25 / sqrt(2) - 1 = 7.66 gives t = 7 and a size of 15, whose corners
        // lie 9.9 pixels out, within the 12 sampled.
        const long t = long(std::sqrt(quarter * quarter * 0.5) - 1.0);
        const long size = 2 * t + 1;
        // The unique_ptr frees the kernel if reading the profile fails before the list takes it.
        auto kernel = std::make_unique<CKernelFilter>();
        total += GraphToFilter(&profile, kernel.get(), size);
        kernels->Add(kernel.release());
        // The border grows to the largest half size of both sides; a 15-pixel kernel with an extra
        // of 1 makes it 8.
        border = std::max(border, size / 2 + borderExtra);
        progress.SetStageProgress(stage, progressStart + 50 * k / std::max(used, 1L), false);
    }
    return total;
}

void CDeconvolver::MakeFilters()
{
    Begin();
    try {
        progress.SetStageProgress(stageBase + 1, 0, false);
        progress.SetStageProgress(stageBase + 2, 0, false);
        progress.SetStageProgress(stageBase + 3, 0, true);
        // The old kernels go first, and border returns to 0, since MakeSideFilters appends to the
        // lists and can only raise the border.
        ClearFilters();
        long nA = usedAbove, nB = usedBelow;
        // With no neighbour in use on either side, one kernel is still made for each, so the total
        // below has something to sum.
        if (nA == 0 && nB == 0)
            nA = nB = 1;
        double total = MakeSideFilters(nA, usedAbove, -1.0, filtersAbove, stageBase + 1, 0, 1);
        total += MakeSideFilters(nB, usedBelow, 1.0, filtersBelow, stageBase + 1, 50, 0);
        // One factor serves both sides, which keeps the planes' weights relative to each other:
        // sums of 3 above and 1 below give 0.25 for all kernels.
        const double scale = std::fabs(1.0 / total);
        for (CPtrArray<CKernelFilter>* kernels : { filtersAbove, filtersBelow })
            for (long i = 1; i <= kernels->GetNumItems(); ++i)
                kernels->NthItem(i)->Scale(scale);
    } catch (...) {
        // Kernels made before the failure are still unscaled, so none are kept.
        ClearFilters();
        busy = false;
        throw;
    }
    busy = false;
}

void CDeconvolver::DisposeFilters(CPtrArray<CKernelFilter>* kernels)
{
    kernels->DisposeItems();
}

void CDeconvolver::ClearFilters()
{
    DisposeFilters(filtersAbove);
    DisposeFilters(filtersBelow);
    border = 0;
}

double CDeconvolver::GraphToFilter(CInterpolatedArray* profile, CKernelFilter* kernel, long size)
{
    std::vector<double> values;
    values.reserve(size_t(size * size));
    // An odd size puts a sample on the centre: size 3 gives h = 1 and distances 0, 1 and 1.414.
    // Whole and half steps are exact in a double, so both loops run exactly size times.
    const double h = double(size - 1) * 0.5;
    double sum = 0.0;
    for (double y = -h; y <= h; y += 1.0)
        for (double x = -h; x <= h; x += 1.0) {
            const double value = profile->GetSamplePoint(std::sqrt(x * x + y * y));
            values.push_back(value);
            sum += value;
        }
    kernel->SetKernel(values.data(), size, size);
    return sum;
}

void CDeconvolver::GraphsToFilters(
    CPtrArray<CInterpolatedArray>* profiles, CPtrArray<CKernelFilter>* kernels, long size)
{
    for (long i = 1; i <= profiles->GetNumItems(); ++i) {
        auto kernel = std::make_unique<CKernelFilter>();
        // The sum is dropped here, so these kernels stay unscaled, and border is left alone. The
        // size has to suit the shortest profile.
        GraphToFilter(profiles->NthItem(i), kernel.get(), size);
        kernels->Add(kernel.release());
    }
}
