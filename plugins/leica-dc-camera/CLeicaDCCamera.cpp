/*
 * Sets up the plug-in's module and hands out its two grabbers. The constructor first publishes the
 * module and its resource base, since grabbers and states read both globals, then names two state
 * strategies from the string list and registers them. A capture message later reaches
 * DispatchPlugMessage, which has RegisterGrabber fill in the record.
 */
#include "CLeicaDCCamera.h"

#include "CLeicaDC300FrameGrabber.h"
#include "CLeicaDC500FrameGrabber.h"
#include "MLeicaDC300ScanStateStrategy.h"
#include "MLeicaDC500ResStateStrategy.h"
#include "foundation/FailureReporting.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/MStateSaverManager.h"
#include "shared/entry/PlugInEntry.h"

CLeicaDCCamera* gLeicaDCCamera = nullptr;
short gRB = 0;
const char* const gC14LibraryName = "DC500 Library";

namespace {

// STR# gRB + 2: the states' description and the strategies' names.
enum : short { kStateTexts = 2, kDC500StrategyName = 2, kDC300StrategyName = 3 };

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CLeicaDCCamera(plugIn);
}

CLeicaDCCamera::CLeicaDCCamera(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gLeicaDCCamera = this;
    // Must come before name() is used, which adds this base to the list's number.
    gRB = GetResBase();
    auto name = [this](short item) {
        CPlugLoader own(this);
        CBetterString text;
        text.LoadIndString(short(gRB + kStateTexts), item);
        return text;
    };
    auto* resolution = new MLeicaDC500ResStateStrategy(name(kDC500StrategyName));
    QX_ASSERT(MStateSaverManager::sStateSaver);
    MStateSaverManager::sStateSaver->RegisterStrategy(resolution);
    auto* scan = new MLeicaDC300ScanStateStrategy(name(kDC300StrategyName));
    QX_ASSERT(MStateSaverManager::sStateSaver);
    MStateSaverManager::sStateSaver->RegisterStrategy(scan);
}

CLeicaDCCamera::~CLeicaDCCamera()
{
    // Another module may have taken the global over, and then it stays as it is.
    if (gLeicaDCCamera == this)
        gLeicaDCCamera = nullptr;
}

short CLeicaDCCamera::DispatchPlugMessage(short message, void* data)
{
    if (message == kCaptureMsgGetGrabber) {
        RegisterGrabber(static_cast<TGetGrabberInfo*>(data));
        return 0;
    }
    return CAutoModule::DispatchPlugMessage(message, data);
}

// The record alone receives the new grabber; the module keeps no pointer to it.
void CLeicaDCCamera::RegisterGrabber(TGetGrabberInfo* info)
{
    if (!info)
        return;
    if (info->grabberNumber == 1)
        info->grabber = new CLeicaDC500FrameGrabber;
    else if (info->grabberNumber == 2)
        info->grabber = new CLeicaDC300FrameGrabber;
}
