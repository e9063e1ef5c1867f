/*
 * Gives the grabber typed functions for driver, camera, settings, frames and Bayer conversion.
 * Results come back as a QCam_Err, except from QCam_ReleaseDriver, which returns nothing.
 * Parameters are read and changed in a QCam_Settings block of the caller's, and the block goes to
 * a camera in a separate call.
 */
#pragma once

// The QCam camera library's entries as the QCam grabber calls them, each a stub that finds its entry in
// "QCam.framework" on its first call (MCallCFM).

#include "cameras/QCamCamera.h"

// A load is to be matched by one QCam_ReleaseDriver, also when what follows it fails.
QCam_Err QCam_LoadDriver();
void QCam_ReleaseDriver();
QCam_Err QCam_LibVersion(std::uint16_t* major, std::uint16_t* minor, std::uint16_t* build);
QCam_Err QCam_ListCameras(QCam_CamListItem* list, std::uint32_t* count);
QCam_Err QCam_OpenCamera(std::uint32_t cameraId, QCam_Handle* handle);
QCam_Err QCam_CloseCamera(QCam_Handle handle);
QCam_Err QCam_ReadDefaultSettings(QCam_Handle handle, QCam_Settings* settings);
QCam_Err QCam_GetInfo(QCam_Handle handle, std::uint32_t item, std::uint32_t* value);
QCam_Err QCam_GetParam(QCam_Settings* settings, std::uint32_t param, std::uint32_t* value);
// It takes no handle and so changes only the block; the camera gets the value with
// QCam_SendSettingsToCam.
QCam_Err QCam_SetParam(QCam_Settings* settings, std::uint32_t param, std::uint32_t value);
QCam_Err QCam_GetParamMin(QCam_Settings* settings, std::uint32_t param, std::uint32_t* value);
QCam_Err QCam_GetParamMax(QCam_Settings* settings, std::uint32_t param, std::uint32_t* value);
QCam_Err QCam_GetParamS32(QCam_Settings* settings, std::uint32_t param, std::int32_t* value);
QCam_Err QCam_GetParamS32Min(QCam_Settings* settings, std::uint32_t param, std::int32_t* value);
QCam_Err QCam_GetParamS32Max(QCam_Settings* settings, std::uint32_t param, std::int32_t* value);
QCam_Err QCam_IsParamSupported(QCam_Handle handle, std::uint32_t param);
// Signed parameters have their own question, as they have their own readers.
QCam_Err QCam_IsParamS32Supported(QCam_Handle handle, std::uint32_t param);
QCam_Err QCam_IsSparseTable(QCam_Settings* settings, std::uint32_t param);
QCam_Err QCam_GetParamSparseTable(
    QCam_Settings* settings, std::uint32_t param, std::uint32_t* table, std::int32_t* count);
QCam_Err QCam_PreflightSettings(QCam_Handle handle, QCam_Settings* settings);
QCam_Err QCam_SendSettingsToCam(QCam_Handle handle, QCam_Settings* settings);
QCam_Err QCam_SetStreaming(QCam_Handle handle, std::uint32_t on);
QCam_Err QCam_QueueFrame(QCam_Handle handle, QCam_Frame* frame, QCam_AsyncCallback callback, std::uint32_t flags,
    void* userPtr, std::uint32_t userData);
QCam_Err QCam_Trigger(QCam_Handle handle);
QCam_Err QCam_Abort(QCam_Handle handle);
QCam_Err QCam_BayerToRgb(std::uint32_t algorithm, QCam_Frame* bayer, QCam_Frame* rgb);
