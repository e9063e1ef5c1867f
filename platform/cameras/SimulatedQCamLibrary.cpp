// The simulated QCam camera library: the 26 entries of the real one over the simulated sensor and the cameras
// the tests script (SetQCamCameras). Frames are delivered from a thread of the library's own, as a vendor's
// library calls back; in software-trigger mode a queued frame waits for QCam_Trigger.
//
// The settings record holds the camera it belongs to and one value per parameter. The region of interest is in
// binned pixels; a camera that bins only vertically takes its columns unbinned.

#include "QCamCamera.h"
#include "SimulatedSensor.h"
#include "toolbox/base/PixelComponents.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

using simcamera::QCamModel;

enum : std::uint32_t { kOwnVersion = 200, kMaxCameras = 10, kMaxBinning = 8, kLargestValue = 4095 };
enum : std::uint32_t { kMinExposure = 10, kMaxExposure = 1073741823, kDefaultExposure = 10000 };
// The layout of a record's opaque words: word 0 is the camera's index and parameter p lies in word
// 1 + p, so kQCamParamCount + 1 words are needed.
enum : int { kCameraWord = 0, kFirstValueWord = 1 };

// What a model allows for one parameter. A default Range is unsupported, and its initial 0 fills
// the place of such a parameter in a record.
struct Range {
    bool supported = false;
    std::uint32_t min = 0, max = 0, initial = 0;
};

// One opened camera; its address is the handle.
struct Camera {
    bool open = false;
    std::uint32_t index = 0;
    bool streaming = false;
    // The camera's own copy of the settings last sent, with the region fitted. Frames are made
    // from this and not from the caller's record.
    QCam_Settings sent = {};
    // The frame queued and not yet delivered.
    QCam_Frame* pending = nullptr;
    QCam_AsyncCallback callback = nullptr;
    void* userPtr = nullptr;
    std::uint32_t userData = 0;
    std::uint32_t flags = 0;
    std::thread delivery;
};

struct Library {
    std::mutex lock;
    // Each grabber loads the driver once; the cameras close when the last releases it.
    int loads = 0;
    // A fixed array, because handles are addresses into it and must stay put.
    Camera cameras[kMaxCameras];
};

Library& TheLibrary()
{
    static Library library;
    return library;
}

// Asks the script afresh each time, so a change to the cameras counts from the next call on. The
// model is copied out because the list is local. A true result also means that index lies within
// Library::cameras.
bool ModelOf(std::uint32_t index, QCamModel& model)
{
    const std::vector<QCamModel> cameras = simcamera::QCamCameras();
    if (index >= cameras.size() || index >= kMaxCameras)
        return false;
    model = cameras[index];
    return true;
}

std::uint32_t LargestBinning(const QCamModel& model)
{
    return model.binnings.empty() ? std::uint32_t(kMaxBinning)
                                  : *std::max_element(model.binnings.begin(), model.binnings.end());
}

// model.binning tells which parameters exist: 1 is one factor for both directions, 2 a factor for
// each, 4 a vertical one alone, and other values none. Binning() reads a record by the same rule,
// so the two must change together.
bool BinsWith(const QCamModel& model, std::uint32_t param)
{
    switch (param) {
    case kQCamParamBinning:
        return model.binning == 1;
    case kQCamParamHorizontalBinning:
        return model.binning == 2;
    case kQCamParamVerticalBinning:
        return model.binning == 2 || model.binning == 4;
    default:
        return false;
    }
}

// The one source of support, limits and defaults for the parameter entries. It knows the model but
// no record, so the region's limits stay those of the unbinned sensor even when a record asks for
// binning.
Range RangeOf(const QCamModel& model, std::uint32_t param)
{
    const std::uint32_t mono = model.sensorKind == 0;
    switch (param) {
    case kQCamParamGain:
    case kQCamParamOffset:
        return { true, 0, kLargestValue, 0 };
    case kQCamParamNormalizedGain:
        return { model.normalizedGain, 0, 4000, 1000 };
    case kQCamParamExposure:
        return { true, kMinExposure, kMaxExposure, kDefaultExposure };
    case kQCamParamExposureRed:
    case kQCamParamExposureBlue:
        return { bool(mono), kMinExposure, kMaxExposure, kDefaultExposure };
    case kQCamParamBinning:
    case kQCamParamHorizontalBinning:
    case kQCamParamVerticalBinning:
        return { BinsWith(model, param), 1, LargestBinning(model), 1 };
    case kQCamParamReadoutSpeed:
        return { true, 0, 3, 1 };
    case kQCamParamTriggerType:
        return { true, 0, 5, 0 };
    case kQCamParamImageFormat:
        return { true, kQCamFormatMono8, kQCamFormatXRGB32, mono ? kQCamFormatMono8 : kQCamFormatBayer8 };
    case kQCamParamRoiX:
    case kQCamParamRoiY:
        return { true, 0, (param == kQCamParamRoiX ? model.width : model.height) - 1, 0 };
    case kQCamParamRoiWidth:
        return { true, 1, model.width, model.width };
    case kQCamParamRoiHeight:
        return { true, 1, model.height, model.height };
    case kQCamParamIntensifierGain:
        return { model.intensifier, 0, kLargestValue, 0 };
    default:
        return {};
    }
}

// The list of a parameter that takes only certain values, or null. The pointer leads into model
// and is good only as long as that lives. Trigger types have a table even when it is empty,
// binnings only when it is not.
const std::vector<std::uint32_t>* SparseTable(const QCamModel& model, std::uint32_t param)
{
    if (param == kQCamParamTriggerType)
        return &model.triggers;
    if (BinsWith(model, param) && !model.binnings.empty())
        return &model.binnings;
    return nullptr;
}

// The size field marks a record of this layout. The caller must set it before the first use, as
// QCam_ReadDefaultSettings tests it too.
bool ValidRecord(const QCam_Settings* settings)
{
    return settings && settings->size == sizeof(QCam_Settings);
}

bool RecordModel(const QCam_Settings* settings, QCamModel& model)
{
    return ValidRecord(settings) && ModelOf(settings->opaque[kCameraWord], model);
}

// param is not checked here: callers must make sure that it is below kQCamParamCount before they
// use the reference.
std::uint32_t& Value(QCam_Settings* settings, std::uint32_t param)
{
    return settings->opaque[kFirstValueWord + param];
}

std::uint32_t Value(const QCam_Settings& settings, std::uint32_t param)
{
    return settings.opaque[kFirstValueWord + param];
}

// Only compares addresses and never looks through the handle, so a null, foreign or closed handle
// simply finds nothing. WithCamera calls it under the lock.
Camera* CameraOf(QCam_Handle handle)
{
    Library& library = TheLibrary();
    for (Camera& camera : library.cameras)
        if (&camera == handle && camera.open)
            return &camera;
    return nullptr;
}

// The entry's scripted status, or the answer of a camera that is gone.
QCam_Err Scripted(const char* entry, QCam_Handle handle = nullptr)
{
    // A scripted status wins over an unplugged camera. Entries that pass no handle, such as those
    // working on a settings record alone, do not notice the unplugging here.
    if (QCam_Err status = QCam_Err(simcamera::TakeCall(entry)))
        return status;
    if (handle && simcamera::Unplugged())
        return kQCamUnplugged;
    return kQCamSuccess;
}

std::uint32_t Binning(const QCamModel& model, const QCam_Settings& s, bool vertical)
{
    // QCam_SetParam stores any number, so a factor of 0 is raised to 1; FitRegion divides by the
    // result.
    switch (model.binning) {
    case 1:
        return std::max<std::uint32_t>(1, Value(s, kQCamParamBinning));
    case 2:
        return std::max<std::uint32_t>(1, Value(s, vertical ? kQCamParamVerticalBinning : kQCamParamHorizontalBinning));
    case 4:
        return vertical ? std::max<std::uint32_t>(1, Value(s, kQCamParamVerticalBinning)) : 1;
    default:
        return 1;
    }
}

std::uint32_t BytesPerPixel(std::uint32_t format)
{
    switch (format) {
    case kQCamFormatMono16:
    case kQCamFormatBayer16:
        return 2;
    case kQCamFormatXRGB32:
        return 4;
    case kQCamFormatRGB48:
        return 6;
    default:
        return 1;
    }
}

// The colour of the sensor's pixel (u, v) under the sensor's pattern: 0 red, 1 green, 2 blue.
int SiteColour(std::uint32_t pattern, std::uint32_t u, std::uint32_t v)
{
    // One row per pattern, holding its 2 x 2 cell line by line. With pattern 0, pixel (3, 2) has u
    // odd and v even, so index 0 * 2 + 1 = 1 gives green. Only the parity counts, so u and v must
    // be sensor positions, not frame positions.
    static const int kSites[4][4] = { { 0, 1, 1, 2 }, { 1, 0, 2, 1 }, { 1, 2, 0, 1 }, { 2, 1, 1, 0 } };
    return kSites[pattern & 3][(v & 1) * 2 + (u & 1)];
}

std::uint16_t Level(std::uint32_t u, std::uint32_t v, int channel, unsigned long frame, std::uint64_t us, bool noise,
    std::uint32_t bits)
{
    const std::uint16_t sample = simcamera::Sample(long(u), long(v), channel, frame, us, noise);
    // Treats the sample as 14 bits wide and drops the low ones: 16383 becomes 4095 at 12 bits
    // (shift by 2) and 255 at 8 bits (shift by 6). From 14 bits up it stays as it is.
    return std::uint16_t(bits >= 14 ? sample : sample >> (14 - bits));
}

// Writes the frame the camera's sent settings deliver into frame's buffer; false when it does not fit.
bool WriteFrame(const QCamModel& model, const QCam_Settings& s, QCam_Frame& frame)
{
    const std::uint32_t format = Value(s, kQCamParamImageFormat);
    const std::uint32_t x = Value(s, kQCamParamRoiX), y = Value(s, kQCamParamRoiY);
    const std::uint32_t width = Value(s, kQCamParamRoiWidth), height = Value(s, kQCamParamRoiHeight);
    const std::uint32_t bytes = BytesPerPixel(format);
    // Multiplied in 64 bits, so that the product is not cut to 32 before it is compared. A refused
    // frame leaves here, before NextFrame, and uses up no frame number.
    if (!frame.pBuffer || std::uint64_t(width) * height * bytes > frame.bufferSize)
        return false;
    const unsigned long number = simcamera::NextFrame();
    const bool noise = simcamera::NoiseOn();
    const std::uint64_t us = Value(s, kQCamParamExposure);
    const bool deep = bytes == 2;
    auto* out8 = static_cast<std::uint8_t*>(frame.pBuffer);
    auto* out16 = static_cast<std::uint16_t*>(frame.pBuffer);
    auto* out32 = static_cast<std::uint32_t*>(frame.pBuffer);
    for (std::uint32_t row = 0; row < height; ++row) {
        for (std::uint32_t column = 0; column < width; ++column) {
            // Adding the region's origin ties the picture to the sensor: moving x by 1 shifts the
            // content by one column, and the colour pattern with it.
            const std::uint32_t u = x + column, v = y + row;
            const std::size_t at = std::size_t(row) * width + column;
            // Each channel has its own exposure, the plain one serving green, and 8 bits whatever
            // the camera's depth.
            if (format == kQCamFormatXRGB32) {
                const std::uint64_t exposures[]
                    = { Value(s, kQCamParamExposureRed), us, Value(s, kQCamParamExposureBlue) };
                std::uint32_t level[3];
                for (int c = 0; c < 3; ++c)
                    level[c] = Level(u, v, c, number, exposures[c], noise, 8);
                out32[at] = toolbox::PixelOf(32, level[0], level[1], level[2]);
                continue;
            }
            const int channel = model.sensorKind == 1 ? SiteColour(model.bayerPattern, u, v) : 0;
            const std::uint16_t level = Level(u, v, channel, number, us, noise, deep ? model.bitDepth : 8);
            if (deep)
                out16[at] = level;
            else
                out8[at] = std::uint8_t(level);
        }
    }
    // A camera that answers with another size than asked claims one more column than the region.
    frame.width = width + (simcamera::OversizedFrame() ? 1 : 0);
    frame.height = height;
    frame.format = format;
    // Counts what the region asked for, so it stays the same when frame.width claims one column
    // more.
    frame.size = width * height * bytes;
    frame.bits = std::uint16_t(deep ? model.bitDepth : 8);
    // Cut to 16 bits: number 65537 arrives as 1.
    frame.frameNumber = std::uint16_t(number);
    frame.bayerPattern = model.bayerPattern;
    // Where the frame lies on the sensor, for the colour conversion.
    frame.reserved[0] = x;
    frame.reserved[1] = y;
    return true;
}

// Waits until the last callback has returned. A thread cannot join itself, so a call made from
// inside the callback goes on without waiting.
void JoinDelivery(Camera& camera)
{
    if (camera.delivery.joinable() && camera.delivery.get_id() != std::this_thread::get_id())
        camera.delivery.join();
}

// Delivers the pending frame from a thread of the library's own (under the lock the caller holds).
void StartDelivery(Camera& camera)
{
    QCamModel model;
    // In these cases a frame stays pending, and QCam_QueueFrame answers kQCamBusy until a later
    // QCam_Trigger delivers it or an abort or closing drops it.
    if (!camera.pending || !ModelOf(camera.index, model) || simcamera::Hangs("QCam_QueueFrame")
        || simcamera::Unplugged())
        return;
    QCam_Frame* frame = camera.pending;
    // The frame is written here, on the calling thread; the new thread only reports it. A buffer
    // that is too small does not fail the entry but reaches the callback as its error.
    const QCam_Err error = WriteFrame(model, camera.sent, *frame) ? kQCamSuccess : kQCamBufferTooSmall;
    // Copies for the thread, which runs without the lock and must not read fields that the next
    // queued frame may change.
    const QCam_AsyncCallback callback = camera.callback;
    void* userPtr = camera.userPtr;
    const std::uint32_t userData = camera.userData, flags = camera.flags;
    camera.pending = nullptr;
    JoinDelivery(camera);
    camera.delivery = std::thread([=] {
        if (callback)
            callback(userPtr, userData, error, flags);
    });
}

void DefaultsOf(const QCamModel& model, std::uint32_t index, QCam_Settings& settings)
{
    // Clearing comes first, then the size, without which ValidRecord would refuse the record later
    // on.
    std::memset(&settings, 0, sizeof settings);
    settings.size = sizeof settings;
    settings.opaque[kCameraWord] = index;
    for (std::uint32_t param = 0; param < kQCamParamCount; ++param)
        Value(&settings, param) = RangeOf(model, param).initial;
}

QCam_Err RangeEnd(QCam_Settings* settings, std::uint32_t param, std::uint32_t* value, bool maximum)
{
    QCamModel model;
    if (!RecordModel(settings, model) || !value)
        return kQCamBadSettings;
    const Range range = param < kQCamParamCount ? RangeOf(model, param) : Range();
    if (!range.supported)
        return kQCamNotSupported;
    *value = maximum ? range.max : range.min;
    return kQCamSuccess;
}

// The region made to fit the sensor at the record's binning.
void FitRegion(const QCamModel& model, QCam_Settings* settings)
{
    const std::uint32_t width = model.width / Binning(model, *settings, false);
    const std::uint32_t height = model.height / Binning(model, *settings, true);
    std::uint32_t& x = Value(settings, kQCamParamRoiX);
    std::uint32_t& y = Value(settings, kQCamParamRoiY);
    // The origin is settled first, because the size is cut to what it leaves: 1392 columns at
    // binning 2 are 696, so x = 600 stays and a width of 200 becomes 96. A size of 0 becomes 1.
    x = std::min(x, width - 1);
    y = std::min(y, height - 1);
    Value(settings, kQCamParamRoiWidth) = std::clamp<std::uint32_t>(Value(settings, kQCamParamRoiWidth), 1, width - x);
    Value(settings, kQCamParamRoiHeight)
        = std::clamp<std::uint32_t>(Value(settings, kQCamParamRoiHeight), 1, height - y);
}

// Also called on slots that are not open. A pending frame is dropped without a callback; one
// already being reported is left to JoinDelivery.
void CloseCamera(Camera& camera)
{
    camera.pending = nullptr;
    JoinDelivery(camera);
    camera.open = false;
    camera.streaming = false;
}

// Runs op on the open camera of the handle under the library's lock; a handle of no open camera is refused.
template <typename Op> QCam_Err WithCamera(QCam_Handle handle, Op op)
{
    // Held for the whole of op, so op must not call another entry that locks: the mutex cannot be
    // taken twice by one thread.
    std::lock_guard<std::mutex> hold(TheLibrary().lock);
    Camera* camera = CameraOf(handle);
    return camera ? op(*camera) : kQCamNotOpen;
}

// Runs op on the open camera and the model it is, as WithCamera.
template <typename Op> QCam_Err WithModel(QCam_Handle handle, Op op)
{
    return WithCamera(handle, [&](Camera& camera) -> QCam_Err {
        QCamModel model;
        // A camera that has left the script counts as not open, though its slot still is.
        return ModelOf(camera.index, model) ? op(camera, model) : QCam_Err(kQCamNotOpen);
    });
}

} // namespace

extern "C" {

QCam_Err QCam_LoadDriver()
{
    if (QCam_Err status = Scripted("QCam_LoadDriver"))
        return status;
    std::lock_guard<std::mutex> hold(TheLibrary().lock);
    ++TheLibrary().loads;
    return kQCamSuccess;
}

void QCam_ReleaseDriver()
{
    simcamera::TakeCall("QCam_ReleaseDriver");
    Library& library = TheLibrary();
    std::lock_guard<std::mutex> hold(library.lock);
    // After two loads, the first release leaves 1 and returns, the second reaches 0 and closes the
    // cameras. A release without a load closes them too, and the count stays at 0.
    if (library.loads > 0 && --library.loads > 0)
        return;
    for (Camera& camera : library.cameras)
        CloseCamera(camera);
}

QCam_Err QCam_LibVersion(std::uint16_t* major, std::uint16_t* minor, std::uint16_t* build)
{
    if (QCam_Err status = Scripted("QCam_LibVersion"))
        return status;
    if (!major || !minor || !build)
        return kQCamInvalidValue;
    const long version = simcamera::LibraryVersion(kOwnVersion);
    *major = std::uint16_t(version / 100);
    *minor = std::uint16_t(version % 100);
    *build = 7;
    return kQCamSuccess;
}

QCam_Err QCam_ListCameras(QCam_CamListItem* list, std::uint32_t* count)
{
    if (QCam_Err status = Scripted("QCam_ListCameras"))
        return status;
    if (!list || !count)
        return kQCamInvalidValue;
    if (TheLibrary().loads == 0)
        return kQCamDriverNotLoaded;
    const std::vector<QCamModel> cameras = simcamera::QCamCameras();
    // count comes in as the room in list and goes out as the number of items filled. The unary
    // plus turns the enumerator into a plain uint32_t, so that std::min sees two arguments of one
    // type.
    const std::uint32_t found = std::min<std::uint32_t>(std::uint32_t(cameras.size()), std::min(*count, +kMaxCameras));
    for (std::uint32_t index = 0; index < found; ++index) {
        std::memset(&list[index], 0, sizeof list[index]);
        list[index].cameraId = index;
        list[index].cameraType = cameras[index].type;
        list[index].uniqueId = 1000 + index;
        list[index].isOpen = TheLibrary().cameras[index].open;
    }
    *count = found;
    return kQCamSuccess;
}

QCam_Err QCam_OpenCamera(std::uint32_t cameraId, QCam_Handle* handle)
{
    if (QCam_Err status = Scripted("QCam_OpenCamera"))
        return status;
    QCamModel model;
    if (!handle || !ModelOf(cameraId, model))
        return kQCamInvalidValue;
    if (simcamera::Unplugged())
        return kQCamUnplugged;
    Library& library = TheLibrary();
    std::lock_guard<std::mutex> hold(library.lock);
    Camera& camera = library.cameras[cameraId];
    // Opening a camera that is already open starts it afresh: its pending frame goes, and the same
    // address comes back as the handle.
    CloseCamera(camera);
    camera.open = true;
    camera.index = cameraId;
    // A frame may be queued before any settings are sent, so the camera starts with a complete
    // set.
    DefaultsOf(model, cameraId, camera.sent);
    *handle = &camera;
    return kQCamSuccess;
}

QCam_Err QCam_CloseCamera(QCam_Handle handle)
{
    simcamera::TakeCall("QCam_CloseCamera");
    return WithCamera(handle, [&](Camera& camera) {
        CloseCamera(camera);
        return kQCamSuccess;
    });
}

QCam_Err QCam_ReadDefaultSettings(QCam_Handle handle, QCam_Settings* settings)
{
    if (QCam_Err status = Scripted("QCam_ReadDefaultSettings", handle))
        return status;
    return WithModel(handle, [&](Camera& camera, const QCamModel& model) -> QCam_Err {
        // Only the size has to be set by the caller; the rest of the record is overwritten.
        if (!ValidRecord(settings))
            return kQCamBadSettings;
        DefaultsOf(model, camera.index, *settings);
        return kQCamSuccess;
    });
}

QCam_Err QCam_GetInfo(QCam_Handle handle, std::uint32_t item, std::uint32_t* value)
{
    if (QCam_Err status = Scripted("QCam_GetInfo", handle))
        return status;
    return WithModel(handle, [&](Camera& camera, const QCamModel& model) -> QCam_Err {
        if (!value)
            return kQCamInvalidValue;
        switch (item) {
        case kQCamInfoCameraType:
            *value = model.type;
            break;
        case kQCamInfoSerialNumber:
            *value = 4711 + camera.index;
            break;
        case kQCamInfoHardwareVersion:
            *value = 3;
            break;
        case kQCamInfoFirmwareVersion:
            *value = 12;
            break;
        case kQCamInfoSensor:
            *value = 2;
            break;
        case kQCamInfoBitDepth:
            *value = model.bitDepth;
            break;
        case kQCamInfoSensorKind:
            *value = model.sensorKind;
            break;
        case kQCamInfoSensorWidth:
            *value = model.width;
            break;
        case kQCamInfoSensorHeight:
            *value = model.height;
            break;
        case kQCamInfoSoftwareTrigger:
            *value = model.softwareTrigger;
            break;
        default:
            return kQCamNotSupported;
        }
        return kQCamSuccess;
    });
}

// Reads the caller's record alone, without a handle or the lock, so it does not tell what the
// camera was last sent. The record's first word says which model applies.
QCam_Err QCam_GetParam(QCam_Settings* settings, std::uint32_t param, std::uint32_t* value)
{
    if (QCam_Err status = Scripted("QCam_GetParam"))
        return status;
    QCamModel model;
    if (!RecordModel(settings, model) || !value)
        return kQCamBadSettings;
    if (param >= kQCamParamCount || !RangeOf(model, param).supported)
        return kQCamNotSupported;
    *value = Value(settings, param);
    return kQCamSuccess;
}

QCam_Err QCam_SetParam(QCam_Settings* settings, std::uint32_t param, std::uint32_t value)
{
    if (QCam_Err status = Scripted("QCam_SetParam"))
        return status;
    QCamModel model;
    if (!RecordModel(settings, model))
        return kQCamBadSettings;
    if (param >= kQCamParamCount || !RangeOf(model, param).supported)
        return kQCamNotSupported;
    // Stored without a test against the range; FitRegion corrects the region when the record is
    // preflighted or sent. The camera learns of the value only through QCam_SendSettingsToCam.
    Value(settings, param) = value;
    return kQCamSuccess;
}

QCam_Err QCam_GetParamMin(QCam_Settings* settings, std::uint32_t param, std::uint32_t* value)
{
    if (QCam_Err status = Scripted("QCam_GetParamMin"))
        return status;
    return RangeEnd(settings, param, value, false);
}

QCam_Err QCam_GetParamMax(QCam_Settings* settings, std::uint32_t param, std::uint32_t* value)
{
    if (QCam_Err status = Scripted("QCam_GetParamMax"))
        return status;
    return RangeEnd(settings, param, value, true);
}

// No parameter has a signed form on the simulated cameras.
QCam_Err QCam_GetParamS32(QCam_Settings*, std::uint32_t, std::int32_t*)
{
    // A scripted status comes out as kQCamInvalidValue, whatever its number.
    return Scripted("QCam_GetParamS32") ? kQCamInvalidValue : kQCamNotSupported;
}

QCam_Err QCam_GetParamS32Min(QCam_Settings*, std::uint32_t, std::int32_t*)
{
    return Scripted("QCam_GetParamS32Min") ? kQCamInvalidValue : kQCamNotSupported;
}

QCam_Err QCam_GetParamS32Max(QCam_Settings*, std::uint32_t, std::int32_t*)
{
    return Scripted("QCam_GetParamS32Max") ? kQCamInvalidValue : kQCamNotSupported;
}

QCam_Err QCam_IsParamSupported(QCam_Handle handle, std::uint32_t param)
{
    if (QCam_Err status = Scripted("QCam_IsParamSupported", handle))
        return status;
    return WithModel(handle, [&](Camera&, const QCamModel& model) -> QCam_Err {
        return param < kQCamParamCount && RangeOf(model, param).supported ? kQCamSuccess : kQCamNotSupported;
    });
}

QCam_Err QCam_IsParamS32Supported(QCam_Handle handle, std::uint32_t)
{
    if (QCam_Err status = Scripted("QCam_IsParamS32Supported", handle))
        return status;
    return kQCamNotSupported;
}

QCam_Err QCam_IsSparseTable(QCam_Settings* settings, std::uint32_t param)
{
    if (QCam_Err status = Scripted("QCam_IsSparseTable"))
        return status;
    QCamModel model;
    if (!RecordModel(settings, model))
        return kQCamBadSettings;
    return SparseTable(model, param) ? kQCamSuccess : kQCamNotSupported;
}

QCam_Err QCam_GetParamSparseTable(
    QCam_Settings* settings, std::uint32_t param, std::uint32_t* table, std::int32_t* count)
{
    if (QCam_Err status = Scripted("QCam_GetParamSparseTable"))
        return status;
    QCamModel model;
    if (!RecordModel(settings, model) || !table || !count || *count < 0)
        return kQCamBadSettings;
    const std::vector<std::uint32_t>* values = SparseTable(model, param);
    if (!values)
        return kQCamNotSupported;
    // Cuts the table to the caller's room: with room for 3, the values 1, 2, 4 and 8 arrive as 1,
    // 2 and 4.
    const std::int32_t n = std::min<std::int32_t>(*count, std::int32_t(values->size()));
    std::copy(values->begin(), values->begin() + n, table);
    *count = n;
    return kQCamSuccess;
}

// Fits the caller's record in place, so that the region the camera would use can be read back
// before it is sent. The model comes from the record; the handle serves only the check for an
// unplugged camera.
QCam_Err QCam_PreflightSettings(QCam_Handle handle, QCam_Settings* settings)
{
    if (QCam_Err status = Scripted("QCam_PreflightSettings", handle))
        return status;
    QCamModel model;
    if (!RecordModel(settings, model))
        return kQCamBadSettings;
    FitRegion(model, settings);
    return kQCamSuccess;
}

QCam_Err QCam_SendSettingsToCam(QCam_Handle handle, QCam_Settings* settings)
{
    if (QCam_Err status = Scripted("QCam_SendSettingsToCam", handle))
        return status;
    return WithCamera(handle, [&](Camera& camera) {
        // A record belongs to the camera whose defaults filled it; that of another camera is
        // refused even when the models are alike.
        if (!ValidRecord(settings) || settings->opaque[kCameraWord] != camera.index)
            return kQCamBadSettings;
        QCamModel model;
        if (!ModelOf(camera.index, model))
            return kQCamNotOpen;
        // Copied before it is fitted, so the caller's record keeps its numbers. A frame still
        // pending is written with the new settings, because StartDelivery reads them when it
        // delivers.
        camera.sent = *settings;
        FitRegion(model, &camera.sent);
        return kQCamSuccess;
    });
}

QCam_Err QCam_SetStreaming(QCam_Handle handle, std::uint32_t on)
{
    if (QCam_Err status = Scripted("QCam_SetStreaming", handle))
        return status;
    return WithCamera(handle, [&](Camera& camera) {
        camera.streaming = on != 0;
        return kQCamSuccess;
    });
}

// Takes one frame at a time. The frame and its buffer stay the caller's and must live until the
// callback, or until an abort or closing has dropped them.
QCam_Err QCam_QueueFrame(QCam_Handle handle, QCam_Frame* frame, QCam_AsyncCallback callback, std::uint32_t flags,
    void* userPtr, std::uint32_t userData)
{
    if (QCam_Err status = Scripted("QCam_QueueFrame", handle))
        return status;
    return WithCamera(handle, [&](Camera& camera) {
        if (!frame)
            return kQCamInvalidValue;
        if (camera.pending)
            return kQCamBusy;
        camera.pending = frame;
        camera.callback = callback;
        camera.userPtr = userPtr;
        camera.userData = userData;
        camera.flags = flags;
        // In the other modes the frame is written and its thread started within this call, so the
        // callback may run before the caller has seen the result.
        if (Value(camera.sent, kQCamParamTriggerType) != kQCamTriggerSoftware)
            StartDelivery(camera);
        return kQCamSuccess;
    });
}

QCam_Err QCam_Trigger(QCam_Handle handle)
{
    if (QCam_Err status = Scripted("QCam_Trigger", handle))
        return status;
    return WithCamera(handle, [&](Camera& camera) {
        // With nothing pending this does nothing and still succeeds. The trigger type is not
        // looked at.
        StartDelivery(camera);
        return kQCamSuccess;
    });
}

QCam_Err QCam_Abort(QCam_Handle handle)
{
    simcamera::TakeCall("QCam_Abort");
    return WithCamera(handle, [&](Camera& camera) {
        // The dropped frame gets no callback. The join follows, so an abort from a thread other
        // than the delivery's returns with no callback still running.
        camera.pending = nullptr;
        JoinDelivery(camera);
        return kQCamSuccess;
    });
}

// Algorithm 4 here: each pixel takes the colours of the 2 x 2 cell of the sensor it lies in.
QCam_Err QCam_BayerToRgb(std::uint32_t algorithm, QCam_Frame* bayer, QCam_Frame* rgb)
{
    if (QCam_Err status = Scripted("QCam_BayerToRgb"))
        return status;
    if (algorithm != kQCamBayerAverage4 || !bayer || !rgb || !bayer->pBuffer || !rgb->pBuffer
        || rgb->format != kQCamFormatRGB48)
        return kQCamInvalidValue;
    const std::uint32_t width = bayer->width, height = bayer->height;
    if (std::uint64_t(width) * height * 6 > rgb->bufferSize || std::uint64_t(width) * height * 2 > bayer->bufferSize)
        return kQCamBufferTooSmall;
    const auto* in = static_cast<const std::uint16_t*>(bayer->pBuffer);
    auto* out = static_cast<std::uint16_t*>(rgb->pBuffer);
    // The region's origin, left here by WriteFrame. Without it an odd origin would swap the
    // colours.
    const std::uint32_t x0 = bayer->reserved[0], y0 = bayer->reserved[1];
    for (std::uint32_t row = 0; row < height; ++row) {
        for (std::uint32_t column = 0; column < width; ++column) {
            // The cell's first pixel, in the frame.
            const std::uint32_t cellColumn = ((x0 + column) & ~1u) - x0, cellRow = ((y0 + row) & ~1u) - y0;
            std::uint32_t sums[3] = {}, counts[3] = {};
            for (std::uint32_t dy = 0; dy < 2; ++dy) {
                for (std::uint32_t dx = 0; dx < 2; ++dx) {
                    const std::uint32_t c = cellColumn + dx, r = cellRow + dy;
                    // Skips the part of a cell that lies outside the frame. With x0 = 5 and column
                    // 0 the cell starts at 4 - 5, which wraps to 4294967295 and is skipped; dx = 1
                    // wraps it back to 0, a valid column.
                    if (c >= width || r >= height)
                        continue;
                    const int colour = SiteColour(bayer->bayerPattern, x0 + c, y0 + r);
                    // A whole cell has two green pixels, so 100 and 103 give 203 / 2 = 101, while
                    // red and blue have one each.
                    sums[colour] += in[std::size_t(r) * width + c];
                    ++counts[colour];
                }
            }
            std::uint16_t* pixel = out + (std::size_t(row) * width + column) * 3;
            // A cell cut off by the frame's edge may lack a colour, which becomes 0 instead of a
            // division by zero.
            for (int colour = 0; colour < 3; ++colour)
                pixel[colour] = std::uint16_t(counts[colour] ? sums[colour] / counts[colour] : 0);
        }
    }
    rgb->width = width;
    rgb->height = height;
    rgb->size = width * height * 6;
    return kQCamSuccess;
}

} // extern "C"
