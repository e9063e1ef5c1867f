// The acquisition manager's automatic exposure: finds the whole-millisecond exposure at which the brightest pixel
// of the selection lies between 80 % of saturation and saturation, one measured frame per step.

#include "CCaptureHub.h"
#include "CPreviewBroadcaster.h"
#include "CVideoSliderPalette.h"
#include "controls/CProgress.h"
#include "foundation/CRegion.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWorld.h"
#include "imageops/CGWStats.h"
#include "plugin-host/CFrameGrabber.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/CVideoControlPane.h"
#include "toolbox/base/PixelComponents.h"
#include "views/BusyCursors.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

enum : long { kExposureControl = 6 };
enum : short { kCaptureTexts = 1, kMeasuringText = 12 };
enum : short {
    kNoGrabberError = 16,
    kNoExposurePane = 17,
    kSaturatedAtShortest = 18,
    kDarkAtLongest = 19,
    kNoSettling = 20
};
enum : short { kDeepGreyAbove = 0x88, kColourDepth = 32 };
constexpr double kShortestExposure = 1.0;
constexpr double kLongestExposure = 5000.0;
constexpr int kMostScalingSteps = 10;

// The upper limit is applied first, so lowest wins if the range is inverted. That can happen: a
// control minimum of 6000 gives lowest 6000 and highest 5000, for which std::clamp would be
// undefined.
double Clamp(double x, double lowest, double highest)
{
    return std::max(std::min(x, highest), lowest);
}

// The progress as brightest x 100 / target, in 0-100 whatever the measurement.
short Progress(long brightest, long target)
{
    if (target <= 0)
        return 0;
    // The product is formed in long long because long may be only 32 bits wide. A brightest of 102
    // against a target of 203 gives 50; values past the target stay at 100.
    const long long percent = (long long)brightest * 100 / target;
    return short(std::clamp(percent, 0LL, 100LL));
}

} // namespace

// Replaces a pixel by a grey of its strongest channel, so that the statistics see the channel
// nearest to saturation: red 250, green 40, blue 10 becomes grey 250, where a weighted grey would
// hide the nearly full red.
short CCaptureHub::ConvertRGBToRGBMaxProc(void* pixel, long)
{
    const UInt32 value = toolbox::LoadPixel32(pixel);
    toolbox::StorePixel32(pixel,
        toolbox::GreyPixel32(std::max({ toolbox::Red32(value), toolbox::Green32(value), toolbox::Blue32(value) })));
    return 0;
}

// Captures the selection's bounding rectangle but takes the statistics over the region itself, so
// bright pixels outside an irregular selection don't count. currentGrabber must be set.
void CCaptureHub::CaptureExposureFrame(long& brightest, long& target, long& saturation)
{
    brightest = target = saturation = -1;
    QX_ASSERT(currentGrabber);
    CRegion region;
    CalcSelectionArea(region);
    Rect rect;
    region.GetBounds(&rect);
    // Values above 0x88 mark deep grey, with the bit depth in the low seven bits: 0x8C stands for
    // 12 bits.
    const short best = currentGrabber->GetBestDepth();
    std::unique_ptr<CGWorld> image;
    if (best > kDeepGreyAbove)
        image = std::make_unique<CDeepGrayGWorld>(&rect, short(best & 0x7F), nullptr, 0);
    else
        image = std::make_unique<CGWorld>(&rect, best == kColourDepth ? kColourDepth : kDeepGreyAbove, nullptr, 0);
    currentGrabber->CaptureFrame(image.get(), &rect, &rect);
    if (best == kColourDepth)
        image->ScanPixels(ConvertRGBToRGBMaxProc, nullptr, 0);
    CGWStats stats;
    stats.CalcStats(*image, region, false);
    if (best > kDeepGreyAbove) {
        brightest = stats.GetMax();
        // One below the largest value already counts as saturated: 12 bits give 4095 - 1 = 4094
        // and a target of 3275. The 254 of the other two cases gives a target of 203.
        saturation = long(((1L << (best & 0x7F)) - 1) & 0xFFFF) - 1;
    } else if (best == kColourDepth) {
        brightest = stats.GetMax();
        saturation = 254;
    } else {
        // White is 0 in these images.
        brightest = 255 - stats.GetMin();
        saturation = 254;
    }
    target = long(saturation * 0.8);
}

// The checks for a grabber and an exposure control come before the preview is stopped, so when one
// of them fails a running preview is left as it was.
void CCaptureHub::CalculateAutomaticExposure()
{
    CFrameGrabber* grabber = currentGrabber;
    SetWatchCursor();
    if (!grabber)
        Failure(gRB + kNoGrabberError, 0);
    CVideoControlPane* pane = controlPalette ? controlPalette->GetControlPaneByID(kExposureControl) : nullptr;
    if (!pane)
        Failure(gRB + kNoExposurePane, 0);
    double exposure = pane->GetValue();
    const double lowest = std::max(pane->GetMin(), kShortestExposure);
    const double highest = std::min(pane->GetMax(), kLongestExposure);

    CProgress progress(100, CBetterString(), 1, 180);
    {
        CPlugLoader own(this);
        progress.SetIndMessage(short(gRB + kCaptureTexts), kMeasuringText);
    }
    const bool wasRunning = previewBroadcaster->IsRunning();
    if (wasRunning)
        previewBroadcaster->Stop();
    grabber->StartCapture();
    SendStartMessage();
    try {
        FindExposure(*grabber, progress, exposure, lowest, highest);
    } catch (...) {
        // Kept aside because the clean-up calls may overwrite gLastError, and the rethrown failure
        // must still carry its own code.
        const long lastError = gLastError;
        SendStopMessage();
        grabber->FinishCapture();
        if (wasRunning)
            previewBroadcaster->Start();
        gLastError = lastError;
        throw;
    }
    SendStopMessage();
    grabber->FinishCapture();
    if (wasRunning)
        previewBroadcaster->Start();
}

void CCaptureHub::FindExposure(
    CFrameGrabber& grabber, CProgress& progress, double exposure, double lowest, double highest)
{
    long brightest, target, saturation;
    auto measure = [&] {
        CaptureExposureFrame(brightest, target, saturation);
        if (!progress.Update(Progress(brightest, target)))
            Failure(userCanceledErr, 0);
    };
    CaptureExposureFrame(brightest, target, saturation);
    double previous = exposure;
    int steps = 0;
    for (;;) {
        while (brightest >= saturation) {
            // How far a saturated frame is overexposed can't be measured, so there is nothing to
            // scale by and the exposure is cut to a fifth: 100 goes to 20, to 4 and then to 1,
            // where 0.8 is raised to a lowest of 1.
            exposure = std::floor(Clamp(exposure / 5.0, lowest, highest));
            grabber.SetControlValue(kExposureControl, exposure);
            measure();
            if (exposure <= lowest && brightest >= saturation)
                Failure(gRB + kSaturatedAtShortest, 0);
        }
        if (exposure <= 0)
            exposure = 1.0;
        exposure = std::floor(
            Clamp(exposure * ((double(saturation) + double(target)) * 0.5) / double(brightest), lowest, highest));
        grabber.SetControlValue(kExposureControl, exposure);
        if (exposure == previous)
            return;
        CaptureExposureFrame(brightest, target, saturation);
        // At the upper limit no longer exposure is available, so a frame still below the target
        // ends the search as too dark.
        if (exposure >= highest && brightest < target)
            Failure(gRB + kDarkAtLongest, 0);
        if (!progress.Update(Progress(brightest, target)))
            Failure(userCanceledErr, 0);
        // Ten scaling steps are allowed and the eleventh fails, which keeps an unsteady light from
        // making the search endless.
        if (++steps > kMostScalingSteps)
            Failure(gRB + kNoSettling, 0);
        previous = exposure;
        if (brightest <= saturation && brightest >= target)
            return;
    }
}
