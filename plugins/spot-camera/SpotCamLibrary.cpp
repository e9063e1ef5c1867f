// The SpotCam library's entries the SPOT grabber calls, each a stub that finds its entry in "SpotCam" on its first
// call (MCallCFM) and passes its arguments on.

#include "cameras/SpotCamCamera.h"
#include "shared/cameras/MCallCFM.h"

namespace {

// The one place that names the library; the entry names below must match its exports letter for
// letter, which the compiler cannot check.
const char* const kLibrary = "SpotCam";

} // namespace

extern "C" {

int SpotInit(void)
{
    // Being a local static, the entry is built when the function is first called and reused
    // afterwards. Its type is taken from the header's declaration, so a changed signature there
    // shows up here when compiling.
    static const MCallCFM<decltype(::SpotInit)> entry(kLibrary, "SpotInit");
    return entry();
}

int SpotExit(void)
{
    static const MCallCFM<decltype(::SpotExit)> entry(kLibrary, "SpotExit");
    return entry();
}

// The number decides what the record must point to: kSpotImageRect, for one, takes a SpotRect.
int SpotSetValue(short value, void* record)
{
    static const MCallCFM<decltype(::SpotSetValue)> entry(kLibrary, "SpotSetValue");
    return entry(value, record);
}

int SpotGetValue(short value, void* record)
{
    static const MCallCFM<decltype(::SpotGetValue)> entry(kLibrary, "SpotGetValue");
    return entry(value, record);
}

int SpotGetVersionInfo2(SpotVersionInfo* info)
{
    static const MCallCFM<decltype(::SpotGetVersionInfo2)> entry(kLibrary, "SpotGetVersionInfo2");
    return entry(info);
}

int SpotGetCameraAttributes(std::uint32_t* attributes)
{
    static const MCallCFM<decltype(::SpotGetCameraAttributes)> entry(kLibrary, "SpotGetCameraAttributes");
    return entry(attributes);
}

// The user data comes back as the callback's last argument; the grabber's CallbackProc reads its
// own address from it.
int SpotSetCallback(SpotCallback callback, unsigned long userData)
{
    static const MCallCFM<decltype(::SpotSetCallback)> entry(kLibrary, "SpotSetCallback");
    return entry(callback, userData);
}

// Takes the flag's address rather than its value, so a later write to the byte can stop a call
// already running.
int SpotSetAbortFlag(unsigned char* flag)
{
    static const MCallCFM<decltype(::SpotSetAbortFlag)> entry(kLibrary, "SpotSetAbortFlag");
    return entry(flag);
}

int SpotClearStatus(void)
{
    static const MCallCFM<decltype(::SpotClearStatus)> entry(kLibrary, "SpotClearStatus");
    return entry();
}

int SpotComputeWhiteBalance(SpotWhiteBalance* balance)
{
    static const MCallCFM<decltype(::SpotComputeWhiteBalance)> entry(kLibrary, "SpotComputeWhiteBalance");
    return entry(balance);
}

// The grabber passes 24 for colour or the camera's bit depth for grey, and null for the last three
// pointers.
int SpotGetImage(short bitDepth, long rowBytes, short quickPicture, short skipLines, void* buffer, long* red,
    long* green, long* blue)
{
    static const MCallCFM<decltype(::SpotGetImage)> entry(kLibrary, "SpotGetImage");
    return entry(bitDepth, rowBytes, quickPicture, skipLines, buffer, red, green, blue);
}

// Keeps the calling thread until the stream stops, which is why the live thread makes this call.
int SpotGetLiveImages(short computeExposure, short channel, short rotate, short flipHorizontal, short flipVertical,
    void* buffer, long rowBytes)
{
    static const MCallCFM<decltype(::SpotGetLiveImages)> entry(kLibrary, "SpotGetLiveImages");
    return entry(computeExposure, channel, rotate, flipHorizontal, flipVertical, buffer, rowBytes);
}

} // extern "C"
