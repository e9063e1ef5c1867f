/*
 * Forwards plain C++ calls to the camera library's entries of the same names. Each function holds
 * one static Entry, built from the library's name and the entry's name, and passes its arguments
 * and result through unchanged. No stub checks a handle, a pointer or an error code, so that falls
 * to the caller. The compiler checks arguments against the Proc type alone, so type and name
 * string have to be kept in step by hand.
 */
#include "QCamLibrary.h"

#include "shared/cameras/MCallCFM.h"

#include <type_traits>

namespace {

// The Proc types are function pointers, while MCallCFM is given the function type itself, hence
// remove_pointer_t. It is const because a stub calls its entry and never changes it.
template <typename Proc> using Entry = const MCallCFM<std::remove_pointer_t<Proc>>;

const char* const kLibrary = "QCam.framework";

} // namespace

QCam_Err QCam_LoadDriver()
{
    // A local static is built when control first reaches it and then kept, so a function that is
    // never called never builds its entry. The language lets one thread build it while others that
    // arrive meanwhile wait.
    static Entry<QCam_LoadDriverProc> entry(kLibrary, "QCam_LoadDriver");
    return entry();
}

void QCam_ReleaseDriver()
{
    static Entry<QCam_ReleaseDriverProc> entry(kLibrary, "QCam_ReleaseDriver");
    // A void function may return a void expression, so this stub keeps the shape of the others.
    return entry();
}

QCam_Err QCam_LibVersion(std::uint16_t* major, std::uint16_t* minor, std::uint16_t* build)
{
    static Entry<QCam_LibVersionProc> entry(kLibrary, "QCam_LibVersion");
    return entry(major, minor, build);
}

QCam_Err QCam_ListCameras(QCam_CamListItem* list, std::uint32_t* count)
{
    static Entry<QCam_ListCamerasProc> entry(kLibrary, "QCam_ListCameras");
    return entry(list, count);
}

QCam_Err QCam_OpenCamera(std::uint32_t cameraId, QCam_Handle* handle)
{
    static Entry<QCam_OpenCameraProc> entry(kLibrary, "QCam_OpenCamera");
    return entry(cameraId, handle);
}

QCam_Err QCam_CloseCamera(QCam_Handle handle)
{
    static Entry<QCam_CloseCameraProc> entry(kLibrary, "QCam_CloseCamera");
    return entry(handle);
}

QCam_Err QCam_ReadDefaultSettings(QCam_Handle handle, QCam_Settings* settings)
{
    static Entry<QCam_ReadDefaultSettingsProc> entry(kLibrary, "QCam_ReadDefaultSettings");
    return entry(handle, settings);
}

QCam_Err QCam_GetInfo(QCam_Handle handle, std::uint32_t item, std::uint32_t* value)
{
    static Entry<QCam_GetInfoProc> entry(kLibrary, "QCam_GetInfo");
    return entry(handle, item, value);
}

QCam_Err QCam_GetParam(QCam_Settings* settings, std::uint32_t param, std::uint32_t* value)
{
    static Entry<QCam_GetParamProc> entry(kLibrary, "QCam_GetParam");
    return entry(settings, param, value);
}

QCam_Err QCam_SetParam(QCam_Settings* settings, std::uint32_t param, std::uint32_t value)
{
    static Entry<QCam_SetParamProc> entry(kLibrary, "QCam_SetParam");
    return entry(settings, param, value);
}

QCam_Err QCam_GetParamMin(QCam_Settings* settings, std::uint32_t param, std::uint32_t* value)
{
    // Least, largest and current value share one signature, so QCam_GetParamProc serves for the
    // three and the name string alone decides which is read. A slip in the string would still
    // compile.
    static Entry<QCam_GetParamProc> entry(kLibrary, "QCam_GetParamMin");
    return entry(settings, param, value);
}

QCam_Err QCam_GetParamMax(QCam_Settings* settings, std::uint32_t param, std::uint32_t* value)
{
    static Entry<QCam_GetParamProc> entry(kLibrary, "QCam_GetParamMax");
    return entry(settings, param, value);
}

QCam_Err QCam_GetParamS32(QCam_Settings* settings, std::uint32_t param, std::int32_t* value)
{
    static Entry<QCam_GetParamS32Proc> entry(kLibrary, "QCam_GetParamS32");
    return entry(settings, param, value);
}

QCam_Err QCam_GetParamS32Min(QCam_Settings* settings, std::uint32_t param, std::int32_t* value)
{
    // The signed readers share QCam_GetParamS32Proc in the same way; it differs from the unsigned
    // type in the pointer through which the value comes back.
    static Entry<QCam_GetParamS32Proc> entry(kLibrary, "QCam_GetParamS32Min");
    return entry(settings, param, value);
}

QCam_Err QCam_GetParamS32Max(QCam_Settings* settings, std::uint32_t param, std::int32_t* value)
{
    static Entry<QCam_GetParamS32Proc> entry(kLibrary, "QCam_GetParamS32Max");
    return entry(settings, param, value);
}

QCam_Err QCam_IsParamSupported(QCam_Handle handle, std::uint32_t param)
{
    static Entry<QCam_IsParamSupportedProc> entry(kLibrary, "QCam_IsParamSupported");
    return entry(handle, param);
}

QCam_Err QCam_IsParamS32Supported(QCam_Handle handle, std::uint32_t param)
{
    static Entry<QCam_IsParamSupportedProc> entry(kLibrary, "QCam_IsParamS32Supported");
    return entry(handle, param);
}

QCam_Err QCam_IsSparseTable(QCam_Settings* settings, std::uint32_t param)
{
    static Entry<QCam_IsSparseTableProc> entry(kLibrary, "QCam_IsSparseTable");
    return entry(settings, param);
}

QCam_Err QCam_GetParamSparseTable(
    QCam_Settings* settings, std::uint32_t param, std::uint32_t* table, std::int32_t* count)
{
    // Here count points to a signed 32-bit number, whereas QCam_ListCameras takes an unsigned one,
    // so the two Proc types cannot stand in for each other.
    static Entry<QCam_GetParamSparseTableProc> entry(kLibrary, "QCam_GetParamSparseTable");
    return entry(settings, param, table, count);
}

QCam_Err QCam_PreflightSettings(QCam_Handle handle, QCam_Settings* settings)
{
    // Checking settings and sending them take the same arguments and share QCam_SettingsProc.
    static Entry<QCam_SettingsProc> entry(kLibrary, "QCam_PreflightSettings");
    return entry(handle, settings);
}

QCam_Err QCam_SendSettingsToCam(QCam_Handle handle, QCam_Settings* settings)
{
    static Entry<QCam_SettingsProc> entry(kLibrary, "QCam_SendSettingsToCam");
    return entry(handle, settings);
}

QCam_Err QCam_SetStreaming(QCam_Handle handle, std::uint32_t on)
{
    static Entry<QCam_SetStreamingProc> entry(kLibrary, "QCam_SetStreaming");
    return entry(handle, on);
}

QCam_Err QCam_QueueFrame(QCam_Handle handle, QCam_Frame* frame, QCam_AsyncCallback callback, std::uint32_t flags,
    void* userPtr, std::uint32_t userData)
{
    // The addresses of the frame and of userPtr are handed on as they are. As completion is
    // reported through a callback, the caller must keep both alive after this function has
    // returned.
    static Entry<QCam_QueueFrameProc> entry(kLibrary, "QCam_QueueFrame");
    return entry(handle, frame, callback, flags, userPtr, userData);
}

QCam_Err QCam_Trigger(QCam_Handle handle)
{
    // QCam_HandleProc fits this entry and QCam_Abort, as both take nothing but the handle.
    static Entry<QCam_HandleProc> entry(kLibrary, "QCam_Trigger");
    return entry(handle);
}

QCam_Err QCam_Abort(QCam_Handle handle)
{
    static Entry<QCam_HandleProc> entry(kLibrary, "QCam_Abort");
    return entry(handle);
}

QCam_Err QCam_BayerToRgb(std::uint32_t algorithm, QCam_Frame* bayer, QCam_Frame* rgb)
{
    static Entry<QCam_BayerToRgbProc> entry(kLibrary, "QCam_BayerToRgb");
    return entry(algorithm, bayer, rgb);
}
