#pragma once

// The DCAM camera library's entries as the DCAM grabber calls them, each a stub that finds its entry in "dcamapi"
// on its first call (MCallCFM). The calls are named after the library's own, in a namespace of their own.

#include "cameras/DCAMCamera.h"

namespace dcam {

DCamBool init(void* instance, std::int32_t* count, const char* reserved);
DCamBool uninit(void* instance, const char* reserved);
DCamBool getmodelinfo(std::int32_t index, std::int32_t id, char* text, std::int32_t size);
DCamBool open(HDCAM* camera, std::int32_t index, const char* reserved);
DCamBool close(HDCAM camera);
DCamBool getstring(HDCAM camera, std::int32_t id, char* text, std::int32_t size);
DCamBool getcapability(HDCAM camera, std::uint32_t* capabilities, std::int32_t kind);
DCamBool settriggermode(HDCAM camera, std::int32_t mode);
DCamBool setdatatype(HDCAM camera, std::int32_t type);
DCamBool getdatarange(HDCAM camera, std::int32_t* largest, std::int32_t* smallest);
DCamBool setexposuretime(HDCAM camera, double seconds);
DCamBool getexposuretime(HDCAM camera, double* seconds);
DCamBool setbinning(HDCAM camera, std::int32_t binning);
DCamBool getstatus(HDCAM camera, std::int32_t* status);
std::int32_t getlasterror(HDCAM camera, char* text, std::int32_t size);
DCamBool idle(HDCAM camera);
DCamBool freeframe(HDCAM camera);
DCamBool precapture(HDCAM camera, std::int32_t mode);
DCamBool allocframe(HDCAM camera, std::int32_t frames);
DCamBool getdatasize(HDCAM camera, std::uint32_t* size);
DCamBool capture(HDCAM camera);
DCamBool extended(HDCAM camera, std::uint32_t message, void* block, std::uint32_t size);
DCamBool gettransferinfo(HDCAM camera, std::int32_t* newest, std::int32_t* count);
DCamBool lockdata(HDCAM camera, void** data, std::int32_t* rowBytes, std::int32_t frame);
DCamBool unlockdata(HDCAM camera);

} // namespace dcam
