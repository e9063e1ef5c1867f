// The simulated DFC camera library: the 17 entries of the real one over the simulated sensor. The camera is a
// 1392 x 1040 colour camera of 8 and 12 bits, binning 2 and 4 (its list lacks 1, as some cameras' lists do),
// gain from 1.0 to 10.0 in tenths, exposure in tenths of a millisecond. Told to be older than version 5, it takes
// the region of interest in unbinned sensor pixels, as those versions did.

#include "DFCCamera.h"
#include "SimulatedSensor.h"
#include "toolbox/base/PixelComponents.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Plays a DFC camera whose settings travel in a record the caller passes to each call; the library
// itself keeps only whether it is open, the acquisition in flight and the white balance.
// DFCAcquireAsync copies the record, and the DFCAcquireDone that reports the frame also writes it
// into the caller's buffer. The sizes reported and the frame written come from the same helpers,
// FrameRegion and ComponentsDelivered, so a change to the layout belongs there. There is no lock,
// so calls must not overlap.
enum : std::int32_t { kFullWidth = 1392, kFullHeight = 1040, kMinGain = 10, kMaxGain = 100, kMinOffset = 0 };
enum : std::int32_t { kStatusNotOpen = 3, kStatusBadRecord = 4, kAPIVersion = 5 };

struct Library {
    bool open = false;
    bool pending = false;
    // A copy, so later changes to the caller's record do not reach the frame in flight. The image
    // buffer is still the caller's and has to live until the frame is done or aborted.
    DFCParams inFlight = {};
    // White balance factors, back at 1.0 after DFCClose.
    double red = 1.0, green = 1.0, blue = 1.0;
};

Library gLibrary;

std::int32_t BytesPerComponent(const DFCParams& p)
{
    return p.bitsPerComponent > 8 ? 2 : 1;
}

// 8-bit colour arrives as 32-bit pixels: four one-byte components.
std::int32_t ComponentsDelivered(const DFCParams& p)
{
    return p.components == 3 && p.bitsPerComponent == 8 ? 4 : p.components;
}

// One sample after gain and offset, on the sensor's scale and capped at its largest value. Gain
// counts in tenths: 25 turns 1000 into 1000 * 25 / 10 = 2500. A gain below 10 works as 10, and a
// negative offset as none.
std::uint32_t Level(const DFCParams& p, long u, long v, int channel, unsigned long frame, bool noise)
{
    // Exposure counts in units of 100 microseconds, so 200 is 20 milliseconds. It is widened
    // before the multiplication, which could overflow 32 bits.
    const std::uint64_t microseconds = std::uint64_t(p.exposure) * 100;
    std::uint64_t s = simcamera::Sample(u, v, channel, frame, microseconds, noise);
    s = s * std::uint64_t(std::max<std::int32_t>(p.gain, kMinGain)) / kMinGain
        + std::uint64_t(std::max<std::int32_t>(p.offset - kMinOffset, 0));
    return std::uint32_t(std::min<std::uint64_t>(s, simcamera::kLargestSample));
}

// Whether the region of interest is in unbinned sensor pixels (versions before 5), not in the frame's.
bool RegionInSensorPixels()
{
    return simcamera::LibraryVersion(kAPIVersion) < kAPIVersion;
}

// The limit for the region of interest in its own units: at binning 4 the width is 348 from
// version 5 on and 1392 before. The binning has to be positive, which the callers check.
std::int32_t ScanSide(std::int32_t full, const DFCParams& p)
{
    return RegionInSensorPixels() ? full : full / p.binning;
}

// The record's region in the pixels of the frame delivered.
DFCRect FrameRegion(const DFCParams& p)
{
    // From version 5 on the region is in frame pixels already. A binning of zero or less also
    // returns it unchanged, which avoids dividing by zero.
    if (!RegionInSensorPixels() || p.binning <= 0)
        return p.roi;
    // Each edge is divided and rounded down by itself: at binning 2, edges 101 and 301 become 50
    // and 150, a width of 100.
    const auto binned = [&p](std::int16_t side) { return std::int16_t(side / p.binning); };
    return { binned(p.roi.top), binned(p.roi.left), binned(p.roi.bottom), binned(p.roi.right) };
}

// With an empty region or no buffer it returns before a frame number is drawn.
void WriteFrame(const DFCParams& p)
{
    const DFCRect roi = FrameRegion(p);
    const long width = roi.right - roi.left, height = roi.bottom - roi.top;
    if (width <= 0 || height <= 0 || !p.imageData)
        return;
    const unsigned long frame = simcamera::NextFrame();
    const bool noise = simcamera::NoiseOn();
    const int bits = p.bitsPerComponent;
    if (ComponentsDelivered(p) == 4) {
        // A row length of 0 in the record means rows without padding.
        const long rowBytes = p.rowBytes ? p.rowBytes : width * 4;
        const double factors[] = { gLibrary.red, gLibrary.green, gLibrary.blue };
        for (long row = 0; row < height; ++row) {
            auto* out = reinterpret_cast<std::uint32_t*>(static_cast<char*>(p.imageData) + row * rowBytes);
            for (long column = 0; column < width; ++column) {
                std::uint32_t value[3];
                for (int c = 0; c < 3; ++c) {
                    // The shift brings a 14-bit sample to 8 bits: 8192 becomes 128, and a factor
                    // of 1.5 makes that 192. The limit of 255 below stops a bright sample from
                    // spilling into the next component. The factors apply to these 32-bit pixels
                    // only.
                    const double scaled
                        = (Level(p, roi.left + column, roi.top + row, c, frame, noise) >> 6) * factors[c];
                    value[c] = std::uint32_t(std::min(255.0, scaled));
                }
                out[column] = toolbox::PixelOf(32, value[0], value[1], value[2]);
            }
        }
        return;
    }
    // Samples aligned to the top of 16 bits, red, green, blue in colour.
    auto* out = static_cast<std::uint16_t*>(p.imageData);
    for (long row = 0; row < height; ++row) {
        for (long column = 0; column < width; ++column) {
            for (int c = 0; c < p.components; ++c) {
                const std::uint32_t level = Level(p, roi.left + column, roi.top + row, c, frame, noise);
                // Dropping the low bits first gives the steps a camera of that depth would have.
                // At 12 bits, 16383 becomes 4095 and then 65520 once moved to the top of the 16
                // bits.
                const std::uint32_t atDepth = bits <= 14 ? level >> (14 - bits) : level << (bits - 14);
                *out++ = std::uint16_t(atDepth << (16 - bits));
            }
        }
    }
}

// Clears the whole list first because readers stop at the first 0. A list shorter than
// kDFCListSize is thus ended, and the values must not outnumber that size.
void FillList(std::int32_t* list, std::initializer_list<std::int32_t> values)
{
    std::fill(list, list + kDFCListSize, 0);
    std::copy(values.begin(), values.end(), list);
}

} // namespace

extern "C" {

std::int32_t DFCGetBounds(const DFCParams* params, std::int32_t* width, std::int32_t* height, std::int32_t* components,
    std::int32_t* bytesPerComponent)
{
    if (std::int32_t status = simcamera::TakeCall("DFCGetBounds"))
        return status;
    if (!params || !width || !height || !components || !bytesPerComponent)
        return kStatusBadRecord;
    const DFCRect roi = FrameRegion(*params);
    *width = roi.right - roi.left;
    // An oversized frame is claimed once a buffer is in the record: larger than the buffer given for it.
    *height = roi.bottom - roi.top + (simcamera::OversizedFrame() && params->imageData ? 1 : 0);
    *components = ComponentsDelivered(*params);
    *bytesPerComponent = BytesPerComponent(*params);
    return 0;
}

std::int32_t DFCAcquireAsync(const DFCParams* params)
{
    if (std::int32_t status = simcamera::TakeCall("DFCAcquireAsync"))
        return status;
    if (!gLibrary.open || !params)
        return kStatusNotOpen;
    // A second call before the first frame is done replaces it; there is no queue.
    gLibrary.inFlight = *params;
    gLibrary.pending = true;
    return 0;
}

std::int32_t DFCClose()
{
    simcamera::TakeCall("DFCClose");
    // Drops a frame in flight too, so its buffer is no longer written.
    gLibrary = Library();
    return 0;
}

std::int32_t DFCOpen()
{
    if (std::int32_t status = simcamera::TakeCall("DFCOpen"))
        return status;
    gLibrary.open = true;
    return 0;
}

std::int32_t DFCGetInfo(DFCInfo* info)
{
    if (std::int32_t status = simcamera::TakeCall("DFCGetInfo"))
        return status;
    if (!gLibrary.open || !info)
        return kStatusNotOpen;
    std::memset(info, 0, sizeof *info);
    info->minOffset = kMinOffset;
    info->maxGain = kMaxGain;
    info->minGain = kMinGain;
    // In tenths of a millisecond, which makes one hour.
    info->maxExposure = 36000000;
    FillList(info->modes, { 1, 2, 6 });
    FillList(info->binnings, { 2, 4 });
    FillList(info->components, { 1, 3 });
    FillList(info->depths, { 8, 12 });
    std::strcpy(info->name, "DFC300 (simulated)");
    return 0;
}

std::int32_t DFCGetAPIVersion()
{
    simcamera::TakeCall("DFCGetAPIVersion");
    // Asks the same source as RegionInSensorPixels, so the version reported agrees with the units
    // used for the region.
    return std::int32_t(simcamera::LibraryVersion(kAPIVersion));
}

// Corrects the caller's region in place: edges are clipped to the scan area, and a region with
// nothing left becomes the whole area. At binning 2 in version 5 the area is 696 x 520, so a right
// edge of 800 becomes 696.
std::int32_t DFCValidateROI(DFCParams* params)
{
    if (std::int32_t status = simcamera::TakeCall("DFCValidateROI"))
        return status;
    if (!params || params->binning <= 0)
        return kStatusBadRecord;
    const std::int16_t width = std::int16_t(ScanSide(kFullWidth, *params));
    const std::int16_t height = std::int16_t(ScanSide(kFullHeight, *params));
    DFCRect& r = params->roi;
    r = { std::max<std::int16_t>(r.top, 0), std::max<std::int16_t>(r.left, 0), std::min(r.bottom, height),
        std::min(r.right, width) };
    // A region from 700 to 800 on that area is clipped to 700 and 696, which is empty, and so the
    // full frame is chosen.
    if (r.bottom <= r.top || r.right <= r.left)
        r = { 0, 0, height, width };
    return 0;
}

// The size of a whole delivered frame, which is binned in each version. DFCGetScanSize answers in
// the region's units instead: before version 5 at binning 2 it gives a width of 1392 where this
// gives 696.
std::int32_t DFCGetFullBounds(const DFCParams* params, std::int32_t* width, std::int32_t* height,
    std::int32_t* components, std::int32_t* bytesPerComponent)
{
    if (std::int32_t status = simcamera::TakeCall("DFCGetFullBounds"))
        return status;
    if (!params || params->binning <= 0 || !width || !height || !components || !bytesPerComponent)
        return kStatusBadRecord;
    *width = kFullWidth / params->binning;
    *height = kFullHeight / params->binning;
    *components = ComponentsDelivered(*params);
    *bytesPerComponent = BytesPerComponent(*params);
    return 0;
}

std::int32_t DFCGetScanSize(const DFCParams* params, std::int32_t* width, std::int32_t* height)
{
    if (std::int32_t status = simcamera::TakeCall("DFCGetScanSize"))
        return status;
    if (!params || params->binning <= 0 || !width || !height)
        return kStatusBadRecord;
    *width = ScanSide(kFullWidth, *params);
    *height = ScanSide(kFullHeight, *params);
    return 0;
}

double DFCGetExposureTimeMilliseconds(std::uint32_t value)
{
    simcamera::TakeCall("DFCGetExposureTimeMilliseconds");
    return value / 10.0;
}

std::uint32_t DFCGetExposureTimeValue(double milliseconds)
{
    simcamera::TakeCall("DFCGetExposureTimeValue");
    // Rounds to the nearest tenth: 12.34 ms gives 123, which reads back as 12.3 ms. Zero and
    // negative times give 0, which also keeps a negative number out of the unsigned result.
    return milliseconds <= 0 ? 0 : std::uint32_t(std::lround(milliseconds * 10.0));
}

std::int32_t DFCAcquireAbort(const DFCParams*)
{
    simcamera::TakeCall("DFCAcquireAbort");
    // The buffer is not written after this, and DFCAcquireDone reports an error until the next
    // DFCAcquireAsync.
    gLibrary.pending = false;
    return 0;
}

std::int32_t DFCAcquireDone(const DFCParams*, unsigned char* done)
{
    if (std::int32_t status = simcamera::TakeCall("DFCAcquireDone"))
        return status;
    if (!done)
        return kStatusBadRecord;
    *done = 0;
    // A hanging acquisition answers success with done left at 0, so the caller goes on asking.
    // With nothing in flight the answer is an error, which ends such a loop.
    if (!gLibrary.pending || simcamera::Hangs("DFCAcquireDone"))
        return gLibrary.pending ? 0 : kStatusNotOpen;
    WriteFrame(gLibrary.inFlight);
    // Each acquisition is reported done once; asking again without a new one gives the error
    // above.
    gLibrary.pending = false;
    *done = 1;
    return 0;
}

std::int32_t DFCGetColorInfo(std::int32_t mode, std::int32_t, std::int32_t* components, std::int32_t* depths)
{
    if (std::int32_t status = simcamera::TakeCall("DFCGetColorInfo"))
        return status;
    if (!components || !depths)
        return kStatusBadRecord;
    // Mode 2 offers only 12-bit colour; any other mode number gets the full lists.
    if (mode == 2) {
        FillList(components, { 3 });
        FillList(depths, { 12 });
    } else {
        FillList(components, { 1, 3 });
        FillList(depths, { 8, 12 });
    }
    return 0;
}

unsigned char DFCIsInList(std::int32_t value, const std::int32_t* list)
{
    simcamera::TakeCall("DFCIsInList");
    // The first 0 ends the list, so 0 itself is not found in any list, and a null list holds
    // nothing.
    for (int n = 0; list && n < kDFCListSize && list[n]; ++n) {
        if (list[n] == value)
            return 1;
    }
    return 0;
}

// Gives 12 for depths of 8 and 12, and 0 for a null or empty list.
std::int32_t DFCGetMaxFromList(const std::int32_t* list)
{
    simcamera::TakeCall("DFCGetMaxFromList");
    std::int32_t largest = 0;
    for (int n = 0; list && n < kDFCListSize && list[n]; ++n)
        largest = std::max(largest, list[n]);
    return largest;
}

std::int32_t DFCSetWhiteBalance(double red, double green, double blue)
{
    if (std::int32_t status = simcamera::TakeCall("DFCSetWhiteBalance"))
        return status;
    // Read when a frame is written, so new factors also affect an acquisition already in flight.
    gLibrary.red = red;
    gLibrary.green = green;
    gLibrary.blue = blue;
    return 0;
}

} // extern "C"
