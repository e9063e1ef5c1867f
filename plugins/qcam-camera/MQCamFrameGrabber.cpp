// The QCam grabber: the library, the cameras as inputs, formats and depths, binning and the camera's region, the
// saved settings, tracing and failures.

#include "MQCamFrameGrabber.h"

#include "CQImagingModule.h"
#include "QCamLibrary.h"
#include "app/CSessionLog.h"
#include "foundation/AlertFunctions.h"
#include "foundation/CException.h"
#include "foundation/CStringTable.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWorld.h"
#include "plugin-host/CGrabberStateSaver.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/cameras/GrabberSupport.h"
#include "views/BusyCursors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

enum : long { kIntensifierGain = 26 };
enum : short { kLogInfo = 1024 };
// Texts from gRB: the camera line (item 2), the input names, the camera types, sensor kinds and sensors.
enum : short { kCameraTexts = 0, kInputNames = 1, kCameraTypes = 4, kSensorKinds = 5, kSensors = 6 };
// The first two are items of the input names, the last two items of the camera texts.
enum : short { kNoCameraName = 1, kCameraName = 2, kCameraLine = 2, kCameraNotOpened = 6 };
enum : short { kLogWarning = 512 };
// Grey depths are written as 128 plus the bits per sample, as in GetBestDepth: 8 bits give 136.
enum : short { kGreyDepth = 136 };
enum : std::uint16_t { kNewestTooOldMajor = 1, kNewestTooOldMinor = 65 };

// The saved settings as they lie in the handle, packed, in the machine's order.
#pragma pack(push, 1)
struct TQCamSettings {
    // Checked on restoring, so that a handle of the right size but with other contents is ignored.
    SInt32 magic;
    UInt32 exposure;
    SInt32 saturationBand;
    UInt32 gain;
    UInt32 offset;
    // 0 when the camera has no binning, as GetCameraBinning answers.
    UInt32 binning;
    double red;
    double green;
    double blue;
    UInt32 userFormat;
    // Not filled in when saving, so it holds the 0 of the cleared record.
    UInt16 zero;
    UInt32 trigger;
    // 0 for cameras that are not of the intensified type.
    double intensifierGain;
    // The fields before it take 66 bytes; this brings the packed record to 122.
    UInt8 reserved[56];
};
#pragma pack(pop)
// RestoreSettingsFromHandle ignores a handle of any other size, so a new field must take its bytes
// from the reserved ones or older saved settings are dropped.
static_assert(sizeof(TQCamSettings) == kQCamSettingsSize);

// Drops the fraction, so 149.9 is stored as 149. Negative values and NaN become 0, since
// converting them to an unsigned integer is undefined.
UInt32 StoredPercent(double percent)
{
    return percent > 0 ? UInt32(percent) : 0;
}

} // namespace

// Loads the driver, checks the library's version and lists the cameras, but opens none. Any
// failing step leaves through FailQCam or Failure, and the guard then releases the driver.
MQCamFrameGrabber::MQCamFrameGrabber()
{
    // The sizes are filled in before either record is handed to the library.
    settings.size = defaultSettings.size = sizeof(QCam_Settings);
    SetPlugIn(gModule ? gModule->GetPlugIn() : nullptr);
    Trace(CBetterString("Attempting QImaging driver initialisation"));
    FailQCam(QCam_LoadDriver());
    // The destructor does not run for a constructor that fails.
    ScopeGuard release([] { QCam_ReleaseDriver(); });
    Trace(CBetterString("QImaging driver Initialised successfully"));
    std::uint16_t major = 0, minor = 0, build = 0;
    FailQCam(QCam_LibVersion(&major, &minor, &build));
    if (major <= kNewestTooOldMajor && minor <= kNewestTooOldMinor)
        Failure(kQCamLibraryTooOld, 0);
    Trace(CBetterString("Attempting to poll for installed devices"));
    // The count goes in as the list's capacity and comes back as the library's number of cameras.
    cameraCount = kMaxCameras;
    FailQCam(QCam_ListCameras(cameraList, &cameraCount));
    // SetInput limits its index by this count, so it must not exceed the entries of cameraList.
    cameraCount = std::min<std::uint32_t>(cameraCount, kMaxCameras);
    CBetterString text("Got camera list, camera count: ");
    text += long(cameraCount);
    Trace(text);
    // From here on the destructor releases the driver.
    release.Dismiss();
}

// Frames are aborted before the camera closes, and the camera closes before the driver is
// released.
MQCamFrameGrabber::~MQCamFrameGrabber()
{
    if (camera) {
        QCam_Abort(camera);
        QCam_CloseCamera(camera);
        camera = nullptr;
    }
    QCam_ReleaseDriver();
    delete previewImage;
    previewImage = nullptr;
}

// The list number is relative to gRB. The loader stays alive while the string is read, and the
// text is returned by value.
CBetterString MQCamFrameGrabber::Text(short list, short item) const
{
    CPlugLoader own(gModule);
    CBetterString text;
    text.LoadIndString(short(gRB + list), item);
    return text;
}

void MQCamFrameGrabber::GetInputList(CStringTable* inputs, unsigned long* enabled)
{
    if (inputs) {
        if (cameraCount == 0) {
            // Without a camera the list still gets one entry, which says so.
            inputs->Add(new CBetterString(Text(kInputNames, kNoCameraName)));
        } else {
            // Numbered from 1, like the inputs that SetInput accepts.
            for (std::uint32_t n = 1; n <= cameraCount; ++n) {
                auto* name = new CBetterString(Text(kInputNames, kCameraName));
                name->Replace(CBetterString("%1"), CBetterString(long(n)));
                inputs->Add(name);
            }
        }
    }
    // Sets every enable bit, however many inputs were added.
    if (enabled)
        *enabled = 0xFFFFFFFF;
}

void MQCamFrameGrabber::Select(bool select, short* lockCount, bool* previewWasRunning)
{
    // The camera opens before the base hands over the preview and the captures, which then start on it.
    if (select && input == 0 && cameraCount > 0)
        OpenFirstCamera();
    CFrameGrabber::Select(select, lockCount, previewWasRunning);
}

// Called when the grabber is chosen with no input open. SetInput has already closed the camera and
// reset input to 0 when the failure arrives here, so a later selection tries again. Exceptions
// other than CException pass through.
void MQCamFrameGrabber::OpenFirstCamera()
{
    try {
        SetInput(1);
    } catch (const CException& failure) {
        // The acquisition manager is halfway through choosing this grabber: it stays chosen without a camera,
        // and the user learns why from the log (choosing the camera as an input again says it in an alert).
        if (!gSessionLog)
            return;
        Str255 text = { 0 };
        {
            // The loader is held just while the error's text is looked up.
            CPlugLoader own(gModule);
            GetErrorMsgText(short(failure.error), failure.message, text);
        }
        CBetterString line = Text(kCameraTexts, kCameraNotOpened);
        line.Replace(CBetterString("%1"), CBetterString(text));
        line.Replace(CBetterString("%2"), CBetterString(long(failure.error)));
        gSessionLog->AddMessage(line, kLogWarning);
    }
}

// Counts from 1; 0 means that no camera is open.
short MQCamFrameGrabber::GetInput()
{
    return input;
}

// Clearing the handle makes a second call harmless and lets the functions that test camera see
// that none is open.
void MQCamFrameGrabber::CloseOpenCamera()
{
    if (camera)
        QCam_CloseCamera(camera);
    camera = nullptr;
}

// Opens one camera and brings the whole state in line with it: settings, trigger, format, sizes,
// binning and rectangles. If any step fails, no camera is left open and the failure goes on to the
// caller.
void MQCamFrameGrabber::SetInput(short wanted)
{
    if (cameraCount == 0)
        return;
    // With two cameras, a request for 5 opens the second and one for 0 the first.
    const short n = short(std::clamp<long>(wanted, 1, long(cameraCount)));
    if (n == input)
        return;
    SetWatchCursor();
    // Declared outside the try block, so it is still alive while the catch block cleans up.
    CGrabberStateSaver saver(this);
    try {
        input = n;
        // The previous camera closes before the next one opens; if opening fails, the previous one
        // does not come back.
        CloseOpenCamera();
        Trace(CBetterString("Attempting to connect to QCam device"));
        FailQCam(QCam_OpenCamera(cameraList[n - 1].cameraId, &camera));
        // A success answer without a handle counts as a failure too.
        if (!camera)
            Failure(memFullErr, 0);
        Trace(CBetterString("Successfully opened connection to QCam device"));
        Trace(CBetterString("Reading Settings from the camera"));
        // Read twice on purpose: defaultSettings keeps the camera's defaults and ranges, while
        // settings is the copy that gets changed and sent.
        FailQCam(QCam_ReadDefaultSettings(camera, &defaultSettings));
        FailQCam(QCam_ReadDefaultSettings(camera, &settings));
        userFormat = kQCamUser8Bit;
        // The exposure control shows what the camera exposes until the user sets it.
        exposure = SInt32(std::max(1.0, std::round(DefaultValue(kQCamParamExposure) / 1000.0)));
        bitDepth = Info(kQCamInfoBitDepth);
        SetCameraTrigger(kQCamTriggerSoftware);
        SendSettings();
        Trace(CBetterString("Successfully programed triggering"));
        // The camera starts in an 8-bit format to match userFormat above: mono if it has it,
        // otherwise the raw mosaic.
        const unsigned long mask = GetSupportedFormats();
        if (mask & kQCamMaskMono)
            SetCameraFormat(kQCamFormatMono8);
        else if (mask & kQCamMaskBayer)
            SetCameraFormat(kQCamFormatBayer8);
        // The sensor size stays unbinned, and SetCameraBinning divides it again for each factor.
        // The maximum size follows the binning.
        sensorWidth = SInt32(Info(kQCamInfoSensorWidth));
        sensorHeight = SInt32(Info(kQCamInfoSensorHeight));
        maxWidth = sensorWidth;
        maxHeight = sensorHeight;
        // Needs the settings read above, because it asks them for the binning ranges.
        SetupBinning();
        CalcRects();
        // The answer is not checked, so opening goes on whatever the camera replies.
        QCam_SetStreaming(camera, 1);
        LogCameraInfo();
        // Listeners are told last, when sizes, format and binning already describe the new camera.
        BroadcastChange(kGrabberStateRestored, this);
        BroadcastChange(kGrabberFormatChanged, this);
        BroadcastChange(kGrabberInputChanged, this);
    } catch (...) {
        // Catches every exception, closes the half-opened camera and passes the same exception on.
        CloseOpenCamera();
        input = 0;
        BroadcastChange(kGrabberStateRestored, this);
        throw;
    }
}

// Needs an open camera; a failed query leaves through FailQCam, so a returned value is one the
// library gave.
std::uint32_t MQCamFrameGrabber::Info(std::uint32_t item)
{
    std::uint32_t value = 0;
    FailQCam(QCam_GetInfo(camera, item, &value));
    return value;
}

std::uint32_t MQCamFrameGrabber::GetCameraType()
{
    return camera ? Info(kQCamInfoCameraType) : 0;
}

// A bit mask of what the sensor can deliver. The query's answer is not checked: kind starts at 0
// and selects the first branch unless the library writes something else.
unsigned long MQCamFrameGrabber::GetSupportedFormats()
{
    std::uint32_t kind = 0;
    QCam_GetInfo(camera, kQCamInfoSensorKind, &kind);
    if (kind == 0)
        return kQCamMaskMono | kQCamMaskColourFilter | kQCamMask8Bit | 16;
    QX_ASSERT(kind == 1);
    return kQCamMaskBayer;
}

// Reads the local settings record and not the camera, so it also shows changes that have not been
// sent yet.
std::uint32_t MQCamFrameGrabber::Param(std::uint32_t param)
{
    std::uint32_t value = 0;
    FailQCam(QCam_GetParam(&settings, param, &value));
    return value;
}

// Changes the local record alone; the camera learns of it at the next SendSettings. Several
// parameters can therefore be set and sent together.
void MQCamFrameGrabber::SetParam(std::uint32_t param, std::uint32_t value)
{
    FailQCam(QCam_SetParam(&settings, param, value));
}

// Asks defaultSettings, which SetParam does not touch, so the range does not depend on the current
// settings.
std::uint32_t MQCamFrameGrabber::DefaultMin(std::uint32_t param)
{
    std::uint32_t value = 0;
    FailQCam(QCam_GetParamMin(&defaultSettings, param, &value));
    return value;
}

std::uint32_t MQCamFrameGrabber::DefaultMax(std::uint32_t param)
{
    std::uint32_t value = 0;
    FailQCam(QCam_GetParamMax(&defaultSettings, param, &value));
    return value;
}

std::uint32_t MQCamFrameGrabber::DefaultValue(std::uint32_t param)
{
    std::uint32_t value = 0;
    FailQCam(QCam_GetParam(&defaultSettings, param, &value));
    return value;
}

// Any answer except the one for an unsupported parameter counts as support.
bool MQCamFrameGrabber::Supported(std::uint32_t param)
{
    return QCam_IsParamSupported(camera, param) != kQCamNotSupported;
}

bool MQCamFrameGrabber::IsSparse(std::uint32_t param)
{
    return QCam_IsSparseTable(&settings, param) != kQCamNotSupported;
}

void MQCamFrameGrabber::SendSettings()
{
    FailQCam(QCam_SendSettingsToCam(camera, &settings));
}

// Translates the user's choice into the camera's format for the sensor at hand. The camera format
// is sent even if the choice is unchanged, but listeners hear of it just when it differs.
void MQCamFrameGrabber::SetUserFormat(TQCamUserFormat format)
{
    Trace(CBetterString("Entering SetUserFormat()"));
    {
        CGrabberStateSaver saver(this);
        const unsigned long mask = GetSupportedFormats();
        if (mask & kQCamMaskColourFilter) {
            QX_ASSERT(format == kQCamUser8Bit || format == kQCamUser16Bit || format == kQCamUserColourFilter);
            SetCameraFormat(format == kQCamUser8Bit ? kQCamFormatMono8
                    : format == kQCamUser16Bit      ? kQCamFormatMono16
                                                    : kQCamFormatXRGB32);
        } else if (mask & kQCamMaskBayer) {
            // A mosaic camera has no colour filter format, so that choice is not accepted here.
            QX_ASSERT(format == kQCamUser8Bit || format == kQCamUser16Bit);
            SetCameraFormat(format == kQCamUser8Bit ? kQCamFormatBayer8 : kQCamFormatBayer16);
        }
        if (format != userFormat) {
            userFormat = format;
            BroadcastChange(kGrabberFormatChanged, this);
        }
    }
    Trace(CBetterString("Exiting SetUserFormat()"));
}

// Sets the format together with readout speed 0 and sends both at once, so every format change
// also resets the speed.
void MQCamFrameGrabber::SetCameraFormat(std::uint32_t format)
{
    Trace(CBetterString("Entering SetCameraFormat()"));
    {
        CGrabberStateSaver saver(this);
        SetParam(kQCamParamImageFormat, format);
        SetParam(kQCamParamReadoutSpeed, 0);
        CBetterString text("Readout speed constant is ");
        // Read back from the settings, so the trace shows the value the library holds.
        text += long(Param(kQCamParamReadoutSpeed));
        Trace(text);
        SendSettings();
    }
    Trace(CBetterString("Exiting SetCameraFormat()"));
}

std::uint32_t MQCamFrameGrabber::GetCameraFormat()
{
    return Param(kQCamParamImageFormat);
}

std::uint32_t MQCamFrameGrabber::GetCameraTrigger()
{
    return Param(kQCamParamTriggerType);
}

bool MQCamFrameGrabber::IsColour()
{
    const std::uint32_t format = GetCameraFormat();
    if (format == kQCamFormatXRGB32)
        return true;
    if ((format == kQCamFormatBayer8 || format == kQCamFormatBayer16) && GetCameraBinning() == 1)
        return true;
    return GetCameraType() == kQCamTypeColourWhenBinned;
}

// Returns a newly allocated image whose kind follows the camera format. Both 16-bit formats get a
// deep grey image of the camera's bit depth, the raw mosaic included.
CGWorld* MQCamFrameGrabber::MakePreviewGWorld(const CRect& rect)
{
    Rect r = rect;
    CGWorld* image = nullptr;
    switch (GetCameraFormat()) {
    case kQCamFormatMono8:
        image = new CGWorld(&r, kGreyDepth, nullptr, 0);
        break;
    case kQCamFormatMono16:
    case kQCamFormatBayer16:
        image = new CDeepGrayGWorld(&r, short(bitDepth), nullptr, 0);
        break;
    case kQCamFormatBayer8:
        // Binning joins samples of different colours, so a binned mosaic is shown in grey, except
        // by the camera type that keeps colour when binned.
        image = GetCameraBinning() > 1 && GetCameraType() != kQCamTypeColourWhenBinned
            ? new CGWorld(&r, kGreyDepth, nullptr, 0)
            : new CGWorld(&r, 32, nullptr, 0);
        break;
    case kQCamFormatXRGB32:
        image = new CGWorld(&r, 32, nullptr, 0);
        break;
    default:
        QX_ASSERT(false);
        // Keeps a null image from being returned should execution go on past the assertion.
        Failure(memFullErr, 0);
    }
    return image;
}

short MQCamFrameGrabber::GetBestDepth()
{
    // Without a camera there is no camera format to ask for, so 8-bit grey is the answer.
    if (!camera)
        return kGreyDepth;
    switch (GetCameraFormat()) {
    case kQCamFormatMono8:
    case kQCamFormatMono16:
        // A 12-bit camera answers 140.
        return short(128 + bitDepth);
    case kQCamFormatBayer8:
    case kQCamFormatBayer16:
        return GetCameraBinning() <= 1 || GetCameraType() == kQCamTypeColourWhenBinned ? 32 : short(128 + bitDepth);
    case kQCamFormatXRGB32:
        return 32;
    default:
        QX_ASSERT(false);
        return kGreyDepth;
    }
}

// Differs from GetBestDepth for grey images: it answers 8-bit grey whatever the camera's bit
// depth.
short MQCamFrameGrabber::GetFastestDepth()
{
    if (!camera)
        return kGreyDepth;
    switch (GetCameraFormat()) {
    case kQCamFormatBayer8:
    case kQCamFormatBayer16:
        return GetCameraBinning() > 1 && GetCameraType() != kQCamTypeColourWhenBinned ? kGreyDepth : 32;
    case kQCamFormatXRGB32:
        return 32;
    default:
        return kGreyDepth;
    }
}

short MQCamFrameGrabber::GetStatus()
{
    return 0;
}

short MQCamFrameGrabber::GetProgress()
{
    return -1;
}

void MQCamFrameGrabber::TearDownDialogPane()
{
    BroadcastChange(kGrabberFormatChanged, this);
}

// Sets the frame back to the full area, so a smaller frame chosen before is lost.
void MQCamFrameGrabber::CalcRects()
{
    SetRect(&maxRect, 0, 0, short(maxWidth), short(maxHeight));
    frameRect = maxRect;
}

// Asks for the parameter that bins both axes first, and for the separate ones if the camera does
// not support it. The mode found here decides which parameters GetCameraBinning and
// SetCameraBinning use.
void MQCamFrameGrabber::SetupBinning()
{
    Trace(CBetterString("Entering SetupBinning()"));
    std::uint32_t both = 1;
    const QCam_Err answer = QCam_GetParamMax(&settings, kQCamParamBinning, &both);
    if (answer == kQCamSuccess) {
        binningMode = kBinBoth;
        maxBinning = both;
    } else if (answer == kQCamNotSupported) {
        std::uint32_t horizontal = 1, vertical = 1;
        const QCam_Err h = QCam_GetParamMax(&settings, kQCamParamHorizontalBinning, &horizontal);
        const QCam_Err v = QCam_GetParamMax(&settings, kQCamParamVerticalBinning, &vertical);
        if (h == kQCamSuccess && v == kQCamSuccess) {
            binningMode = kBinEachAxis;
            // One factor serves both axes, so the smaller limit counts: 8 across and 4 down give
            // 4.
            maxBinning = std::min(horizontal, vertical);
        } else if (h == kQCamNotSupported && v == kQCamSuccess) {
            binningMode = kBinVertical;
            maxBinning = vertical;
        } else {
            binningMode = kNoBinning;
            maxBinning = 1;
        }
    } else {
        // A camera that answers neither way is taken to have no binning.
        binningMode = kNoBinning;
        maxBinning = 1;
    }
    Trace(CBetterString("Exiting SetupBinning()"));
}

// Answers 0, not 1, for a camera without binning, so callers must not divide by the result
// unchecked. With separate axes the horizontal factor stands for both.
unsigned long MQCamFrameGrabber::GetCameraBinning()
{
    switch (binningMode) {
    case kNoBinning:
        return 0;
    case kBinBoth:
        return Param(kQCamParamBinning);
    case kBinEachAxis:
    case kBinHorizontal:
        return Param(kQCamParamHorizontalBinning);
    case kBinVertical:
        return Param(kQCamParamVerticalBinning);
    }
    QX_ASSERT(false);
    return 0;
}

// Returns true if the table lists value. Otherwise it moves value one entry from the current
// setting towards the wish: with 1, 2, 4, 8 and a current 2, a wish for 3 becomes 4; with a
// current 4 it becomes 2. This relies on a table in ascending order.
bool MQCamFrameGrabber::LookUpSparseTableEntry(std::uint32_t param, long& value)
{
    enum : std::int32_t { kCapacity = 32 };
    std::uint32_t table[kCapacity] = {};
    // Goes in as the table's capacity and comes back as the number of entries.
    std::int32_t count = kCapacity;
    FailQCam(QCam_GetParamSparseTable(&settings, param, table, &count));
    count = std::clamp<std::int32_t>(count, 0, kCapacity);
    const std::uint32_t wanted = std::uint32_t(value);
    if (std::find(table, table + count, wanted) != table + count)
        return true;
    const std::uint32_t current = Param(param);
    // Stays -1 if the current setting is not listed; a larger wish then takes the first entry.
    long at = -1;
    for (long n = 0; n < count; ++n)
        if (table[n] == current)
            at = n;
    if (wanted > current && at < count - 1)
        value = long(table[at + 1]);
    else if (wanted < current && at > 0)
        value = long(table[at - 1]);
    return false;
}

// Programs the factor, then the full sensor area in binned pixels, and takes the new maximum size
// from what the camera accepted. Listeners are told after the rectangles are up to date.
void MQCamFrameGrabber::SetCameraBinning(long factor)
{
    Trace(CBetterString("Entering SetCameraBinning()"));
    // A factor below 1 (a record saved without binning holds 0) would divide by zero: the camera's range holds.
    factor = std::clamp<long>(factor, 1, long(std::max<unsigned long>(maxBinning, 1)));
    const unsigned long before = GetCameraBinning();
    // A camera without binning answers 0 while factor is 1, so its full area is still programmed
    // here.
    if (static_cast<unsigned long>(factor) != before) {
        CGrabberStateSaver saver(this);
        // Takes the value by copy, so the lookup adjusts the copy and the result has to be
        // assigned. Parameters without a table come back unchanged.
        const auto lookedUp = [this](std::uint32_t param, long value) {
            if (IsSparse(param))
                LookUpSparseTableEntry(param, value);
            return value;
        };
        switch (binningMode) {
        case kBinEachAxis: {
            const long vertical = lookedUp(kQCamParamVerticalBinning, factor);
            const long horizontal = lookedUp(kQCamParamHorizontalBinning, factor);
            SetParam(kQCamParamVerticalBinning, std::uint32_t(vertical));
            SetParam(kQCamParamHorizontalBinning, std::uint32_t(horizontal));
            break;
        }
        case kBinBoth:
            factor = lookedUp(kQCamParamBinning, factor);
            SetParam(kQCamParamBinning, std::uint32_t(factor));
            break;
        case kBinHorizontal:
            factor = lookedUp(kQCamParamHorizontalBinning, factor);
            SetParam(kQCamParamHorizontalBinning, std::uint32_t(factor));
            break;
        case kBinVertical:
            factor = lookedUp(kQCamParamVerticalBinning, factor);
            SetParam(kQCamParamVerticalBinning, std::uint32_t(factor));
            break;
        case kNoBinning:
            break;
        }
        SendSettings();
        // A sensor of 1392 x 1040 at factor 4 gives a region of 348 x 260.
        const CRect programmed = ProgramSubArray(
            CRect(0, 0, short(sensorWidth / factor), short(sensorHeight / factor)), (unsigned long)(factor));
        switch (binningMode) {
        case kBinBoth:
        case kBinEachAxis:
            maxWidth = programmed.Width();
            maxHeight = programmed.Height();
            break;
        case kBinVertical:
            // In this mode ProgramSubArray answers in unbinned columns. At factor 2 a sensor 1392
            // wide is asked for 696, programmed as 1392 and divided back to 696 here.
            maxWidth = SInt32(programmed.Width() / factor);
            maxHeight = programmed.Height();
            break;
        case kBinHorizontal:
            // SetupBinning does not choose this mode.
            QX_ASSERT(false);
            break;
        case kNoBinning:
            break;
        }
        CalcRects();
        const std::uint32_t format = GetCameraFormat();
        // Going between 1 and a higher factor switches a mosaic camera between colour and grey
        // images, which listeners must treat as a new format.
        const bool crossesOne = (before == 1 && factor > 1) || (before > 1 && factor == 1);
        if ((format == kQCamFormatBayer8 || format == kQCamFormatBayer16) && crossesOne)
            BroadcastChange(kGrabberFormatChanged, this);
        BroadcastChange(kGrabberStateRestored, this);
    }
    Trace(CBetterString("Exiting SetCameraBinning()"));
}

// Takes a region in binned pixels and returns the one the library settled on, which can differ.
// Preflighting lets the library adjust the local settings before they are sent.
CRect MQCamFrameGrabber::ProgramSubArray(const CRect& r, unsigned long factor)
{
    Trace(CBetterString("Entering ProgramSubArray()"));
    long left = r.left, width = r.Width();
    // With vertical binning alone the columns stay unbinned, so left and width are scaled up: at
    // factor 2, left 100 and width 200 become 200 and 400. The width stops at the sensor's edge.
    if (factor >= 2 && binningMode == kBinVertical) {
        if (left > 0)
            left *= long(factor);
        width = std::min<long>(width * long(factor), sensorWidth);
    }
    QCam_Abort(camera);
    // Negative values are raised to 0 first, since -1 would turn into 4294967295 as an unsigned
    // parameter.
    SetParam(kQCamParamRoiX, std::uint32_t(std::max<long>(left, 0)));
    SetParam(kQCamParamRoiY, std::uint32_t(std::max<short>(r.top, 0)));
    SetParam(kQCamParamRoiWidth, std::uint32_t(std::max<long>(width, 0)));
    SetParam(kQCamParamRoiHeight, std::uint32_t(std::max<long>(r.Height(), 0)));
    FailQCam(QCam_PreflightSettings(camera, &settings));
    // All four are read after preflighting, so they hold the region as the library adjusted it.
    const std::uint32_t x = Param(kQCamParamRoiX), y = Param(kQCamParamRoiY);
    const std::uint32_t w = Param(kQCamParamRoiWidth), h = Param(kQCamParamRoiHeight);
    SetParam(kQCamParamRoiX, x);
    SetParam(kQCamParamRoiY, y);
    SetParam(kQCamParamRoiWidth, w);
    SetParam(kQCamParamRoiHeight, h);
    SendSettings();
    // Remembers the region as asked for, not as adjusted.
    requestedRegion = r;
    Trace(CBetterString("Exiting ProgramSubArray()"));
    return CRect(short(x), short(y), short(x + w), short(y + h));
}

// Taken from the local settings, in the camera's own units: under vertical binning the columns are
// unbinned ones.
CRect MQCamFrameGrabber::GetCameraROI()
{
    const std::uint32_t x = Param(kQCamParamRoiX), y = Param(kQCamParamRoiY);
    return CRect(short(x), short(y), short(x + Param(kQCamParamRoiWidth)), short(y + Param(kQCamParamRoiHeight)));
}

// Returns a new handle, or null when no camera is open and there is nothing to save.
Handle MQCamFrameGrabber::SaveSettingsToHandle()
{
    if (!camera)
        return nullptr;
    TQCamSettings fields;
    // Clears the fields that are not assigned below, so no stray memory gets into the saved
    // record.
    std::memset(&fields, 0, sizeof fields);
    fields.magic = kQCamSettingsMagic;
    fields.exposure = UInt32(exposure);
    fields.saturationBand = saturationBand;
    fields.gain = StoredPercent(GetCameraGain());
    fields.offset = StoredPercent(GetCameraOffset());
    fields.binning = UInt32(GetCameraBinning());
    fields.red = redGain;
    fields.green = greenGain;
    fields.blue = blueGain;
    fields.userFormat = userFormat;
    fields.trigger = GetCameraTrigger();
    fields.intensifierGain = GetCameraType() == kQCamTypeIntensified ? GetControlValue(kIntensifierGain) : 0.0;
    Handle handle = NewHandleClear(kQCamSettingsSize);
    if (!handle)
        Failure(memFullErr, 0);
    std::memcpy(*handle, &fields, sizeof fields);
    return handle;
}

// A null handle fails, but a wrong size, a wrong magic or a missing camera returns quietly with
// every setting as it was. The values then go through the ordinary setters, which send them to the
// camera.
void MQCamFrameGrabber::RestoreSettingsFromHandle(Handle saved)
{
    if (!saved)
        Failure(memFullErr, 0);
    if (GetHandleSize(saved) != kQCamSettingsSize)
        return;
    TQCamSettings fields;
    HLock(saved);
    std::memcpy(&fields, *saved, sizeof fields);
    HUnlock(saved);
    if (fields.magic != kQCamSettingsMagic || !camera)
        return;
    saturationBand = fields.saturationBand;
    SetCameraGain(fields.gain);
    SetCameraOffset(fields.offset);
    SetCameraBinning(long(fields.binning));
    // A saved format is used if it shares a bit with the camera's mask. Failing that, the value 2
    // falls back to 8 bits, and other values leave the current format.
    if (fields.userFormat & GetSupportedFormats())
        SetUserFormat(fields.userFormat);
    else if (fields.userFormat == 2)
        SetUserFormat(kQCamUser8Bit);
    redGain = fields.red;
    greenGain = fields.green;
    blueGain = fields.blue;
    SetCameraExposure(fields.exposure);
    SetCameraTrigger(fields.trigger);
    // The same test as on saving: other camera types stored 0 here, which must not be applied.
    if (GetCameraType() == kQCamTypeIntensified)
        SetCameraIntensifierGain(fields.intensifierGain);
}

// Every checked library call ends here. The code is stored even on success, so later traces do not
// show an old error. A failure is traced first, because Failure does not return, and is raised as
// gRB plus the code: with gRB 1000, code 5 becomes 1005.
void MQCamFrameGrabber::FailQCam(QCam_Err error)
{
    lastError = error;
    if (error == kQCamSuccess)
        return;
    CBetterString text("Exception thrown by QImaging frame grabber (Error: %1)");
    text.Replace(CBetterString("%1"), CBetterString(long(error)));
    Trace(text);
    Failure(short(gRB + error), 0);
}

void MQCamFrameGrabber::Trace(const CBetterString& text) const
{
    TraceGrabber("QCam: ", text, lastError, ", error=");
}

// The queries come before the test for a log, so a camera that cannot answer them fails to open in
// SetInput even when nothing is logged.
void MQCamFrameGrabber::LogCameraInfo()
{
    std::uint16_t major = 0, minor = 0, build = 0;
    FailQCam(QCam_LibVersion(&major, &minor, &build));
    const std::uint32_t type = Info(kQCamInfoCameraType);
    const std::uint32_t first = Info(kQCamInfoSerialNumber);
    const std::uint32_t second = Info(kQCamInfoHardwareVersion);
    const std::uint32_t third = Info(kQCamInfoFirmwareVersion);
    const std::uint32_t kind = Info(kQCamInfoSensorKind);
    const std::uint32_t sensor = Info(kQCamInfoSensor);
    if (!gSessionLog)
        return;
    CBetterString line = Text(kCameraTexts, kCameraLine);
    // The order fixes the placeholders: the first entry replaces %1, the ninth %9. List items
    // count from 1 and the library's codes from 0, hence the + 1.
    const CBetterString fields[]
        = { Text(kCameraTypes, short(type + 1)), Text(kSensors, short(sensor + 1)), Text(kSensorKinds, short(kind + 1)),
              CBetterString(long(first)), CBetterString(long(second)), CBetterString(long(third)),
              CBetterString(long(major)), CBetterString(long(minor)), CBetterString(long(build)) };
    for (int n = 0; n < 9; ++n) {
        // Builds a tag with a single digit, which is enough for nine fields but not for a tenth.
        char tag[3] = { '%', char('1' + n), 0 };
        line.Replace(CBetterString(tag), fields[n]);
    }
    gSessionLog->AddMessage(line, kLogInfo);
}
