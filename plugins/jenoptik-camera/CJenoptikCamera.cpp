/*
 * Starts the plug-in and hands out its grabber. ModuleStartUp makes the module, whose constructor
 * publishes gJenoptikCamera and gRB and registers the saved-state strategy; later a
 * kCaptureMsgGetGrabber message reaches RegisterGrabber, and other messages go on to CAutoModule.
 * The grabber's constructor reads the global, so the module has to exist first.
 */
#include "CJenoptikCamera.h"

#include "CJenoptikC14FrameGrabber.h"
#include "MJenoptikC14ResStateStrategy.h"
#include "foundation/FailureReporting.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/MStateSaverManager.h"
#include "shared/entry/PlugInEntry.h"

CJenoptikCamera* gJenoptikCamera = nullptr;
short gRB = 0;
const char* const gC14LibraryName = "C14 Library";

namespace {

// STR# gRB + 50: the state's description and the strategy's name.
enum : short { kStateTexts = 50, kStrategyName = 2 };

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CJenoptikCamera(plugIn);
}

CJenoptikCamera::CJenoptikCamera(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gJenoptikCamera = this;
    // Must come before the name is loaded, because the string list's number is gRB + 50.
    gRB = GetResBase();
    CBetterString name;
    {
        CPlugLoader own(this);
        name.LoadIndString(short(gRB + kStateTexts), kStrategyName);
    }
    auto* strategy = new MJenoptikC14ResStateStrategy(name);
    QX_ASSERT(MStateSaverManager::sStateSaver);
    MStateSaverManager::sStateSaver->RegisterStrategy(strategy);
}

CJenoptikCamera::~CJenoptikCamera()
{
    // A module created later may have taken over the global, and its pointer must then survive
    // this destructor.
    if (gJenoptikCamera == this)
        gJenoptikCamera = nullptr;
}

short CJenoptikCamera::DispatchPlugMessage(short message, void* data)
{
    if (message == kCaptureMsgGetGrabber) {
        RegisterGrabber(static_cast<TGetGrabberInfo*>(data));
        return 0;
    }
    return CAutoModule::DispatchPlugMessage(message, data);
}

void CJenoptikCamera::RegisterGrabber(TGetGrabberInfo* info)
{
    if (info && info->grabberNumber == 1)
        info->grabber = new CJenoptikC14FrameGrabber;
}
