#pragma once

// The C14 camera library as its callers see it: the entries, the acquisition and camera records, and the
// formats of its 18 scan modes. The library is loaded by name at run time ("C14 Library", or the same library
// as "DC500 Library"); nothing here links against it.
//
// Records that hold addresses keep the library's field order; where addresses take 8 bytes they widen with them
// (the records live only in memory).

#include <cstdint>

extern "C" {

// Answers non-zero to ask the library to stop.
typedef unsigned char (*meProgressProc)(long done, long total, unsigned long refcon);

// How a procedure is handed to the library: its address and a second word the library passes on unused.
struct meTransitionVector {
    meProgressProc procedure;
    void* reserved;
};

typedef std::uint8_t meScanMode;
enum : meScanMode { meSingleShotRaw = 0, mePiezoScan18Shot = 17 };

struct meRect {
    std::int16_t top, left, bottom, right;
};

struct meImageParams {
    meScanMode scanMode;
    std::uint8_t reserved1;
    meRect SAR; // in sensor pixels
    std::uint16_t reserved2;
    std::uint16_t* image; // 16 bits per sample; blue, green, red in colour modes
    std::uint32_t exposure; // in units of 154 µs
    std::uint8_t blackReference;
    std::uint8_t reserved3[3];
    meTransitionVector* callback;
    unsigned long refcon;
    std::uint32_t reserved4;
};

struct meInfo {
    std::int32_t cameraNumber;
    std::uint8_t reserved1[6];
    std::uint8_t kind; // 0 monochrome, 1 colour
    std::uint8_t reserved2[9];
    std::uint8_t versionMajor;
    std::uint8_t versionMinor;
    std::uint8_t reserved3[6];
};
static_assert(sizeof(meInfo) == 28);

// The entries; every status is 0 for success.
typedef std::int32_t (*meAcquisitionProc)(meImageParams* params);
// 0 no frame yet, 1 a frame is complete in the buffer, anything else the negated error status.
typedef std::int32_t (*meIsFastAcquisitionReadyProc)(std::uint8_t goOn);
typedef std::int32_t (*meInitProc)();
typedef void (*meCloseProc)();
typedef std::int32_t (*meGetInfoProc)(meInfo* info);
typedef std::int32_t (*meGetBlackRefProc)(meTransitionVector* progress, std::int32_t time, unsigned long refcon);
typedef std::int32_t (*meStartFastAcquisitionProc)(meImageParams* params);
typedef std::int32_t (*meAbortAcquisitionProc)();
typedef std::int32_t (*meEnableEqualizerProc)(std::uint8_t on);

} // extern "C"

// The sensor, in the coordinates of the scan area.
enum : std::int16_t { kC14SensorWidth = 1300, kC14SensorHeight = 1030 };
// The library's own statuses: a stop asked for by the progress procedure, a call out of order.
enum : std::int32_t { kC14StatusStopped = 6, kC14StatusNotOpen = 2 };

struct C14ModeFormat {
    std::int16_t width;
    std::int16_t height;
    bool colour;
};

// The frame a scan mode delivers for the whole sensor; a mode outside the 18 has an empty frame.
inline C14ModeFormat C14FormatOfMode(long mode)
{
    static const C14ModeFormat kFormats[] = { { 1300, 1030, false }, { 1300, 1030, true }, { 1300, 1030, true },
        { 650, 514, true }, { 1300, 1030, false }, { 650, 514, false }, { 432, 342, true }, { 432, 342, false },
        { 324, 256, false }, { 260, 206, true }, { 260, 206, false }, { 1300, 1030, true }, { 2600, 2060, true },
        { 2600, 2060, false }, { 3900, 3090, true }, { 3900, 3090, false }, { 3900, 3090, true },
        { 3900, 3090, true } };
    if (mode < 0 || mode > mePiezoScan18Shot)
        return { 0, 0, false };
    return kFormats[mode];
}

// A rectangle scaled from one frame to another, as QuickDraw's MapRect scales it (each edge truncated).
inline meRect C14MapRect(const meRect& r, const meRect& from, const meRect& to)
{
    auto map = [](long value, long fromStart, long fromSize, long toStart, long toSize) {
        return std::int16_t(fromSize ? (value - fromStart) * toSize / fromSize + toStart : toStart);
    };
    const long fromWidth = from.right - from.left, fromHeight = from.bottom - from.top;
    const long toWidth = to.right - to.left, toHeight = to.bottom - to.top;
    return { map(r.top, from.top, fromHeight, to.top, toHeight), map(r.left, from.left, fromWidth, to.left, toWidth),
        map(r.bottom, from.top, fromHeight, to.top, toHeight), map(r.right, from.left, fromWidth, to.left, toWidth) };
}

// The part of the mode's frame that a scan area of the sensor delivers.
inline meRect C14FrameArea(const meRect& sar, long mode)
{
    const C14ModeFormat format = C14FormatOfMode(mode);
    return C14MapRect(sar, { 0, 0, kC14SensorHeight, kC14SensorWidth }, { 0, 0, format.height, format.width });
}
