#pragma once

// The DFC camera library's entries as the DC300 grabber calls them, each a stub that finds its entry in
// "LeicaDFC.lib" on its first call (MCallCFM).

#include "cameras/DFCCamera.h"

std::int32_t DFCGetBounds(const DFCParams* params, std::int32_t* width, std::int32_t* height,
    std::int32_t* components, std::int32_t* bytesPerComponent);
std::int32_t DFCAcquireAsync(const DFCParams* params);
std::int32_t DFCClose();
std::int32_t DFCOpen();
std::int32_t DFCGetInfo(DFCInfo* info);
std::int32_t DFCGetAPIVersion();
std::int32_t DFCValidateROI(DFCParams* params);
std::int32_t DFCGetFullBounds(const DFCParams* params, std::int32_t* width, std::int32_t* height,
    std::int32_t* components, std::int32_t* bytesPerComponent);
std::int32_t DFCGetScanSize(const DFCParams* params, std::int32_t* width, std::int32_t* height);
double DFCGetExposureTimeMilliseconds(std::uint32_t value);
std::uint32_t DFCGetExposureTimeValue(double milliseconds);
std::int32_t DFCAcquireAbort(const DFCParams* params);
std::int32_t DFCAcquireDone(const DFCParams* params, unsigned char* done);
std::int32_t DFCGetColorInfo(std::int32_t mode, std::int32_t binning, std::int32_t* components, std::int32_t* depths);
unsigned char DFCIsInList(std::int32_t value, const std::int32_t* list);
std::int32_t DFCGetMaxFromList(const std::int32_t* list);
std::int32_t DFCSetWhiteBalance(double red, double green, double blue);
