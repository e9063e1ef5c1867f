/*
 * Prepares the volumes for maximum-entropy deconvolution and drives each iteration over them.
 * Setup checks its input, blends the data's edges and fills the estimate with a flat level;
 * Iterate then builds the quadratic model in SetupForIteration and searches it in AlphaAndPSearch.
 * Both report through the same sixteen progress stages, reset at the start of each call. Setup has
 * to come before Iterate, which works on the volume pointers and PSF spectra it leaves behind.
 */
#include "XSubSpaceDeconvolver.h"

#include "VolumeRestoreGlobals.h"
#include "XFFTVolume.h"
#include "XKernelPower.h"
#include "XKernelSpectrum.h"
#include "XParallelBlocks.h"

#include "foundation/CBetterString.h"
#include "foundation/Failure.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

constexpr long kStageCount = 16;

// The reserved values of each row are not looked at: set-up makes them repeat the row's last value.
bool AllFinite(const XFFTVolume& volume)
{
    XLock lock(volume, kReadLock);
    const std::size_t w = volume.GetLogicalWidth(), stride = volume.GetWidth();
    const float* values = volume.Elements();
    const std::size_t rows = volume.GetHeight() * volume.GetDepth();
    // One char per block rather than vector<bool>, whose packed bits neighbouring blocks could not
    // write independently.
    std::vector<char> finite(ParallelBlockCount(rows), 1);
    // Blocks of rows.
    ForEachBlock(rows, [&](std::size_t block, std::size_t begin, std::size_t end) {
        for (std::size_t r = begin; r < end; ++r) {
            const float* row = values + r * stride;
            if (!std::all_of(row, row + w, [](float v) { return std::isfinite(v); })) {
                finite[block] = 0;
                return;
            }
        }
    });
    return std::all_of(finite.begin(), finite.end(), [](char f) { return f != 0; });
}

// The sum of (d / total) log d over every stored value of the prepared data; a value that is not positive is
// asserted on the caller's thread.
double WeightedLogSum(const XFFTVolume& data, double total)
{
    XLock lock(data, kReadLock);
    const float* values = data.Elements();
    const std::size_t count = data.GetCount();
    std::vector<double> blockSums(ParallelBlockCount(count), 0.0);
    // An entry equal to count means the block found nothing, so the minimum over the blocks is the
    // lowest bad index.
    std::vector<std::size_t> firstBad(blockSums.size(), count);
    ForEachBlock(count, [&](std::size_t block, std::size_t begin, std::size_t end) {
        double sum = 0;
        for (std::size_t i = begin; i < end; ++i) {
            const double imageVal = values[i];
            // Written as a negation so that a NaN, which fails every comparison, is caught along
            // with zero and negative values.
            if (!(imageVal > 0)) {
                firstBad[block] = i;
                return;
            }
            sum += (imageVal / total) * std::log(imageVal);
        }
        blockSums[block] = sum;
    });
    const std::size_t badAt = *std::min_element(firstBad.begin(), firstBad.end());
    if (badAt < count) {
        const double imageVal = values[badAt];
        QX_ASSERT(imageVal > 0);
    }
    return std::accumulate(blockSums.begin(), blockSums.end(), 0.0);
}

bool SameSize(const XFFTVolume& a, const XFFTVolume& b)
{
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() && a.GetDepth() == b.GetDepth();
}

} // namespace

XSubSpaceDeconvolver::XSubSpaceDeconvolver()
{
    progress.AddStages(kStageCount);
}

XSubSpaceDeconvolver::~XSubSpaceDeconvolver() = default;

void XSubSpaceDeconvolver::CompleteStage(long stage)
{
    progress.SetStageProgress(stage, 100, false);
}

void XSubSpaceDeconvolver::CheckInput(
    const XFFTVolume& anImage, const XFFTVolume& aPSF, const XFFTVolume& anEstimate) const
{
    // The z profile of the blend is transformed too, so an odd depth is refused with the same error, here
    // rather than after the image has been changed.
    if (anImage.GetWidth() % 2 != 0 || anImage.GetHeight() % 2 != 0 || anImage.GetDepth() % 2 != 0)
        Failure(OddDimensionFailure(), 0);
    // The estimate needs only the right size: its values are not examined, because PrepareData
    // overwrites them with the image.
    const bool imageAndPSFMatch = SameSize(anImage, aPSF);
    QX_ASSERT(imageAndPSFMatch);
    const bool imageAndEstimateMatch = SameSize(anImage, anEstimate);
    QX_ASSERT(imageAndEstimateMatch);
    if (anImage.GetCount() == 0 || !AllFinite(anImage) || !AllFinite(aPSF))
        Failure(paramErr, 0);
}

void XSubSpaceDeconvolver::Setup(XFFTVolume* anImage, XFFTVolume* aPSF, XFFTVolume* aDeconvolvedImage)
{
    progress.ResetAllStages();
    QX_ASSERT(anImage);
    QX_ASSERT(aPSF);
    QX_ASSERT(aDeconvolvedImage);
    CheckInput(*anImage, *aPSF, *aDeconvolvedImage);
    // The old spectrum lies in a PSF's own storage, so it is dropped before PrepareData transforms
    // the new one.
    ReleaseIteration();
    psfPower.reset();
    psfSpectrum.reset();
    // Bare pointers are kept, so the caller's volumes must outlive the iterations that use them.
    image = anImage;
    psf = aPSF;
    estimate = aDeconvolvedImage;
    PrepareData();

    imageTotal = double(image->FindSum());
    // Self-weighted geometric mean, bright values counting most: data 1 and 3 with total 4 give
    // exp(0.75 ln 3) = 2.28, and the estimate starts at 1.14.
    m = std::exp(WeightedLogSum(*image, imageTotal));
    error = 0.0;
    estimate->Fill(float(0.5 * m));
    // A flat estimate has one value, so its range is known without a scan. Its sum is left for
    // SetupForIteration to find.
    lowest = highest = float(0.5 * m);
    rangeKnown = true;
    realSumKnown = false;
    stepSinceSetup = false;
    CompleteStage(16);
    aim = 1000.0;
}

void XSubSpaceDeconvolver::PrepareData()
{
    // The reserved values must hold real data, since later passes such as WeightedLogSum read
    // every stored value.
    image->ReplicateEndOfLines();
    *image += 1.0f;
    *estimate = *image;
    CompleteStage(3);

    XFFTVolume zProfile(psf->GetDepth(), 1, 1), yProfile(psf->GetHeight(), 1, 1),
        xProfile(psf->GetLogicalWidth(), 1, 1);
    zProfile.Fill(0);
    yProfile.Fill(0);
    xProfile.Fill(0);
    // The autocorrelation profiles need the PSF in real space, so they come before its transform.
    // The power is then taken before XKernelSpectrum lays the spectrum out anew in the same
    // storage.
    psf->CalcAutoCorrellationFunc(zProfile, yProfile, xProfile);
    CompleteStage(6);
    psf->FourierTransform();
    psfPower = std::make_unique<XKernelPower>(*psf);
    psfSpectrum = std::make_unique<XKernelSpectrum>(*psf);
    CompleteStage(9);
    // Towards the faces of the volume the data fade into their own blurred copy, which wraps round smoothly.
    estimate->FourierConvolution(*psfSpectrum);
    estimate->BlendData(zProfile, yProfile, xProfile, *image);
    estimate->ReplicateEndOfLines();
    *image = *estimate;
    CompleteStage(12);
}

void XSubSpaceDeconvolver::Iterate()
{
    progress.ResetAllStages();
    SetupForIteration();
    CompleteStage(15);
    if (!finished)
        AlphaAndPSearch();
    CompleteStage(16);
}

void XSubSpaceDeconvolver::Reset()
{
    // Only here does the count return to zero; Setup lets it run on.
    completedIterations = 0;
    psfPower.reset();
    psfSpectrum.reset();
    image = nullptr;
    estimate = nullptr;
    rangeKnown = false;
    realSumKnown = false;
    stepSinceSetup = false;
}

bool XSubSpaceDeconvolver::GetEstimateRange(float& minimum, float& maximum) const
{
    // On false both arguments are left untouched.
    if (!rangeKnown || !estimate)
        return false;
    minimum = lowest;
    maximum = highest;
    return true;
}

void XSubSpaceDeconvolver::GetStatusMsg(CBetterString& message) const
{
    if (!image) {
        message.LoadIndString(short(gRB + 1), 7);
        return;
    }
    XDeconvolver::GetStatusMsg(message);
}

void XSubSpaceDeconvolver::ReleaseIteration()
{
    // SetupForIteration calls this before allocating new rows, so two direction matrices are not
    // held at once.
    directions.reset();
    combination.clear();
    subspace.reset();
    s.clear();
    c.clear();
    gamma.clear();
}

void XSubSpaceDeconvolver::SetModel(std::unique_ptr<XMatrix<float>> rows, std::vector<float> entropyGradients,
    std::vector<float> chiSquareGradients, std::vector<float> curvatures, double c0, double limit)
{
    directions = std::move(rows);
    n = directions->GetNumberOfRows();
    combination.assign(std::size_t(n) * n, 0.0);
    // The identity makes direction k simply row k: n = 2 gives 1, 0, 0, 1.
    for (unsigned long k = 0; k < n; ++k)
        combination[k * n + k] = 1.0;
    s = std::move(entropyGradients);
    c = std::move(chiSquareGradients);
    gamma = std::move(curvatures);
    chiSquare = c0;
    stepLimit = limit;
    // These three are indexed from 1 with entry 0 as filler, hence n + 1 entries, whereas
    // combination counts from 0.
    QX_ASSERT(s.size() == n + 1 && c.size() == n + 1 && gamma.size() == n + 1);
}
