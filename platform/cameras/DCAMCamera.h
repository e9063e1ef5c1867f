#pragma once

// The DCAM camera library ("dcamapi") as its callers see it: the entries the grabber calls and the parameter
// blocks it passes to dcam_extended. The library is loaded by name at run time; nothing here links against it.
// Every entry that answers a DCamBool answers non-zero when it did its work; dcam_getlasterror then tells why not.

#include <cstdint>

extern "C" {

typedef struct DCamCameraRecord* HDCAM;
typedef std::int32_t DCamBool;

// Messages of dcam_extended.
enum : std::uint32_t { kDCamSetParameter = 0x201, kDCamGetParameter = 0x202, kDCamSoftwareTrigger = 0x400 };

// Parameter ids.
enum : std::uint32_t {
    kDCamParamFeatureInquiry = 0x800001A1,
    kDCamParamSubArrayInquiry = 0x800001A2,
    kDCamParamReadoutTimeInquiry = 0x800001A3,
    kDCamParamScanModeInquiry = 0x800001A4,
    kDCamParamFeature = 0xC00001E1,
    kDCamParamSubArray = 0xC00001E2,
    kDCamParamScanMode = 0xC00001E4
};

// Capability kinds of dcam_getcapability, and the bits they answer.
enum : std::int32_t { kDCamCapFunctions = 0, kDCamCapDataTypes = 1, kDCamCapBitTypes = 2 };
enum : std::uint32_t {
    kDCamCapBinning2 = 0x2,
    kDCamCapBinning4 = 0x4,
    kDCamCapBinning8 = 0x8,
    kDCamCapBinning16 = 0x10,
    kDCamCapBinning32 = 0x20,
    kDCamCapSoftwareTrigger = 0x1000
};
enum : std::int32_t { kDCamData8 = 1, kDCamData16 = 2 };
enum : std::int32_t { kDCamTriggerSoftware = 0x20 };
// Statuses of dcam_getstatus.
enum : std::int32_t { kDCamStatusError = 0, kDCamStatusBusy = 1, kDCamStatusReady = 2, kDCamStatusStable = 3 };
// Strings of dcam_getstring and dcam_getmodelinfo.
enum : std::int32_t {
    kDCamStringBus = 0x04000101,
    kDCamStringCameraId = 0x04000103,
    kDCamStringModel = 0x04000104,
    kDCamStringCameraVersion = 0x04000105,
    kDCamStringDriverVersion = 0x04000106,
    kDCamStringModuleVersion = 0x04000107,
    kDCamStringApiVersion = 0x04000108
};
// Feature flags of a feature block: the value is set (on), or the feature switched off.
enum : std::uint32_t { kDCamFeatureOn = 0x05000002, kDCamFeatureOff = 0x06000002 };
// The capability bit that lets a feature use the standard control.
enum : std::uint32_t { kDCamFeatureStandard = 2 };

struct DCamParamHeader {
    std::int32_t size;
    std::uint32_t id;
    std::uint32_t inFlags;
    std::uint32_t outFlags;
};

struct DCamFeatureInquiry {
    DCamParamHeader header;
    std::int32_t featureId;
    std::uint32_t capabilities;
    float minimum, maximum, step, defaultValue;
    char units[16];
};

struct DCamFeatureBlock {
    DCamParamHeader header;
    std::int32_t featureId;
    std::uint32_t flags;
    float value;
};

struct DCamSubArrayInquiry {
    DCamParamHeader header;
    std::int32_t binning;
    std::int32_t maxWidth, maxHeight;
    std::int32_t horizontalPositionUnit, verticalPositionUnit;
    std::int32_t horizontalSizeUnit, verticalSizeUnit;
};

struct DCamSubArray {
    DCamParamHeader header;
    std::int32_t horizontalPosition, verticalPosition;
    std::int32_t width, height;
};

struct DCamReadoutTimeInquiry {
    DCamParamHeader header;
    double seconds;
};

struct DCamScanModeBlock {
    DCamParamHeader header;
    std::int32_t mode; // the highest one, in the inquiry
};

static_assert(sizeof(DCamFeatureInquiry) == 56);
static_assert(sizeof(DCamFeatureBlock) == 28);
static_assert(sizeof(DCamSubArrayInquiry) == 44);
static_assert(sizeof(DCamSubArray) == 32);
static_assert(sizeof(DCamReadoutTimeInquiry) == 24);
static_assert(sizeof(DCamScanModeBlock) == 20);

typedef DCamBool (*dcam_init_proc)(void* instance, std::int32_t* count, const char* reserved);
typedef DCamBool (*dcam_uninit_proc)(void* instance, const char* reserved);
typedef DCamBool (*dcam_getmodelinfo_proc)(std::int32_t index, std::int32_t id, char* text, std::int32_t size);
typedef DCamBool (*dcam_open_proc)(HDCAM* camera, std::int32_t index, const char* reserved);
typedef DCamBool (*dcam_close_proc)(HDCAM camera);
typedef DCamBool (*dcam_getstring_proc)(HDCAM camera, std::int32_t id, char* text, std::int32_t size);
typedef DCamBool (*dcam_getcapability_proc)(HDCAM camera, std::uint32_t* capabilities, std::int32_t kind);
typedef DCamBool (*dcam_settriggermode_proc)(HDCAM camera, std::int32_t mode);
typedef DCamBool (*dcam_setdatatype_proc)(HDCAM camera, std::int32_t type);
typedef DCamBool (*dcam_getdatarange_proc)(HDCAM camera, std::int32_t* largest, std::int32_t* smallest);
typedef DCamBool (*dcam_setexposuretime_proc)(HDCAM camera, double seconds);
typedef DCamBool (*dcam_getexposuretime_proc)(HDCAM camera, double* seconds);
typedef DCamBool (*dcam_setbinning_proc)(HDCAM camera, std::int32_t binning);
typedef DCamBool (*dcam_getstatus_proc)(HDCAM camera, std::int32_t* status);
typedef std::int32_t (*dcam_getlasterror_proc)(HDCAM camera, char* text, std::int32_t size);
typedef DCamBool (*dcam_idle_proc)(HDCAM camera);
typedef DCamBool (*dcam_freeframe_proc)(HDCAM camera);
typedef DCamBool (*dcam_precapture_proc)(HDCAM camera, std::int32_t mode);
typedef DCamBool (*dcam_allocframe_proc)(HDCAM camera, std::int32_t frames);
// The frame's height in the high 16 bits, its width in the low 16 bits.
typedef DCamBool (*dcam_getdatasize_proc)(HDCAM camera, std::uint32_t* size);
typedef DCamBool (*dcam_capture_proc)(HDCAM camera);
typedef DCamBool (*dcam_extended_proc)(HDCAM camera, std::uint32_t message, void* block, std::uint32_t size);
typedef DCamBool (*dcam_gettransferinfo_proc)(HDCAM camera, std::int32_t* newest, std::int32_t* count);
typedef DCamBool (*dcam_lockdata_proc)(HDCAM camera, void** data, std::int32_t* rowBytes, std::int32_t frame);
typedef DCamBool (*dcam_unlockdata_proc)(HDCAM camera);

} // extern "C"
