/*
 * Creates the plug-in's module and answers the host's request for a grabber. The constructor
 * publishes the module and its resource base in two globals, which the grabber code also reads to
 * find its texts, menus and icons, so a module must exist before a grabber is made. A grabber
 * request goes from DispatchPlugMessage to RegisterGrabber, while other messages pass to
 * CAutoModule.
 */
#include "CSPOTCamera.h"

#include "CSPOTFrameGrabber.h"
#include "MSpotColourState.h"
#include "MSpotColourStateStrategy.h"
#include "MSpotRTFocusModeState.h"
#include "MSpotRTFocusModeStateStrategy.h"
#include "foundation/FailureReporting.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/MStateSaverManager.h"
#include "shared/cameras/GrabberSupport.h"
#include "shared/entry/PlugInEntry.h"

#include <memory>

CSPOTCamera* gSPOTCamera = nullptr;
short gRB = 0;

namespace {

// STR# gRB: items 2 and 5 name the live-mode and colour strategies.
enum : short { kLiveStrategyName = 2, kColourStrategyName = 5 };

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CSPOTCamera(plugIn);
}

CSPOTCamera::CSPOTCamera(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gSPOTCamera = this;
    gRB = GetResBase();
    _TCLForceReferenceMSpotRTFocusModeState();
    _TCLForceReferenceMSpotColourState();
    _TCLForceReferenceMVideoState();
}

CSPOTCamera::~CSPOTCamera()
{
    // The comparison leaves the global alone if a later module has already taken it over.
    if (gSPOTCamera == this)
        gSPOTCamera = nullptr;
}

short CSPOTCamera::DispatchPlugMessage(short message, void* data)
{
    if (message == kCaptureMsgGetGrabber) {
        RegisterGrabber(static_cast<TGetGrabberInfo*>(data));
        return 0;
    }
    return CAutoModule::DispatchPlugMessage(message, data);
}

void CSPOTCamera::ReportFailure()
{
    ReportCameraFailure(this, gRB);
}

void CSPOTCamera::RegisterGrabber(TGetGrabberInfo* info)
{
    if (!info || info->grabberNumber != 1)
        return;
    // Until the release at the end, a throw while a strategy is registered destroys the grabber,
    // which also closes the SPOT library.
    auto grabber = std::make_unique<CSPOTFrameGrabber>();
    QX_ASSERT(MStateSaverManager::sStateSaver);
    auto name = [this](short item) {
        CPlugLoader own(this);
        CBetterString text;
        text.LoadIndString(gRB, item);
        return text;
    };
    if (grabber->HasLiveMode() && !liveStateRegistered) {
        MStateSaverManager::sStateSaver->RegisterStrategy(new MSpotRTFocusModeStateStrategy(name(kLiveStrategyName)));
        liveStateRegistered = true;
    }
    // The flag is set only after RegisterStrategy returns, so a failed registration is tried again
    // on the next request.
    if (!colourStateRegistered) {
        MStateSaverManager::sStateSaver->RegisterStrategy(new MSpotColourStateStrategy(name(kColourStrategyName)));
        colourStateRegistered = true;
    }
    info->grabber = grabber.release();
}
