#include "XSubSpaceDeconvolver.h"

#include "VolumeRestoreGlobals.h"
#include "XFFTVolume.h"

#include "foundation/CBetterString.h"
#include "foundation/Failure.h"

#include <cmath>

namespace {

constexpr long kStageCount = 16;

// The reserved values of each row are not looked at: set-up makes them repeat the row's last value.
bool AllFinite(const XFFTVolume& volume)
{
    XLock lock(volume, kReadLock);
    const std::size_t w = volume.GetLogicalWidth(), stride = volume.GetWidth();
    const float* row = volume.Elements();
    for (std::size_t r = 0, rows = volume.GetHeight() * volume.GetDepth(); r < rows; ++r, row += stride)
        for (std::size_t x = 0; x < w; ++x)
            if (!std::isfinite(row[x]))
                return false;
    return true;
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

void XSubSpaceDeconvolver::CompleteStage(long stage)
{
    progress.SetStageProgress(stage, 100, false);
}

void XSubSpaceDeconvolver::CheckInput(const XFFTVolume& anImage, const XFFTVolume& aPSF,
    const XFFTVolume& anEstimate) const
{
    // The z profile of the blend is transformed too, so an odd depth is refused with the same error, here
    // rather than after the image has been changed.
    if (anImage.GetWidth() % 2 != 0 || anImage.GetHeight() % 2 != 0 || anImage.GetDepth() % 2 != 0)
        Failure(OddDimensionFailure(), 0);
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
    ReleaseIteration();
    image = anImage;
    psf = aPSF;
    estimate = aDeconvolvedImage;
    PrepareData();

    imageTotal = double(image->FindSum());
    double weightedLogSum = 0;
    {
        XLock lock(*image, kReadLock);
        const float* values = image->Elements();
        for (std::size_t i = 0, count = image->GetCount(); i < count; ++i) {
            const double imageVal = values[i];
            QX_ASSERT(imageVal > 0);
            weightedLogSum += (imageVal / imageTotal) * std::log(imageVal);
        }
    }
    m = std::exp(weightedLogSum);
    error = 0.0;
    estimate->Fill(float(0.5 * m));
    lowest = highest = float(0.5 * m);
    rangeKnown = true;
    stepSinceSetup = false;
    CompleteStage(16);
    aim = 1000.0;
}

void XSubSpaceDeconvolver::PrepareData()
{
    image->ReplicateEndOfLines();
    *image += 1.0f;
    *estimate = *image;
    CompleteStage(3);

    XFFTVolume zProfile(psf->GetDepth(), 1, 1), yProfile(psf->GetHeight(), 1, 1),
        xProfile(psf->GetLogicalWidth(), 1, 1);
    zProfile.Fill(0);
    yProfile.Fill(0);
    xProfile.Fill(0);
    psf->CalcAutoCorrellationFunc(zProfile, yProfile, xProfile);
    CompleteStage(6);
    psf->FourierTransform();
    CompleteStage(9);
    // Towards the faces of the volume the data fade into their own blurred copy, which wraps round smoothly.
    estimate->FourierConvolution(*psf);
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
    completedIterations = 0;
    image = nullptr;
    estimate = nullptr;
    rangeKnown = false;
    stepSinceSetup = false;
}

bool XSubSpaceDeconvolver::GetEstimateRange(float& minimum, float& maximum) const
{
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
    directions.reset();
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
    s = std::move(entropyGradients);
    c = std::move(chiSquareGradients);
    gamma = std::move(curvatures);
    chiSquare = c0;
    stepLimit = limit;
    QX_ASSERT(s.size() == n + 1 && c.size() == n + 1 && gamma.size() == n + 1);
}
