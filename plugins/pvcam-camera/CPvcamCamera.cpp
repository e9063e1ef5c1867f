/*
 * Connects the plug-in to its host. ModuleStartUp makes the module, whose constructor publishes
 * itself and its resource base in gPvcamCamera and gRB and registers three saved states. Messages
 * then arrive through DispatchPlugMessage, which makes the grabber or marks a captured layer and
 * leaves the rest to CAutoModule. The grabber's controls use both globals, so the module has to be
 * constructed first.
 */
#include "CPvcamCamera.h"

#include "CCaptureHub.h"
#include "CPhotometricsFrameGrabber.h"
#include "MVideoStateStrategy.h"
#include "foundation/CStringVariable.h"
#include "foundation/FailureReporting.h"
#include "image/CLayer.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/MStateSaverManager.h"
#include "shared/cameras/GrabberSupport.h"
#include "shared/entry/PlugInEntry.h"

CPvcamCamera* gPvcamCamera = nullptr;
short gRB = 0;

namespace {

// STR# gRB + 3: the states' names; STR# gRB + 2 item 13: the gain control's name.
enum : short { kStateNames = 3, kControlNames = 2, kGainName = 13 };
// These must equal kGain, kAlternate and kMultiplication in the grabber's controls.
enum : long { kGainControl = 23, kAlternateControl = 26, kMultiplicationControl = 27 };

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CPvcamCamera(plugIn);
}

CPvcamCamera::CPvcamCamera(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gPvcamCamera = this;
    gRB = GetResBase();
    // The loop below calls through this pointer, so the manager's state saver must already exist.
    QX_ASSERT(MStateSaverManager::sStateSaver);
    const struct {
        long control;
        short name;
    } kStates[] = { { kAlternateControl, 2 }, { kGainControl, 1 }, { kMultiplicationControl, 3 } };
    for (const auto& state : kStates) {
        CBetterString name;
        {
            CPlugLoader own(this);
            name.LoadIndString(short(gRB + kStateNames), state.name);
        }
        MStateSaverManager::sStateSaver->RegisterStrategy(
            new MVideoStateStrategy(state.control, name, CBetterString("%1")));
    }
}

CPvcamCamera::~CPvcamCamera()
{
    // Cleared only if it still points to this module, so a newer module's pointer is left in
    // place.
    if (gPvcamCamera == this)
        gPvcamCamera = nullptr;
}

short CPvcamCamera::DispatchPlugMessage(short message, void* data)
{
    switch (message) {
    case kCaptureMsgGetGrabber:
        RegisterGrabber(static_cast<TGetGrabberInfo*>(data));
        return 0;
    case kCaptureMsgFrameCaptured:
        if (data)
            AddConfigurationUserData(*static_cast<CLayer*>(data));
        return 0;
    default:
        return CAutoModule::DispatchPlugMessage(message, data);
    }
}

void CPvcamCamera::ReportFailure()
{
    ReportCameraFailure(this, gRB);
}

void CPvcamCamera::RegisterGrabber(TGetGrabberInfo* info)
{
    if (info && info->grabberNumber == 1)
        info->grabber = new CPhotometricsFrameGrabber;
}

void CPvcamCamera::AddConfigurationUserData(CLayer& layer)
{
    // The cast gives null when there is no current grabber or it belongs to another plug-in; the
    // layer is then left unmarked.
    auto* grabber = dynamic_cast<CPhotometricsFrameGrabber*>(CurrentGrabberOfManager());
    if (!grabber)
        return;
    // The gain is written without decimals and followed by a space, so gain 2 becomes "2 ".
    CBetterString value(grabber->GetControlValue(kGainControl), CBetterString::kFixedFormat, 0);
    value += " ";
    CBetterString name;
    {
        CPlugLoader own(this);
        name.LoadIndString(short(gRB + kControlNames), kGainName);
    }
    auto* variable = new CStringVariable(CBetterString(), nullptr, 1, value);
    variable->SetName(name);
    layer.AttachUserData(variable);
}
