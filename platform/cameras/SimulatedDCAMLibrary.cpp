// The simulated DCAM camera library: the 25 entries of the real one over the simulated sensor. It finds the
// cameras a test scripts (DCamCameras), each with its numbered features, a sub-array on its grid, scan modes and
// 8- and 16-bit data, triggered by software into one frame buffer. Every frame is ready at the first transfer
// query after its trigger unless the test makes dcam_gettransferinfo hang; a scripted status of an entry makes it
// refuse and become the camera's last error. The software trigger is scripted under its own name,
// "DCAM_IDMSG_SOFTWARE_TRIGGER".

#include "DCAMCamera.h"
#include "SimulatedSensor.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Plays a DCAM camera to its caller by keeping one record for each open handle and refusing calls
// that come out of order. A run goes from dcam_init and dcam_open through dcam_precapture,
// dcam_allocframe and dcam_capture to a software trigger sent by dcam_extended. The trigger only
// sets a flag: dcam_gettransferinfo makes the frame, and dcam_lockdata hands out a pointer to it.
// dcam_idle and dcam_freeframe undo the run in that order. The entries take one mutex and report
// failure as 0, mostly through Refuse, which keeps the error for dcam_getlasterror.
enum : std::int32_t {
    kErrorNotReady = std::int32_t(0x80000103),
    kErrorInvalidParam = std::int32_t(0x80000808),
    kErrorNoCamera = std::int32_t(0x80000206),
    kErrorOutOfRange = std::int32_t(0x80000822),
    kErrorNotSupported = std::int32_t(0x80000f03),
    kErrorNoFrame = std::int32_t(0x80000104)
};
enum : std::uint32_t { kOutFlagsAll = 0x1F };

} // namespace

// The object behind an HDCAM handle: dcam_open creates it and gives it to the caller, dcam_close
// deletes it. Opening the same index twice gives two records with separate settings.
struct DCamCameraRecord {
    simcamera::DCamModel model;
    std::int32_t index = 0;
    std::int32_t dataType = kDCamData16;
    std::int32_t binning = 1;
    double exposure = 0.1;
    std::int32_t scanMode = 1;
    bool cooling = true;
    // In binned pixels of the sensor, so these numbers lose their meaning when the binning
    // changes.
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    // Goes from stable to ready in dcam_allocframe, to busy in dcam_capture and back to stable in
    // dcam_idle.
    std::int32_t status = kDCamStatusStable;
    // The number asked of dcam_allocframe. One frame is stored whatever the number; it limits the
    // indices dcam_lockdata accepts and blocks a change of binning.
    std::int32_t buffers = 0;
    bool prepared = false;
    // A flag, not a counter: two triggers before the next transfer query give one frame.
    bool triggered = false;
    std::int32_t frameCount = 0;
    std::vector<std::uint8_t> frame;
    // The frame size is fixed by dcam_precapture, so a sub-array set afterwards changes it only at
    // the next dcam_precapture.
    std::int32_t frameWidth = 0, frameHeight = 0;
    std::int32_t lastError = 0;
    // What the frame in the buffer was made of: without noise the next frame is the same and is not made again,
    // as a camera's transfer costs the computer nothing.
    std::vector<std::int64_t> frameMadeOf;
};

namespace {

// Held by each dcam_ entry for its whole run, and it guards the records as well as the globals
// below. It is not recursive: a helper that called an entry would deadlock.
std::mutex gLock;
// Counts successful dcam_init calls not yet matched by dcam_uninit; dcam_open refuses while it is
// zero.
std::int32_t gInitialised = 0;
// The latest refusal on any handle or on none, for callers that have no handle to ask with. A
// later success does not clear it.
std::int32_t gLastError = 0;

// The sensor's width in binned pixels, rounded down: 2048 at binning 4 gives 512, and 1001 at
// binning 2 gives 500. The lower bound of 1 prevents a division by zero.
std::int32_t FullWidth(const DCamCameraRecord& c)
{
    return std::int32_t(c.model.width) / std::max(c.binning, 1);
}

std::int32_t FullHeight(const DCamCameraRecord& c)
{
    return std::int32_t(c.model.height) / std::max(c.binning, 1);
}

// Has to follow each change of binning, and the assignment of the model, because it works out the
// sides from both.
void WholeSubArray(DCamCameraRecord& c)
{
    c.left = c.top = 0;
    c.width = FullWidth(c);
    c.height = FullHeight(c);
}

// Returns 0 so that a caller can refuse in one return statement, whether it returns DCamBool or
// bool. The error goes to the global as well, even when a camera is given.
DCamBool Refuse(DCamCameraRecord* camera, std::int32_t error)
{
    if (camera)
        camera->lastError = error;
    gLastError = error;
    return 0;
}

// Counts the call; a scripted status refuses it.
bool Scripted(const char* entry, DCamCameraRecord* camera)
{
    // Any status but 0 refuses. Entries that test the handle first skip this for a null handle, so
    // such a call is neither counted nor recorded as an error.
    if (const long status = simcamera::TakeCall(entry)) {
        Refuse(camera, std::int32_t(status));
        return true;
    }
    return false;
}

// Points into the record itself, so a caller can change the feature's value through it. The first
// feature with the id wins; null means the camera lacks it.
simcamera::DCamFeature* FindFeature(DCamCameraRecord& c, std::int32_t id)
{
    for (auto& feature : c.model.features)
        if (feature.id == id)
            return &feature;
    return nullptr;
}

// The value of one pixel, limited to the range of the current data type. u and v count from the
// sensor's corner, not the sub-array's, so a moved sub-array shows another part of the same
// picture.
std::uint16_t Level(const DCamCameraRecord& c, long u, long v, unsigned long frame, bool noise)
{
    const std::int32_t largest = c.dataType == kDCamData8 ? 255 : std::max(c.model.largestValue, 1);
    if (!c.model.pixels.empty()) {
        // Scripted pixels are read row by row and start again when they run out: with a full width
        // of 100 and 64 values, u = 5 and v = 2 give 205, which is value 13. Exposure, frame
        // number and noise play no part here.
        const std::size_t at = std::size_t(v * FullWidth(c) + u) % c.model.pixels.size();
        return std::uint16_t(std::min<std::int32_t>(c.model.pixels[at], largest));
    }
    const auto microseconds = std::uint64_t(c.exposure * 1e6);
    const std::uint64_t sample = simcamera::Sample(u, v, simcamera::kGrey, frame, microseconds, noise);
    // Scales from 16384 steps to the camera's range, multiplying first to keep the precision. With
    // a largest value of 4095, a sample of 8192 becomes 8192 * 4096 / 16384 = 2048; in 8 bits it
    // becomes 128. The minimum catches a sample beyond the scale.
    return std::uint16_t(std::min<std::uint64_t>(sample * std::uint64_t(largest + 1) / 16384, std::uint64_t(largest)));
}

// Fills the record's one buffer for the sub-array and settings in force. It needs the frame size
// from dcam_precapture, and the lock held by the calling entry.
void WriteFrame(DCamCameraRecord& c)
{
    // Drawn before the check for reuse, so the frame number advances even when the old bytes are
    // kept.
    const unsigned long number = simcamera::NextFrame();
    const bool noise = simcamera::NoiseOn();
    const std::size_t bytes = c.dataType == kDCamData8 ? 1 : 2;
    // Holds the settings that can change between frames and affect the bytes; a new setting that
    // alters the picture has to be added here, or a stale frame is kept. With noise the frame
    // number makes each key different, without it -1 lets equal settings match.
    const std::vector<std::int64_t> madeOf = { c.left, c.top, c.frameWidth, c.frameHeight, c.dataType, c.binning,
        std::int64_t(c.exposure * 1e9), noise ? std::int64_t(number) : -1 };
    if (!noise && madeOf == c.frameMadeOf && !c.frame.empty())
        return;
    c.frameMadeOf = madeOf;
    // Resizing may move the storage, so a pointer from an earlier dcam_lockdata must not be used
    // after this.
    c.frame.assign(std::size_t(c.frameWidth) * std::size_t(c.frameHeight) * bytes, 0);
    for (long row = 0; row < c.frameHeight; ++row) {
        for (long column = 0; column < c.frameWidth; ++column) {
            const std::uint16_t value = Level(c, c.left + column, c.top + row, number, noise);
            const std::size_t at = std::size_t(row * c.frameWidth + column);
            if (bytes == 1)
                c.frame[at] = std::uint8_t(value);
            else
                std::memcpy(&c.frame[at * 2], &value, 2);
        }
    }
}

bool FeatureInquiry(DCamCameraRecord& c, DCamFeatureInquiry& inquiry)
{
    simcamera::DCamFeature* feature = FindFeature(c, inquiry.featureId);
    if (!feature) {
        // An unknown feature is reported twice: by cleared flags in the caller's block and by the
        // refusal.
        inquiry.header.outFlags = 0;
        return Refuse(&c, kErrorNotSupported);
    }
    inquiry.header.outFlags = kOutFlagsAll;
    inquiry.capabilities = feature->capabilities;
    inquiry.minimum = feature->minimum;
    inquiry.maximum = feature->maximum;
    inquiry.step = feature->step;
    inquiry.defaultValue = feature->value;
    std::memcpy(inquiry.units, feature->units, sizeof inquiry.units);
    return true;
}

// Off finishes without looking at the value. On goes further, so switching a feature on also needs
// a value within its limits, which is then stored.
bool SetFeature(DCamCameraRecord& c, DCamFeatureBlock& block)
{
    simcamera::DCamFeature* feature = FindFeature(c, block.featureId);
    if (!feature)
        return Refuse(&c, kErrorNotSupported);
    if (block.flags == kDCamFeatureOff || block.flags == kDCamFeatureOn) {
        // Feature 15 is the one whose on and off state is kept in the record.
        if (block.featureId == 15)
            c.cooling = block.flags == kDCamFeatureOn;
        if (block.flags == kDCamFeatureOff)
            return true;
    }
    if (block.value < feature->minimum || block.value > feature->maximum)
        return Refuse(&c, kErrorOutOfRange);
    feature->value = block.value;
    // Feature 14 is the exposure in seconds. The record has its own copy, which WriteFrame reads,
    // so both have to change together; dcam_setexposuretime does the same from its side.
    if (block.featureId == 14)
        c.exposure = block.value;
    return true;
}

bool GetFeature(DCamCameraRecord& c, DCamFeatureBlock& block)
{
    simcamera::DCamFeature* feature = FindFeature(c, block.featureId);
    if (!feature)
        return Refuse(&c, kErrorNotSupported);
    block.value = feature->value;
    return true;
}

// A unit of zero or less means no grid. With a unit of 4, 12 fits and 10 does not.
bool OnGrid(std::int32_t value, std::int32_t unit)
{
    return unit <= 0 || value % unit == 0;
}

// Checks the whole block before storing any of it, so a refused sub-array leaves the old one
// intact. The limits are in binned pixels: with a full width of 512, position 256 and width 260
// reach 516 and are refused.
bool SetSubArray(DCamCameraRecord& c, const DCamSubArray& block)
{
    const auto& m = c.model;
    if (block.horizontalPosition < 0 || block.verticalPosition < 0 || block.width <= 0 || block.height <= 0
        || block.horizontalPosition + block.width > FullWidth(c)
        || block.verticalPosition + block.height > FullHeight(c) || !OnGrid(block.horizontalPosition, m.positionUnit[0])
        || !OnGrid(block.verticalPosition, m.positionUnit[1]) || !OnGrid(block.width, m.sizeUnit[0])
        || !OnGrid(block.height, m.sizeUnit[1]))
        return Refuse(&c, kErrorInvalidParam);
    c.left = block.horizontalPosition;
    c.top = block.verticalPosition;
    c.width = block.width;
    c.height = block.height;
    return true;
}

// Handles the software trigger and the parameter blocks. Each block starts with a header whose id
// selects the structure, and its size is compared with that structure before the block is used as
// one.
bool Extended(DCamCameraRecord& c, std::uint32_t message, void* block, std::uint32_t size)
{
    // Comes before the checks of the block because a trigger needs none.
    if (message == kDCamSoftwareTrigger) {
        if (Scripted("DCAM_IDMSG_SOFTWARE_TRIGGER", &c))
            return false;
        // Only a running capture takes a trigger; dcam_allocframe alone leaves the camera ready,
        // not busy.
        if (c.status != kDCamStatusBusy)
            return Refuse(&c, kErrorNotReady);
        c.triggered = true;
        return true;
    }
    if (!block || size < sizeof(DCamParamHeader))
        return Refuse(&c, kErrorInvalidParam);
    auto* header = static_cast<DCamParamHeader*>(block);
    // The size in the header and the size passed have to agree, so the comparisons below hold for
    // both.
    if (std::uint32_t(header->size) != size)
        return Refuse(&c, kErrorInvalidParam);
    // Any other message is handled as a request to read.
    const bool set = message == kDCamSetParameter;
    switch (header->id) {
    case kDCamParamFeatureInquiry:
        return size == sizeof(DCamFeatureInquiry) && FeatureInquiry(c, *static_cast<DCamFeatureInquiry*>(block));
    case kDCamParamFeature:
        if (size != sizeof(DCamFeatureBlock))
            return Refuse(&c, kErrorInvalidParam);
        return set ? SetFeature(c, *static_cast<DCamFeatureBlock*>(block))
                   : GetFeature(c, *static_cast<DCamFeatureBlock*>(block));
    case kDCamParamSubArrayInquiry: {
        if (size != sizeof(DCamSubArrayInquiry))
            return Refuse(&c, kErrorInvalidParam);
        auto& inquiry = *static_cast<DCamSubArrayInquiry*>(block);
        // The question is about a binning that need not be the current one, so the record takes it
        // on for the two calculations and then gets its own back. The caller's lock keeps other
        // entries from seeing the change. A sensor 2048 wide asked at binning 2 answers 1024.
        const std::int32_t saved = c.binning;
        c.binning = std::max(inquiry.binning, 1);
        inquiry.maxWidth = FullWidth(c);
        inquiry.maxHeight = FullHeight(c);
        c.binning = saved;
        inquiry.horizontalPositionUnit = c.model.positionUnit[0];
        inquiry.verticalPositionUnit = c.model.positionUnit[1];
        inquiry.horizontalSizeUnit = c.model.sizeUnit[0];
        inquiry.verticalSizeUnit = c.model.sizeUnit[1];
        return true;
    }
    case kDCamParamSubArray: {
        if (size != sizeof(DCamSubArray))
            return Refuse(&c, kErrorInvalidParam);
        auto& sub = *static_cast<DCamSubArray*>(block);
        if (set)
            return SetSubArray(c, sub);
        sub.horizontalPosition = c.left;
        sub.verticalPosition = c.top;
        sub.width = c.width;
        sub.height = c.height;
        return true;
    }
    case kDCamParamReadoutTimeInquiry:
        if (size != sizeof(DCamReadoutTimeInquiry))
            return Refuse(&c, kErrorInvalidParam);
        static_cast<DCamReadoutTimeInquiry*>(block)->seconds = c.model.readoutSeconds;
        return true;
    case kDCamParamScanModeInquiry:
    case kDCamParamScanMode: {
        if (size != sizeof(DCamScanModeBlock))
            return Refuse(&c, kErrorInvalidParam);
        auto& scan = *static_cast<DCamScanModeBlock*>(block);
        if (header->id == kDCamParamScanModeInquiry) {
            // The inquiry returns the number of modes in the field that otherwise holds the mode.
            // Modes count from 1, so 3 here means that 1, 2 and 3 can be set.
            scan.mode = c.model.scanModes;
            return true;
        }
        if (!set) {
            scan.mode = c.scanMode;
            return true;
        }
        if (scan.mode < 1 || scan.mode > c.model.scanModes)
            return Refuse(&c, kErrorOutOfRange);
        c.scanMode = scan.mode;
        return true;
    }
    default:
        return Refuse(&c, kErrorNotSupported);
    }
}

// Cuts the text to fit and always ends it with a zero: "2.10" into 3 characters gives "2.". A null
// buffer or a size of zero or less is left alone.
void CopyText(char* text, std::int32_t size, const char* from)
{
    if (text && size > 0) {
        std::strncpy(text, from, std::size_t(size) - 1);
        text[size - 1] = 0;
    }
}

// Buffers, frame count and the last frame stay, so a frame can still be locked after dcam_idle,
// and dcam_capture can start again without a new dcam_allocframe.
void Stop(DCamCameraRecord& c)
{
    c.status = kDCamStatusStable;
    c.triggered = false;
}

} // namespace

extern "C" {

DCamBool dcam_init(void*, std::int32_t* count, const char*)
{
    std::lock_guard<std::mutex> hold(gLock);
    if (Scripted("dcam_init", nullptr))
        return 0;
    ++gInitialised;
    if (count)
        *count = std::int32_t(simcamera::DCamCameras().size());
    return 1;
}

// A scripted status is ignored here, so the call cannot be refused. Extra calls stop at zero, and
// open cameras stay open.
DCamBool dcam_uninit(void*, const char*)
{
    std::lock_guard<std::mutex> hold(gLock);
    simcamera::TakeCall("dcam_uninit");
    gInitialised = std::max(gInitialised - 1, 0);
    return 1;
}

// Works from an index in the list, without a handle or an earlier dcam_init, and knows only the
// model string.
DCamBool dcam_getmodelinfo(std::int32_t index, std::int32_t id, char* text, std::int32_t size)
{
    std::lock_guard<std::mutex> hold(gLock);
    const auto cameras = simcamera::DCamCameras();
    if (Scripted("dcam_getmodelinfo", nullptr))
        return 0;
    if (index < 0 || std::size_t(index) >= cameras.size() || id != kDCamStringModel)
        return Refuse(nullptr, kErrorInvalidParam);
    CopyText(text, size, cameras[std::size_t(index)].model);
    return 1;
}

DCamBool dcam_open(HDCAM* camera, std::int32_t index, const char*)
{
    std::lock_guard<std::mutex> hold(gLock);
    if (Scripted("dcam_open", nullptr))
        return 0;
    const auto cameras = simcamera::DCamCameras();
    if (!camera || !gInitialised || index < 0 || std::size_t(index) >= cameras.size())
        return Refuse(nullptr, kErrorNoCamera);
    // Owned here until release passes it to the caller, so an exception during the setup frees it.
    auto record = std::make_unique<DCamCameraRecord>();
    record->model = cameras[std::size_t(index)];
    record->index = index;
    // A camera without feature 14 keeps the record's default of 0.1 seconds.
    if (const simcamera::DCamFeature* exposure = FindFeature(*record, 14))
        record->exposure = exposure->value;
    WholeSubArray(*record);
    *camera = record.release();
    return 1;
}

// A scripted refusal leaves the record alive and the handle usable. Otherwise the handle is dead
// afterwards, together with any pointer from dcam_lockdata.
DCamBool dcam_close(HDCAM camera)
{
    std::lock_guard<std::mutex> hold(gLock);
    if (Scripted("dcam_close", camera))
        return 0;
    delete camera;
    return 1;
}

DCamBool dcam_getstring(HDCAM camera, std::int32_t id, char* text, std::int32_t size)
{
    std::lock_guard<std::mutex> hold(gLock);
    if (!camera || Scripted("dcam_getstring", camera))
        return 0;
    switch (id) {
    case kDCamStringCameraId:
        CopyText(text, size, "S/N: 100042");
        return 1;
    case kDCamStringModel:
        CopyText(text, size, camera->model.model);
        return 1;
    case kDCamStringCameraVersion:
        CopyText(text, size, "2.10");
        return 1;
    case kDCamStringApiVersion:
        CopyText(text, size, "4.00");
        return 1;
    case kDCamStringModuleVersion:
        CopyText(text, size, "1.3.0");
        return 1;
    case kDCamStringDriverVersion:
        CopyText(text, size, "Simulated 1.0");
        return 1;
    default:
        return Refuse(camera, kErrorNotSupported);
    }
}

DCamBool dcam_getcapability(HDCAM camera, std::uint32_t* capabilities, std::int32_t kind)
{
    std::lock_guard<std::mutex> hold(gLock);
    if (!camera || !capabilities || Scripted("dcam_getcapability", camera))
        return 0;
    switch (kind) {
    case kDCamCapFunctions:
        *capabilities = camera->model.functions;
        return 1;
    case kDCamCapDataTypes:
        *capabilities = camera->model.dataTypes;
        return 1;
    case kDCamCapBitTypes:
        *capabilities = 0;
        return 1;
    default:
        return Refuse(camera, kErrorInvalidParam);
    }
}

// Checks the mode but stores nothing, since the software trigger is the only one accepted.
DCamBool dcam_settriggermode(HDCAM camera, std::int32_t mode)
{
    std::lock_guard<std::mutex> hold(gLock);
    if (!camera || Scripted("dcam_settriggermode", camera))
        return 0;
    if (mode != kDCamTriggerSoftware || !(camera->model.functions & kDCamCapSoftwareTrigger))
        return Refuse(camera, kErrorNotSupported);
    return 1;
}

DCamBool dcam_setdatatype(HDCAM camera, std::int32_t type)
{
    std::lock_guard<std::mutex> hold(gLock);
    if (!camera || Scripted("dcam_setdatatype", camera))
        return 0;
    // The data type constants serve as bits of the model's mask too, so the type is tested against
    // it directly.
    if ((type != kDCamData8 && type != kDCamData16) || !(camera->model.dataTypes & std::uint32_t(type)))
        return Refuse(camera, kErrorNotSupported);
    camera->dataType = type;
    return 1;
}

DCamBool dcam_getdatarange(HDCAM camera, std::int32_t* largest, std::int32_t* smallest)
{
    std::lock_guard<std::mutex> hold(gLock);
    if (!camera || Scripted("dcam_getdatarange", camera))
        return 0;
    if (largest)
        *largest = camera->dataType == kDCamData8 ? 255 : camera->model.largestValue;
    if (smallest)
        *smallest = 0;
    return 1;
}

DCamBool dcam_setexposuretime(HDCAM camera, double seconds)
{
    std::lock_guard<std::mutex> hold(gLock);
    if (!camera || Scripted("dcam_setexposuretime", camera))
        return 0;
    if (simcamera::DCamFeature* exposure = FindFeature(*camera, 14)) {
        // Written as a negated test so that a NaN, which fails both comparisons, is refused as
        // well.
        if (!(seconds >= exposure->minimum && seconds <= exposure->maximum))
            return Refuse(camera, kErrorOutOfRange);
        // The feature holds a float; the record keeps the exact double, which dcam_getexposuretime
        // returns.
        exposure->value = float(seconds);
    }
    camera->exposure = seconds;
    return 1;
}

DCamBool dcam_getexposuretime(HDCAM camera, double* seconds)
{
    std::lock_guard<std::mutex> hold(gLock);
    if (!camera || !seconds || Scripted("dcam_getexposuretime", camera))
        return 0;
    *seconds = camera->exposure;
    return 1;
}

DCamBool dcam_setbinning(HDCAM camera, std::int32_t binning)
{
    std::lock_guard<std::mutex> hold(gLock);
    if (!camera || Scripted("dcam_setbinning", camera))
        return 0;
    // A binning is its own bit in the model's functions: 2 is offered if bit 2 is set, 4 if bit 4
    // is. Binning 1 has no bit and is always offered.
    const bool offered = binning == 1 || (binning <= 32 && (camera->model.functions & std::uint32_t(binning)));
    // The mask alone would let 6 through on a camera with binning 2 or 4. A power of two has no
    // bit in common with the number below it, but 6 & 5 is 4, so 6 is refused.
    if (!offered || (binning & (binning - 1)))
        return Refuse(camera, kErrorNotSupported);
    // The frame size was fixed for the old binning, so the buffers have to be released with
    // dcam_freeframe first.
    if (camera->status == kDCamStatusBusy || camera->buffers)
        return Refuse(camera, kErrorNotReady);
    camera->binning = binning;
    WholeSubArray(*camera);
    return 1;
}

DCamBool dcam_getstatus(HDCAM camera, std::int32_t* status)
{
    std::lock_guard<std::mutex> hold(gLock);
    if (!camera || !status || Scripted("dcam_getstatus", camera))
        return 0;
    *status = camera->status;
    return 1;
}

// Returns the error code itself, not success or failure, and cannot be scripted. Reading does not
// clear the error, so it says something only after a call that failed.
std::int32_t dcam_getlasterror(HDCAM camera, char* text, std::int32_t size)
{
    std::lock_guard<std::mutex> hold(gLock);
    const std::int32_t error = camera ? camera->lastError : gLastError;
    CopyText(text, size, error ? "The simulated camera refused the call." : "");
    return error;
}

DCamBool dcam_idle(HDCAM camera)
{
    std::lock_guard<std::mutex> hold(gLock);
    if (!camera || Scripted("dcam_idle", camera))
        return 0;
    Stop(*camera);
    return 1;
}

DCamBool dcam_freeframe(HDCAM camera)
{
    std::lock_guard<std::mutex> hold(gLock);
    if (!camera || Scripted("dcam_freeframe", camera))
        return 0;
    // A running capture still needs the buffer; dcam_idle has to come first.
    if (camera->status == kDCamStatusBusy)
        return Refuse(camera, kErrorNotReady);
    camera->buffers = 0;
    // Makes a new dcam_precapture necessary before the next dcam_allocframe.
    camera->prepared = false;
    camera->frame.clear();
    camera->frameMadeOf.clear();
    return 1;
}

DCamBool dcam_precapture(HDCAM camera, std::int32_t mode)
{
    std::lock_guard<std::mutex> hold(gLock);
    if (!camera || Scripted("dcam_precapture", camera))
        return 0;
    if (mode != 1 || camera->status == kDCamStatusBusy)
        return Refuse(camera, kErrorNotReady);
    camera->prepared = true;
    // A test can make the delivered frame one pixel wider than the sub-array, 513 for 512, to see
    // whether the caller goes by the reported size.
    camera->frameWidth = camera->width + (camera->model.widerFrame ? 1 : 0);
    camera->frameHeight = camera->height;
    return 1;
}

// Records the number only; WriteFrame sizes the memory when the first frame is made.
DCamBool dcam_allocframe(HDCAM camera, std::int32_t frames)
{
    std::lock_guard<std::mutex> hold(gLock);
    if (!camera || Scripted("dcam_allocframe", camera))
        return 0;
    if (!camera->prepared || frames < 1)
        return Refuse(camera, kErrorNotReady);
    camera->buffers = frames;
    camera->status = kDCamStatusReady;
    return 1;
}

// Packs both sides into one number, the height in the upper 16 bits and the width in the lower:
// 512 wide and 256 high give 0x01000200. Before dcam_precapture the answer is 0.
DCamBool dcam_getdatasize(HDCAM camera, std::uint32_t* size)
{
    std::lock_guard<std::mutex> hold(gLock);
    if (!camera || !size || Scripted("dcam_getdatasize", camera))
        return 0;
    *size = (std::uint32_t(camera->frameHeight) << 16) | (std::uint32_t(camera->frameWidth) & 0xFFFF);
    return 1;
}

DCamBool dcam_capture(HDCAM camera)
{
    std::lock_guard<std::mutex> hold(gLock);
    if (!camera || Scripted("dcam_capture", camera))
        return 0;
    if (!camera->buffers)
        return Refuse(camera, kErrorNotReady);
    camera->status = kDCamStatusBusy;
    // Counting restarts with each capture, and a trigger left from before is dropped so that it
    // cannot produce a frame in this one.
    camera->frameCount = 0;
    camera->triggered = false;
    return 1;
}

DCamBool dcam_extended(HDCAM camera, std::uint32_t message, void* block, std::uint32_t size)
{
    std::lock_guard<std::mutex> hold(gLock);
    if (!camera)
        return Refuse(nullptr, kErrorNoCamera);
    // The trigger is left out because Extended counts it under its own name; otherwise it would
    // use up a scripted status of dcam_extended.
    if (message != kDCamSoftwareTrigger && Scripted("dcam_extended", camera))
        return 0;
    return Extended(*camera, message, block, size);
}

// Reports -1 as the newest frame while there is none, then 0, because each frame goes into the
// same buffer. A test can have 7 reported instead, to see how the caller treats an index it did
// not expect.
DCamBool dcam_gettransferinfo(HDCAM camera, std::int32_t* newest, std::int32_t* count)
{
    std::lock_guard<std::mutex> hold(gLock);
    if (!camera || !newest || !count || Scripted("dcam_gettransferinfo", camera))
        return 0;
    // While the entry hangs the flag stays set, so the frame still arrives at the first query
    // after the hang ends.
    if (camera->triggered && !simcamera::Hangs("dcam_gettransferinfo")) {
        camera->triggered = false;
        WriteFrame(*camera);
        ++camera->frameCount;
    }
    *count = camera->frameCount;
    *newest = camera->frameCount == 0 ? -1 : camera->model.strayFrameIndex ? 7 : 0;
    return 1;
}

DCamBool dcam_lockdata(HDCAM camera, void** data, std::int32_t* rowBytes, std::int32_t frame)
{
    std::lock_guard<std::mutex> hold(gLock);
    if (!camera || !data || !rowBytes || Scripted("dcam_lockdata", camera))
        return 0;
    // Index -1 is accepted along with 0 up to the number of buffers less one, and all of them lead
    // to the same frame. The pointer handed out belongs to the record and lasts until the frame is
    // remade or freed, or the camera closed.
    if (camera->frame.empty() || frame < -1 || frame >= camera->buffers)
        return Refuse(camera, kErrorNoFrame);
    *data = camera->frame.data();
    *rowBytes = camera->frameWidth * (camera->dataType == kDCamData8 ? 1 : 2);
    return 1;
}

// Nothing is held by dcam_lockdata, so there is nothing to release; the call is only counted and
// can be scripted to fail.
DCamBool dcam_unlockdata(HDCAM camera)
{
    std::lock_guard<std::mutex> hold(gLock);
    if (!camera || Scripted("dcam_unlockdata", camera))
        return 0;
    return 1;
}

} // extern "C"
