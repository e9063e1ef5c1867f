/*
 * Supplies the behaviour a grabber has before a driver overrides anything, and the services built
 * on top of it. The preview flag and the capture count are the shared state: Select,
 * SaveCaptureState and RestoreCaptureState read them through virtual getters, stop what is running
 * and start it again later. A setting change such as SetSubSample therefore runs between a save
 * and a restore. Control numbers lead to names, value formats and ready-made panes, whose
 * resources come through the acquisition manager.
 */
#include "plugin-host/CFrameGrabber.h"

#include "foundation/CFloatVariable.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/CUserDataFormatDigGainStrategy.h"
#include "plugin-host/CUserDataFormatExposureStrategy.h"
#include "plugin-host/CUserDataFormatFloatStrategy.h"
#include "plugin-host/CUserDataFormatGainStrategy.h"
#include "plugin-host/CVideoBitshiftPane.h"
#include "plugin-host/CVideoButtonPane.h"
#include "plugin-host/CVideoExposurePane.h"
#include "plugin-host/CVideoPowerFieldPane.h"
#include "plugin-host/CVideoSliderPane.h"
#include "plugin-host/VideoUtilities.h"
#include "views/BusyCursors.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

enum : short { kGreyColourTable = 40 };
// The display group of the capture settings in a layer's user data.
enum : short { kCaptureUserDataGroup = 6 };
// The colour icons of the controls: the first after it for control 1.
enum : short { kControlIconBase = 10919 };

// Callers need no null test, because a missing acquisition manager ends in a memFullErr failure
// instead of a null result.
CPlugIn* CaptureHub()
{
    CPlugIn* hub = ApplicationPlugIn(kCaptureHubSignature);
    if (!hub)
        Failure(memFullErr, 0);
    return hub;
}

// One string of a list, found in any plug-in's resources or the host's; empty when it is missing, so that a
// grabber can still be made and used.
CBetterString ListString(short listId, short index)
{
    // Lives for the whole lookup, so that the string list can be found outside the current plug-in
    // too.
    PlugInErrorTexts everyPlugIn;
    CBetterString text;
    try {
        text.LoadIndString(listId, index);
    } catch (const CException&) {
        text = "";
    }
    return text;
}

// The standard capture formats that every grabber offers the user-data module.
std::unique_ptr<CUserDataFormatStrategy> MakeCaptureFormat(long control, const CBetterString& name)
{
    const CBetterString none;
    const CBetterString times("x ");
    switch (control) {
    case 6:
        return std::make_unique<CUserDataFormatExposureStrategy>(name, none, none, 10925);
    case 7:
        return std::make_unique<CUserDataFormatGainStrategy>(name, none, none, 10926);
    case 8:
        return std::make_unique<CUserDataFormatFloatStrategy>(name, none, CBetterString(" %"), 10927, 0);
    case 9:
        return std::make_unique<CUserDataFormatDigGainStrategy>(name, times, none, 10926);
    // Controls 17, 18 and 19 arrive here and share one plain format with "x " as its prefix.
    default:
        return std::make_unique<CUserDataFormatStrategy>(name, times, none, 10945);
    }
}

} // namespace

CFrameGrabber::CFrameGrabber()
{
    // Called from the base constructor, so this class's version runs even when a driver overrides
    // the method.
    RegisterUserDataStrategies();
}

CFrameGrabber::~CFrameGrabber()
{
    // The state is cleared directly, without TearDownPreview or FinishCapture, because a driver's
    // overrides can no longer be reached from the base destructor. A driver has to stop its own
    // hardware in its own destructor.
    previewRunning = false;
    captureLockCount = 0;
    delete driverObject;
    BroadcastChange(kGrabberDestroyed, this);
}

// Only the flag changes here. A driver that overrides this must keep IsPreviewRunning truthful,
// because selection and setting changes use it to decide what to stop and what to start again.
void CFrameGrabber::SetupPreview()
{
    previewRunning = true;
}

CGWorld* CFrameGrabber::CapturePreview(Rect*)
{
    return nullptr;
}

void CFrameGrabber::TearDownPreview()
{
    previewRunning = false;
}

bool CFrameGrabber::IsPreviewRunning()
{
    return previewRunning;
}

// Captures nest: two calls need two calls of FinishCapture before the count is back at 0.
void CFrameGrabber::StartCapture()
{
    ++captureLockCount;
}

void CFrameGrabber::CaptureFrame(CGWorld*, Rect*, Rect*)
{
}

void CFrameGrabber::CaptureMultipleFrames(Rect* source, Rect* destination, CLayerManager* layers, long count,
    long depth, CBetterString& baseName, long firstIndex)
{
    const bool wasAsync = GetAsync();
    SetAsync(true);
    for (long n = 1; n <= count; ++n) {
        CBetterString layerName = baseName;
        // The number follows the name directly: with firstIndex 5 and count 3 the layers end in 5,
        // 6 and 7.
        layerName += firstIndex + n - 1;
        Str255 pascalName;
        layerName.GetPStr(pascalName);
        CLayer* layer = layers->AddNewLayer(1, short(depth), pascalName, false);
        FailIfNull(layer);
        bool drawing = false;
        try {
            CGrafPtr port;
            GDHandle device;
            // The current port and device are saved around PrepareToDrawToImage and put back
            // straight after it, so CaptureFrame runs with the caller's drawing environment and
            // gets its target only through the image argument.
            GetGWorld(&port, &device);
            drawing = layer->PrepareToDrawToImage();
            SetGWorld(port, device);
            if (!drawing)
                Failure(memFullErr, 0);
            SetWatchCursor();
            CaptureFrame(layer->GetImage(), source, destination);
            // Cleared before FinishDrawing, so that a failure inside that call does not make the
            // handler below call it a second time.
            drawing = false;
            layer->FinishDrawing();
            // Sent only once drawing is finished, so the modules receive a layer that already
            // holds its frame. Any answer but noErr is treated like a failed capture and costs the
            // layer.
            const short answer = CaptureHub()->CallPlugIn(kCaptureMsgRebroadcastFrame, layer);
            if (answer != noErr)
                Failure(answer, 0);
        } catch (...) {
            if (drawing)
                layer->FinishDrawing();
            // The layer leaves the manager before it is deleted, so the manager is not left with a
            // dangling pointer. Only the layer of this round goes: if the second of three frames
            // fails, the first layer stays and the third is never made.
            layers->RemoveLayer(layer, true);
            delete layer;
            throw;
        }
    }
    SetAsync(wasAsync);
}

void CFrameGrabber::FinishCapture()
{
    // A surplus call is ignored, which keeps the count from going negative.
    if (captureLockCount > 0)
        --captureLockCount;
}

short CFrameGrabber::GetCaptureLockCount()
{
    return captureLockCount;
}

// Goes through the virtual FinishCapture once per nesting level, so a driver's override sees each
// level end. Such an override must lower the count that GetCaptureLockCount returns, or the loop
// does not end.
void CFrameGrabber::TerminateAllCaptures()
{
    while (GetCaptureLockCount() >= 1)
        FinishCapture();
}

void CFrameGrabber::GetFrameRect(Rect* rect)
{
    *rect = frameRect;
}

void CFrameGrabber::GetMaxRect(Rect* rect)
{
    *rect = maxRect;
}

void CFrameGrabber::GetVBLRect(Rect* rect)
{
    *rect = vblRect;
}

// Returns the member itself, so a caller that changes the result renames the grabber.
CBetterString& CFrameGrabber::GetName()
{
    return name;
}

void CFrameGrabber::SetName(CBetterString& newName)
{
    name = newName;
}

long CFrameGrabber::GetFlags()
{
    return flags;
}

void CFrameGrabber::SetFlags(long newFlags)
{
    flags = newFlags;
}

bool CFrameGrabber::GetAsync()
{
    return asynchronous;
}

void CFrameGrabber::SetAsync(bool async)
{
    asynchronous = async;
}

bool CFrameGrabber::IsSelected()
{
    return selected;
}

// With two nested captures and a preview running, deselecting stores 2 and true in the caller's
// variables, and selecting the next grabber with them calls StartCapture twice and then
// SetupPreview. The preview pointer may be null in both directions; lockCount may not be null when
// selecting.
void CFrameGrabber::Select(bool select, short* lockCount, bool* previewWasRunning)
{
    selected = select;
    if (!select) {
        // With no capture open the caller's variable is left as it was, so it must be set before
        // the call. Both values are read before the stops below, which reset them.
        if (GetCaptureLockCount() != 0)
            *lockCount = GetCaptureLockCount();
        if (previewWasRunning)
            *previewWasRunning = IsPreviewRunning();
        if (IsPreviewRunning())
            TearDownPreview();
        TerminateAllCaptures();
        BroadcastChange(kGrabberDeselected, this);
        return;
    }
    // Adds to whatever nesting this grabber already has; it does not bring the count up to a
    // total, as RestoreCaptureState does.
    for (short n = 0; n < *lockCount; ++n)
        StartCapture();
    if (previewWasRunning && *previewWasRunning)
        SetupPreview();
    BroadcastChange(kGrabberSelected, this);
}

unsigned long CFrameGrabber::GetManufacturer()
{
    return manufacturer;
}

void CFrameGrabber::SetManufacturer(unsigned long code)
{
    manufacturer = code;
}

unsigned long CFrameGrabber::GetCardID()
{
    return cardID;
}

void CFrameGrabber::SetCardID(unsigned long id)
{
    cardID = id;
}

void CFrameGrabber::GetInputList(CStringTable*, unsigned long* count)
{
    *count = 0;
}

void CFrameGrabber::SetInput(short)
{
}

short CFrameGrabber::GetInput()
{
    return 1;
}

void CFrameGrabber::GetInputStandardList(CStringTable*, unsigned long* count)
{
    *count = 0;
}

void CFrameGrabber::SetInputStandard(short)
{
}

short CFrameGrabber::GetInputStandard()
{
    return 1;
}

void CFrameGrabber::SetSubSample(TVideoSize size)
{
    // A size the flags don't allow falls back to 1, not to the next smaller divisor: with only
    // kSubSampleBy2 set, a request for 4 gives 1.
    TVideoSize allowed = 1;
    if (size == 2 && (flags & kSubSampleBy2))
        allowed = 2;
    else if (size == 4 && (flags & kSubSampleBy4))
        allowed = 4;
    // Leaving here avoids stopping and restarting the preview and captures when nothing would
    // change.
    if (allowed == subSample)
        return;
    TCaptureState state;
    SaveCaptureState(&state);
    subSample = allowed;
    RestoreCaptureState(&state);
}

TVideoSize CFrameGrabber::GetSubSample()
{
    return subSample;
}

short CFrameGrabber::GetBestDepth()
{
    return 0;
}

short CFrameGrabber::GetFastestDepth()
{
    return 0;
}

short CFrameGrabber::GetStatus()
{
    return 0;
}

short CFrameGrabber::GetProgress()
{
    return -1;
}

void CFrameGrabber::SetupDialogPane(CPane*)
{
}

bool CFrameGrabber::DoSetupDialogCommand(long)
{
    return false;
}

void CFrameGrabber::DawdleSetupDialog(long*)
{
}

void CFrameGrabber::TearDownDialogPane()
{
}

Handle CFrameGrabber::SaveSettingsToHandle()
{
    return nullptr;
}

void CFrameGrabber::RestoreSettingsFromHandle(Handle)
{
}

void CFrameGrabber::MakeControls(CPane*)
{
}

std::set<long> CFrameGrabber::GetListOfControls(bool)
{
    return {};
}

CBetterString CFrameGrabber::GetControlName(long id)
{
    // The three number ranges don't touch, so 0, 0x10000 and anything above 0x10002 get an empty
    // name. Extra controls are counted from 1 in their own list: 0x10002 reads item 2.
    if (id >= kFirstStandardControl && id <= kLastStandardControl)
        return ListString(kControlNameStrings, short(id));
    if (id >= kFirstCustomControl && id <= kLastCustomControl)
        return GetCustomControlName(id);
    if (id >= kFirstExtraControl && id <= kLastExtraControl)
        return ListString(kExtraControlNameStrings, short(id - 0x10000));
    return CBetterString();
}

CBetterString CFrameGrabber::GetCustomControlName(long)
{
    return CBetterString();
}

double CFrameGrabber::GetControlValue(long)
{
    return 0.0;
}

void CFrameGrabber::SetControlValue(long id, double value)
{
    // The record lives on the stack, so a dependent must copy whatever it wants to keep after the
    // broadcast.
    TGrabberControlChange change = { SInt32(id), value };
    BroadcastChange(kGrabberControlChanged, &change);
}

void CFrameGrabber::ChangeControlRange(long, CVideoControlPane*)
{
}

void CFrameGrabber::SaveCaptureState(TCaptureState* state)
{
    // Both values are recorded before anything is stopped, because stopping resets them.
    state->previewRunning = IsPreviewRunning();
    state->captureLockCount = GetCaptureLockCount();
    try {
        // If stopping the preview fails, the captures are not stopped either; the restore copes,
        // since it starts only what is no longer running.
        if (state->previewRunning)
            TearDownPreview();
        if (state->captureLockCount != 0)
            TerminateAllCaptures();
    } catch (const CException&) {
        // The change goes ahead; the restore brings back what was running.
    }
}

void CFrameGrabber::RestoreCaptureState(TCaptureState* state)
{
    // Emptied first, so that a CalcRects override that leaves one of these unset does not keep the
    // size from before the change.
    SetRect(&frameRect, 0, 0, 0, 0);
    SetRect(&maxRect, 0, 0, 0, 0);
    CalcRects();
    // Dependents hear of the change when the rectangles are new but before this method restarts
    // the preview or captures, so they can adapt to the new size first.
    BroadcastChange(kGrabberStateRestored, this);
    if (state->previewRunning && !IsPreviewRunning())
        SetupPreview();
    // Only the missing levels are added: with 3 saved and 1 still open, StartCapture runs twice.
    // An override of StartCapture must raise the count that GetCaptureLockCount returns, or this
    // loop does not end.
    while (GetCaptureLockCount() < state->captureLockCount)
        StartCapture();
}

CPlugIn* CFrameGrabber::GetPlugIn()
{
    return itsPlugIn;
}

// The base knows no frame size, so every rectangle is empty until a driver overrides this.
void CFrameGrabber::CalcRects()
{
    SetRect(&frameRect, 0, 0, 0, 0);
    SetRect(&maxRect, 0, 0, 0, 0);
    SetRect(&vblRect, 0, 0, 0, 0);
}

void CFrameGrabber::RegisterUserDataStrategies()
{
    CPlugIn* userData = ApplicationPlugIn(kUserDataSignature);
    for (long control : { 6, 17, 18, 19, 7, 8, 9 }) {
        std::unique_ptr<CUserDataFormatStrategy> strategy
            = MakeCaptureFormat(control, ListString(kControlNameStrings, short(control)));
        // The group is set before registration, so the module receives a complete format. It is
        // the same group that AddUserData gives its variables.
        strategy->SetGroup(kCaptureUserDataGroup);
        if (userData)
            userData->CallPlugIn(kUserDataMsgRegisterFormat, strategy.get());
        // Ownership passes on only when the format reports itself registered; otherwise the
        // unique_ptr deletes it at the end of the round, as it also does when there is no
        // user-data module to take it.
        if (strategy->IsRegistered())
            strategy.release();
    }
}

void CFrameGrabber::AddUserData(CLayer& layer)
{
    // The base GetListOfControls returns an empty set, so nothing is attached until a driver lists
    // its controls. For the standard controls, the name comes from the same string list as the
    // name of the registered format.
    for (long id : GetListOfControls(true))
        layer.AttachUserData(new CFloatVariable(GetControlName(id), kCaptureUserDataGroup, GetControlValue(id)));
}

// Works on copies, so the stored frame rectangle stays unchanged. frameOut must not be the same
// rectangle as requested, because it is written before requested is read.
void CFrameGrabber::MakeTargetRects(Rect* requested, Rect* frameOut, Rect* requestedOut)
{
    *frameOut = frameRect;
    *requestedOut = *requested;
    CentreVideoRects(frameOut, requestedOut);
}

namespace {

// How a standard control is shown: its kind of pane and range; NaN keeps the pane's default.
enum class PaneKind { kSlider, kExposure, kBitshift, kPowerField, kButton };
struct StandardControl {
    // Both ends are included, so one row can serve several controls: 12 falls in the row 11 to 13
    // and gets a maximum of 1, a step of 0.01 and the unit "V".
    long first, last;
    PaneKind kind;
    double minimum, maximum, step;
    const char* units; // null: the pane's default
};

// NaN can stand for "not given" because no real limit equals it, while 0 is a valid minimum. It
// has to be tested with isnan, as NaN does not even compare equal to itself.
constexpr double kKeep = std::numeric_limits<double>::quiet_NaN();
// An empty units string sets empty units, while null leaves the pane's own. The unit of control 20
// is written as two literals because a C directly after \xA1 would be read as another hex digit of
// the escape.
const StandardControl kStandardControls[] = {
    { 1, 2, PaneKind::kSlider, -50, 50, kKeep, "%" },
    { 3, 3, PaneKind::kSlider, -180, 180, 5, "\xA1" },
    { 4, 5, PaneKind::kSlider, -50, 50, kKeep, "%" },
    { 6, 6, PaneKind::kExposure, 1, 2147483647.0, kKeep, " ms" },
    { 7, 8, PaneKind::kSlider, -50, 50, kKeep, "%" },
    { 9, 9, PaneKind::kBitshift, -8, 8, kKeep, "" },
    { 10, 10, PaneKind::kSlider, kKeep, 128, kKeep, " levels" },
    { 11, 13, PaneKind::kSlider, kKeep, 1, 0.01, "V" },
    { 14, 16, PaneKind::kSlider, -50, 50, kKeep, "%" },
    { 17, 19, PaneKind::kPowerField, 1, 32, kKeep, "x" },
    { 20, 20, PaneKind::kSlider, -10, 10, 0.1,
        "\xA1"
        "C" },
    { 21, 21, PaneKind::kSlider, 1, 5, 0.1, "x" },
    { 22, 22, PaneKind::kButton, kKeep, kKeep, kKeep, nullptr },
    { 0x10001, 0x10001, PaneKind::kSlider, 0, 2, 0.1, "" },
    { 0x10002, 0x10002, PaneKind::kSlider, kKeep, kKeep, kKeep, nullptr },
};

// The pane takes its width from the enclosure as it is now, so the enclosure needs its final size
// first. The caller receives the new pane and must take care of deleting it if a later step fails.
CVideoControlPane* NewPane(PaneKind kind, CPane* enclosure)
{
    short width = 0, height = 0;
    enclosure->GetLengths(&width, &height);
    switch (kind) {
    case PaneKind::kExposure:
        return new CVideoExposurePane(enclosure, enclosure, width);
    case PaneKind::kBitshift:
        return new CVideoBitshiftPane(enclosure, enclosure, width);
    case PaneKind::kPowerField: {
        auto* field = new CVideoPowerFieldPane(enclosure, enclosure, width);
        field->SetUnitsFirst(true);
        return field;
    }
    case PaneKind::kButton:
        return new CVideoButtonPane(enclosure, enclosure, width);
    case PaneKind::kSlider:
        break;
    }
    return new CVideoSliderPane(enclosure, enclosure, width);
}

} // namespace

CVideoControlPane* CFrameGrabber::MakeStandardControl(CPane* enclosure, long id)
{
    const StandardControl* control = std::find_if(std::begin(kStandardControls), std::end(kStandardControls),
        [id](const StandardControl& c) { return id >= c.first && id <= c.last; });
    // An id without a row returns null before the acquisition manager is asked for, so this case
    // works without the manager.
    if (control == std::end(kStandardControls))
        return nullptr;
    // Must stay in scope until the name and icon are fetched below, since it gives access to the
    // acquisition manager's resources.
    CPlugLoader hubResources(CaptureHub());
    // Held by a unique_ptr until the end, so a failure while setting it up deletes the pane.
    std::unique_ptr<CVideoControlPane> pane(NewPane(control->kind, enclosure));
    pane->SetControlType(id);
    if (!std::isnan(control->minimum))
        pane->SetMin(control->minimum);
    if (!std::isnan(control->maximum))
        pane->SetMax(control->maximum);
    if (!std::isnan(control->step))
        pane->SetStep(control->step);
    if (control->units)
        pane->SetUnits(CBetterString(control->units));
    pane->SetName(GetControlName(id));
    // Control 7 uses icon 10926. Extra controls drop the 0x10000 first, so 0x10002 uses 10921, the
    // same icon as control 2.
    const short icon = id < kFirstExtraControl ? short(kControlIconBase + id) : short(kControlIconBase + id - 0x10000);
    pane->SetIcon(GetCIcon(icon));
    return pane.release();
}

// Changes the table in place. A null table fails only when band is at least 1, because a smaller
// band returns first, and either colour may be null to leave its end as it is.
void CFrameGrabber::MakeSaturationBandColourTable(
    CTabHandle table, long band, RGBColor* firstColour, RGBColor* lastColour)
{
    if (band < 1)
        return;
    if (!table)
        Failure(memFullErr, 0);
    HLock(reinterpret_cast<Handle>(table));
    // ctSize is the number of entries minus one, so it is also the last index. With 256 entries
    // and a band of 3, entries 0, 1 and 2 get the first colour and 255, 254 and 253 the last one;
    // the loop test keeps a larger band inside the table.
    const long last = (**table).ctSize;
    for (long i = 0; i < band && i <= last; ++i) {
        if (firstColour)
            (**table).ctTable[i].rgb = *firstColour;
        if (lastColour)
            (**table).ctTable[last - i].rgb = *lastColour;
    }
    // Tells QuickDraw that the entries were edited, so that it does not go on using what it
    // derived from the old colours under the same seed.
    CTabChanged(table);
    HUnlock(reinterpret_cast<Handle>(table));
}

void CFrameGrabber::SetGraySatBand(CGWorld* image, short band)
{
    if (!image)
        return;
    CTabHandle table = GetCTable(kGreyColourTable);
    FailIfNoResource(table);
    // Set up once the table is known to exist, so it is released on every way out, including a
    // failure in the calls below.
    ScopeGuard dispose([&] { DisposeCTable(table); });
    RGBColor red = { 65535, 0, 0 };
    RGBColor blue = { 0, 0, 65535 };
    MakeSaturationBandColourTable(table, band, &red, &blue);
    // Equal seeds mean equal colours, so the image is left alone. With a band below 1 the table
    // stays plain grey, which removes the bands from an image that had them.
    if (image->GetColourInfo() != (**table).ctSeed)
        image->SetColours(table, false);
}
