#include "plugin-host/CFrameGrabber.h"

#include "app/BusyCursors.h"
#include "app/FailureReporting.h"
#include "automation/CFloatVariable.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CUserDataFormatDigGainStrategy.h"
#include "plugin-host/CUserDataFormatExposureStrategy.h"
#include "plugin-host/CUserDataFormatFloatStrategy.h"
#include "plugin-host/CUserDataFormatGainStrategy.h"
#include "plugin-host/VideoUtilities.h"

#include <memory>

namespace {

enum : short { kGreyColourTable = 40 };
// The display group of the capture settings in a layer's user data.
enum : short { kCaptureUserDataGroup = 6 };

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
    default:
        return std::make_unique<CUserDataFormatStrategy>(name, times, none, 10945);
    }
}

} // namespace

CFrameGrabber::CFrameGrabber()
{
    RegisterUserDataStrategies();
}

CFrameGrabber::~CFrameGrabber()
{
    previewRunning = false;
    captureLockCount = 0;
    delete driverObject;
    BroadcastChange(kGrabberDestroyed, this);
}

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
        layerName += firstIndex + n - 1;
        Str255 pascalName;
        layerName.GetPStr(pascalName);
        CLayer* layer = layers->AddNewLayer(1, short(depth), pascalName, false);
        FailIfNull(layer);
        bool drawing = false;
        try {
            CGrafPtr port;
            GDHandle device;
            GetGWorld(&port, &device);
            drawing = layer->PrepareToDrawToImage();
            SetGWorld(port, device);
            if (!drawing)
                Failure(memFullErr, 0);
            SetWatchCursor();
            CaptureFrame(layer->GetImage(), source, destination);
            drawing = false;
            layer->FinishDrawing();
            const short answer = CaptureHub()->CallPlugIn(kCaptureMsgRebroadcastFrame, layer);
            if (answer != noErr)
                Failure(answer, 0);
        } catch (...) {
            if (drawing)
                layer->FinishDrawing();
            layers->RemoveLayer(layer, true);
            delete layer;
            throw;
        }
    }
    SetAsync(wasAsync);
}

void CFrameGrabber::FinishCapture()
{
    if (captureLockCount > 0)
        --captureLockCount;
}

short CFrameGrabber::GetCaptureLockCount()
{
    return captureLockCount;
}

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

void CFrameGrabber::Select(bool select, short* lockCount, bool* previewWasRunning)
{
    selected = select;
    if (!select) {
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
    TVideoSize allowed = 1;
    if (size == 2 && (flags & kSubSampleBy2))
        allowed = 2;
    else if (size == 4 && (flags & kSubSampleBy4))
        allowed = 4;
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
    TGrabberControlChange change = { SInt32(id), value };
    BroadcastChange(kGrabberControlChanged, &change);
}

void CFrameGrabber::ChangeControlRange(long, CVideoControlPane*)
{
}

void CFrameGrabber::SaveCaptureState(TCaptureState* state)
{
    state->previewRunning = IsPreviewRunning();
    state->captureLockCount = GetCaptureLockCount();
    try {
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
    SetRect(&frameRect, 0, 0, 0, 0);
    SetRect(&maxRect, 0, 0, 0, 0);
    CalcRects();
    BroadcastChange(kGrabberStateRestored, this);
    if (state->previewRunning && !IsPreviewRunning())
        SetupPreview();
    while (GetCaptureLockCount() < state->captureLockCount)
        StartCapture();
}

CPlugIn* CFrameGrabber::GetPlugIn()
{
    return itsPlugIn;
}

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
        strategy->SetGroup(kCaptureUserDataGroup);
        if (userData)
            userData->CallPlugIn(kUserDataMsgRegisterFormat, strategy.get());
        if (strategy->IsRegistered())
            strategy.release();
    }
}

void CFrameGrabber::AddUserData(CLayer& layer)
{
    for (long id : GetListOfControls(true))
        layer.AttachUserData(new CFloatVariable(GetControlName(id), kCaptureUserDataGroup, GetControlValue(id)));
}

void CFrameGrabber::MakeTargetRects(Rect* requested, Rect* frameOut, Rect* requestedOut)
{
    *frameOut = frameRect;
    *requestedOut = *requested;
    CentreVideoRects(frameOut, requestedOut);
}

void CFrameGrabber::MakeSaturationBandColourTable(
    CTabHandle table, long band, RGBColor* firstColour, RGBColor* lastColour)
{
    if (band < 1)
        return;
    if (!table)
        Failure(memFullErr, 0);
    HLock(reinterpret_cast<Handle>(table));
    const long last = (**table).ctSize;
    for (long i = 0; i < band && i <= last; ++i) {
        if (firstColour)
            (**table).ctTable[i].rgb = *firstColour;
        if (lastColour)
            (**table).ctTable[last - i].rgb = *lastColour;
    }
    CTabChanged(table);
    HUnlock(reinterpret_cast<Handle>(table));
}

void CFrameGrabber::SetGraySatBand(CGWorld* image, short band)
{
    if (!image)
        return;
    CTabHandle table = GetCTable(kGreyColourTable);
    FailIfNoResource(table);
    ScopeGuard dispose([&] { DisposeCTable(table); });
    RGBColor red = { 65535, 0, 0 };
    RGBColor blue = { 0, 0, 65535 };
    MakeSaturationBandColourTable(table, band, &red, &blue);
    if (image->GetColourInfo() != (**table).ctSeed)
        image->SetColours(table, false);
}
