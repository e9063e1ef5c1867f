// The DCAM grabber: the library, the cameras as inputs, data types and depths, exposure, binning, scan modes, the
// cooling fan, the sub-array and its grid, the readout time, the settings record, tracing and failures.

#include "CDCamFrameGrabber.h"

#include "CDCamModule.h"
#include "DCamLibrary.h"
#include "app/CSessionLog.h"
#include "foundation/CException.h"
#include "foundation/CStringTable.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWorld.h"
#include "plugin-host/CGrabberStateSaver.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/cameras/GrabberSupport.h"
#include "views/BusyCursors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

enum : short { kLogInfo = 1024, kLogWarning = 512 };
// STR# gRB item 1: the camera's line; gRB + 1 item 1: no camera found.
enum : short { kCameraTexts = 0, kCameraLine = 1, kInputNames = 1, kNoCamera = 1, kCameraNotOpened = 2 };
enum : short { kTextSize = 64 };
enum : std::uint32_t { kSubArrayFlags = 0x7F, kSubArrayBlockFlags = 0xF, kOneWord = 1 };
enum : long { kExposureControl = 6, kBinningControl = 17 };
enum : short { kGreyDepth = 136, kDeepGrey = 128, kNoDepth = 140 };

// Offsets of the settings record's fields.
enum : long {
    // The record's layout is fixed by these byte offsets. The exposure takes 8 bytes, 12 to 19.
    // The feature part at 24 holds a 4-byte count, 20 ids and 20 values, 4 + 80 + 80 = 164 bytes,
    // so the scan mode follows at 188. Moving an offset makes records saved earlier unreadable.
    kAtSignature = 0,
    kAtSaturationBand = 4,
    kAtBinning = 8,
    kAtExposure = 12,
    kAtShift = 20,
    kAtFeatures = 24,
    kAtScanMode = 188,
    kAtCoolingFan = 192
};
enum : SInt32 { kSettingsSignature = 'DCam' };

// Stores the high byte first whatever the machine's own order: 0x12345678 becomes 12 34 56 78.
void PutWord(UInt8* at, UInt32 word)
{
    for (int n = 0; n < 4; ++n)
        at[n] = UInt8(word >> (24 - 8 * n));
}

UInt32 GetWord(const UInt8* at)
{
    return (UInt32(at[0]) << 24) | (UInt32(at[1]) << 16) | (UInt32(at[2]) << 8) | UInt32(at[3]);
}

UInt32 FloatBits(float value)
{
    // The bytes are copied, not converted, so the exact value survives a save and a restore: 1.0
    // gives 0x3F800000.
    UInt32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float BitsFloat(UInt32 bits)
{
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void PutDouble(UInt8* at, double value)
{
    UInt64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    PutWord(at, UInt32(bits >> 32));
    PutWord(at + 4, UInt32(bits));
}

double GetDouble(const UInt8* at)
{
    const UInt64 bits = (UInt64(GetWord(at)) << 32) | GetWord(at + 4);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

CBetterString Numbered(const char* pattern, long value)
{
    CBetterString text(pattern);
    text.Replace(CBetterString("%1"), CBetterString(value));
    return text;
}

} // namespace

CDCamFrameGrabber::CDCamFrameGrabber()
    : features(*this)
{
    SetPlugIn(gModule ? gModule->GetPlugIn() : nullptr);
    // The library must be initialised before a camera can be opened, and this call also counts the
    // cameras. No camera is opened yet; that waits for SetInput.
    FailDCam(dcam::init(nullptr, &cameraCount, nullptr));
    cameraCount = std::max<std::int32_t>(cameraCount, 0);
    Trace(Numbered("DCAM Camera Detected %1 Cameras", cameraCount));
    capturing = 0;
    coolingFan = 1;
}

CDCamFrameGrabber::~CDCamFrameGrabber()
{
    if (camera) {
        // A failing Abort is swallowed, because an exception leaving a destructor would end the
        // program. The camera still has to be closed, and closed before uninit shuts the library
        // down.
        try {
            Abort();
        } catch (...) {
        }
        dcam::close(camera);
        camera = nullptr;
    }
    dcam::uninit(nullptr, nullptr);
    delete previewImage;
}

CBetterString CDCamFrameGrabber::Text(short list, short item) const
{
    CPlugLoader own(gModule);
    CBetterString text;
    text.LoadIndString(short(gRB + list), item);
    return text;
}

std::int32_t CDCamFrameGrabber::Status() const
{
    std::int32_t status = 0;
    if (camera)
        dcam::getstatus(camera, &status);
    return status;
}

void CDCamFrameGrabber::Trace(const CBetterString& text) const
{
    if (!gSessionLog || !CSessionLog::InDebugMode())
        return;
    CBetterString status;
    // In debug mode a trace asks the open camera for its status, so it costs a library call; the
    // early return above spares that otherwise.
    if (camera) {
        status = "; Camera status is ";
        status += long(Status());
    }
    TraceGrabberLine("DCam: ", text, CBetterString(), status);
}

void CDCamFrameGrabber::FailDCam(DCamBool ok)
{
    if (ok)
        return;
    // Read first, because Trace makes a library call of its own. The traced number keeps the low
    // 24 bits and the message number the low 16: 0x80000106 is traced as 262 and fails with gRB +
    // 262.
    const std::int32_t error = dcam::getlasterror(camera, nullptr, 0) & 0xFFFFFF;
    Trace(CBetterString("Exception thrown in dcam-camera: ") += long(error));
    Failure(short(gRB + short(error & 0xFFFF)), 0);
}

void CDCamFrameGrabber::Parameter(std::uint32_t message, void* block, std::uint32_t size)
{
    FailDCam(dcam::extended(camera, message, block, size));
}

void CDCamFrameGrabber::LogCameraInfo()
{
    if (!camera)
        quorvex_assertion_failed("camera", __FILE__, __LINE__);
    CBetterString line = Text(kCameraTexts, kCameraLine);
    const std::int32_t ids[] = { kDCamStringCameraId, kDCamStringModel, kDCamStringCameraVersion, kDCamStringApiVersion,
        kDCamStringModuleVersion, kDCamStringDriverVersion };
    // Fills the placeholders %1 to %6 from the ids in the same order, so the array's order and the
    // text resource must agree. The buffer starts zeroed, so a string the library does not supply
    // leaves its place empty.
    for (int n = 0; n < 6; ++n) {
        char text[kTextSize] = {};
        dcam::getstring(camera, ids[n], text, kTextSize);
        text[kTextSize - 1] = 0;
        const char tag[3] = { '%', char('1' + n), 0 };
        line.Replace(CBetterString(tag), CBetterString(text));
    }
    if (gSessionLog)
        gSessionLog->AddMessage(line, kLogInfo);
}

void CDCamFrameGrabber::GetInputList(CStringTable* inputs, unsigned long* selected)
{
    // Either pointer may be null. Models are asked for by index from 0, without opening a camera,
    // while SetInput counts the same cameras from 1.
    if (inputs) {
        if (cameraCount == 0)
            inputs->Add(new CBetterString(Text(kInputNames, kNoCamera)));
        for (std::int32_t n = 0; n < cameraCount; ++n) {
            char text[kTextSize] = {};
            dcam::getmodelinfo(n, kDCamStringModel, text, kTextSize);
            text[kTextSize - 1] = 0;
            inputs->Add(new CBetterString(text));
        }
    }
    if (selected)
        *selected = (unsigned long)(-1);
}

short CDCamFrameGrabber::GetInput()
{
    return short(input);
}

void CDCamFrameGrabber::Select(bool select, short* lockCount, bool* previewWasRunning)
{
    // The camera opens before the base hands over the preview and the captures, which then start on it.
    if (select && input == 0 && cameraCount > 0) {
        try {
            SetInput(1);
        } catch (const CException& failure) {
            // The grabber stays chosen without a camera; choosing the camera as an input again tells why.
            CBetterString line = Text(kCameraTexts, kCameraNotOpened);
            line.Replace(CBetterString("%1"), CBetterString(long(failure.error)));
            if (gSessionLog)
                gSessionLog->AddMessage(line, kLogWarning);
        }
    }
    CFrameGrabber::Select(select, lockCount, previewWasRunning);
}

void CDCamFrameGrabber::SetInput(short wanted)
{
    // Clamped to the cameras present: with 2 cameras, 9 becomes 2 and 0 becomes 1. With none the
    // result is 1, which is why cameraCount is tested on its own.
    const short n = short(std::max<long>(std::min<long>(wanted, cameraCount), 1));
    if (cameraCount == 0 || n == input)
        return;
    SetWatchCursor();
    input = n;
    Trace(Numbered("Selecting input %1", n));
    try {
        CGrabberStateSaver saver(this);
        OpenCamera(n);
    } catch (...) {
        // A camera that did not open is tried again when it is chosen next.
        if (!camera)
            input = 0;
        BroadcastChange(kGrabberStateRestored, this);
        throw;
    }
    // Sent after the saver's block has ended and the camera is set up, so listeners read the new
    // camera's state.
    BroadcastChange(kGrabberStateRestored, this);
    BroadcastChange(kGrabberFormatChanged, this);
    BroadcastChange(kGrabberInputChanged, this);
    Trace(Numbered("Selected input %1", n));
}

void CDCamFrameGrabber::OpenCamera(short n)
{
    if (camera) {
        Trace(CBetterString("Closing camera"));
        dcam::close(camera);
        camera = nullptr;
    }
    // What was programmed into the previous camera no longer counts. An empty programmedROI makes
    // ProgramSubArray send its area again, and a format of 0 makes SetFormat send the data type.
    requestedRect = CRect();
    programmedROI = CRect();
    format = 0;
    FailDCam(dcam::open(&camera, n - 1, nullptr));
    if (!camera)
        Failure(memFullErr, 0);
    FailDCam(dcam::getcapability(camera, &formatCaps, kDCamCapDataTypes));
    previewFormat = std::int32_t(FindPreviewFormat());
    if (previewFormat == 0)
        Failure(short(gRB + kDCamNoPreviewFormat), 0);
    FailDCam(dcam::getcapability(camera, &bitTypeCaps, kDCamCapBitTypes));
    FailDCam(dcam::getcapability(camera, &functionCaps, kDCamCapFunctions));
    FailDCam(dcam::getcapability(camera, &functionCaps, kDCamCapFunctions));
    if (!(functionCaps & kDCamCapSoftwareTrigger)) {
        Trace(CBetterString("Could not detect Software Trigger"));
        Failure(short(gRB + kDCamNoSoftwareTrigger), 0);
    }
    FailDCam(dcam::settriggermode(camera, kDCamTriggerSoftware));
    Trace(CBetterString("Software Trigger detected"));
    // Registration puts the cached values back to the new camera's defaults, so ProgramFeatures
    // has to come later. It also needs the open handle.
    features.RegisterFeatures();
    DCamScanModeBlock inquiry = {};
    inquiry.header = { std::int32_t(sizeof inquiry), kDCamParamScanModeInquiry, kOneWord, 0 };
    Parameter(kDCamGetParameter, &inquiry, sizeof inquiry);
    // At least one mode is assumed, which keeps the range SetScanmode accepts from being empty.
    // The mode from before is kept, but lowered to the new maximum.
    maxScanmode = std::max<std::int32_t>(inquiry.mode, 1);
    scanMode = std::min(scanMode, maxScanmode);
    GetSubArrayInf();
    CGrabberStateSaver again(this);
    features.ProgramFeatures();
    CalcRects();
    LogCameraInfo();
    // The data type is set before the range is read, so the depth found belongs to 16-bit data.
    if (formatCaps & kDCamData16) {
        SetFormat(kDCamData16);
        ReadBitsPerPixel();
    }
}

long CDCamFrameGrabber::FindPreviewFormat()
{
    if (!(formatCaps & 0xF))
        return 0;
    // 16-bit data is preferred where both are offered. A result of 0 makes OpenCamera fail.
    if (formatCaps & kDCamData16)
        return kDCamData16;
    return formatCaps & kDCamData8 ? kDCamData8 : 0;
}

// Counts the bits needed for the largest pixel value: 4095 gives 12, 4096 gives 13, and 0 or less
// gives 0.
long CDCamFrameGrabber::GetDepthFromMaxPixel(long largest)
{
    long bits = 0;
    for (; largest > 0; largest >>= 1)
        ++bits;
    return bits;
}

void CDCamFrameGrabber::ReadBitsPerPixel()
{
    // Starting at 0 lets a call that writes nothing end in the rejected case, where the previous
    // depth is kept. Depths from 1 to 16 are accepted.
    std::int32_t largest = 0, smallest = 0;
    dcam::getdatarange(camera, &largest, &smallest);
    const long bits = GetDepthFromMaxPixel(largest);
    if (bits >= 1 && bits <= 16)
        bitsPerPixel = std::int32_t(bits);
    else
        Trace(Numbered("Data range of %1 ignored", largest));
}

bool CDCamFrameGrabber::IsColour()
{
    return false;
}

void CDCamFrameGrabber::SetFormat(std::int32_t type)
{
    Trace(CBetterString("Entering SetFormat()"));
    // The current type is not sent again. format changes after the camera accepts the new type, so
    // a refusal leaves it true to the camera.
    if (type != format) {
        if (!(std::uint32_t(type) & formatCaps))
            quorvex_assertion_failed("inFormat & formatCaps", __FILE__, __LINE__);
        CGrabberStateSaver saver(this);
        FailDCam(dcam::setdatatype(camera, type));
        format = type;
    }
    Trace(CBetterString("Exiting SetFormat()"));
}

short CDCamFrameGrabber::GetBestDepth()
{
    // Deep grey is coded as 128 plus the bits per pixel, so 16 bits give 144. The result depends
    // on the latest ReadBitsPerPixel.
    if (formatCaps & kDCamData16)
        return short(kDeepGrey + bitsPerPixel);
    return formatCaps & kDCamData8 ? kGreyDepth : kNoDepth;
}

short CDCamFrameGrabber::GetFastestDepth()
{
    if ((formatCaps & kDCamData16) && !(formatCaps & kDCamData8))
        return short(kDeepGrey + bitsPerPixel);
    return kGreyDepth;
}

short CDCamFrameGrabber::GetStatus()
{
    return 0;
}

short CDCamFrameGrabber::GetProgress()
{
    return -1;
}

void CDCamFrameGrabber::SetupDialogPane(CPane*)
{
}

void CDCamFrameGrabber::TearDownDialogPane()
{
}

bool CDCamFrameGrabber::DoSetupDialogCommand(long)
{
    return false;
}

void CDCamFrameGrabber::SetExposure(long milliseconds)
{
    Trace(CBetterString("Entering SetExposure()"));
    // The library takes seconds: 250 ms is sent as 0.25. The value is not cached, so GetExposure
    // asks the camera.
    const double seconds = double(milliseconds) / 1000.0;
    CBetterString text("Exposure set to: ");
    text += seconds;
    text += " seconds";
    Trace(text);
    {
        CGrabberStateSaver saver(this);
        FailDCam(dcam::setexposuretime(camera, seconds));
    }
    Trace(CBetterString("Exiting SetExposure()"));
}

long CDCamFrameGrabber::GetExposure()
{
    double seconds = 0;
    FailDCam(dcam::getexposuretime(camera, &seconds));
    if (!std::isfinite(seconds) || seconds < 0)
        return 0;
    // Limited before the conversion: 1,000,000 seconds give 1,000,000,000 ms, which a 32-bit long
    // can hold.
    return long(std::lround(std::min(seconds, 1e6) * 1000.0));
}

// Binning works in powers of two, and a value between two of them is taken as a step from the
// current one. From 4, a wish for 5 gives 8; from 8, a wish for 7 gives 4. The 3 has its own case:
// from 2 it gives 4 and from anywhere else 2, so that a start at 1 does not skip 2.
long CDCamFrameGrabber::RoundBinning(long value, long current)
{
    if ((value & (value - 1)) == 0)
        return value;
    if (value == 3)
        return current == 2 ? 4 : 2;
    long lower = 1;
    while (lower * 2 < value)
        lower *= 2;
    const long upper = lower * 2;
    // Coming down from the power above, the value goes on down; from anywhere else it goes up.
    return current == upper ? lower : upper;
}

void CDCamFrameGrabber::SetBinning(long value)
{
    Trace(CBetterString("Calling SetBinning()"));
    if (!(value > 0 && value <= 32))
        quorvex_assertion_failed("value > 0 && value <= 32", __FILE__, __LINE__);
    const long result = RoundBinning(value, binning);
    {
        CGrabberStateSaver saver(this);
        // The first refusal is not a failure yet: capture is stopped and its frames are released,
        // and the second attempt decides.
        if (!dcam::setbinning(camera, std::int32_t(result))) {
            Trace(CBetterString("SetBinning() failed calling idle and freeframe and retrying"));
            dcam::idle(camera);
            dcam::freeframe(camera);
            FailDCam(dcam::setbinning(camera, std::int32_t(result)));
        }
        // Only a factor the camera took is kept: a refused one leaves the grabber as the camera is.
        binning = std::int32_t(result);
        // Follows the assignment, because the inquiry sends binning to learn the frame size under
        // it. CalcRects then uses the answer, and the cleared requestedRect makes the next
        // ProgramSubArray send its area again.
        GetSubArrayInf();
        Trace(Numbered("Binning is %1", binning));
        CalcRects();
        requestedRect = CRect();
    }
    BroadcastChange(kGrabberStateRestored, this);
    long exposure = kExposureControl;
    BroadcastChange(kGrabberRangeChanged, &exposure);
    Trace(CBetterString("Exiting SetBinning()"));
}

void CDCamFrameGrabber::SetScanmode(long mode)
{
    Trace(CBetterString("Entering SetScanmode()"));
    if (!(mode <= maxScanmode))
        quorvex_assertion_failed("mode <= maxScanmode", __FILE__, __LINE__);
    if (!(mode >= 1))
        quorvex_assertion_failed("mode >= 1", __FILE__, __LINE__);
    {
        CGrabberStateSaver saver(this);
        DCamScanModeBlock block = {};
        block.header = { std::int32_t(sizeof block), kDCamParamScanMode, kOneWord, kOneWord };
        block.mode = std::int32_t(mode);
        Parameter(kDCamSetParameter, &block, sizeof block);
        scanMode = std::int32_t(mode);
        // The largest pixel value is read again after the change, so that bitsPerPixel fits the
        // new mode.
        if (format == kDCamData16)
            ReadBitsPerPixel();
    }
    Trace(CBetterString("Exiting SetScanmode()"));
}

void CDCamFrameGrabber::SetCoolingFanState(bool on)
{
    Trace(CBetterString("Entering SetCoolingFanState()"));
    try {
        CGrabberStateSaver saver(this);
        DCamFeatureBlock block = {};
        block.header = { std::int32_t(sizeof block), kDCamParamFeature, 7, 6 };
        block.featureId = kDCamCooling;
        // The state travels in the flags and the value stays 0. FeatureBlock in the feature
        // manager sets the on flag, so programming the cooling as an ordinary feature also sends
        // on.
        block.flags = on ? kDCamFeatureOn : kDCamFeatureOff;
        Parameter(kDCamSetParameter, &block, sizeof block);
        coolingFan = on ? 1 : 0;
    } catch (...) {
        Trace(CBetterString("Exception thrown in SetCoolingFanState()"));
        throw;
    }
    Trace(CBetterString("Exiting SetCoolingFanState()"));
}

bool CDCamFrameGrabber::GetCoolingFanState()
{
    return coolingFan != 0;
}

void CDCamFrameGrabber::GetSubArrayInf()
{
    Trace(CBetterString("Entering GetSubArrayInf()"));
    DCamSubArrayInquiry inquiry = {};
    inquiry.header = { std::int32_t(sizeof inquiry), kDCamParamSubArrayInquiry, kSubArrayFlags, kSubArrayFlags };
    inquiry.binning = binning;
    Parameter(kDCamGetParameter, &inquiry, sizeof inquiry);
    // The frame's sides must fit a rectangle's 16-bit coordinates, and a unit of 0 or less means none.
    inquiry.maxWidth = std::clamp<std::int32_t>(inquiry.maxWidth, 0, 32767);
    inquiry.maxHeight = std::clamp<std::int32_t>(inquiry.maxHeight, 0, 32767);
    for (std::int32_t* unit : { &inquiry.horizontalPositionUnit, &inquiry.verticalPositionUnit,
             &inquiry.horizontalSizeUnit, &inquiry.verticalSizeUnit })
        if (*unit < 1) {
            Trace(Numbered("Sub-array unit %1 taken as 1", *unit));
            *unit = 1;
        }
    // Stored after the corrections, so readers of subArrayInquiry find sides from 0 to 32767 and
    // units of at least 1.
    subArrayInquiry = inquiry;
    Trace(CBetterString("Exiting SubArrayInf()"));
}

void CDCamFrameGrabber::GetSubArray(CRect& rect)
{
    DCamSubArray block = {};
    block.header = { std::int32_t(sizeof block), kDCamParamSubArray, kSubArrayBlockFlags, kSubArrayBlockFlags };
    Parameter(kDCamGetParameter, &block, sizeof block);
    rect = CRect(short(block.horizontalPosition), short(block.verticalPosition),
        short(block.horizontalPosition + block.width), short(block.verticalPosition + block.height));
}

// Widens the request to the camera's grid, then brings it into the full frame. With a position
// unit of 4 and a size unit of 8, edges 10 and 101 become 8 and 104: the left goes down to 8, and
// the width of 93 goes up to 96. An area from 600 to 648 in a frame 640 wide is moved to 592 to
// 640.
CRect CDCamFrameGrabber::FitToGrid(
    const CRect& requested, const CRect& full, const std::int32_t positionUnits[2], const std::int32_t sizeUnits[2])
{
    const auto unit = [](std::int32_t u) { return long(std::max<std::int32_t>(u, 1)); };
    long left = requested.left, top = requested.top, right = requested.right, bottom = requested.bottom;
    left -= left % unit(positionUnits[0]);
    top -= top % unit(positionUnits[1]);
    // Measured from the moved left and top, so that rounding them down does not uncover the right
    // and bottom edges asked for.
    long width = right - left, height = bottom - top;
    if (width % unit(sizeUnits[0]) != 0)
        width = width - width % unit(sizeUnits[0]) + unit(sizeUnits[0]);
    if (height % unit(sizeUnits[1]) != 0)
        height = height - height % unit(sizeUnits[1]) + unit(sizeUnits[1]);
    right = left + width;
    bottom = top + height;
    const auto move = [](long& a, long& b, long by) {
        a += by;
        b += by;
    };
    if (left < full.left)
        move(left, right, full.left - left);
    if (top < full.top)
        move(top, bottom, full.top - top);
    if (right > full.right)
        move(left, right, full.right - right);
    if (bottom > full.bottom)
        move(top, bottom, full.bottom - bottom);
    // After the shifts, only an area larger than the frame still sticks out, and here it is cut to
    // fit. If nothing remains, the empty rectangle tells the caller so.
    left = std::max<long>(left, full.left);
    top = std::max<long>(top, full.top);
    right = std::min<long>(right, full.right);
    bottom = std::min<long>(bottom, full.bottom);
    if (right <= left || bottom <= top)
        return CRect();
    return CRect(short(left), short(top), short(right), short(bottom));
}

void CDCamFrameGrabber::VerifyROI(const CRect& requested, CRect& roi)
{
    const CRect full(0, 0, short(subArrayInquiry.maxWidth), short(subArrayInquiry.maxHeight));
    const std::int32_t positions[2] = { subArrayInquiry.horizontalPositionUnit, subArrayInquiry.verticalPositionUnit };
    const std::int32_t sizes[2] = { subArrayInquiry.horizontalSizeUnit, subArrayInquiry.verticalSizeUnit };
    roi = FitToGrid(requested, full, positions, sizes);
}

void CDCamFrameGrabber::ProgramSubArray(const CRect& requested)
{
    Trace(CBetterString("Entering ProgramSubArray()"));
    // Nothing is sent when the same area was asked for last time and is programmed. The comparison
    // uses the request and not the fitted area, since fitting can change the rectangle.
    if (!EqualRect(&requested, &requestedRect) || EmptyRect(&programmedROI)) {
        // Capture is stopped and its frames are released before the area changes; InitCapture
        // below arms it again.
        dcam::idle(camera);
        dcam::freeframe(camera);
        CRect roi;
        VerifyROI(requested, roi);
        if (EmptyRect(&roi))
            Failure(paramErr, 0);
        DCamSubArray block = {};
        block.header = { std::int32_t(sizeof block), kDCamParamSubArray, kSubArrayBlockFlags, 0 };
        block.horizontalPosition = roi.left;
        block.verticalPosition = roi.top;
        block.width = roi.Width();
        block.height = roi.Height();
        Parameter(kDCamSetParameter, &block, sizeof block);
        // Taken back from the block after the call, so that programmedROI holds the position and
        // size as the library left them there.
        roi = CRect(short(block.horizontalPosition), short(block.verticalPosition),
            short(block.horizontalPosition + block.width), short(block.verticalPosition + block.height));
        CBetterString text("ROI is %1,%2 to %3,%4");
        text.Replace(CBetterString("%1"), CBetterString(long(roi.left)));
        text.Replace(CBetterString("%2"), CBetterString(long(roi.top)));
        text.Replace(CBetterString("%3"), CBetterString(long(roi.right)));
        text.Replace(CBetterString("%4"), CBetterString(long(roi.bottom)));
        Trace(text);
        long exposure = kExposureControl;
        BroadcastChange(kGrabberRangeChanged, &exposure);
        // Should arming fail, the next acquisition programs the area again.
        requestedRect = CRect();
        programmedROI = roi;
        InitCapture();
        requestedRect = requested;
    }
    Trace(CBetterString("Exiting ProgramSubArray()"));
}

double CDCamFrameGrabber::GetFrameReadoutTime()
{
    Trace(CBetterString("Entering GetFrameReadoutTime()"));
    DCamReadoutTimeInquiry inquiry = {};
    inquiry.header = { std::int32_t(sizeof inquiry), kDCamParamReadoutTimeInquiry, kOneWord, 0 };
    Parameter(kDCamGetParameter, &inquiry, sizeof inquiry);
    // A readout time the camera cannot mean counts as none; a minute is the most any frame is waited for.
    double milliseconds = inquiry.seconds * 1000.0;
    // Tested before the limit, because std::min would hand a NaN on.
    if (!std::isfinite(milliseconds) || milliseconds < 0)
        milliseconds = 0;
    milliseconds = std::min(milliseconds, 60000.0);
    CBetterString text("Readout time is: ");
    text += milliseconds;
    Trace(text);
    return milliseconds;
}

void CDCamFrameGrabber::CalcRects()
{
    SetRect(&maxRect, 0, 0, short(subArrayInquiry.maxWidth), short(subArrayInquiry.maxHeight));
    frameRect = maxRect;
}

Handle CDCamFrameGrabber::SaveSettingsToHandle()
{
    if (!camera)
        return nullptr;
    Handle handle = NewHandleClear(kDCamSettingsSize);
    if (!handle)
        Failure(memFullErr, 0);
    // Frees the record if reading the exposure fails. Dismiss at the end hands it to the caller,
    // who then owns it.
    ScopeGuard release([handle] { DisposeHandle(handle); });
    auto* at = reinterpret_cast<UInt8*>(*handle);
    PutWord(at + kAtSignature, UInt32(kSettingsSignature));
    PutWord(at + kAtSaturationBand, UInt32(saturationBand));
    PutWord(at + kAtBinning, UInt32(binning));
    PutDouble(at + kAtExposure, double(GetExposure()));
    PutWord(at + kAtShift, UInt32(shift));
    const TDCamFeatureSaveStruct saved = features.SaveSettings();
    PutWord(at + kAtFeatures, UInt32(saved.count));
    for (long n = 0; n < kDCamMaxSavedFeatures; ++n) {
        // Ids start at 24 + 4 = 28 and values at 24 + 84 = 108, which is 80 bytes later. All 20
        // places are written, with 0 in the unused ones.
        PutWord(at + kAtFeatures + 4 + 4 * n, UInt32(saved.ids[n]));
        PutWord(at + kAtFeatures + 84 + 4 * n, FloatBits(saved.values[n]));
    }
    PutWord(at + kAtScanMode, UInt32(scanMode));
    at[kAtCoolingFan] = coolingFan ? 1 : 0;
    release.Dismiss();
    return handle;
}

void CDCamFrameGrabber::RestoreSettingsFromHandle(Handle saved)
{
    Trace(CBetterString("Restoring settings"));
    if (!saved)
        Failure(memFullErr, 0);
    // A record cut short is not read: the grabber keeps its own settings.
    if (GetHandleSize(saved) < kDCamSettingsSize || !camera)
        return;
    HLock(saved);
    // Unlocks on every way out, including the early return for a different signature and a failure
    // in one of the setters.
    ScopeGuard unlock([saved] { HUnlock(saved); });
    const auto* at = reinterpret_cast<const UInt8*>(*saved);
    if (SInt32(GetWord(at + kAtSignature)) != kSettingsSignature)
        return;
    saturationBand = SInt32(GetWord(at + kAtSaturationBand));
    const SInt32 storedBinning = SInt32(GetWord(at + kAtBinning));
    // Checked first, since SetBinning asserts the same range; a stored 0 or 40 leaves the present
    // binning.
    if (storedBinning >= 1 && storedBinning <= 32)
        SetBinning(storedBinning);
    const double exposure = GetDouble(at + kAtExposure);
    // The limits come before the cast, because a double outside the range of long has no defined
    // conversion.
    if (std::isfinite(exposure) && exposure >= 0 && exposure < 2147483647.0)
        SetExposure(long(exposure));
    shift = SInt32(GetWord(at + kAtShift));
    TDCamFeatureSaveStruct stored;
    stored.count = SInt32(GetWord(at + kAtFeatures));
    for (long n = 0; n < kDCamMaxSavedFeatures; ++n) {
        stored.ids[n] = SInt32(GetWord(at + kAtFeatures + 4 + 4 * n));
        stored.values[n] = BitsFloat(GetWord(at + kAtFeatures + 84 + 4 * n));
    }
    // Fails if the stored features do not match this camera's, and the scan mode and fan are then
    // left as they are.
    features.RestoreSettings(stored);
    const SInt32 storedScanMode = SInt32(GetWord(at + kAtScanMode));
    // The limit is this camera's own, so a mode it does not have is skipped instead of meeting the
    // assertion in SetScanmode.
    if (storedScanMode > 0 && storedScanMode <= maxScanmode)
        SetScanmode(storedScanMode);
    // Comes after RestoreSettings, which programs every registered feature with the on flag,
    // cooling included; in the other order a stored off would be lost.
    if (features.IsSupported(kDCamCooling))
        SetCoolingFanState(at[kAtCoolingFan] != 0);
    Trace(CBetterString("Restored settings"));
}

void CDCamFrameGrabber::AddUserData(CLayer& layer)
{
    CFrameGrabber::AddUserData(layer);
    features.AddUserData(layer);
}
