/*
 * Starts the plug-in and hands out its grabber. ModuleStartUp makes the module, whose constructor
 * sets gRB and gModule; the control panes number their menus from gRB, so the module must exist
 * first. DispatchPlugMessage answers the grabber request itself and leaves other messages to the
 * base class.
 */
#include "CDCamModule.h"

#include "CDCamFrameGrabber.h"
#include "MDCamAutoContrastState.h"
#include "MDCamLightLevelState.h"
#include "MDCamSensitivityState.h"
#include "shared/entry/PlugInEntry.h"

CDCamModule* gModule = nullptr;
short gRB = 0;

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CDCamModule(plugIn);
}

CDCamModule::CDCamModule(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gRB = GetResBase();
    gModule = this;
    _TCLForceReferenceMDCamLightLevelState();
    _TCLForceReferenceMDCamSensitivityState();
    _TCLForceReferenceMDCamAutoContrastState();
}

CDCamModule::~CDCamModule()
{
    // Leaves the global alone if another module has since replaced this one.
    if (gModule == this)
        gModule = nullptr;
}

short CDCamModule::DispatchPlugMessage(short message, void* data)
{
    if (message == kCaptureMsgGetGrabber) {
        RegisterGrabber(static_cast<TGetGrabberInfo*>(data));
        return 0;
    }
    return CAutoModule::DispatchPlugMessage(message, data);
}

void CDCamModule::RegisterGrabber(TGetGrabberInfo* info)
{
    if (info && info->grabberNumber == 1)
        info->grabber = new CDCamFrameGrabber;
}
