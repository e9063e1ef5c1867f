/*
 * Ties the plug-in's lifetime to the board library and hands out grabbers on request.
 * ModuleStartUp creates the module, whose constructor publishes itself and its resource base in
 * globals before it initialises the boards. Requests then arrive through DispatchPlugMessage, and
 * RegisterGrabber answers by filling in the caller's record. ReportFailure stands apart from this
 * path and works on the last error, which is held in globals. The destructor takes out the
 * saved-state strategy first and finalises the boards after that.
 */
#include "CSnapperCamera.h"

#include "CSnapper24FrameGrabber.h"
#include "CSnapper8FrameGrabber.h"
#include "CSnapperDIG16FrameGrabber.h"
#include "MOrcaERLightLevStateStrategy.h"
#include "SnapperLibrary.h"

#include "app/CSessionLog.h"
#include "foundation/AlertFunctions.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CFrameGrabber.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/MStateSaverManager.h"
#include "shared/entry/PlugInEntry.h"
#include "toolbox/ui/Dialogs.h"

#include <memory>

CSnapperCamera* gSnapperCamera = nullptr;
short gRB = 0;
void** KeldoImage_array = nullptr;

namespace {

enum : short { kTextAlert = 0, kNumberAlert = 1, kLightModeTexts = 13 };

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CSnapperCamera(plugIn);
}

CSnapperCamera::CSnapperCamera(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gSnapperCamera = this;
    gRB = GetResBase();
    try {
        KeldoImage_array = SnapperImageTable();
        CSnapperFrameGrabber::InitSnappers();
    } catch (...) {
        // An object whose constructor throws gets no destructor call, so the global is cleared
        // here; otherwise it would point at freed memory.
        gSnapperCamera = nullptr;
        throw;
    }
}

CSnapperCamera::~CSnapperCamera()
{
    if (lightModeStrategy && MStateSaverManager::sStateSaver) {
        // The strategy leaves the manager before it is deleted, so the manager is not left with a
        // dangling pointer.
        MStateSaverManager::sStateSaver->Remove(lightModeStrategy);
        delete lightModeStrategy;
    }
    CSnapperFrameGrabber::FinaliseSnappers();
    if (gSnapperCamera == this)
        gSnapperCamera = nullptr;
}

void CSnapperCamera::RegisterLightModeState()
{
    if (lightModeStrategy)
        return;
    QX_ASSERT(MStateSaverManager::sStateSaver);
    CBetterString name;
    {
        CPlugLoader loader(this);
        name.LoadIndString(short(gRB + kLightModeTexts), 1);
    }
    lightModeStrategy = new MOrcaERLightLevStateStrategy(name);
    MStateSaverManager::sStateSaver->RegisterStrategy(lightModeStrategy);
}

short CSnapperCamera::DispatchPlugMessage(short message, void* data)
{
    if (message == kCaptureMsgGetGrabber) {
        RegisterGrabber(static_cast<TGetGrabberInfo*>(data));
        return 0;
    }
    return CAutoModule::DispatchPlugMessage(message, data);
}

void CSnapperCamera::RegisterGrabber(TGetGrabberInfo* info)
{
    if (!info)
        return;
    // Cleared first, so that an unknown number, or a grabber constructor that throws, leaves the
    // caller with null.
    info->grabber = nullptr;
    switch (info->grabberNumber) {
    case 1:
        info->grabber = new CSnapperDIG16FrameGrabber;
        break;
    case 2:
        info->grabber = new CSnapper24FrameGrabber;
        break;
    case 3:
        info->grabber = new CSnapper8FrameGrabber;
        break;
    default:
        break;
    }
}

void CSnapperCamera::ReportFailure()
{
    if (gLastError == 1)
        return;
    try {
        Str255 number;
        CBetterString(long(gLastError)).GetPStr(number);
        if (CPlugInManager* manager = ApplicationPlugInManager())
            manager->LoadPluginAtEndOfChain();
        Str255 text = { 0 };
        GetErrorMsgText(short(gLastError), gLastMessage, text);
        const unsigned char empty[1] = { 0 };
        // The first byte of a Pascal string is its length: zero means there is no message, and the
        // alert that shows just the number is used.
        if (text[0]) {
            ParamText(text, number, empty, empty);
            StopAlert(short(gRB + kTextAlert), nullptr);
        } else {
            ParamText(number, number, empty, empty);
            StopAlert(short(gRB + kNumberAlert), nullptr);
        }
        // Set after the alert has been shown, so a second call for the same failure returns at the
        // top.
        gLastError = 1;
    } catch (...) {
    }
}

bool CSnapperCamera::IsDebugging()
{
    return CSessionLog::InDebugMode();
}
