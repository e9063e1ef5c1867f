/*
 * Forwards the DFC calls to a camera library found at run time, so callers use ordinary functions
 * and hold no pointers of their own. Each function keeps one static entry object, made on its
 * first call from the library key and the entry's name, and hands its arguments and the result
 * straight through. Call order and status codes are the caller's concern, but a library or entry
 * that cannot be found raises a Failure instead of returning a status.
 */
#include "shared/cameras/DFCLibrary.h"

#include "shared/cameras/MCallCFM.h"

#include <type_traits>

namespace {

// MCallCFM is given the function type, so the pointer is stripped from the Proc type. The compiler
// checks arguments against Proc alone; nothing ties Proc to the name string beside it, so the two
// must be changed together.
template <typename Proc>
using Entry = const MCallCFM<std::remove_pointer_t<Proc>>;

// A lookup key, not a file name: MCallCFM.cpp maps this exact text to the shared library files,
// and an unlisted key would itself be tried as the file name.
const char* const kLibrary = "LeicaDFC.lib";

} // namespace

std::int32_t DFCGetBounds(const DFCParams* params, std::int32_t* width, std::int32_t* height,
    std::int32_t* components, std::int32_t* bytesPerComponent)
{
    static Entry<DFCGetBoundsProc> entry(kLibrary, "DFCGetBounds");
    return entry(params, width, height, components, bytesPerComponent);
}

std::int32_t DFCAcquireAsync(const DFCParams* params)
{
    static Entry<DFCAcquireAsyncProc> entry(kLibrary, "DFCAcquireAsync");
    return entry(params);
}

std::int32_t DFCClose()
{
    static Entry<DFCCloseProc> entry(kLibrary, "DFCClose");
    return entry();
}

std::int32_t DFCOpen()
{
    static Entry<DFCOpenProc> entry(kLibrary, "DFCOpen");
    return entry();
}

std::int32_t DFCGetInfo(DFCInfo* info)
{
    static Entry<DFCGetInfoProc> entry(kLibrary, "DFCGetInfo");
    return entry(info);
}

std::int32_t DFCGetAPIVersion()
{
    static Entry<DFCGetAPIVersionProc> entry(kLibrary, "DFCGetAPIVersion");
    return entry();
}

// Takes params without const, unlike the other calls here that pass them, so the caller's record
// may come back changed.
std::int32_t DFCValidateROI(DFCParams* params)
{
    static Entry<DFCValidateROIProc> entry(kLibrary, "DFCValidateROI");
    return entry(params);
}

std::int32_t DFCGetFullBounds(const DFCParams* params, std::int32_t* width, std::int32_t* height,
    std::int32_t* components, std::int32_t* bytesPerComponent)
{
    static Entry<DFCGetFullBoundsProc> entry(kLibrary, "DFCGetFullBounds");
    return entry(params, width, height, components, bytesPerComponent);
}

std::int32_t DFCGetScanSize(const DFCParams* params, std::int32_t* width, std::int32_t* height)
{
    static Entry<DFCGetScanSizeProc> entry(kLibrary, "DFCGetScanSize");
    return entry(params, width, height);
}

double DFCGetExposureTimeMilliseconds(std::uint32_t value)
{
    static Entry<DFCGetExposureTimeMillisecondsProc> entry(kLibrary, "DFCGetExposureTimeMilliseconds");
    return entry(value);
}

std::uint32_t DFCGetExposureTimeValue(double milliseconds)
{
    static Entry<DFCGetExposureTimeValueProc> entry(kLibrary, "DFCGetExposureTimeValue");
    return entry(milliseconds);
}

std::int32_t DFCAcquireAbort(const DFCParams* params)
{
    static Entry<DFCAcquireAbortProc> entry(kLibrary, "DFCAcquireAbort");
    return entry(params);
}

std::int32_t DFCAcquireDone(const DFCParams* params, unsigned char* done)
{
    static Entry<DFCAcquireDoneProc> entry(kLibrary, "DFCAcquireDone");
    return entry(params, done);
}

std::int32_t DFCGetColorInfo(std::int32_t mode, std::int32_t binning, std::int32_t* components, std::int32_t* depths)
{
    static Entry<DFCGetColorInfoProc> entry(kLibrary, "DFCGetColorInfo");
    return entry(mode, binning, components, depths);
}

unsigned char DFCIsInList(std::int32_t value, const std::int32_t* list)
{
    static Entry<DFCIsInListProc> entry(kLibrary, "DFCIsInList");
    return entry(value, list);
}

// No length goes with the list, here or in DFCIsInList, so the library alone decides where it
// ends.
std::int32_t DFCGetMaxFromList(const std::int32_t* list)
{
    static Entry<DFCGetMaxFromListProc> entry(kLibrary, "DFCGetMaxFromList");
    return entry(list);
}

std::int32_t DFCSetWhiteBalance(double red, double green, double blue)
{
    static Entry<DFCSetWhiteBalanceProc> entry(kLibrary, "DFCSetWhiteBalance");
    return entry(red, green, blue);
}
