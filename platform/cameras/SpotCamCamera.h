#pragma once

// The SpotCam camera library as its callers see it: its C entries, value numbers and records. The library is
// loaded by name at run time; nothing links against it. It is configured by numbered values, each with a record
// of its own; entries answer 0 for success or an error code. While it exposes, reads out or streams live images it
// calls back with a status; it stops when the abort flag it was given is set.

#include <cstdint>

extern "C" {

enum : int { kSpotSuccess = 0, kSpotAborted = 100, kSpotBadValue = 101, kSpotNotInitialised = 102 };

// Value numbers.
enum : short {
    kSpotAutoExposure = 100,
    kSpotBinning = 103,
    kSpotImageRect = 104,
    kSpotLiveExposure = 105,
    kSpotExposure = 106,
    kSpotColourChannels = 108,
    kSpotWhiteBalance = 110,
    kSpotImageType = 111,
    kSpotImageKind = 117,
    kSpotBinningLimits = 121,
    kSpotSensorSize = 122,
    kSpotColourGains = 123,
    kSpotBitDepths = 124,
    kSpotExposureLimits = 126,
    kSpotLiveExposureLimits = 127,
    kSpotMonochromeGains = 129,
    kSpotLiveChannels = 203,
    kSpotEnableCallback = 240
};

// Statuses handed to the callback: exposing (2 to 9, 12, 13), reading out (14, 15), a new live image (11).
enum : int { kSpotStatusExposing = 2, kSpotStatusLiveImage = 11, kSpotStatusReadingOut = 14 };

// Camera attribute bits.
enum : std::uint32_t { kSpotAttrColour = 1, kSpotAttrLive = 4, kSpotAttrMosaic = 8 };

#pragma pack(push, 2)
struct SpotWhiteBalance {
    std::int32_t reserved;
    float red, green, blue;
};
struct SpotVersionInfo {
    char model[32];
    char serialNumber[32];
    char firmware[32];
    std::uint8_t cameraType; // 1 RT, 2 Insight
};
struct SpotRect {
    std::int16_t top, left, bottom, right;
};
struct SpotExposureRecord {
    std::int32_t red, green, blue;
    std::int16_t gain;
};
struct SpotLiveExposureRecord {
    std::uint32_t red, green, blue, clear;
    std::int16_t gain;
};
struct SpotTable {
    std::int16_t count;
    std::int16_t values[32];
};
#pragma pack(pop)

typedef void (*SpotCallback)(int status, long info, unsigned long userData);

int SpotInit(void);
int SpotExit(void);
int SpotSetValue(short value, void* record);
int SpotGetValue(short value, void* record);
int SpotGetVersionInfo2(SpotVersionInfo* info);
int SpotGetCameraAttributes(std::uint32_t* attributes);
int SpotSetCallback(SpotCallback callback, unsigned long userData);
int SpotSetAbortFlag(unsigned char* flag);
int SpotClearStatus(void);
int SpotComputeWhiteBalance(SpotWhiteBalance* balance);
int SpotGetImage(short bitDepth, long rowBytes, short quickPicture, short skipLines, void* buffer, long* red,
    long* green, long* blue);
int SpotGetLiveImages(short computeExposure, short channel, short rotate, short flipHorizontal, short flipVertical,
    void* buffer, long rowBytes);

} // extern "C"
