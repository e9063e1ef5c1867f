#include "shared/cameras/GrabberSupport.h"

#include "app/CSessionLog.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWorld.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CFrameGrabber.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/VideoUtilities.h"
#include "toolbox/base/PixelComponents.h"

#include <memory>

namespace {

enum : short { kLogTrace = 16384 };

// Sums of red, green and blue over the pixels scanned, and their count.
struct ColourSums {
    UInt32 red = 0;
    UInt32 green = 0;
    UInt32 blue = 0;
    UInt32 count = 0;
};

short ColourBalanceProc(void* pixel, long refCon)
{
    auto* sums = reinterpret_cast<ColourSums*>(refCon);
    const UInt32 word = *static_cast<const UInt32*>(pixel);
    sums->red += toolbox::Red32(word);
    sums->green += toolbox::Green32(word);
    sums->blue += toolbox::Blue32(word);
    ++sums->count;
    return 0;
}

} // namespace

void TraceGrabber(const char* prefix, const CBetterString& text, long status, const char* label)
{
    if (!gSessionLog || !CSessionLog::InDebugMode())
        return;
    CBetterString line(prefix);
    line += text;
    line += " (Thread ID=";
    line += long(CThread::GetCurrentThreadID());
    line += label;
    line += status;
    line += ")";
    gSessionLog->AddMessage(line, kLogTrace);
}

CFrameGrabber* CurrentGrabberOfManager()
{
    CFrameGrabber* grabber = nullptr;
    if (CPlugIn* hub = ApplicationPlugIn(kCaptureHubSignature))
        hub->CallPlugIn(kCaptureMsgGetCurrentGrabber, &grabber);
    return grabber;
}

void CaptureTargets(
    CFrameGrabber& grabber, CGWorld& image, const Rect* source, const Rect* destination, CRect& from, CRect& to)
{
    Rect bounds;
    image.GetSize(&bounds);
    if (source && destination) {
        from = *source;
        to = *destination;
    } else {
        Rect requested = bounds, frame, target;
        grabber.MakeTargetRects(&requested, &frame, &target);
        from = frame;
        to = target;
    }
    if (!RectInRect(&bounds, &to))
        image.Clear();
}

CRect PreviewRect(const Rect* requested, const Rect& frame)
{
    if (!requested)
        return CRect(frame);
    CRect r(*requested);
    CRect within = r;
    within.Sect(CRect(frame));
    if (!within.Equal(r) || r.Width() <= 0 || r.Height() <= 0)
        return CRect(frame);
    return r;
}

void MeasureWhiteBalance(CFrameGrabber& grabber, short noLight, double& gamma, double& red, double& green, double& blue)
{
    const double savedGamma = gamma;
    ScopeGuard restoreGamma([&gamma, savedGamma] { gamma = savedGamma; });
    ScopeGuard resetFactors([&] { red = green = blue = 1.0; });
    gamma = 1.0;
    CRect area;
    grabber.GetFrameRect(&area);
    RgnHandle region = NewRgn();
    FailIfNull(region);
    ScopeGuard disposeRegion([region] { DisposeRgn(region); });
    RectRgn(region, &area);
    if (CPlugIn* hub = ApplicationPlugIn(kCaptureHubSignature))
        hub->CallPlugIn(kCaptureMsgGetSelectionArea, region);
    GetRegionBounds(region, &area);
    auto image = std::make_unique<CGWorld>(&area, 32, nullptr, 0);
    grabber.StartCapture();
    {
        ScopeGuard finish([&grabber] { grabber.FinishCapture(); });
        grabber.CaptureFrame(image.get(), &area, &area);
    }
    ColourSums sums;
    image->ScanPixels(&ColourBalanceProc, region, reinterpret_cast<long>(&sums));
    if (sums.count == 0)
        Failure(noLight, 0);
    const double r = sums.red / sums.count, g = sums.green / sums.count, b = sums.blue / sums.count;
    if (r == 0 || g == 0 || b == 0)
        Failure(noLight, 0);
    if (r > g && r > b) {
        green *= r / g;
        blue *= r / b;
    } else if (g > r && g > b) {
        red *= g / r;
        blue *= g / b;
    } else {
        red *= b / r;
        green *= b / g;
    }
    resetFactors.Dismiss();
}
