// The AxioCam library's entries the AxioCam grabber calls, each a stub that finds its entry in "Axiocamlib" on its
// first call (MCallCFM) and passes its arguments on.

#include "cameras/AxioCamCamera.h"
#include "shared/cameras/MCallCFM.h"

namespace {

// Every stub looks its entry up in the library of this name, so a change here moves all of them
// together.
const char* const kLibrary = "Axiocamlib";

} // namespace

extern "C" {

// The pattern of all the stubs: a function-local static is built on the first call only, so the
// look-up happens once and an entry nobody calls is never looked up.
long McamInit(void)
{
    // decltype takes the signature from the declaration without calling the stub, so the types
    // follow the header. The quoted name is not checked by the compiler and must be kept in step
    // by hand.
    static const MCallCFM<decltype(::McamInit)> entry(kLibrary, "McamInit");
    return entry();
}

// The grabber calls this in its destructor, and in its constructor when a step after McamInit
// fails.
long McamClose(void)
{
    static const MCallCFM<decltype(::McamClose)> entry(kLibrary, "McamClose");
    return entry();
}

long McamInfo(McamInfoRecord* info)
{
    static const MCallCFM<decltype(::McamInfo)> entry(kLibrary, "McamInfo");
    return entry(info);
}

// The count bounds the index of McamGetResolutionValues, which the grabber runs from 0 to count -
// 1.
long McamGetNumberOfResolutions(void)
{
    static const MCallCFM<decltype(::McamGetNumberOfResolutions)> entry(kLibrary, "McamGetNumberOfResolutions");
    return entry();
}

// The result is an error code, 0 for success; the sizes and the scan mode come back through the
// pointers.
long McamGetResolutionValues(long index, long* width, long* height, long* scanMode)
{
    static const MCallCFM<decltype(::McamGetResolutionValues)> entry(kLibrary, "McamGetResolutionValues");
    return entry(index, width, height, scanMode);
}

long McamSetResolution(long index)
{
    static const MCallCFM<decltype(::McamSetResolution)> entry(kLibrary, "McamSetResolution");
    return entry(index);
}

// Gives the zero-based index itself, so there is no error code here for FailAxioErr to test.
long McamGetCurrentResolution(void)
{
    static const MCallCFM<decltype(::McamGetCurrentResolution)> entry(kLibrary, "McamGetCurrentResolution");
    return entry();
}

// Nonzero means the depth can be had. The grabber asks again after each change of resolution, as
// the answer may differ.
long McamHasBitsPerPixel(long bits)
{
    static const MCallCFM<decltype(::McamHasBitsPerPixel)> entry(kLibrary, "McamHasBitsPerPixel");
    return entry(bits);
}

long McamSetBitsPerPixel(long bits)
{
    static const MCallCFM<decltype(::McamSetBitsPerPixel)> entry(kLibrary, "McamSetBitsPerPixel");
    return entry(bits);
}

long McamGetCurrentBitsPerPixel(void)
{
    static const MCallCFM<decltype(::McamGetCurrentBitsPerPixel)> entry(kLibrary, "McamGetCurrentBitsPerPixel");
    return entry();
}

// Takes the factor itself, and the grabber's binning menu relies on this: item 2 asks for factor
// 2.
long McamHasBinning(long factor)
{
    static const MCallCFM<decltype(::McamHasBinning)> entry(kLibrary, "McamHasBinning");
    return entry(factor);
}

long McamSetBinning(long factor)
{
    static const MCallCFM<decltype(::McamSetBinning)> entry(kLibrary, "McamSetBinning");
    return entry(factor);
}

long McamGetCurrentBinning(void)
{
    static const MCallCFM<decltype(::McamGetCurrentBinning)> entry(kLibrary, "McamGetCurrentBinning");
    return entry();
}

// Takes microseconds while the grabber's controls count milliseconds, so 20 ms has to arrive as
// 20000.
long McamSetExposure(long microseconds)
{
    static const MCallCFM<decltype(::McamSetExposure)> entry(kLibrary, "McamSetExposure");
    return entry(microseconds);
}

long McamGetCurrentExposure(void)
{
    static const MCallCFM<decltype(::McamGetCurrentExposure)> entry(kLibrary, "McamGetCurrentExposure");
    return entry();
}

// The limits are in microseconds too; the grabber converts them before it sets the ends of its
// exposure control.
long McamGetExposureRange(long* minimum, long* maximum, long* step)
{
    static const MCallCFM<decltype(::McamGetExposureRange)> entry(kLibrary, "McamGetExposureRange");
    return entry(minimum, maximum, step);
}

long McamEnableSharpener(long on)
{
    static const MCallCFM<decltype(::McamEnableSharpener)> entry(kLibrary, "McamEnableSharpener");
    return entry(on);
}

long McamIsSharpenerEnabled(void)
{
    static const MCallCFM<decltype(::McamIsSharpenerEnabled)> entry(kLibrary, "McamIsSharpenerEnabled");
    return entry();
}

// The callback has no parameter for a context, which is why the grabber reaches its object through
// a static pointer.
long McamCalculateBlackRef(McamProgressCallback progress)
{
    static const MCallCFM<decltype(::McamCalculateBlackRef)> entry(kLibrary, "McamCalculateBlackRef");
    return entry(progress);
}

// The grabber calls this only once McamCalculateBlackRef has succeeded.
long McamSetBlackRef(long on)
{
    static const MCallCFM<decltype(::McamSetBlackRef)> entry(kLibrary, "McamSetBlackRef");
    return entry(on);
}

long McamHasFrame(void)
{
    static const MCallCFM<decltype(::McamHasFrame)> entry(kLibrary, "McamHasFrame");
    return entry();
}

long McamGetCurrentFrameSize(McamRect* frame)
{
    static const MCallCFM<decltype(::McamGetCurrentFrameSize)> entry(kLibrary, "McamGetCurrentFrameSize");
    return entry(frame);
}

long McamSetFrameSize(const McamRect* frame)
{
    static const MCallCFM<decltype(::McamSetFrameSize)> entry(kLibrary, "McamSetFrameSize");
    return entry(frame);
}

long McamAcquisition(unsigned short* buffer, long bytes, McamAcquisitionCallback callback)
{
    static const MCallCFM<decltype(::McamAcquisition)> entry(kLibrary, "McamAcquisition");
    return entry(buffer, bytes, callback);
}

long McamHasFastAcquisition(void)
{
    static const MCallCFM<decltype(::McamHasFastAcquisition)> entry(kLibrary, "McamHasFastAcquisition");
    return entry();
}

long McamStartFastAcquisition(unsigned short* buffer)
{
    static const MCallCFM<decltype(::McamStartFastAcquisition)> entry(kLibrary, "McamStartFastAcquisition");
    return entry(buffer);
}

long McamIsFastAcquisitionReady(unsigned short* buffer, long bytes, long keepRunning)
{
    static const MCallCFM<decltype(::McamIsFastAcquisitionReady)> entry(kLibrary, "McamIsFastAcquisitionReady");
    return entry(buffer, bytes, keepRunning);
}

long McamAbortFastAcquisition(void)
{
    static const MCallCFM<decltype(::McamAbortFastAcquisition)> entry(kLibrary, "McamAbortFastAcquisition");
    return entry();
}

} // extern "C"
