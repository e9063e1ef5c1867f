#include "CLeicaDCCamera.h"

#include "CLeicaDC500FrameGrabber.h"
#include "MLeicaDC500ResStateStrategy.h"
#include "PlugInEntry.h"
#include "foundation/FailureReporting.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/MStateSaverManager.h"

CLeicaDCCamera* gLeicaDCCamera = nullptr;
short gRB = 0;

namespace {

// STR# gRB + 2: the states' description and the strategies' names.
enum : short { kStateTexts = 2, kDC500StrategyName = 2 };

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CLeicaDCCamera(plugIn);
}

CLeicaDCCamera::CLeicaDCCamera(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gLeicaDCCamera = this;
    gRB = GetResBase();
    CBetterString name;
    {
        CPlugLoader own(this);
        name.LoadIndString(short(gRB + kStateTexts), kDC500StrategyName);
    }
    auto* strategy = new MLeicaDC500ResStateStrategy(name);
    QX_ASSERT(MStateSaverManager::sStateSaver);
    MStateSaverManager::sStateSaver->RegisterStrategy(strategy);
}

short CLeicaDCCamera::DispatchPlugMessage(short message, void* data)
{
    if (message == kCaptureMsgGetGrabber) {
        RegisterGrabber(static_cast<TGetGrabberInfo*>(data));
        return 0;
    }
    return CAutoModule::DispatchPlugMessage(message, data);
}

void CLeicaDCCamera::RegisterGrabber(TGetGrabberInfo* info)
{
    if (info && info->grabberNumber == 1)
        info->grabber = new CLeicaDC500FrameGrabber;
}
