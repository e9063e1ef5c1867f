/*
 * Forwards calls to the DCAM library without linking to it. Each function holds a static MCallCFM
 * object, built from the library name and the entry's name when the function is first called and
 * reused afterwards. Arguments and results pass through unchanged, with no checks and no state
 * kept here, so handles, buffers and the order of calls are the caller's concern. To add an entry,
 * repeat the pattern with its own procedure type and name, and declare it in the header.
 */
#include "DCamLibrary.h"

#include "shared/cameras/MCallCFM.h"

#include <type_traits>

namespace {

// Shared by all the stubs, so they cannot end up bound to different libraries.
const char* const kLibrary = "dcamapi";

} // namespace

namespace dcam {

DCamBool init(void* instance, std::int32_t* count, const char* reserved)
{
    // The procedure types are function pointers, while MCallCFM is given the bare function type,
    // hence remove_pointer_t. The compiler checks the arguments against that type but cannot tell
    // whether the name in quotes belongs to it, so the two must be changed together.
    static const MCallCFM<std::remove_pointer_t<dcam_init_proc>> entry(kLibrary, "dcam_init");
    return entry(instance, count, reserved);
}

DCamBool uninit(void* instance, const char* reserved)
{
    static const MCallCFM<std::remove_pointer_t<dcam_uninit_proc>> entry(kLibrary, "dcam_uninit");
    return entry(instance, reserved);
}

// Takes a camera's index and no handle, so it can be called for a camera that has not been opened.
DCamBool getmodelinfo(std::int32_t index, std::int32_t id, char* text, std::int32_t size)
{
    static const MCallCFM<std::remove_pointer_t<dcam_getmodelinfo_proc>> entry(kLibrary, "dcam_getmodelinfo");
    return entry(index, id, text, size);
}

// The handle comes back through the first argument; it is what the stubs taking an HDCAM expect.
DCamBool open(HDCAM* camera, std::int32_t index, const char* reserved)
{
    static const MCallCFM<std::remove_pointer_t<dcam_open_proc>> entry(kLibrary, "dcam_open");
    return entry(camera, index, reserved);
}

DCamBool close(HDCAM camera)
{
    static const MCallCFM<std::remove_pointer_t<dcam_close_proc>> entry(kLibrary, "dcam_close");
    return entry(camera);
}

DCamBool getstring(HDCAM camera, std::int32_t id, char* text, std::int32_t size)
{
    static const MCallCFM<std::remove_pointer_t<dcam_getstring_proc>> entry(kLibrary, "dcam_getstring");
    return entry(camera, id, text, size);
}

DCamBool getcapability(HDCAM camera, std::uint32_t* capabilities, std::int32_t kind)
{
    static const MCallCFM<std::remove_pointer_t<dcam_getcapability_proc>> entry(kLibrary, "dcam_getcapability");
    return entry(camera, capabilities, kind);
}

DCamBool settriggermode(HDCAM camera, std::int32_t mode)
{
    static const MCallCFM<std::remove_pointer_t<dcam_settriggermode_proc>> entry(kLibrary, "dcam_settriggermode");
    return entry(camera, mode);
}

DCamBool setdatatype(HDCAM camera, std::int32_t type)
{
    static const MCallCFM<std::remove_pointer_t<dcam_setdatatype_proc>> entry(kLibrary, "dcam_setdatatype");
    return entry(camera, type);
}

// The largest value comes first. Both pointers have the same type, so swapping them would compile
// and silently reverse the range.
DCamBool getdatarange(HDCAM camera, std::int32_t* largest, std::int32_t* smallest)
{
    static const MCallCFM<std::remove_pointer_t<dcam_getdatarange_proc>> entry(kLibrary, "dcam_getdatarange");
    return entry(camera, largest, smallest);
}

// In seconds, unlike the exposure control, which counts milliseconds: 250 there is 0.25 here.
DCamBool setexposuretime(HDCAM camera, double seconds)
{
    static const MCallCFM<std::remove_pointer_t<dcam_setexposuretime_proc>> entry(kLibrary, "dcam_setexposuretime");
    return entry(camera, seconds);
}

DCamBool getexposuretime(HDCAM camera, double* seconds)
{
    static const MCallCFM<std::remove_pointer_t<dcam_getexposuretime_proc>> entry(kLibrary, "dcam_getexposuretime");
    return entry(camera, seconds);
}

DCamBool setbinning(HDCAM camera, std::int32_t binning)
{
    static const MCallCFM<std::remove_pointer_t<dcam_setbinning_proc>> entry(kLibrary, "dcam_setbinning");
    return entry(camera, binning);
}

DCamBool getstatus(HDCAM camera, std::int32_t* status)
{
    static const MCallCFM<std::remove_pointer_t<dcam_getstatus_proc>> entry(kLibrary, "dcam_getstatus");
    return entry(camera, status);
}

// Returns a number and not a DCamBool like the other stubs, so the result must not be tested as
// success or failure.
std::int32_t getlasterror(HDCAM camera, char* text, std::int32_t size)
{
    static const MCallCFM<std::remove_pointer_t<dcam_getlasterror_proc>> entry(kLibrary, "dcam_getlasterror");
    return entry(camera, text, size);
}

DCamBool idle(HDCAM camera)
{
    static const MCallCFM<std::remove_pointer_t<dcam_idle_proc>> entry(kLibrary, "dcam_idle");
    return entry(camera);
}

DCamBool freeframe(HDCAM camera)
{
    static const MCallCFM<std::remove_pointer_t<dcam_freeframe_proc>> entry(kLibrary, "dcam_freeframe");
    return entry(camera);
}

DCamBool precapture(HDCAM camera, std::int32_t mode)
{
    static const MCallCFM<std::remove_pointer_t<dcam_precapture_proc>> entry(kLibrary, "dcam_precapture");
    return entry(camera, mode);
}

DCamBool allocframe(HDCAM camera, std::int32_t frames)
{
    static const MCallCFM<std::remove_pointer_t<dcam_allocframe_proc>> entry(kLibrary, "dcam_allocframe");
    return entry(camera, frames);
}

DCamBool getdatasize(HDCAM camera, std::uint32_t* size)
{
    static const MCallCFM<std::remove_pointer_t<dcam_getdatasize_proc>> entry(kLibrary, "dcam_getdatasize");
    return entry(camera, size);
}

DCamBool capture(HDCAM camera)
{
    static const MCallCFM<std::remove_pointer_t<dcam_capture_proc>> entry(kLibrary, "dcam_capture");
    return entry(camera);
}

// The block is untyped, so the compiler cannot check that it suits the message. The caller must
// pass the structure that belongs to the message, with its size.
DCamBool extended(HDCAM camera, std::uint32_t message, void* block, std::uint32_t size)
{
    static const MCallCFM<std::remove_pointer_t<dcam_extended_proc>> entry(kLibrary, "dcam_extended");
    return entry(camera, message, block, size);
}

// The newest frame's index precedes the count; as with getdatarange, a swap would go unnoticed by
// the compiler.
DCamBool gettransferinfo(HDCAM camera, std::int32_t* newest, std::int32_t* count)
{
    static const MCallCFM<std::remove_pointer_t<dcam_gettransferinfo_proc>> entry(kLibrary, "dcam_gettransferinfo");
    return entry(camera, newest, count);
}

// Hands back the address of the frame's data and the length of a row in bytes, so step from row to
// row by rowBytes and not by the image width. Balance it with unlockdata, which names just the
// camera and no frame.
DCamBool lockdata(HDCAM camera, void** data, std::int32_t* rowBytes, std::int32_t frame)
{
    static const MCallCFM<std::remove_pointer_t<dcam_lockdata_proc>> entry(kLibrary, "dcam_lockdata");
    return entry(camera, data, rowBytes, frame);
}

DCamBool unlockdata(HDCAM camera)
{
    static const MCallCFM<std::remove_pointer_t<dcam_unlockdata_proc>> entry(kLibrary, "dcam_unlockdata");
    return entry(camera);
}

} // namespace dcam
