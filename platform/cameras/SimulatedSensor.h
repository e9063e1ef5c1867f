#pragma once

// The sensor behind the simulated camera libraries, and the script that tests give them. Each simulated library
// answers its entries from here: the frames it delivers, the statuses and hangs a test asks for, the count of
// its calls. Tests and the libraries share one copy, because both reach it through this one shared library.
//
// A frame is a test pattern in the coordinates of the frame the scan mode delivers (column u, row v), with
// noise that changes from frame to frame, brightness in proportion to the exposure:
//   pattern(u, v, c) = ((u * (3 + c) + v * (5 + 2c)) & 255) * 32 + 1024            c: 0 grey or red, 1 green, 2 blue
//   noise(u, v, n)   = (((u * 73856093) ^ (v * 19349663) ^ (n * 83492791)) mod 2^32 >> 7) & 63, 0 without noise
//   sample           = min(16383, (pattern + noise) * weight(c) * exposure in µs / 1000000)
// with the weights 10 (grey and red), 8 (green) and 6 (blue): 14 significant bits.

#include <cstdint>
#include <string>
#include <vector>

namespace simcamera {

enum : int { kGrey = 0, kRed = 0, kGreen = 1, kBlue = 2 };
enum : std::uint16_t { kLargestSample = 16383 };

// Every entry succeeds, nothing hangs, no fault, noise on, a colour camera, frame numbers from 1.
void Reset();

// The next `times` calls of the entry answer status instead of doing their work.
void FailNext(const char* entry, long status, int times = 1);
// The scripted status for this call of the entry, 0 when none is left; counts the call.
long TakeCall(const char* entry);
long CallCount(const char* entry);

// A hanging entry never finishes its frame: blocking entries keep reporting no progress until told to stop,
// polling entries keep answering "not yet".
void SetHang(const char* entry, bool hang);
bool Hangs(const char* entry);

// Faults of the delivered frame: one sample written past its end (C14); a frame claimed larger than the buffer
// given for it (DFC).
void SetOverrun(bool on);
bool Overrun();
void SetOversizedFrame(bool on);
bool OversizedFrame();

void SetNoise(bool on);
bool NoiseOn();
// The camera's kind as the C14 library reports it: 0 monochrome, 1 colour.
void SetCameraKind(int kind);
int CameraKind();
// The version a library reports instead of its own (0: its own). The DFC library before version 5 takes the
// region of interest in unbinned sensor pixels.
void SetLibraryVersion(long version);
long LibraryVersion(long own);

// A camera of the simulated QCam library.
struct QCamModel {
    std::uint32_t type = 5;
    std::uint32_t sensorKind = 0; // 0 monochrome, 1 Bayer colour
    std::uint32_t bitDepth = 12;
    std::uint32_t width = 1392, height = 1040;
    // How it bins: 0 not at all, 1 one factor for both axes, 2 each axis on its own, 4 only vertically.
    int binning = 1;
    std::vector<std::uint32_t> binnings = { 1, 2, 4, 8 }; // empty: any factor from 1 to 8
    bool softwareTrigger = true;
    std::vector<std::uint32_t> triggers = { 0, 1, 2, 3, 4, 5 };
    bool intensifier = false;
    bool normalizedGain = true;
    std::uint32_t bayerPattern = 0; // of the sensor's first pixel
};
// The cameras the QCam library finds (one monochrome camera after Reset). An unplugged camera fails every call
// and never delivers the frame it was given, until it is plugged in again.
void SetQCamCameras(const std::vector<QCamModel>& cameras);
std::vector<QCamModel> QCamCameras();
// A numbered feature of a simulated DCAM camera, as its inquiry reports it.
struct DCamFeature {
    std::int32_t id = 0;
    float minimum = 0, maximum = 1, step = 1, value = 0;
    std::uint32_t capabilities = 2;
    char units[16] = {};
};

// A camera of the simulated DCAM library: its sensor at binning 1, the data it delivers and its grid.
struct DCamModel {
    char model[32] = "C4742-95";
    std::uint32_t width = 1344, height = 1024;
    std::uint32_t dataTypes = 3; // bit 1: 8-bit, bit 2: 16-bit
    std::int32_t largestValue = 4095;
    // Binning 2, 4 and 8 and the software trigger.
    std::uint32_t functions = 0x2 | 0x4 | 0x8 | 0x1000;
    std::int32_t positionUnit[2] = { 1, 1 }, sizeUnit[2] = { 1, 1 }; // horizontal, vertical
    std::int32_t scanModes = 2;
    double readoutSeconds = 0.05;
    std::vector<DCamFeature> features;
    // Not empty: every frame repeats these values instead of the test pattern.
    std::vector<std::uint16_t> pixels;
    // Faults: a frame one column wider than the sub-array, a newest frame outside the one buffer.
    bool widerFrame = false;
    bool strayFrameIndex = false;
};
// The cameras the DCAM library finds (one after Reset, with a gain, a light mode, a cooler and a sensitivity).
void SetDCamCameras(const std::vector<DCamModel>& cameras);
std::vector<DCamModel> DCamCameras();
void SetUnplugged(bool unplugged);
bool Unplugged();

// The camera of the simulated PVCAM library: its names (one a camera), its sensor and mosaic, its capabilities
// and its speed table, each speed with its bits, pixel time and largest gain.
struct PVCamSpeed {
    std::int16_t bits;
    std::uint16_t pixelNanoseconds;
    std::int16_t maxGain;
};
struct PVCamModel {
    std::vector<const char*> names = { "PVSim0" };
    std::uint16_t serialSize = 1392, parallelSize = 1040;
    bool mosaic = false;
    bool frameTransfer = true;
    std::int16_t mpp = 3;
    std::int16_t highestSetpoint = 2500, lowestSetpoint = -5500;
    std::vector<PVCamSpeed> speeds = { { 12, 100, 3 }, { 16, 50, 3 }, { 16, 2000, 2 } };
    bool multiplicationGain = true;
    std::uint16_t maxMultiplicationGain = 4095;
    // The frame a frame-transfer camera reads out while the next is exposed: what a frame of no exposure of its
    // own has gathered (the first frame of a sequence gathers nothing).
    std::uint64_t readoutMicroseconds = 50000;
};
void SetPVCamModel(const PVCamModel& model);
PVCamModel ThePVCamModel();
// The sensor state the last pl_exp_abort of the simulated PVCAM library was asked to leave; -1 before any.
void NotePVCamAbortState(int state);
int PVCamAbortState();

// The camera of the simulated AxioCam library: its resolutions (the first the full sensor), the depths and binning
// factors each offers, its exposure range in microseconds and what it supports.
struct AxioCamResolution {
    long width, height, scanMode;
    bool monochrome = true, colour = true;
};
struct AxioCamModel {
    std::vector<AxioCamResolution> resolutions
        = { { 1300, 1030, 0 }, { 2600, 2060, 1 }, { 3900, 3090, 2, false, true }, { 650, 515, 6 } };
    std::vector<long> binnings = { 1, 2, 4 };
    long minExposure = 500, maxExposure = 2000000, exposureStep = 1000;
    bool colourSensor = true;
    bool subArray = true;
    bool fast = true;
};
void SetAxioCamModel(const AxioCamModel& model);
AxioCamModel TheAxioCamModel();

// A board of the simulated Snapper library. Without boards set (after Reset) the library finds one DIG-16 board,
// or those QUORVEX_SNAPPER_BOARDS names: entries "dig16", "snapper24", "snapper8" or a type number, separated by
// commas, each optionally followed by "=" and the terminal its serial line opens (a camera peer's).
struct SnapperBoardModel {
    std::uint8_t type = 192; // 176 Snapper-24, 184 Snapper-8, 192 DIG-16
    bool captureModule = true;
    std::string uart; // the terminal the board's serial line opens; empty: nothing is connected
    long busyMilliseconds = 0; // how long the board is busy with one frame
    std::uint32_t dataWidth = 12; // bits of the camera's data
    std::uint32_t lutEntries = 4096;
    std::int16_t width = 1024, height = 1024; // the camera's active area
};
void SetSnapperBoards(const std::vector<SnapperBoardModel>& boards);
// The boards set, or those of the environment or the default one.
std::vector<SnapperBoardModel> SnapperBoards();

// The arguments of every call of the entry since Reset, as the library noted them.
void NoteArguments(const char* entry, const std::vector<long>& arguments);
std::vector<std::vector<long>> Arguments(const char* entry);

// The camera of the simulated SpotCam library: its attributes (colour, live mode, mosaic bits), sensor, binning
// limits, gain tables, bit depths and exposure limits (milliseconds, or 1/2000 ms with live mode).
struct SpotModel {
    const char* name = "SPOT Flex";
    std::uint8_t cameraType = 1;
    std::uint32_t attributes = 1 | 4;
    long width = 1600, height = 1200;
    std::int16_t minBinning = 1, maxBinning = 4;
    std::vector<std::int16_t> colourGains = { 1, 2, 4 };
    std::vector<std::int16_t> monochromeGains = { 1, 2, 4, 8 };
    std::vector<std::int16_t> depths = { 8, 12, 24, 36 };
    std::uint32_t minExposure = 200000, maxExposure = 1200000000;
};
void SetSpotModel(const SpotModel& model);
SpotModel TheSpotModel();

// Numbers the next frame; the last one delivered.
unsigned long NextFrame();
unsigned long LastFrame();

// One sample of frame n (noise: whether frames carry noise, read once per frame from NoiseOn).
std::uint16_t Sample(long u, long v, int channel, unsigned long frame, std::uint64_t exposureMicroseconds, bool noise);

// The channel of sensor pixel (x, y) under a red, green, green, blue mosaic whose red pixels lie on even rows and
// even columns.
int MosaicChannel(long x, long y);
// One binned pixel of a sensor read out whole: the sum of the hbin x vbin sensor pixels from (x, y), each the
// sample of its own column and row (channel by MosaicChannel on a mosaic sensor, grey otherwise), times gain, held
// to the largest sample.
std::uint16_t BinnedSample(long x, long y, long hbin, long vbin, bool mosaic, unsigned long frame,
    std::uint64_t exposureMicroseconds, double gain, bool noise);

} // namespace simcamera
