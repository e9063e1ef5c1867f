/*
 * Connects the plug-in to its host: start-up creates the module, whose constructor sets the
 * globals and registers the intensifier strategy, and a grabber request is answered with a new
 * object.
 */
#include "CQImagingModule.h"

#include "MQCamFrameGrabber.h"
#include "MQCamIntensifierStateStrategy.h"
#include "foundation/FailureReporting.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/MStateSaverManager.h"
#include "shared/entry/PlugInEntry.h"

CQImagingModule* gModule = nullptr;
short gRB = 0;

namespace {

// STR# gRB + 8 item 2: the strategy's name.
enum : short { kStateTexts = 8, kStrategyName = 2 };

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CQImagingModule(plugIn);
}

CQImagingModule::CQImagingModule(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    // Set before the name is loaded, because text lists are numbered from gRB.
    gRB = GetResBase();
    gModule = this;
    CBetterString name;
    {
        // The block limits the loader's life to reading the string.
        CPlugLoader own(this);
        name.LoadIndString(short(gRB + kStateTexts), kStrategyName);
    }
    auto* strategy = new MQCamIntensifierStateStrategy(name);
    QX_ASSERT(MStateSaverManager::sStateSaver);
    MStateSaverManager::sStateSaver->RegisterStrategy(strategy);
}

CQImagingModule::~CQImagingModule()
{
    // A module that has since replaced this one in the global stays there.
    if (gModule == this)
        gModule = nullptr;
}

short CQImagingModule::DispatchPlugMessage(short message, void* data)
{
    if (message == kCaptureMsgGetGrabber) {
        RegisterGrabber(static_cast<TGetGrabberInfo*>(data));
        return 0;
    }
    // Every other message goes to the base class.
    return CAutoModule::DispatchPlugMessage(message, data);
}

void CQImagingModule::RegisterGrabber(TGetGrabberInfo* info)
{
    if (info && info->grabberNumber == 1)
        info->grabber = new MQCamFrameGrabber;
}
