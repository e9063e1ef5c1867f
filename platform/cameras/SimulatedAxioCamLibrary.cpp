// The simulated AxioCam library: the entries the AxioCam grabber calls, over the simulated sensor and the camera
// the tests script (SetAxioCamModel). An acquisition calls back its exposing and reading-out phases and takes the
// exposure's time; the fast acquisition delivers a frame each exposure. A hanging McamAcquisition calls back
// until it is told to stop; a hanging McamIsFastAcquisitionReady never has a frame. A status scripted for an
// entry is the error it answers.

#include "AxioCamCamera.h"
#include "SimulatedSensor.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using simcamera::AxioCamModel;

// The one camera's state, shared by every entry. The mutex is recursive because
// McamCalculateBlackRef calls its progress callback with the lock held, and that callback may call
// another entry on the same thread.
struct Library {
    std::recursive_mutex lock;
    bool open = false;
    // The library's own value of the scripted model, assigned in McamInit, so a model scripted
    // later counts from the next McamInit.
    AxioCamModel model;
    long resolution = 0, bits = 14, binning = 1, exposure = 100000;
    bool sharpener = false, blackReference = false;
    // In unbinned pixels of the first resolution, whichever resolution and binning are current;
    // FrameSize and WriteFrame scale it.
    McamRect frame = {};
    // The caller's buffer, not owned; null means that no fast acquisition is running.
    unsigned short* fastBuffer = nullptr;
    Clock::time_point lastFast;
};

Library& TheLibrary()
{
    static Library library;
    return library;
}

// Looks at the resolution alone: 14 bits need its monochrome flag, 42 its colour flag, and other
// depths are refused. Callers check separately that the sensor has colour.
bool Offers(const simcamera::AxioCamResolution& r, long bits)
{
    return bits == 14 ? r.monochrome : bits == 42 && r.colour;
}

// The first resolution stands for the whole sensor. front() needs a non-empty list, which is why
// McamInit refuses a model without resolutions.
McamRect FullSensor(const Library& library)
{
    const auto& r = library.model.resolutions.front();
    return { 0, 0, std::int32_t(r.width), std::int32_t(r.height) };
}

// Declares library and takes the lock for the rest of the enclosing scope, so it can stand only
// once in a scope and the entry's body works under the lock. The scripted status is taken before
// the open check, so a test gets its error even from a closed library.
#define AXIO_CALL(entry)                                                                                               \
    Library& library = TheLibrary();                                                                                   \
    std::lock_guard<std::recursive_mutex> hold(library.lock);                                                          \
    if (const long scripted = simcamera::TakeCall(entry))                                                              \
        return scripted;                                                                                               \
    if (!library.open)                                                                                                 \
        return kMcamNotOpen;

// The frame's size in pixels of the current resolution and binning.
void FrameSize(const Library& library, long& width, long& height)
{
    const auto& full = library.model.resolutions.front();
    const auto& now = library.model.resolutions[std::size_t(library.resolution)];
    // Multiplies before dividing, as the ratio of the two widths alone would truncate to 0 for a
    // smaller resolution. A frame from 400 to 1000 on a 1300 pixel sensor, read at 650 with
    // binning 3, gives 600 * 650 / 1300 = 300, then 100 pixels.
    width = (library.frame.right - library.frame.left) * now.width / full.width / library.binning;
    height = (library.frame.bottom - library.frame.top) * now.height / full.height / library.binning;
}

// Counts 16-bit values, not bytes: one a pixel at 14 bits, three at 42. Callers double it to
// compare with a size in bytes.
long FrameValues(const Library& library)
{
    long width = 0, height = 0;
    FrameSize(library, width, height);
    return width * height * (library.bits > 16 ? 3 : 1);
}

// Writes FrameValues(library) values without a bound of its own, so the caller must hold the lock
// and have checked the buffer.
void WriteFrame(const Library& library, unsigned short* out)
{
    long width = 0, height = 0;
    FrameSize(library, width, height);
    const auto& full = library.model.resolutions.front();
    const auto& now = library.model.resolutions[std::size_t(library.resolution)];
    // The origin is scaled like the size, so a sub-array shows the part of the simulated scene at
    // its own place on the sensor, not the top left corner again.
    const long x0 = library.frame.left * now.width / full.width / library.binning;
    const long y0 = library.frame.top * now.height / full.height / library.binning;
    // Taken once, before the loops, so that all pixels of a frame share one number.
    const unsigned long number = simcamera::NextFrame();
    const bool noise = simcamera::NoiseOn();
    const std::uint64_t exposure = std::uint64_t(library.exposure);
    for (long v = y0; v < y0 + height; ++v)
        for (long u = x0; u < x0 + width; ++u) {
            if (library.bits <= 16) {
                *out++ = simcamera::Sample(u, v, simcamera::kGrey, number, exposure, noise);
                continue;
            }
            // Colour pixels are interleaved in the order blue, green, red.
            for (int channel : { simcamera::kBlue, simcamera::kGreen, simcamera::kRed })
                *out++ = simcamera::Sample(u, v, channel, number, exposure, noise);
        }
}

} // namespace

extern "C" {

// Does not use AXIO_CALL, which would refuse a library that is not open yet. Calling it again puts
// all settings back to their defaults.
long McamInit(void)
{
    Library& library = TheLibrary();
    std::lock_guard<std::recursive_mutex> hold(library.lock);
    if (const long scripted = simcamera::TakeCall("McamInit"))
        return scripted;
    library.model = simcamera::TheAxioCamModel();
    if (library.model.resolutions.empty())
        return kMcamNotOpen;
    library.open = true;
    library.resolution = 0;
    // Starts in colour only when both the sensor and the first resolution have it.
    library.bits = library.model.colourSensor && library.model.resolutions[0].colour ? 42 : 14;
    library.binning = 1;
    library.exposure = 100000;
    library.sharpener = library.blackReference = false;
    library.frame = FullSensor(library);
    library.fastBuffer = nullptr;
    return kMcamNoError;
}

long McamClose(void)
{
    AXIO_CALL("McamClose");
    library.open = false;
    library.fastBuffer = nullptr;
    return kMcamNoError;
}

long McamInfo(McamInfoRecord* info)
{
    AXIO_CALL("McamInfo");
    if (!info)
        return kMcamBadValue;
    *info = { 3, 31415, std::uint8_t(library.model.colourSensor) };
    return kMcamNoError;
}

long McamGetNumberOfResolutions(void)
{
    AXIO_CALL("McamGetNumberOfResolutions");
    return long(library.model.resolutions.size());
}

long McamGetResolutionValues(long index, long* width, long* height, long* scanMode)
{
    AXIO_CALL("McamGetResolutionValues");
    if (index < 0 || std::size_t(index) >= library.model.resolutions.size() || !width || !height || !scanMode)
        return kMcamBadValue;
    const auto& r = library.model.resolutions[std::size_t(index)];
    *width = r.width, *height = r.height, *scanMode = r.scanMode;
    return kMcamNoError;
}

// Also puts the frame back to the full sensor, so a sub-array has to be set after the resolution.
// Depth, binning and exposure stay as they were.
long McamSetResolution(long index)
{
    AXIO_CALL("McamSetResolution");
    if (index < 0 || std::size_t(index) >= library.model.resolutions.size())
        return kMcamBadValue;
    library.resolution = index;
    library.frame = FullSensor(library);
    return kMcamNoError;
}

long McamGetCurrentResolution(void)
{
    AXIO_CALL("McamGetCurrentResolution");
    return library.resolution;
}

// Answers for the current resolution, so the answer can change after McamSetResolution.
long McamHasBitsPerPixel(long bits)
{
    AXIO_CALL("McamHasBitsPerPixel");
    if (bits == 42 && !library.model.colourSensor)
        return 0;
    return Offers(library.model.resolutions[std::size_t(library.resolution)], bits);
}

long McamSetBitsPerPixel(long bits)
{
    AXIO_CALL("McamSetBitsPerPixel");
    if (!Offers(library.model.resolutions[std::size_t(library.resolution)], bits)
        || (bits == 42 && !library.model.colourSensor))
        return kMcamBadValue;
    library.bits = bits;
    return kMcamNoError;
}

long McamGetCurrentBitsPerPixel(void)
{
    AXIO_CALL("McamGetCurrentBitsPerPixel");
    return library.bits;
}

long McamHasBinning(long factor)
{
    AXIO_CALL("McamHasBinning");
    const auto& b = library.model.binnings;
    return std::find(b.begin(), b.end(), factor) != b.end();
}

// The stored frame is left alone, as it is kept in unbinned pixels; only the size from FrameSize
// shrinks.
long McamSetBinning(long factor)
{
    AXIO_CALL("McamSetBinning");
    const auto& b = library.model.binnings;
    if (std::find(b.begin(), b.end(), factor) == b.end())
        return kMcamBadValue;
    library.binning = factor;
    return kMcamNoError;
}

long McamGetCurrentBinning(void)
{
    AXIO_CALL("McamGetCurrentBinning");
    return library.binning;
}

long McamSetExposure(long microseconds)
{
    AXIO_CALL("McamSetExposure");
    // A value out of range is clamped, not refused: with a range of 1000 to 2000000, 500 becomes
    // 1000. McamGetCurrentExposure tells what was kept.
    library.exposure = std::clamp(microseconds, library.model.minExposure, library.model.maxExposure);
    return kMcamNoError;
}

long McamGetCurrentExposure(void)
{
    AXIO_CALL("McamGetCurrentExposure");
    return library.exposure;
}

long McamGetExposureRange(long* minimum, long* maximum, long* step)
{
    AXIO_CALL("McamGetExposureRange");
    if (!minimum || !maximum || !step)
        return kMcamBadValue;
    *minimum = library.model.minExposure, *maximum = library.model.maxExposure, *step = library.model.exposureStep;
    return kMcamNoError;
}

long McamEnableSharpener(long on)
{
    AXIO_CALL("McamEnableSharpener");
    // Only reported back by McamIsSharpenerEnabled; WriteFrame does not look at it.
    library.sharpener = on != 0;
    return kMcamNoError;
}

long McamIsSharpenerEnabled(void)
{
    AXIO_CALL("McamIsSharpenerEnabled");
    return library.sharpener;
}

long McamCalculateBlackRef(McamProgressCallback progress)
{
    AXIO_CALL("McamCalculateBlackRef");
    // Reports steps 0 to 10, eleven calls in all, unless a non-zero answer stops it early.
    for (long done = 0; done <= 10; ++done)
        if (progress && progress(done, 10, 0))
            return kMcamAborted;
    return kMcamNoError;
}

long McamSetBlackRef(long on)
{
    AXIO_CALL("McamSetBlackRef");
    library.blackReference = on != 0;
    return kMcamNoError;
}

long McamHasFrame(void)
{
    AXIO_CALL("McamHasFrame");
    return library.model.subArray;
}

long McamGetCurrentFrameSize(McamRect* frame)
{
    AXIO_CALL("McamGetCurrentFrameSize");
    if (!frame)
        return kMcamBadValue;
    *frame = library.frame;
    return kMcamNoError;
}

long McamSetFrameSize(const McamRect* frame)
{
    AXIO_CALL("McamSetFrameSize");
    const McamRect full = FullSensor(library);
    // Right and bottom are exclusive, so they may equal the full size, while an empty or reversed
    // rectangle is refused.
    if (!frame || !library.model.subArray || frame->left < 0 || frame->top < 0 || frame->right > full.right
        || frame->bottom > full.bottom || frame->left >= frame->right || frame->top >= frame->bottom)
        return kMcamBadValue;
    library.frame = *frame;
    return kMcamNoError;
}

long McamAcquisition(unsigned short* buffer, long bytes, McamAcquisitionCallback callback)
{
    Library& library = TheLibrary();
    long values = 0, exposure = 0;
    {
        // The inner scope releases the lock before the wait, so the callback and other threads can
        // call entries during the exposure.
        AXIO_CALL("McamAcquisition");
        values = FrameValues(library);
        exposure = library.exposure;
    }
    if (!buffer || bytes < values * 2)
        return kMcamBufferTooSmall;
    const auto start = Clock::now();
    const auto due = std::chrono::microseconds(exposure);
    for (long done = 0;; ++done) {
        // A scripted hang keeps this false, so the loop then ends only when the callback answers
        // non-zero.
        const bool exposed = Clock::now() - start >= due && !simcamera::Hangs("McamAcquisition");
        // Phase 1 is exposing, with progress held at 99 at most; phase 2 is reading out, reported
        // once with 100. Even a zero exposure gets that one call.
        if (callback && callback(exposed ? 100 : std::min(done, 99L), 100, exposed ? 2 : 1))
            return kMcamAborted;
        if (exposed)
            break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::lock_guard<std::recursive_mutex> hold(library.lock);
    if (values * 2 > bytes)
        return kMcamBufferTooSmall;
    WriteFrame(library, buffer);
    return kMcamNoError;
}

long McamHasFastAcquisition(void)
{
    AXIO_CALL("McamHasFastAcquisition");
    return library.model.fast;
}

long McamStartFastAcquisition(unsigned short* buffer)
{
    AXIO_CALL("McamStartFastAcquisition");
    if (!buffer || !library.model.fast)
        return kMcamBadValue;
    library.fastBuffer = buffer;
    // The first frame is due one exposure after the start.
    library.lastFast = Clock::now();
    return kMcamNoError;
}

// Answers 1 when ready, 0 when not yet; the errors found here are negated to tell them from 1.
long McamIsFastAcquisitionReady(unsigned short* buffer, long bytes, long keepRunning)
{
    AXIO_CALL("McamIsFastAcquisitionReady");
    if (!library.fastBuffer || buffer != library.fastBuffer)
        return -kMcamNotOpen;
    // Ends the run and answers 1 without writing a frame.
    if (!keepRunning) {
        library.fastBuffer = nullptr;
        return 1;
    }
    if (simcamera::Hangs("McamIsFastAcquisitionReady")
        || Clock::now() - library.lastFast < std::chrono::microseconds(library.exposure))
        return 0;
    if (bytes < FrameValues(library) * 2)
        return -kMcamBufferTooSmall;
    WriteFrame(library, buffer);
    // Counted from delivery, so missed frames do not pile up: with a 100 ms exposure, a poll after
    // 350 ms gets one frame and the next is due 100 ms later.
    library.lastFast = Clock::now();
    return 1;
}

// Succeeds also when no fast acquisition is running.
long McamAbortFastAcquisition(void)
{
    AXIO_CALL("McamAbortFastAcquisition");
    library.fastBuffer = nullptr;
    return kMcamNoError;
}

} // extern "C"
