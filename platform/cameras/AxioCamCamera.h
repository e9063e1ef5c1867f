#pragma once

// The AxioCam camera library ("Axiocamlib") as its callers see it: its C entries and records. The library is
// loaded by name at run time; nothing links against it. It holds the state of its one camera (resolution, colour
// depth, binning, exposure, sharpener, sub-array); entries answer 0 for success or an error code, the queries
// their value. Colour frames hold three 16-bit values a pixel, blue, green and red, of 14 significant bits.

#include <cstdint>

extern "C" {

enum : long { kMcamNoError = 0, kMcamAborted = 2, kMcamBadValue = 12, kMcamNotOpen = 13, kMcamBufferTooSmall = 16 };

// Two numbers of the camera and whether it has a colour sensor.
struct McamInfoRecord {
    std::int32_t type;
    std::int32_t serialNumber;
    std::uint8_t colour;
};

// A rectangle of sensor pixels of the full resolution.
struct McamRect {
    std::int32_t left, top, right, bottom;
};

// Called during an acquisition: phase 1 exposing, 2 reading out; a non-zero answer stops it.
typedef int (*McamAcquisitionCallback)(long done, long total, int phase);
// Called while the black reference is computed; true stops it.
typedef bool (*McamProgressCallback)(long done, long total, int phase);

long McamInit(void);
long McamClose(void);
long McamInfo(McamInfoRecord* info);
long McamGetNumberOfResolutions(void);
long McamGetResolutionValues(long index, long* width, long* height, long* scanMode);
long McamSetResolution(long index);
long McamGetCurrentResolution(void);
long McamHasBitsPerPixel(long bits);
long McamSetBitsPerPixel(long bits);
long McamGetCurrentBitsPerPixel(void);
long McamHasBinning(long factor);
long McamSetBinning(long factor);
long McamGetCurrentBinning(void);
long McamSetExposure(long microseconds);
long McamGetCurrentExposure(void);
long McamGetExposureRange(long* minimum, long* maximum, long* step);
long McamEnableSharpener(long on);
long McamIsSharpenerEnabled(void);
long McamCalculateBlackRef(McamProgressCallback progress);
long McamSetBlackRef(long on);
long McamHasFrame(void);
long McamGetCurrentFrameSize(McamRect* frame);
long McamSetFrameSize(const McamRect* frame);
long McamAcquisition(unsigned short* buffer, long bytes, McamAcquisitionCallback callback);
long McamHasFastAcquisition(void);
long McamStartFastAcquisition(unsigned short* buffer);
// 1 when a frame is in the buffer, 0 not yet, a negative error code otherwise; keepRunning 0 ends the stream.
long McamIsFastAcquisitionReady(unsigned short* buffer, long bytes, long keepRunning);
long McamAbortFastAcquisition(void);

} // extern "C"
