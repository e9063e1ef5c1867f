/*
 * Brings the plug-in up and answers its messages. The constructor publishes the module and its
 * resource base in two globals and registers the strategy that saves the resolution. The grabber
 * reads both globals, so the module has to exist before a grabber is made. A request for a grabber
 * is handled here, and other messages go on to CAutoModule.
 */
#include "CAxiocamCamera.h"

#include "CAxiocamFrameGrabber.h"
#include "MAxiocamResStateStrategy.h"
#include "MVideoState.h"
#include "foundation/FailureReporting.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/MStateSaverManager.h"
#include "shared/cameras/GrabberSupport.h"
#include "shared/entry/PlugInEntry.h"

CAxiocamCamera* gAxiocamCamera = nullptr;
short gRB = 0;

namespace {

// STR# gRB + 4 item 2: the strategy's name.
enum : short { kStateTexts = 4, kStrategyName = 2 };

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CAxiocamCamera(plugIn);
}

CAxiocamCamera::CAxiocamCamera(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gAxiocamCamera = this;
    // Must come before the name is loaded, whose list number is counted from gRB.
    gRB = GetResBase();
    _TCLForceReferenceMVideoState();
    CBetterString name;
    {
        CPlugLoader own(this);
        name.LoadIndString(short(gRB + kStateTexts), kStrategyName);
    }
    QX_ASSERT(MStateSaverManager::sStateSaver);
    MStateSaverManager::sStateSaver->RegisterStrategy(new MAxiocamResStateStrategy(name));
}

CAxiocamCamera::~CAxiocamCamera()
{
    // Cleared only while it still points here, so a newer module keeps its entry.
    if (gAxiocamCamera == this)
        gAxiocamCamera = nullptr;
}

short CAxiocamCamera::DispatchPlugMessage(short message, void* data)
{
    if (message == kCaptureMsgGetGrabber) {
        RegisterGrabber(static_cast<TGetGrabberInfo*>(data));
        return 0;
    }
    return CAutoModule::DispatchPlugMessage(message, data);
}

void CAxiocamCamera::ReportFailure()
{
    ReportCameraFailure(this, gRB);
}

void CAxiocamCamera::RegisterGrabber(TGetGrabberInfo* info)
{
    if (info && info->grabberNumber == 1)
        info->grabber = new CAxiocamFrameGrabber;
}
