// The simulated SpotCam library: the entries the SPOT grabber calls, over the simulated sensor and the camera the
// tests script (SetSpotModel). An image takes its exposure's time, calling back exposing and reading out; live
// images stream into the caller's buffer, one each exposure, each announced with status 11, until the abort flag
// is set. A hanging SpotGetImage keeps exposing and a hanging SpotGetLiveImages delivers no image, until the flag
// stops them. A status scripted for an entry is the error it answers.

#include "SimulatedSensor.h"
#include "SpotCamCamera.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using simcamera::SpotModel;

// One process-wide state that every entry shares. The lock covers it while an entry works, except
// during an exposure, when SpotGetImage and SpotGetLiveImages let go of it so that other entries
// can run.
struct Library {
    std::mutex lock;
    bool open = false;
    SpotModel model;
    std::int16_t binning = 1;
    SpotRect rect = {};
    SpotExposureRecord exposure = { 10, 10, 10, 1 };
    // Live exposures count half microseconds, as ExposureMicroseconds halves them: 20000 here is
    // 10 ms, the same time as the 10 in the still record above.
    SpotLiveExposureRecord liveExposure = { 20000, 20000, 20000, 20000, 1 };
    SpotWhiteBalance balance = { 0, 1.0f, 1.0f, 1.0f };
    std::uint8_t channels[4] = { 1, 1, 1, 0 };
    std::int16_t imageType = 0, imageKind = 0;
    SpotCallback callback = nullptr;
    unsigned long userData = 0;
    // Points at the caller's own byte, which is read afresh on each check and never written here.
    // It must stay valid until it is replaced or SpotExit drops it.
    unsigned char* abortFlag = nullptr;
};

// Built on first use, so it doesn't depend on the order in which static objects are initialised.
Library& TheLibrary()
{
    static Library library;
    return library;
}

// Cuts the list at 32 values, so a longer one in the model can't run past the table. Entries
// beyond count keep whatever the caller had there.
void PutTable(SpotTable* table, const std::vector<std::int16_t>& values)
{
    table->count = std::int16_t(std::min<std::size_t>(values.size(), 32));
    std::copy_n(values.begin(), table->count, table->values);
}

// With no flag set, nothing is ever aborted.
bool Aborted(const Library& library)
{
    return library.abortFlag && *library.abortFlag;
}

// Waits the exposure, calling back exposing as it goes; false when stopped.
bool Expose(Library& library, std::chrono::microseconds exposure)
{
    const auto start = Clock::now();
    // A scripted hang keeps the loop going after the time is up, leaving the abort flag as the way
    // out while the hang lasts. A zero exposure without a hang skips the loop, so neither the
    // callback nor the flag is consulted.
    while (Clock::now() - start < exposure || simcamera::Hangs("SpotGetImage")) {
        // The callback comes before the flag check, so a callback that sets the flag stops the
        // exposure in the same pass.
        if (library.callback)
            library.callback(kSpotStatusExposing, 0, library.userData);
        if (Aborted(library))
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// The camera's live attribute, not the entry called, picks the record, so a still on a live camera
// is timed by liveExposure too. Otherwise the still record counts milliseconds, and a negative
// time becomes 0 before the widening to unsigned could make it huge.
std::uint64_t ExposureMicroseconds(const Library& library)
{
    if (library.model.attributes & kSpotAttrLive)
        return std::uint64_t(library.liveExposure.green) / 2;
    return std::uint64_t(std::max(0, library.exposure.green)) * 1000;
}

// The frame's pixels: 16-bit grey of the bit depth, or 32-bit colour words with 8 bits a component.
void WriteFrame(const Library& library, int depth, unsigned char* base, long rowBytes, bool live)
{
    // The rectangle is in unbinned sensor pixels, while the frame is in binned ones. With left
    // 100, right 740 and binning 2, the frame is 320 wide and starts at u0 = 50. The floor of 1
    // keeps a binning of 0 from dividing by zero.
    const long width = (library.rect.right - library.rect.left) / std::max<std::int16_t>(library.binning, 1);
    const long height = (library.rect.bottom - library.rect.top) / std::max<std::int16_t>(library.binning, 1);
    const long u0 = library.rect.left / std::max<std::int16_t>(library.binning, 1);
    const long v0 = library.rect.top / std::max<std::int16_t>(library.binning, 1);
    // Taken once a frame, so all pixels and colour components of one image share the same number.
    const unsigned long number = simcamera::NextFrame();
    const std::uint64_t exposure = ExposureMicroseconds(library);
    const bool noise = simcamera::NoiseOn();
    for (long v = 0; v < height; ++v) {
        // Rows are rowBytes apart, whatever the pixel width. The caller must make that at least 4,
        // 2 or 1 bytes times the frame width, since nothing here checks it.
        unsigned char* row = base + v * rowBytes;
        for (long u = 0; u < width; ++u) {
            auto sample = [&](int c) { return simcamera::Sample(u0 + u, v0 + v, c, number, exposure, noise); };
            if (depth == 24) {
                // Shifting by 6 brings a 14-bit sample to 8 bits, 16383 becoming 255. Red lands in
                // bits 16 to 23, green in 8 to 15 and blue in the lowest 8, with the top byte
                // zero.
                const std::uint32_t word = (std::uint32_t(sample(simcamera::kRed) >> 6) << 16)
                    | (std::uint32_t(sample(simcamera::kGreen) >> 6) << 8)
                    | std::uint32_t(sample(simcamera::kBlue) >> 6);
                std::memcpy(row + u * 4, &word, 4);
            } else if (depth == 8 || live) {
                row[u] = std::uint8_t(255 - (sample(simcamera::kGrey) >> 6));
            } else {
                // Depth 12 shifts by 2, so 16383 becomes 4095. Depths above 14 shift by nothing,
                // as a negative shift would be undefined.
                const std::uint16_t value = std::uint16_t(sample(simcamera::kGrey) >> std::max(0, 14 - depth));
                // Copied by bytes because an odd rowBytes or buffer address would leave the pixel
                // unaligned.
                std::memcpy(row + u * 2, &value, 2);
            }
        }
    }
}

// Opens an entry: it declares library and hold in the entry's own scope, so the lock lasts until
// the return unless the entry releases it. The scripted status is taken before the open check, so
// a test gets its error even from a closed library. A status of 0 lets the call go on.
#define SPOT_CALL(entry)                                                                                               \
    Library& library = TheLibrary();                                                                                   \
    std::unique_lock<std::mutex> hold(library.lock);                                                                   \
    if (const long scripted = simcamera::TakeCall(entry))                                                              \
        return int(scripted);                                                                                          \
    if (!library.open)                                                                                                 \
        return kSpotNotInitialised;

} // namespace

extern "C" {

// Doesn't use SPOT_CALL, which would refuse the call because the library isn't open yet.
int SpotInit(void)
{
    Library& library = TheLibrary();
    std::lock_guard<std::mutex> hold(library.lock);
    if (const long scripted = simcamera::TakeCall("SpotInit"))
        return int(scripted);
    // The model is copied, so a camera scripted later shows up only after another SpotInit.
    library.model = simcamera::TheSpotModel();
    library.open = true;
    library.binning = 1;
    library.rect = { 0, 0, std::int16_t(library.model.height), std::int16_t(library.model.width) };
    library.balance = { 0, 1.0f, 1.0f, 1.0f };
    return kSpotSuccess;
}

int SpotExit(void)
{
    SPOT_CALL("SpotExit");
    library.open = false;
    // Forgets the caller's pointers, so a later session can't call or read something that has
    // since gone away.
    library.callback = nullptr;
    library.abortFlag = nullptr;
    return kSpotSuccess;
}

int SpotGetVersionInfo2(SpotVersionInfo* info)
{
    SPOT_CALL("SpotGetVersionInfo2");
    if (!info)
        return kSpotBadValue;
    *info = {};
    std::snprintf(info->model, sizeof info->model, "%s", library.model.name);
    std::snprintf(info->serialNumber, sizeof info->serialNumber, "serial 2718");
    std::snprintf(info->firmware, sizeof info->firmware, "firmware 3.1");
    info->cameraType = library.model.cameraType;
    return kSpotSuccess;
}

int SpotGetCameraAttributes(std::uint32_t* attributes)
{
    SPOT_CALL("SpotGetCameraAttributes");
    if (!attributes)
        return kSpotBadValue;
    *attributes = library.model.attributes;
    return kSpotSuccess;
}

int SpotSetCallback(SpotCallback callback, unsigned long userData)
{
    SPOT_CALL("SpotSetCallback");
    library.callback = callback;
    library.userData = userData;
    return kSpotSuccess;
}

int SpotSetAbortFlag(unsigned char* flag)
{
    SPOT_CALL("SpotSetAbortFlag");
    library.abortFlag = flag;
    return kSpotSuccess;
}

int SpotClearStatus(void)
{
    SPOT_CALL("SpotClearStatus");
    return kSpotSuccess;
}

// Answers fixed gains without storing them; they reach library.balance only if the caller passes
// them to SpotSetValue.
int SpotComputeWhiteBalance(SpotWhiteBalance* balance)
{
    SPOT_CALL("SpotComputeWhiteBalance");
    if (!balance)
        return kSpotBadValue;
    *balance = { 0, 1.25f, 1.0f, 1.5f };
    return kSpotSuccess;
}

// The value decides what type record must point to, and the void pointer allows no check of its
// size. A refused binning or rectangle leaves the earlier setting in place.
int SpotSetValue(short value, void* record)
{
    SPOT_CALL("SpotSetValue");
    if (!record)
        return kSpotBadValue;
    switch (value) {
    case kSpotAutoExposure:
    case kSpotEnableCallback:
        return kSpotSuccess;
    case kSpotBinning: {
        const std::int16_t b = *static_cast<std::int16_t*>(record);
        if (b < library.model.minBinning || b > library.model.maxBinning)
            return kSpotBadValue;
        library.binning = b;
        return kSpotSuccess;
    }
    case kSpotImageRect: {
        const SpotRect r = *static_cast<SpotRect*>(record);
        // Right and bottom are exclusive: on a sensor 1600 wide, right = 1600 passes and 1601
        // fails. Empty or reversed rectangles are refused, so width and height stay positive
        // before binning.
        if (r.left < 0 || r.top < 0 || r.right > library.model.width || r.bottom > library.model.height
            || r.left >= r.right || r.top >= r.bottom)
            return kSpotBadValue;
        library.rect = r;
        return kSpotSuccess;
    }
    case kSpotExposure:
        std::memcpy(&library.exposure, record, sizeof library.exposure);
        return kSpotSuccess;
    case kSpotLiveExposure:
        std::memcpy(&library.liveExposure, record, sizeof library.liveExposure);
        return kSpotSuccess;
    case kSpotColourChannels:
        // Three bytes here and four for the live channels, into the same array, so this leaves the
        // fourth as it was.
        std::memcpy(library.channels, record, 3);
        return kSpotSuccess;
    case kSpotLiveChannels:
        std::memcpy(library.channels, record, 4);
        return kSpotSuccess;
    case kSpotWhiteBalance:
        std::memcpy(&library.balance, record, sizeof library.balance);
        return kSpotSuccess;
    case kSpotImageType:
        library.imageType = *static_cast<std::int16_t*>(record);
        return kSpotSuccess;
    case kSpotImageKind:
        library.imageKind = *static_cast<std::int16_t*>(record);
        return kSpotSuccess;
    default:
        return kSpotBadValue;
    }
}

// Mirrors SpotSetValue: record must have room for the whole answer, which is two 16-bit values for
// the binning limits and sensor size, two 32-bit ones for the exposure limits and a full SpotTable
// for gains and depths.
int SpotGetValue(short value, void* record)
{
    SPOT_CALL("SpotGetValue");
    if (!record)
        return kSpotBadValue;
    const SpotModel& m = library.model;
    switch (value) {
    case kSpotBinning:
        *static_cast<std::int16_t*>(record) = library.binning;
        return kSpotSuccess;
    case kSpotWhiteBalance:
        std::memcpy(record, &library.balance, sizeof library.balance);
        return kSpotSuccess;
    case kSpotBinningLimits: {
        auto* limits = static_cast<std::int16_t*>(record);
        limits[0] = m.minBinning, limits[1] = m.maxBinning;
        return kSpotSuccess;
    }
    case kSpotSensorSize: {
        auto* size = static_cast<std::int16_t*>(record);
        size[0] = std::int16_t(m.width), size[1] = std::int16_t(m.height);
        return kSpotSuccess;
    }
    case kSpotColourGains:
        PutTable(static_cast<SpotTable*>(record), m.colourGains);
        return kSpotSuccess;
    case kSpotMonochromeGains:
        PutTable(static_cast<SpotTable*>(record), m.monochromeGains);
        return kSpotSuccess;
    case kSpotBitDepths:
        PutTable(static_cast<SpotTable*>(record), m.depths);
        return kSpotSuccess;
    case kSpotExposureLimits:
    case kSpotLiveExposureLimits: {
        auto* limits = static_cast<std::uint32_t*>(record);
        limits[0] = m.minExposure, limits[1] = m.maxExposure;
        return kSpotSuccess;
    }
    default:
        return kSpotBadValue;
    }
}

int SpotGetImage(short bitDepth, long rowBytes, short, short, void* buffer, long*, long*, long*)
{
    SPOT_CALL("SpotGetImage");
    if (!buffer || rowBytes <= 0)
        return kSpotBadValue;
    // Worked out under the lock, so a new exposure time set while this image is exposing affects
    // only later ones.
    const auto exposure = std::chrono::microseconds(ExposureMicroseconds(library));
    // The mutex isn't recursive, so a callback that calls another entry would deadlock if the lock
    // were still held.
    hold.unlock();
    // An abort returns before any pixel is written, leaving the buffer as it was.
    if (!Expose(library, exposure))
        return kSpotAborted;
    if (library.callback)
        library.callback(kSpotStatusReadingOut, 0, library.userData);
    // Locked again because WriteFrame reads the rectangle and binning; a change made during the
    // exposure therefore shapes this frame.
    hold.lock();
    WriteFrame(library, bitDepth, static_cast<unsigned char*>(buffer), rowBytes, false);
    return kSpotSuccess;
}

// Runs on the caller's thread and returns only once the flag is set, so the flag has to be set
// from a callback or another thread. That ending is a success here, unlike the aborted status of
// SpotGetImage.
int SpotGetLiveImages(short, short channel, short, short, short, void* buffer, long rowBytes)
{
    SPOT_CALL("SpotGetLiveImages");
    if (!buffer || rowBytes <= 0 || !(library.model.attributes & kSpotAttrLive))
        return kSpotBadValue;
    const auto exposure = std::chrono::microseconds(ExposureMicroseconds(library));
    // Channel 0 streams colour at 4 bytes a pixel; any other channel streams grey at 1 byte, which
    // sets the least rowBytes the caller needs.
    const int depth = channel == 0 ? 24 : 8;
    hold.unlock();
    for (;;) {
        const auto start = Clock::now();
        while (Clock::now() - start < exposure) {
            if (Aborted(library))
                return kSpotSuccess;
            if (library.callback)
                library.callback(kSpotStatusExposing, 0, library.userData);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // Starts another exposure without writing or announcing a frame.
        if (simcamera::Hangs("SpotGetLiveImages"))
            continue;
        {
            // Held only while the frame is written, and released before the callback below so that
            // it may call other entries.
            std::lock_guard<std::mutex> again(library.lock);
            WriteFrame(library, depth, static_cast<unsigned char*>(buffer), rowBytes, true);
        }
        // The frame is complete at this point, but the next one goes into the same buffer, so a
        // callback that wants to keep it must copy it before returning.
        if (library.callback)
            library.callback(kSpotStatusLiveImage, 0, library.userData);
        // Catches a flag set during the callback before another exposure starts; with an exposure
        // of 0 the check in the waiting loop is never reached.
        if (Aborted(library))
            return kSpotSuccess;
    }
}

} // extern "C"
