#pragma once

// The DFC camera library ("LeicaDFC.lib") as its callers see it: the entries and the acquisition and camera
// records. The library is loaded by name at run time; nothing here links against it.
//
// The acquisition record holds an address; where addresses take 8 bytes it widens with it (it lives only in
// memory). The camera record keeps the vendor's 624 bytes.

#include <cstdint>

extern "C" {

struct DFCRect {
    std::int16_t top, left, bottom, right;
};

// Option bits of DFCParams::flags.
enum : std::uint32_t { kDFCPartialROI = 0x4, kDFCColour8Bit = 0x100, kDFCPacked32 = 0x800 };

struct DFCParams {
    std::int32_t mode;
    std::uint32_t flags;
    DFCRect roi;
    void* imageData;
    std::int32_t rowBytes; // 0: rows packed
    std::int32_t offset;
    std::int32_t gain;
    std::uint32_t exposure;
    std::int32_t components;
    std::int32_t bitsPerComponent;
    std::int32_t binning;
    std::int32_t reserved;
};

enum : int { kDFCListSize = 32 };

struct DFCInfo {
    std::uint8_t reserved1[24];
    std::int32_t minOffset;
    std::int32_t maxGain; // 0: no gain control
    std::int32_t minGain;
    std::int32_t maxExposure;
    std::int32_t reserved2;
    std::int32_t modes[kDFCListSize]; // each list ends with 0
    std::int32_t binnings[kDFCListSize];
    std::int32_t components[kDFCListSize];
    std::int32_t depths[kDFCListSize];
    std::uint8_t reserved3[4];
    char name[64];
};
static_assert(sizeof(DFCInfo) == 624);

// The entries; every status is 0 for success.
typedef std::int32_t (*DFCGetBoundsProc)(const DFCParams* params, std::int32_t* width, std::int32_t* height,
    std::int32_t* components, std::int32_t* bytesPerComponent);
typedef std::int32_t (*DFCAcquireAsyncProc)(const DFCParams* params);
typedef std::int32_t (*DFCCloseProc)();
typedef std::int32_t (*DFCOpenProc)();
typedef std::int32_t (*DFCGetInfoProc)(DFCInfo* info);
typedef std::int32_t (*DFCGetAPIVersionProc)();
typedef std::int32_t (*DFCValidateROIProc)(DFCParams* params);
typedef DFCGetBoundsProc DFCGetFullBoundsProc;
typedef std::int32_t (*DFCGetScanSizeProc)(const DFCParams* params, std::int32_t* width, std::int32_t* height);
typedef double (*DFCGetExposureTimeMillisecondsProc)(std::uint32_t value);
typedef std::uint32_t (*DFCGetExposureTimeValueProc)(double milliseconds);
typedef std::int32_t (*DFCAcquireAbortProc)(const DFCParams* params);
typedef std::int32_t (*DFCAcquireDoneProc)(const DFCParams* params, unsigned char* done);
typedef std::int32_t (*DFCGetColorInfoProc)(
    std::int32_t mode, std::int32_t binning, std::int32_t* components, std::int32_t* depths);
typedef unsigned char (*DFCIsInListProc)(std::int32_t value, const std::int32_t* list);
typedef std::int32_t (*DFCGetMaxFromListProc)(const std::int32_t* list);
typedef std::int32_t (*DFCSetWhiteBalanceProc)(double red, double green, double blue);

} // extern "C"
