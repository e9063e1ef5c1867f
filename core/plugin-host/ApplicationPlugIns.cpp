/*
 * Gives the rest of the program short ways to reach the application's plug-ins and the current
 * video frame size. Each lookup goes from host to manager to plug-in and passes a null on, so
 * callers test one result. At load time the size function is also handed to the main document
 * class, which can then ask for it later.
 */
#include "plugin-host/ApplicationPlugIns.h"

#include "documents/CBenchMainDocument.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInHost.h"
#include "plugin-host/CPlugInManager.h"
#include "toolbox/quickdraw/QuickDraw.h"

CPlugInManager* ApplicationPlugInManager()
{
    CPlugInHost* host = CPlugInHost::OfApplication();
    return host ? host->GetPlugInManager() : nullptr;
}

CPlugIn* ApplicationPlugIn(unsigned long signature)
{
    CPlugInManager* manager = ApplicationPlugInManager();
    return manager ? manager->GetPlugInSignature(OSType(signature)) : nullptr;
}

namespace {

enum : OSType { kAcquisitionManager = 'VMGR' };
enum : short { kGetVideoFrameMessage = 10917 };

} // namespace

Boolean GetCurrentVideoDimensions(SInt16* width, SInt16* height)
{
    *width = *height = 0;
    CPlugIn* acquisition = ApplicationPlugIn(kAcquisitionManager);
    if (!acquisition)
        return false;
    Rect frame { 0, 0, 0, 0 };
    // The frame starts out zeroed, so a plug-in that answers noErr without filling it in still
    // counts as having no video. A frame from left 10 to right 650 gives a width of 640.
    if (acquisition->CallPlugIn(kGetVideoFrameMessage, &frame) != noErr || EmptyRect(&frame))
        return false;
    *width = SInt16(frame.right - frame.left);
    *height = SInt16(frame.bottom - frame.top);
    return true;
}

namespace {

// New documents ask the acquisition manager for the video frame's size from the moment the host is loaded.
[[maybe_unused]] const bool kVideoFrameSizeInstalled = [] {
    CBenchMainDocument::SetVideoFrameSizeSource(GetCurrentVideoDimensions);
    return true;
}();

} // namespace
