/*
 * Gives the camera grabbers the steps around a capture: choosing rectangles, copying 16-bit frames
 * into a deep image, measuring white balance, packing settings and telling of failures. The
 * capture hub plug-in is asked for the current grabber and the selection, and both requests have a
 * fallback when it is absent. MeasureWhiteBalance runs a whole capture itself and feeds its pixels
 * to ColourBalanceProc, while CopyRawBits16Bit works on a frame the caller already holds. Failure
 * reporting and logging share gLastError and gLastMessage, so the order in which these are read,
 * saved and marked matters.
 */
#include "shared/cameras/GrabberSupport.h"

#include "app/CSessionLog.h"
#include "foundation/AlertFunctions.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CFrameGrabber.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/VideoUtilities.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

enum : short { kLogTrace = 16384 };
// The rows of a frame copied and shown at a time.
enum : long { kBandBytes = 256 * 1024 };

// Sums of red, green and blue over the pixels scanned, and their count.
struct ColourSums {
    UInt32 red = 0;
    UInt32 green = 0;
    UInt32 blue = 0;
    UInt32 count = 0;
};

// Reads the pixel as one 32-bit word, so it fits only images of that depth, such as the one
// MeasureWhiteBalance makes. refCon carries the address of the ColourSums, which must outlive the
// scan.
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
    // Tested here as well as in TraceGrabberLine, so that no string is built when tracing is off.
    // With the default label and status 5, the line ends in ", status=5)" after the thread number.
    if (!gSessionLog || !CSessionLog::InDebugMode())
        return;
    CBetterString inside;
    if (label) {
        inside = label;
        inside += status;
    }
    TraceGrabberLine(prefix, text, inside, CBetterString());
}

void TraceGrabberLine(
    const char* prefix, const CBetterString& text, const CBetterString& inside, const CBetterString& after)
{
    if (!gSessionLog || !CSessionLog::InDebugMode())
        return;
    CBetterString line(prefix);
    line += text;
    line += " (Thread ID=";
    line += long(CThread::GetCurrentThreadID());
    line += inside;
    line += ")";
    line += after;
    gSessionLog->AddMessage(line, kLogTrace);
}

void ReportCameraFailure(CModule* module, short alert)
{
    if (gLastError == kSilentFailure)
        return;
    const short savedResFile = CurResFile();
    ScopeGuard restore([savedResFile] { UseResFile(savedResFile); });
    try {
        Str255 text = { 0 };
        {
            // Lives just for the lookup and is gone before the module's CPlugLoader is made.
            PlugInErrorTexts plugInTexts;
            // The text is looked up by the low 16 bits as a signed number, so 0xFFCE gives -50;
            // the number shown to the user is the full gLastError.
            GetErrorMsgText(short(gLastError & 0xFFFF), gLastMessage, text);
        }
        Str255 number;
        NumToString(gLastError, number);
        const Str255 empty = { 0 };
        CPlugLoader own(module);
        if (text[0] != 0) {
            ParamText(text, number, empty, empty);
            Alert(alert, nullptr);
        } else {
            ParamText(number, number, empty, empty);
            Alert(short(alert + 1), nullptr);
        }
        // Marked only once an alert has returned, so a second report of the same failure stops at
        // the first test.
        gLastError = kSilentFailure;
    } catch (...) {
        // Telling of a failure must not raise another.
    }
}

std::vector<UInt8> SettingsRecord(Handle settings, long least, UInt32 magic)
{
    // At least four bytes are required even when least is smaller, because the magic is read from
    // the first four. The bytes are then copied out, so the result does not depend on the handle
    // afterwards.
    if (!settings || !*settings || GetHandleSize(settings) < std::max(least, 4L))
        return {};
    std::vector<UInt8> record(static_cast<std::size_t>(GetHandleSize(settings)));
    std::memcpy(record.data(), *settings, record.size());
    if (toolbox::LoadBE32(record.data()) != magic)
        return {};
    return record;
}

// Writes eight bytes at any alignment and does not filter the value; zero, negative and non-finite
// gains are replaced only on reading, in LoadGain.
void StoreGain(UInt8* at, double gain)
{
    UInt64 bits = 0;
    std::memcpy(&bits, &gain, sizeof bits);
    toolbox::StoreBE64(at, bits);
}

double LoadGain(const UInt8* at)
{
    const UInt64 bits = toolbox::LoadBE64(at);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    // NaN fails isfinite, so it becomes 1.0 like 0 or -2.0, while 0.25 is kept.
    return std::isfinite(value) && value > 0 ? value : 1.0;
}

void StoreFactor(UInt8* at, float factor)
{
    UInt32 bits = 0;
    std::memcpy(&bits, &factor, sizeof bits);
    toolbox::StoreBE32(at, bits);
}

float LoadFactor(const UInt8* at)
{
    const UInt32 bits = toolbox::LoadBE32(at);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return std::isfinite(value) && value > 0 ? value : 1.0f;
}

void LogFailureBeingHandled(short level)
{
    // Writing the log line may itself fail and overwrite these globals, so they are put back on
    // both paths, after a clean write and after the catch.
    const SInt32 error = gLastError, message = gLastMessage;
    try {
        if (gSessionLog)
            gSessionLog->LogFailure(level, nullptr, nullptr, nullptr);
    } catch (...) {
        // The failure itself is what propagates.
    }
    gLastError = error;
    gLastMessage = message;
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
    // Both rectangles must be given; one alone is ignored and the pair is worked out from the
    // image's bounds.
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
    // Clipping a copy and comparing tells whether the request lies wholly inside. A request from
    // 600 to 800 across a frame 640 wide clips to 600 to 640, differs, and yields the whole frame,
    // not the clipped strip.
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
    // Covers each failure from here to the Dismiss at the end. The gamma guard is not dismissed,
    // so gamma is restored after success too.
    ScopeGuard resetFactors([&] { red = green = blue = 1.0; });
    gamma = 1.0;
    CRect area;
    grabber.GetFrameRect(&area);
    RgnHandle region = NewRgn();
    FailIfNull(region);
    ScopeGuard disposeRegion([region] { DisposeRgn(region); });
    // The region starts as the whole frame, which is what gets measured when there is no hub to
    // replace it with the selection.
    RectRgn(region, &area);
    if (CPlugIn* hub = ApplicationPlugIn(kCaptureHubSignature))
        hub->CallPlugIn(kCaptureMsgGetSelectionArea, region);
    GetRegionBounds(region, &area);
    auto image = std::make_unique<CGWorld>(&area, 32, nullptr, 0);
    grabber.StartCapture();
    {
        // Set after StartCapture has succeeded, so a capture that began is finished even when
        // CaptureFrame fails.
        ScopeGuard finish([&grabber] { grabber.FinishCapture(); });
        grabber.CaptureFrame(image.get(), &area, &area);
    }
    ColourSums sums;
    image->ScanPixels(&ColourBalanceProc, region, reinterpret_cast<long>(&sums));
    if (sums.count == 0)
        Failure(noLight, 0);
    // The division is in whole numbers, so an average below 1 becomes 0 and fails as no light.
    // That test also keeps the ratios below from dividing by zero.
    const double r = sums.red / sums.count, g = sums.green / sums.count, b = sums.blue / sums.count;
    if (r == 0 || g == 0 || b == 0)
        Failure(noLight, 0);
    // The ratios multiply the factors already in use. Averages of 200, 100 and 50 leave red alone,
    // double green and multiply blue by 4.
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

void RefreshDeepViewHere(CDeepGrayGWorld& image)
{
    Rect bounds;
    image.GetSize(&bounds);
    const CDeepGrayGWorld::RowWriter writer(image, bounds);
    writer.Rows(0, bounds.bottom - bounds.top, nullptr);
}

void CopyRawBits16Bit(
    const UInt16* buffer, const CRect& area, const CRect& source, const CRect& destination, CDeepGrayGWorld& image)
{
    // Held until the function returns, because the pixel pointer taken next is used throughout the
    // copy.
    CGWLocker lock(image, false);
    auto* pixels = reinterpret_cast<UInt16*>(*image.GetPixels());
    Rect size;
    image.GetSize(&size);
    const CRect bounds(size);
    const long imageWidth = bounds.Width();
    if (!EqualRect(&destination, &size))
        std::memset(pixels, 0xFF, std::size_t(imageWidth) * std::size_t(bounds.Height()) * sizeof(UInt16));
    // The part of the source inside the area and of the destination inside the image: nothing is read or
    // written outside either.
    const long width = std::min<long>({ source.Width(), destination.Width(), area.right - source.left,
        imageWidth - (destination.left - bounds.left) });
    // For example, source rows 800 to 1100 of an area ending at 1000 give at most 200 rows,
    // whatever the destination's height.
    const long height = std::min<long>({ source.Height(), destination.Height(), area.bottom - source.top,
        bounds.Height() - (destination.top - bounds.top) });
    const long fromLeft = source.left - area.left, fromTop = source.top - area.top;
    const long toLeft = destination.left - bounds.left, toTop = destination.top - bounds.top;
    // A rectangle starting before the area or the image is not shifted to fit; nothing is copied
    // and the view is just rebuilt. Passing this test also means width is above zero for the
    // division below.
    if (width <= 0 || height <= 0 || fromLeft < 0 || fromTop < 0 || toLeft < 0 || toTop < 0) {
        image.DeepBufferToGWorld();
        return;
    }
    const long areaWidth = area.Width();
    // A band of rows at a time, shown while its values are still in the processor's cache; an image the copy
    // does not cover is shown whole afterwards.
    const bool covered = toLeft == 0 && toTop == 0 && width == imageWidth && height == bounds.Height();
    // A width of 2048 pixels takes 4096 bytes a row, so a band has 64 rows; a row longer than the
    // band size still gives one.
    const long bandRows = std::max(1L, kBandBytes / long(std::size_t(width) * sizeof(UInt16)));
    for (long first = 0; first < height; first += bandRows) {
        const long rows = std::min(bandRows, height - first);
        // When both row lengths equal width, the left offsets can only be 0 and the rows lie end
        // to end, so one copy takes the whole band.
        if (areaWidth == width && imageWidth == width) {
            std::memcpy(pixels + (toTop + first) * imageWidth, buffer + (fromTop + first) * areaWidth,
                std::size_t(width) * std::size_t(rows) * sizeof(UInt16));
        } else {
            for (long row = first; row < first + rows; ++row)
                std::memcpy(pixels + (toTop + row) * imageWidth + toLeft,
                    buffer + (fromTop + row) * areaWidth + fromLeft, std::size_t(width) * sizeof(UInt16));
        }
        if (covered) {
            // Row counts start at 0, so bounds.top is added to get the image's own coordinates.
            const Rect band
                = { short(bounds.top + first), bounds.left, short(bounds.top + first + rows), bounds.right };
            image.RefreshDisplay(band);
        }
    }
    if (!covered)
        image.DeepBufferToGWorld();
}
