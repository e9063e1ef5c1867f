// The simulated C14 camera library: the nine entries of the real one over the simulated sensor. It is built
// twice, as the C14 library and as the DC500 library, which share their entries.

#include "C14Camera.h"
#include "SimulatedSensor.h"

#include <cstring>
#include <thread>
#include <vector>

namespace {

struct Library {
    bool open = false;
    bool fastRunning = false;
    meImageParams fast = {};
    // The fast buffer holds the kept noiseless frame: the camera would write the same bytes again, and its DMA
    // costs the processor nothing, so the copy is not made again. The grabber only reads the buffer.
    bool fastHoldsNoiseless = false;
};

Library gLibrary;

// Frames without noise are all alike: the last one is kept and copied.
struct NoiselessFrame {
    meScanMode mode = 0;
    meRect sar = { 0, 0, 0, 0 };
    std::uint32_t exposure = 0;
    std::vector<std::uint16_t> samples;

    bool Serves(const meImageParams& p) const
    {
        return !samples.empty() && mode == p.scanMode && exposure == p.exposure
            && std::memcmp(&sar, &p.SAR, sizeof sar) == 0;
    }
};

NoiselessFrame gNoiseless;

void Synthesize(const meImageParams& p, const meRect& area, bool colour, std::uint16_t* out)
{
    const unsigned long frame = simcamera::LastFrame();
    const std::uint64_t microseconds = std::uint64_t(p.exposure) * 154;
    const bool noise = simcamera::NoiseOn();
    for (long v = area.top; v < area.bottom; ++v) {
        for (long u = area.left; u < area.right; ++u) {
            if (colour) {
                *out++ = simcamera::Sample(u, v, simcamera::kBlue, frame, microseconds, noise);
                *out++ = simcamera::Sample(u, v, simcamera::kGreen, frame, microseconds, noise);
                *out++ = simcamera::Sample(u, v, simcamera::kRed, frame, microseconds, noise);
            } else {
                *out++ = simcamera::Sample(u, v, simcamera::kGrey, frame, microseconds, noise);
            }
        }
    }
}

// Writes the next frame of the record's mode and scan area into its buffer (the fast buffer when fast is set).
void WriteFrame(const meImageParams& p, bool fast)
{
    const meRect area = C14FrameArea(p.SAR, p.scanMode);
    const bool colour = C14FormatOfMode(p.scanMode).colour;
    const long width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0 || !p.image)
        return;
    const std::size_t count = std::size_t(width) * std::size_t(height) * (colour ? 3 : 1);
    simcamera::NextFrame();
    if (simcamera::NoiseOn()) {
        Synthesize(p, area, colour, p.image);
        if (fast)
            gLibrary.fastHoldsNoiseless = false;
    } else {
        if (!gNoiseless.Serves(p)) {
            gNoiseless.samples.assign(count, 0);
            Synthesize(p, area, colour, gNoiseless.samples.data());
            gNoiseless.mode = p.scanMode;
            gNoiseless.sar = p.SAR;
            gNoiseless.exposure = p.exposure;
            gLibrary.fastHoldsNoiseless = false;
        }
        if (!fast || !gLibrary.fastHoldsNoiseless)
            std::memcpy(p.image, gNoiseless.samples.data(), count * sizeof(std::uint16_t));
        if (fast)
            gLibrary.fastHoldsNoiseless = true;
    }
    if (simcamera::Overrun())
        p.image[count] = 0;
}

unsigned char Report(meTransitionVector* progress, long done, long total, unsigned long refcon)
{
    return progress && progress->procedure ? progress->procedure(done, total, refcon) : 0;
}

// The progress of a hanging operation: none, until the caller asks to stop.
std::int32_t HangUntilStopped(meTransitionVector* progress, unsigned long refcon)
{
    while (!Report(progress, 0, 100, refcon))
        std::this_thread::yield();
    return kC14StatusStopped;
}

enum : long { kSteps = 4 };

} // namespace

extern "C" {

std::int32_t meAcquisition(meImageParams* params)
{
    if (std::int32_t status = simcamera::TakeCall("meAcquisition"))
        return status;
    if (!gLibrary.open || !params)
        return kC14StatusNotOpen;
    if (simcamera::Hangs("meAcquisition"))
        return HangUntilStopped(params->callback, params->refcon);
    for (long step = 0; step < kSteps; ++step) {
        if (Report(params->callback, step, kSteps, params->refcon))
            return kC14StatusStopped;
    }
    WriteFrame(*params, false);
    Report(params->callback, kSteps, kSteps, params->refcon);
    return 0;
}

std::int32_t meIsFastAcquisitionReady(std::uint8_t goOn)
{
    if (std::int32_t status = simcamera::TakeCall("meIsFastAcquisitionReady"))
        return -status;
    if (!gLibrary.fastRunning)
        return 1;
    if (simcamera::Hangs("meIsFastAcquisitionReady"))
        return 0;
    WriteFrame(gLibrary.fast, true);
    if (!goOn)
        gLibrary.fastRunning = false;
    return 1;
}

std::int32_t meInit()
{
    if (std::int32_t status = simcamera::TakeCall("meInit"))
        return status;
    gLibrary.open = true;
    return 0;
}

void meClose()
{
    simcamera::TakeCall("meClose");
    gLibrary = Library();
}

std::int32_t meGetInfo(meInfo* info)
{
    if (std::int32_t status = simcamera::TakeCall("meGetInfo"))
        return status;
    if (!gLibrary.open || !info)
        return kC14StatusNotOpen;
    std::memset(info, 0, sizeof *info);
    info->cameraNumber = 4711;
    info->kind = std::uint8_t(simcamera::CameraKind());
    info->versionMajor = 2;
    info->versionMinor = 5;
    return 0;
}

std::int32_t meGetBlackRef(meTransitionVector* progress, std::int32_t, unsigned long refcon)
{
    if (std::int32_t status = simcamera::TakeCall("meGetBlackRef"))
        return status;
    if (!gLibrary.open)
        return kC14StatusNotOpen;
    if (simcamera::Hangs("meGetBlackRef"))
        return HangUntilStopped(progress, refcon);
    for (long step = 0; step <= kSteps; ++step) {
        if (Report(progress, step, kSteps, refcon))
            return kC14StatusStopped;
    }
    return 0;
}

std::int32_t meStartFastAcquisition(meImageParams* params)
{
    if (std::int32_t status = simcamera::TakeCall("meStartFastAcquisition"))
        return status;
    if (!gLibrary.open || !params)
        return kC14StatusNotOpen;
    gLibrary.fast = *params;
    gLibrary.fastRunning = true;
    gLibrary.fastHoldsNoiseless = false;
    return 0;
}

std::int32_t meAbortAcquisition()
{
    simcamera::TakeCall("meAbortAcquisition");
    gLibrary.fastRunning = false;
    return 0;
}

std::int32_t meEnableEqualizer(std::uint8_t)
{
    return simcamera::TakeCall("meEnableEqualizer");
}

} // extern "C"
