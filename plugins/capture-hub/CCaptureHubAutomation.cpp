// The acquisition manager's automation tasks: the runner sends the automation messages with a record that carries
// the task number; each task keeps its settings in a small handle of its own format.

#include "CCaptureHub.h"
#include "CGrabberPreviewLayer.h"
#include "CVideoSliderPalette.h"

#include "automation/CParamList.h"
#include "automation/MBuiltInAutoTask.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "foundation/CThread.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "plugin-host/CFrameGrabber.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/CVideoControlPane.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/MacMemory.h"
#include "views/DialogUtils.h"

#include <cmath>
#include <cstring>

namespace {

// The run methods match these against taskNumber, the setup methods against header[0]. Tasks 1, 3
// and 4 have a settings handle; tasks 2 and 5 work from their parameters alone, and 6 and 7 use
// neither.
enum : long {
    kTaskCaptureLayer = 1,
    kTaskSetControl = 2,
    kTaskWaitOnCamera = 3,
    kTaskCaptureSeveral = 4,
    kTaskReadControl = 5,
    kTaskAutoExposure = 6,
    kTaskSwitchToLive = 7
};

// Settings of task 1: option bytes, the target depth item, the old 16-bit-grey flag.
enum {
    kCaptureLayerSize = 126,
    kBringToTop = 0,
    kNoScreenUpdates = 1,
    kOldDeepGrey = 2,
    kTargetDepth = 3,
    kAllowAsync = 4,
    kNumberLayers = 5
};
// A shorter handle counts as having no numbering option even when it reaches byte 5, so that byte
// is taken as a choice only in a full-sized record.
const long kShortestNumberingHandle = 126;
const SInt8 kDeepGreyDepthItem = 14;
// Settings of task 3: mode and status, 16 bits each, then 4 zero bytes.
const long kWaitOnCameraSize = 8;
enum : SInt16 { kWaitUntil = 1, kWaitWhile = 2 };
// Task 3 gives up after this many seconds unless parameter 1 names another time-out.
const float kDefaultWaitSeconds = 30;
// Settings of task 4: the depth item (of menu gRB + 12), then 12 zero bytes.
const long kCaptureSeveralSize = 14;

// Module errors and menus, from the resource base.
short ErrNoControlName()
{
    // gRB is a variable, so these numbers are worked out at each call instead of being fixed in
    // constants. The menu numbers further down reuse the offsets 10, 11 and 12 of the errors, so
    // the two sets must not be mixed up.
    return short(gRB + 10);
}
short ErrBadValue()
{
    return short(gRB + 12);
}
short ErrNoGrabber()
{
    return short(gRB + 13);
}
short ErrControlRefused()
{
    return short(gRB + 14);
}
short ErrNoVariable()
{
    return short(gRB + 15);
}
short ErrCameraTimedOut()
{
    return short(gRB + 11);
}
short DepthMenu()
{
    return short(gRB + 10);
}
short StatusMenu()
{
    return short(gRB + 11);
}
short SeveralDepthMenu()
{
    return short(gRB + 12);
}

SInt16 ReadShort(Handle h, long offset)
{
    // The high byte comes first. Going through UInt8 keeps a low byte of 0x80 or more from being
    // sign-extended over the high one: bytes 0x00 0x90 give 144, not a negative number.
    return SInt16((UInt8((*h)[offset]) << 8) | UInt8((*h)[offset + 1]));
}

void WriteShort(Handle h, long offset, SInt16 value)
{
    (*h)[offset] = char(UInt16(value) >> 8);
    (*h)[offset + 1] = char(value & 0xFF);
}

// Null has size 0, so a plain size comparison in the callers also turns away a missing handle.
long SizeOf(Handle h)
{
    return h ? long(GetHandleSize(h)) : 0;
}

// The old 16-bit-grey flag becomes depth item 14; item 0 reads as 1.
void ConvertCaptureLayerSettings(Handle settings)
{
    if (SizeOf(settings) <= kTargetDepth)
        return;
    // Clearing the flag makes the conversion happen once, so a depth chosen later is not
    // overwritten on the next run. Bytes 0, 0, 1, 7 become 0, 0, 0, 14.
    if ((*settings)[kOldDeepGrey]) {
        (*settings)[kOldDeepGrey] = 0;
        (*settings)[kTargetDepth] = kDeepGreyDepthItem;
    }
    if ((*settings)[kTargetDepth] == 0)
        (*settings)[kTargetDepth] = 1;
}

bool HasNumberingOption(Handle settings)
{
    return SizeOf(settings) >= kShortestNumberingHandle;
}

CBetterString ParamText(CParamList* params, short id, const char* fallback)
{
    // The fallback stands in only for a parameter that is absent; one that is present with an
    // empty text comes back empty, which is why AutoTaskDescription tests the length itself.
    CParameter* parameter = params ? params->FindByParamID(id) : nullptr;
    return parameter ? parameter->valueText : CBetterString(fallback);
}

CVariable* ParamVariable(CParamList* params, short id)
{
    return params ? params->ExtractVariable(id) : nullptr;
}

Handle NewSettings(long size)
{
    Handle h = NewHandleClear(Size(size));
    FailIfNull(h);
    return h;
}

} // namespace

short CCaptureHub::TargetDepthToBitDepth(short item)
{
    // The items are menu choices, not depths. Items 4 and 13 and numbers outside the list fall to
    // the default and give 0, as do items 2 and 3 when no grabber is current.
    switch (item) {
    case 1:
        return GetNewLayerDepth();
    case 2:
        return currentGrabber ? currentGrabber->GetFastestDepth() : 0;
    case 3:
        return currentGrabber ? currentGrabber->GetBestDepth() : 0;
    case 5:
        return 1;
    case 6:
        return 0x82;
    case 7:
        return 0x84;
    case 8:
        return 4;
    case 9:
        return 0x88;
    case 10:
        return 8;
    case 11:
        return 16;
    case 12:
        return 32;
    case 14:
        return 0x90;
    default:
        return 0;
    }
}

CBenchMainDocument* CCaptureHub::GetTargetDoc(taskExecuteRec* task)
{
    return task ? MAutomatorTask::GetTargetDoc(task->callback, task->callbackReference) : nullptr;
}

void CCaptureHub::AutoPrepareFunction(taskExecuteRec* task)
{
    if (!task)
        return;
    switch (task->taskNumber) {
    case kTaskCaptureLayer:
        // StartCapture here is paired with FinishCapture in AutoCleanUpFunction, so the capture
        // spans the whole run of the task rather than a single layer. Asynchronous mode is off
        // until DoCaptureLayer sets it from the settings.
        if (currentGrabber) {
            currentGrabber->SetAsync(false);
            currentGrabber->StartCapture();
        }
        // The numbering starts over with each preparation; DoCaptureLayer adds one before use, so
        // the first layer gets 1.
        task->counter = 0;
        break;
    case kTaskCaptureSeveral:
        if (CFrameGrabber* grabber = GrabberByMessage())
            grabber->StartCapture();
        break;
    default:
        break;
    }
}

void CCaptureHub::AutoCleanUpFunction(taskExecuteRec* task)
{
    if (!task)
        return;
    switch (task->taskNumber) {
    case kTaskCaptureLayer:
        // The grabber is looked up afresh. SetCurrentGrabber moves the capture nesting along when
        // the current one changes during the run, so the one current now is the one to finish.
        // Asynchronous mode goes back on whatever the settings said.
        if (currentGrabber) {
            currentGrabber->SetAsync(true);
            currentGrabber->FinishCapture();
        }
        break;
    case kTaskCaptureSeveral:
        if (CFrameGrabber* grabber = GrabberByMessage())
            grabber->FinishCapture();
        break;
    default:
        break;
    }
}

void CCaptureHub::AutoDoFunction(taskExecuteRec* task)
{
    if (!task)
        return;
    switch (task->taskNumber) {
    case kTaskCaptureLayer:
        DoCaptureLayer(task);
        break;
    case kTaskSetControl:
        DoMoveSlider(task);
        break;
    case kTaskReadControl:
        DoGetControl(task);
        break;
    case kTaskWaitOnCamera:
        DoSyncCamera(task);
        break;
    case kTaskCaptureSeveral:
        DoCaptureMultiple(task);
        break;
    case kTaskAutoExposure:
        CalculateAutomaticExposure();
        break;
    case kTaskSwitchToLive:
        DoSwitchToPreviewTask(task);
        break;
    default:
        break;
    }
}

CFrameGrabber* CCaptureHub::GrabberByMessage()
{
    CFrameGrabber* grabber = nullptr;
    DispatchPlugMessage(kCaptureMsgGetCurrentGrabber, &grabber);
    return grabber;
}

void CCaptureHub::DoCaptureLayer(taskExecuteRec* task)
{
    Handle settings = task->settings;
    ConvertCaptureLayerSettings(settings);
    // Reads an option as off when the handle is too short to hold its byte.
    auto option = [&](int byte) { return SizeOf(settings) > byte && (*settings)[byte] != 0; };
    if (currentGrabber)
        currentGrabber->SetAsync(option(kAllowAsync));
    CBenchMainDocument* document = GetTargetDoc(task);
    CLayerManager* layers = document ? document->GetLayerManager() : nullptr;
    if (!layers)
        return;
    CVariable* nameVariable = ParamVariable(task->params, 1);
    CBetterString name = nameVariable ? nameVariable->GetAsCString() : CBetterString();
    // The counter lives in the task record, so it goes on from one execution to the next until the
    // task is prepared again: "Cell" gives "Cell 1", then "Cell 2". A capture that yields no layer
    // has still used up its number.
    if (HasNumberingOption(settings) && option(kNumberLayers)) {
        ++task->counter;
        name += " ";
        name += task->counter;
    }
    const short item = SizeOf(settings) > kTargetDepth ? (*settings)[kTargetDepth] : 1;
    // A writable buffer of full length, because CaptureToNewLayer puts the generated name into it
    // when the name is empty.
    Str255 pascalName;
    name.GetPStr(pascalName);
    CLayer* layer = CaptureToNewLayer(layers, pascalName, TargetDepthToBitDepth(item));
    if (layer && option(kBringToTop)) {
        layers->SelectLayer(layer);
        if (CImageView* panorama = layers->GetPanorama())
            panorama->RedrawVisiblePortion();
    }
}

CVideoControlPane* CCaptureHub::ControlPaneForTask(taskExecuteRec* task, short missingSecond)
{
    // The checks run in this order, and the first one missed decides the error. Callers rely on
    // them: once a pane is returned, currentGrabber, controlPalette and parameter 2 are known to
    // exist and are used without another test.
    if (!currentGrabber)
        Failure(ErrNoGrabber(), 0);
    CVariable* name = ParamVariable(task->params, 1);
    if (!name)
        Failure(ErrNoControlName(), 0);
    if (!ParamVariable(task->params, 2))
        Failure(missingSecond, 0);
    CVideoControlPane* pane
        = controlPalette ? controlPalette->GetControlPaneByName(CBetterString(name->GetAsCString())) : nullptr;
    if (!pane)
        Failure(ErrNoControlName(), 0);
    if (!pane->AllowExternalControl())
        Failure(ErrControlRefused(), 0);
    return pane;
}

void CCaptureHub::DoMoveSlider(taskExecuteRec* task)
{
    CVideoControlPane* pane = ControlPaneForTask(task, ErrBadValue());
    const double value = ParamVariable(task->params, 2)->GetAsFloat();
    // Comparisons with NaN are false, so without its own test a NaN would pass the range check and
    // reach the grabber. Both limits are themselves accepted; a value outside them is refused, not
    // clamped.
    if (std::isnan(value) || value < pane->GetMin() || value > pane->GetMax())
        Failure(ErrBadValue(), 0);
    currentGrabber->SetControlValue(pane->GetControlType(), value);
    // The panes show the new value at once.
    controlPalette->Idle();
}

void CCaptureHub::DoGetControl(taskExecuteRec* task)
{
    CVideoControlPane* pane = ControlPaneForTask(task, ErrNoVariable());
    *ParamVariable(task->params, 2) = currentGrabber->GetControlValue(pane->GetControlType());
}

void CCaptureHub::DoSyncCamera(taskExecuteRec* task)
{
    if (SizeOf(task->settings) < kWaitOnCameraSize)
        Failure(memFullErr, 0);
    const SInt16 mode = ReadShort(task->settings, 0);
    const SInt16 status = ReadShort(task->settings, 2);
    CVariable* timeOut = ParamVariable(task->params, 1);
    const double seconds = timeOut ? timeOut->GetAsDouble() : kDefaultWaitSeconds;
    // Negative and NaN time-outs become 0 and long ones are cut to a day, which keeps the tick
    // count well inside 32 bits: the default 30 seconds gives 1800 ticks, a day 5184000.
    const double limit = std::isnan(seconds) || seconds < 0 ? 0 : std::min(seconds, 86400.0);
    const UInt32 start = TickCount();
    const UInt32 ticks = UInt32(limit * 60);
    // The status is tested before the time-out, so even a limit of 0 gets one look at the camera
    // and succeeds if the condition already holds.
    for (;;) {
        // Checked on every pass because other threads can run during the yield and the current
        // grabber may be gone afterwards.
        if (!currentGrabber)
            Failure(ErrNoGrabber(), 0);
        const short now = currentGrabber->GetStatus();
        // A mode other than kWaitUntil is taken as waiting while the status lasts.
        if (mode == kWaitUntil ? now == status : now != status)
            return;
        if (CheckEventQueueForUserCancel())
            Failure(userCanceledErr, 0);
        // Unsigned subtraction gives the right elapsed time even when the tick counter wraps past
        // zero during the wait.
        if (TickCount() - start >= ticks)
            Failure(ErrCameraTimedOut(), 0);
        CThread::Yield(0);
    }
}

void CCaptureHub::DoCaptureMultiple(taskExecuteRec* task)
{
    if (!currentGrabber)
        Failure(ErrNoGrabber(), 0);
    CVariable* countVariable = ParamVariable(task->params, 1);
    CVariable* nameVariable = ParamVariable(task->params, 2);
    CVariable* firstVariable = ParamVariable(task->params, 3);
    const double countValue = countVariable ? countVariable->GetAsDouble() : 1;
    // The comparisons also catch NaN: a value below 1, not a number or from a million up falls
    // back to a single frame, while 3.7 gives 3.
    const long count = countValue >= 1 && countValue < 1e6 ? long(countValue) : 1;
    CBetterString baseName = nameVariable ? nameVariable->GetAsCString() : CBetterString();
    if (baseName.length() == 0)
        baseName = ModuleText(1, 1, {});
    const double firstValue = firstVariable ? firstVariable->GetAsDouble() : 1;
    // Clamping before the cast keeps the value within what a 32-bit long can hold; NaN needs its
    // own case because clamp would let it through.
    const long first = std::isnan(firstValue) ? 0 : long(std::clamp(firstValue, -2e9, 2e9));
    const short item = SizeOf(task->settings) >= 2 ? ReadShort(task->settings, 0) : 2;
    // The items of this menu are numbered one lower than those of task 1, hence the 1 added here:
    // the default 2 becomes item 3, the grabber's best depth.
    const short depth = TargetDepthToBitDepth(short(item + 1));
    CBenchMainDocument* document = GetTargetDoc(task);
    CLayerManager* layers = document ? document->GetLayerManager() : nullptr;
    CLayerPanorama* panorama = document ? document->GetPanorama() : nullptr;
    if (!layers || !panorama)
        return;
    Rect image, frame;
    panorama->GetImageSrcFrame(&image);
    // Called before the start broadcast: when camera pixels cannot fill the image it fails, and no
    // start message is left without its stop. It may also change the image rectangle, so the
    // capture uses the adjusted one.
    CaptureRects(&frame, &image);
    SendStartMessage();
    // The guard sends the stop broadcast on every way out, also when the capture fails part-way.
    ScopeGuard stop([&] { SendStopMessage(); });
    currentGrabber->CaptureMultipleFrames(&frame, &image, layers, count, depth, baseName, first);
}

void CCaptureHub::DoSwitchToPreviewTask(taskExecuteRec* task)
{
    CBenchMainDocument* document = GetTargetDoc(task);
    CLayerManager* layers = document ? document->GetLayerManager() : nullptr;
    if (!layers)
        return;
    // A script that asks for live video gets it however often it asks.
    for (long n = 1; n <= layers->CountLayers(); ++n) {
        if (auto* live = dynamic_cast<CGrabberPreviewLayer*>(layers->GetNthLayer(n))) {
            if (!live->IsLiveOn())
                live->StartLive();
            return;
        }
    }
}

void CCaptureHub::AutoSetupDefaultState(taskSetupRec* setup)
{
    if (!setup)
        return;
    switch (setup->header[0]) {
    case kTaskCaptureLayer: {
        Handle h = NewSettings(kCaptureLayerSize);
        (*h)[kBringToTop] = 1;
        (*h)[kTargetDepth] = 1;
        setup->settings = h;
        break;
    }
    case kTaskWaitOnCamera: {
        Handle h = NewSettings(kWaitOnCameraSize);
        WriteShort(h, 0, kWaitWhile);
        WriteShort(h, 2, 1);
        setup->settings = h;
        break;
    }
    case kTaskCaptureSeveral: {
        Handle h = NewSettings(kCaptureSeveralSize);
        WriteShort(h, 0, 2);
        setup->settings = h;
        break;
    }
    default:
        break;
    }
}

void CCaptureHub::AutoEnterSetupPanel(taskSetupRec* setup)
{
    if (!setup || !setup->settings || !setup->dialog)
        return;
    Handle h = setup->settings;
    DialogRef dialog = setup->dialog;
    const short first = setup->firstItem;
    switch (setup->header[0]) {
    case kTaskCaptureLayer:
        if (SizeOf(h) <= kAllowAsync)
            return;
        // Converted before the panel is filled, so the depth item shows an old flag as 14 and
        // never receives 0.
        ConvertCaptureLayerSettings(h);
        SetItemValue(dialog, short(first + 1), (*h)[kBringToTop]);
        SetItemValue(dialog, short(first + 2), (*h)[kNoScreenUpdates]);
        SetItemValue(dialog, short(first + 6), (*h)[kAllowAsync]);
        SetItemValue(dialog, short(first + 3), SInt8((*h)[kTargetDepth]));
        if (HasNumberingOption(h))
            SetItemValue(dialog, short(first + 7), (*h)[kNumberLayers]);
        break;
    case kTaskWaitOnCamera:
        if (SizeOf(h) < kWaitOnCameraSize)
            return;
        // The "while" button is first + 1 and the "until" button first + 2; AutoClickSetupPanel
        // and AutoAcceptSetupPanel depend on the same order.
        SetItemValue(dialog, short(first + (ReadShort(h, 0) == kWaitUntil ? 2 : 1)), 1);
        SetItemValue(dialog, short(first + 3), ReadShort(h, 2));
        break;
    case kTaskCaptureSeveral:
        if (SizeOf(h) >= 2)
            SetItemValue(dialog, short(first + 1), ReadShort(h, 0));
        break;
    default:
        break;
    }
}

void CCaptureHub::AutoClickSetupPanel(taskSetupRec* setup)
{
    if (!setup || !setup->dialog || setup->header[0] != kTaskWaitOnCamera)
        return;
    const short first = setup->firstItem;
    if (setup->itemHit == first + 1 || setup->itemHit == first + 2) {
        // Each click sets both buttons, so exactly one of them is on afterwards, which
        // AutoAcceptSetupPanel needs because it reads only the first.
        const bool whileButton = setup->itemHit == first + 1;
        SetItemValue(setup->dialog, short(first + 1), whileButton ? 1 : 0);
        SetItemValue(setup->dialog, short(first + 2), whileButton ? 0 : 1);
    }
}

void CCaptureHub::AutoAcceptSetupPanel(taskSetupRec* setup)
{
    if (!setup || !setup->dialog)
        return;
    DialogRef dialog = setup->dialog;
    const short first = setup->firstItem;
    const long task = setup->header[0];
    if ((task == kTaskCaptureLayer || task == kTaskWaitOnCamera) && !setup->settings) {
        AutoSetupDefaultState(setup);
        FailIfNull(setup->settings);
    }
    switch (task) {
    case kTaskCaptureLayer: {
        // A short handle is grown to the full size before the option bytes are written, and the
        // new part is cleared because SetHandleSize does not do that. From then on
        // HasNumberingOption holds for it.
        if (SizeOf(setup->settings) < kCaptureLayerSize) {
            const long old = SizeOf(setup->settings);
            SetHandleSize(setup->settings, kCaptureLayerSize);
            FailIfOSErr(MemError());
            // Growing can move the block, so the handle is dereferenced only now.
            std::memset(*setup->settings + old, 0, size_t(kCaptureLayerSize - old));
        }
        Handle h = setup->settings;
        (*h)[kBringToTop] = char(GetItemValue(dialog, short(first + 1)));
        (*h)[kNoScreenUpdates] = char(GetItemValue(dialog, short(first + 2)));
        (*h)[kTargetDepth] = char(GetItemValue(dialog, short(first + 3)));
        (*h)[kAllowAsync] = char(GetItemValue(dialog, short(first + 6)));
        (*h)[kNumberLayers] = char(GetItemValue(dialog, short(first + 7)));
        break;
    }
    case kTaskWaitOnCamera:
        WriteShort(setup->settings, 0, GetItemValue(dialog, short(first + 1)) == 0 ? kWaitUntil : kWaitWhile);
        WriteShort(setup->settings, 2, SInt16(GetItemValue(dialog, short(first + 3))));
        break;
    case kTaskCaptureSeveral:
        if (SizeOf(setup->settings) >= 2)
            WriteShort(setup->settings, 0, SInt16(GetItemValue(dialog, short(first + 1))));
        break;
    default:
        break;
    }
}

void CCaptureHub::AutoTaskDescription(taskSetupRec* setup)
{
    if (!setup || !setup->description)
        return;
    // The menu texts come from the module's resources, which the loader keeps current until the
    // method returns.
    CPlugLoader loader(static_cast<CModule*>(this));
    CBetterString& text = *setup->description;
    CParamList* params = setup->params;
    Handle h = setup->settings;
    auto replace = [&](const char* mark, const CBetterString& value) { text.Replace(CBetterString(mark), value); };
    switch (setup->header[0]) {
    case kTaskCaptureLayer: {
        if (SizeOf(h) <= kAllowAsync)
            return;
        text = "Capture a layer with the name \"%1\", and the target layer depth set to %2";
        replace("%1", ParamText(params, 1, ""));
        replace("%2", MBuiltInAutoTask::MenuItemText(DepthMenu(), (*h)[kTargetDepth] ? (*h)[kTargetDepth] : 1));
        bool any = false;
        // Each option brings the full stop that ends what stands before it; the closing one is
        // therefore added only when an option was written.
        auto add = [&](bool set, const char* option) {
            if (set) {
                text += ". ";
                text += option;
                any = true;
            }
        };
        add((*h)[kBringToTop], "Bring the new layer to the top");
        add((*h)[kNoScreenUpdates], "Disable screen updates");
        add((*h)[kAllowAsync], "Allow asynchronous captures");
        add(HasNumberingOption(h) && (*h)[kNumberLayers], "Automatically number layers");
        if (any)
            text += ".";
        break;
    }
    case kTaskSetControl: {
        text = "Set the video control called \"%1\" to the value %2";
        replace("%1", ParamText(params, 1, ""));
        const CBetterString value = ParamText(params, 2, "");
        replace("%2", value.length() > 0 ? value : CBetterString("\"\""));
        break;
    }
    case kTaskWaitOnCamera:
        if (SizeOf(h) < kWaitOnCameraSize)
            return;
        text = "Wait %1 the camera is %2";
        replace("%1", CBetterString(ReadShort(h, 0) == kWaitUntil ? "until" : "while"));
        replace("%2", MBuiltInAutoTask::MenuItemText(StatusMenu(), ReadShort(h, 2)));
        break;
    case kTaskCaptureSeveral: {
        text = "Capture <%1> layers with the target layer depth set to %2. Name the layers using \"%3\" and start "
               "numbering them from <%4>.";
        const CBetterString count = ParamText(params, 1, "1");
        CBetterString base = ParamText(params, 2, "Captured Layer");
        base.Strip(3, '"');
        const CBetterString first = ParamText(params, 3, "1");
        replace("%1", count.length() > 0 ? count : CBetterString("unknown"));
        // Falls back to the same item as DoCaptureMultiple, so the description names the depth
        // that a run without settings would use.
        replace("%2", MBuiltInAutoTask::MenuItemText(SeveralDepthMenu(), SizeOf(h) >= 2 ? ReadShort(h, 0) : 2));
        replace("%3", base);
        replace("%4", first.length() > 0 ? first : CBetterString("unknown"));
        break;
    }
    case kTaskReadControl:
        text = "Get the value of the video control called \"%1\" and put it into the variable \"%2\"";
        replace("%1", ParamText(params, 1, ""));
        replace("%2", ParamText(params, 2, "None"));
        break;
    // Tasks 6 and 7 have nothing to fill in, so their text stays as the caller set it.
    default:
        break;
    }
}
