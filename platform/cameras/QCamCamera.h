#pragma once

// The QCam camera library ("QCam.framework") as its callers see it: the entries, the settings record, the camera
// list and the frame record. The library is loaded by name at run time; nothing here links against it.
//
// The settings record is the library's own: callers keep its size in the first word and change it only through
// the parameter entries. Parameters, information items, image formats and trigger types go by number.

#include <cstdint>

extern "C" {

typedef std::int32_t QCam_Err;
enum : QCam_Err {
    kQCamSuccess = 0,
    kQCamNotSupported = 1,
    kQCamInvalidValue = 2,
    kQCamBadSettings = 3,
    kQCamNotOpen = 4,
    kQCamUnplugged = 5,
    kQCamBusy = 6,
    kQCamBufferTooSmall = 7,
    kQCamDriverNotLoaded = 8,
    kQCamAborted = 23,
};

typedef void* QCam_Handle;

// One camera found by the library: the identifier that opens it comes first.
struct QCam_CamListItem {
    std::uint32_t cameraId;
    std::uint32_t cameraType;
    std::uint32_t uniqueId;
    std::uint32_t isOpen;
    std::uint32_t reserved[10];
};
static_assert(sizeof(QCam_CamListItem) == 56);

struct QCam_Settings {
    std::uint32_t size; // sizeof(QCam_Settings)
    std::uint32_t opaque[64];
};
static_assert(sizeof(QCam_Settings) == 260);

// A frame: the caller gives the buffer and its size (and, for a colour conversion, the format); the library
// reports what it wrote.
struct QCam_Frame {
    void* pBuffer;
    std::uint32_t bufferSize;
    std::uint32_t format;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t size; // bytes written
    std::uint16_t bits;
    std::uint16_t frameNumber;
    std::uint32_t bayerPattern;
    std::uint32_t errorCode;
    std::uint32_t timeStamp;
    std::uint32_t reserved[8];
};

// Called once when a queued frame is done, possibly from a thread of the library's own.
typedef void (*QCam_AsyncCallback)(void* userPtr, std::uint32_t userData, QCam_Err error, std::uint32_t flags);

enum : std::uint32_t {
    kQCamParamGain = 0,
    kQCamParamOffset = 1,
    kQCamParamExposure = 2, // µs; the green exposure in colour-filter format
    kQCamParamBinning = 3,
    kQCamParamHorizontalBinning = 4,
    kQCamParamVerticalBinning = 5,
    kQCamParamReadoutSpeed = 6,
    kQCamParamTriggerType = 7,
    kQCamParamExposureRed = 10,
    kQCamParamExposureBlue = 11,
    kQCamParamImageFormat = 12,
    kQCamParamRoiX = 13,
    kQCamParamRoiY = 14,
    kQCamParamRoiWidth = 15,
    kQCamParamRoiHeight = 16,
    kQCamParamIntensifierGain = 22,
    kQCamParamNormalizedGain = 25,
    kQCamParamCount = 32,
};

enum : std::uint32_t {
    kQCamInfoCameraType = 0,
    kQCamInfoSerialNumber = 1,
    kQCamInfoHardwareVersion = 2,
    kQCamInfoFirmwareVersion = 3,
    kQCamInfoSensor = 4,
    kQCamInfoBitDepth = 5,
    kQCamInfoSensorKind = 11, // 0 monochrome, 1 Bayer colour
    kQCamInfoSensorWidth = 12,
    kQCamInfoSensorHeight = 13,
    kQCamInfoSoftwareTrigger = 16,
};

enum : std::uint32_t {
    kQCamFormatMono8 = 2,
    kQCamFormatMono16 = 3,
    kQCamFormatBayer8 = 4,
    kQCamFormatBayer16 = 5,
    kQCamFormatXRGB32 = 9,
    kQCamFormatRGB48 = 10,
};

enum : std::uint32_t { kQCamTriggerFreerun = 0, kQCamTriggerSoftware = 5 };
enum : std::uint32_t { kQCamBayerAverage4 = 4 };

typedef QCam_Err (*QCam_LoadDriverProc)();
typedef void (*QCam_ReleaseDriverProc)();
typedef QCam_Err (*QCam_LibVersionProc)(std::uint16_t* major, std::uint16_t* minor, std::uint16_t* build);
typedef QCam_Err (*QCam_ListCamerasProc)(QCam_CamListItem* list, std::uint32_t* count);
typedef QCam_Err (*QCam_OpenCameraProc)(std::uint32_t cameraId, QCam_Handle* handle);
typedef QCam_Err (*QCam_CloseCameraProc)(QCam_Handle handle);
typedef QCam_Err (*QCam_ReadDefaultSettingsProc)(QCam_Handle handle, QCam_Settings* settings);
typedef QCam_Err (*QCam_GetInfoProc)(QCam_Handle handle, std::uint32_t item, std::uint32_t* value);
typedef QCam_Err (*QCam_GetParamProc)(QCam_Settings* settings, std::uint32_t param, std::uint32_t* value);
typedef QCam_Err (*QCam_SetParamProc)(QCam_Settings* settings, std::uint32_t param, std::uint32_t value);
typedef QCam_Err (*QCam_GetParamS32Proc)(QCam_Settings* settings, std::uint32_t param, std::int32_t* value);
typedef QCam_Err (*QCam_IsParamSupportedProc)(QCam_Handle handle, std::uint32_t param);
typedef QCam_Err (*QCam_IsSparseTableProc)(QCam_Settings* settings, std::uint32_t param);
typedef QCam_Err (*QCam_GetParamSparseTableProc)(
    QCam_Settings* settings, std::uint32_t param, std::uint32_t* table, std::int32_t* count);
typedef QCam_Err (*QCam_SettingsProc)(QCam_Handle handle, QCam_Settings* settings);
typedef QCam_Err (*QCam_SetStreamingProc)(QCam_Handle handle, std::uint32_t on);
typedef QCam_Err (*QCam_QueueFrameProc)(QCam_Handle handle, QCam_Frame* frame, QCam_AsyncCallback callback,
    std::uint32_t flags, void* userPtr, std::uint32_t userData);
typedef QCam_Err (*QCam_HandleProc)(QCam_Handle handle);
typedef QCam_Err (*QCam_BayerToRgbProc)(std::uint32_t algorithm, QCam_Frame* bayer, QCam_Frame* rgb);

} // extern "C"
