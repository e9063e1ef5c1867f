// The AxioCam grabber's camera: construction, the resolution table, the settings, the controls, the set-up pane,
// the black reference, the settings record and the reporting of errors and traces.

#include "CAxiocamFrameGrabber.h"

#include "CAxiocamCamera.h"
#include "app/CSessionLog.h"
#include "controls/CBetterPopupPane.h"
#include "controls/CButton.h"
#include "controls/CPopupMenu.h"
#include "controls/CProgress.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWorld.h"
#include "plugin-host/CGrabberStateSaver.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/CVideoButtonPane.h"
#include "plugin-host/CVideoCheckboxPane.h"
#include "plugin-host/CVideoControlPane.h"
#include "plugin-host/CVideoPopupPane.h"
#include "shared/cameras/GrabberSupport.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/quickdraw/Icons.h"
#include "views/BusyCursors.h"
#include "views/QXModalDialog.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The grabber the library's progress callback reports to, as that callback carries no context of
// its own. Set by the constructor and cleared by the destructor.
CAxiocamFrameGrabber* CAxiocamFrameGrabber::sGrabber = nullptr;

namespace {

enum : long {
    kExposure = 6,
    kGain = 9,
    kSaturationBand = 10,
    kBinning = 17,
    kResolution = 23,
    kDepth = 24,
    kSharpener = 25,
    kWhiteBalance = 26
};
// STR# gRB: the log line and its words, the black reference's progress; gRB + 2 the names; gRB + 3 scan modes.
enum : short { kTexts = 0, kNames = 2, kScanModes = 3, kBlackRefAlert = 3 };
enum : short { kCameraLine = 1, kMonochromeWord = 2, kColourWord = 3, kBlackRefTitle = 4 };
enum : short {
    kResolutionName = 1,
    kDepthName = 2,
    kSharpenerName = 3,
    kBinningName = 4,
    kWhiteBalanceName = 5,
    kResetName = 6,
    kBlackRefName = 7
};
enum : short { kLogInfo = 1024 };
// The two depths offered: 14 bits for monochrome, and 42 for colour, which is three times 14.
enum : long { kColourBits = 42, kMonochromeBits = 14, kLargestScanMode = 5 };
enum : short { kButtonWidth = 140, kButtonHeight = 20 };

// Microseconds as the exposure control shows them: whole milliseconds, anything below one as one.
double Milliseconds(long microseconds)
{
    // Integer division drops the fraction: 2500 gives 2, while 400 gives 1 and not 0.
    return microseconds < 1000 ? 1.0 : double(microseconds / 1000);
}

} // namespace

// Each step that may fail is covered by a guard, because the destructor does not run for an object
// whose constructor threw.
CAxiocamFrameGrabber::CAxiocamFrameGrabber()
{
    SetPlugIn(gAxiocamCamera ? gAxiocamCamera->GetPlugIn() : nullptr);
    sGrabber = this;
    ScopeGuard forget([this] {
        if (sGrabber == this)
            sGrabber = nullptr;
    });
    // The guard that closes the library is made after this line, so a failed McamInit is not
    // followed by McamClose.
    FailAxioErr(McamInit());
    ScopeGuard close([] { McamClose(); });
    GetCameraInfo();
    GetResolutionInfo();
    CalcRects();
    // Only now has every step succeeded; from here on the destructor does the closing and
    // forgetting.
    close.Dismiss();
    forget.Dismiss();
}

CAxiocamFrameGrabber::~CAxiocamFrameGrabber()
{
    // The library is closed before the buffers are freed, so that it has finished when their
    // memory goes.
    McamClose();
    delete previewImage;
    delete[] fastBuffer;
    if (sGrabber == this)
        sGrabber = nullptr;
}

CBetterString CAxiocamFrameGrabber::ScanModeText(long mode)
{
    CBetterString text;
    // Mode 0 has no text and gives an empty string. Higher modes are used directly as item numbers
    // of the list, so mode 1 is item 1.
    if (mode > 0) {
        CPlugLoader own(gAxiocamCamera);
        text.LoadIndString(short(gRB + kScanModes), short(mode));
    }
    return text;
}

// The list is an offset from gRB, not a resource ID. The loader has to stay alive while the string
// is loaded.
CBetterString CAxiocamFrameGrabber::Text(short list, short item) const
{
    CBetterString text;
    CPlugLoader own(gAxiocamCamera);
    text.LoadIndString(short(gRB + list), item);
    return text;
}

void CAxiocamFrameGrabber::Trace(const CBetterString& text) const
{
    TraceGrabber("Axiocam: ", text, status);
}

// Turns a library code into a failure. Zero returns quietly; any other code is traced first, since
// Failure does not come back, and is raised as gRB + code, so code 3 becomes gRB + 3.
void CAxiocamFrameGrabber::FailAxioErr(long code) const
{
    if (code == 0)
        return;
    CBetterString text("FailAxioErr failed on error ");
    text += code;
    Trace(text);
    Failure(gRB + code, 0);
}

void CAxiocamFrameGrabber::GetCameraInfo()
{
    McamInfoRecord info = {};
    // Asked even when there is no session log, so a camera that cannot give its details fails the
    // construction either way.
    FailAxioErr(McamInfo(&info));
    if (!gSessionLog)
        return;
    CBetterString line = Text(kTexts, kCameraLine);
    line.Replace(CBetterString("%1"), Text(kTexts, info.colour ? kColourWord : kMonochromeWord));
    line.Replace(CBetterString("%2"), CBetterString(long(info.type)));
    line.Replace(CBetterString("%3"), CBetterString(long(info.serialNumber)));
    gSessionLog->AddMessage(line, kLogInfo);
}

// Builds the table whose positions are the library's own indices. An unusable entry therefore ends
// the loop and is not skipped: skipping entry 2 would put entry 3 in its place, and SetResolution
// would select the wrong one.
void CAxiocamFrameGrabber::GetResolutionInfo()
{
    resolutions.clear();
    const long count = McamGetNumberOfResolutions();
    for (long i = 0; i < count; ++i) {
        TAxioResolution r = {};
        FailAxioErr(McamGetResolutionValues(i, &r.width, &r.height, &r.scanMode));
        if (r.scanMode > kLargestScanMode)
            break;
        // A size the library cannot mean ends the table as well.
        if (r.width <= 0 || r.height <= 0 || r.width > 32767 || r.height > 32767 || r.scanMode < 0)
            break;
        resolutions.push_back(r);
    }
    // An empty table is a failure, since SetControlValue clamps to the range 1 to size and that
    // needs at least one entry.
    if (resolutions.empty())
        Failure(gRB + kMcamBadValue, 0);
}

TAxioResolution CAxiocamFrameGrabber::GetResolutionInfo(long index) const
{
    QX_ASSERT(index >= 0 && std::size_t(index) < resolutions.size());
    return resolutions[std::size_t(index)];
}

long CAxiocamFrameGrabber::CurrentResolution()
{
    return McamGetCurrentResolution();
}

long CAxiocamFrameGrabber::CurrentDepth()
{
    return McamGetCurrentBitsPerPixel();
}

long CAxiocamFrameGrabber::CurrentBinning()
{
    // A reported 0 or less counts as 1, so the result can serve as a divisor or as a menu item.
    return std::max(1L, McamGetCurrentBinning());
}

bool CAxiocamFrameGrabber::IsColor()
{
    // Separates the two depths in use: 14 is monochrome and 42 is colour.
    return CurrentDepth() > 16;
}

void CAxiocamFrameGrabber::BroadcastControl(long id)
{
    // The value is read back through GetControlValue, so dependents learn what the camera took and
    // not what was asked for.
    TGrabberControlChange change = { SInt32(id), GetControlValue(id) };
    BroadcastChange(kGrabberControlChanged, &change);
}

// Switches the resolution, then repairs whatever the new one does not support, and only then tells
// the dependents and refills the open menus. Nothing is sent when the index is already current.
void CAxiocamFrameGrabber::SetResolution(long index)
{
    if (index == CurrentResolution())
        return;
    QX_ASSERT(!IsFastRunning());
    QX_ASSERT(!IsPreviewRunning());
    {
        CGrabberStateSaver saver(this);
        // The result is dropped; the call is made for its range assertion, before the library sees
        // the index.
        GetResolutionInfo(index);
        FailAxioErr(McamSetResolution(index));
        const long depth = CurrentDepth();
        // With two depths, the one that is not supported is swapped for the other: 42 falls back
        // to 14, and 14 to 42.
        if (!McamHasBitsPerPixel(depth))
            FailAxioErr(McamSetBitsPerPixel(depth == kColourBits ? kMonochromeBits : kColourBits));
        if (!McamHasBinning(CurrentBinning()))
            FailAxioErr(McamSetBinning(1));
        // Comes after the depth and binning are settled, as the rectangles are to fit the final
        // settings.
        CalcRects();
    }
    // The saver's scope has ended by now, so its destructor has run before any dependent reacts.
    BroadcastChange(kGrabberFormatChanged, nullptr);
    // The three menus are set and cleared together, so testing one pointer answers for all.
    if (resolutionPopup) {
        SetupResolutionPopup(resolutionPopup);
        SetupDepthPopup(depthPopup);
        SetupBinningPopup(binningPopup);
    }
}

void CAxiocamFrameGrabber::SetDepth(long bits)
{
    // This return also ends the mutual calls with SetupDepthPopup, which may call back here to
    // replace an unsupported depth.
    if (bits == CurrentDepth())
        return;
    {
        CGrabberStateSaver saver(this);
        FailAxioErr(McamSetBitsPerPixel(bits));
    }
    BroadcastChange(kGrabberFormatChanged, nullptr);
    if (depthPopup) {
        SetupDepthPopup(depthPopup);
        SetupBinningPopup(binningPopup);
    }
    // White balance means something only in colour, so both buttons follow the depth.
    if (whiteBalanceButton)
        whiteBalanceButton->SetEnabled(IsColor());
    if (resetButton)
        resetButton->SetEnabled(IsColor());
}

void CAxiocamFrameGrabber::SetBinning(short factor)
{
    {
        CGrabberStateSaver saver(this);
        FailAxioErr(McamSetBinning(factor));
        CalcRects();
    }
    BroadcastControl(kBinning);
    // Refilling may call SetBinning(1) when the current factor is not supported; the nested call
    // then leaves a supported one.
    if (binningPopup)
        SetupBinningPopup(binningPopup);
}

void CAxiocamFrameGrabber::SetExposure(long milliseconds)
{
    CBetterString text("Changing exposure to ");
    text += milliseconds;
    text += "ms";
    Trace(text);
    {
        CGrabberStateSaver saver(this);
        // Milliseconds become microseconds, 250 becoming 250000. The product must fit a signed
        // 32-bit number, so SetControlValue and RestoreSettingsFromHandle limit the value before
        // they call.
        FailAxioErr(McamSetExposure(milliseconds * 1000));
    }
    BroadcastControl(kExposure);
}

// The gain is kept in the grabber and announced; no library call is made for it here.
void CAxiocamFrameGrabber::SetGain(long value)
{
    gain = SInt32(value);
    BroadcastControl(kGain);
}

void CAxiocamFrameGrabber::SetSharpen(bool on)
{
    {
        CGrabberStateSaver saver(this);
        FailAxioErr(McamEnableSharpener(on));
    }
    BroadcastControl(kSharpener);
}

void CAxiocamFrameGrabber::DoResetWhiteBalance()
{
    // Factors of 1.0 leave the three channels in their original proportion.
    redBalance = greenBalance = blueBalance = 1.0;
}

// The library calls this, so no exception may pass out of it into the library's code. A missing
// grabber and a caught exception both answer false.
bool CAxiocamFrameGrabber::ProgressCallbackProc(long done, long total, int phase)
{
    try {
        return sGrabber && sGrabber->ProgressCallback(done, total, phase);
    } catch (...) {
        return false;
    }
}

bool CAxiocamFrameGrabber::ProgressCallback(long done, long total, int)
{
    QX_ASSERT(itsProgress);
    // The progress counts to 100: 30 of 120 gives 25. A total of 0 is shown as 0 and avoids a
    // division by zero.
    return !itsProgress->Update(total > 0 ? done * 100 / total : 0);
}

void CAxiocamFrameGrabber::DoBlackRef()
{
    // Any button but the first leaves the black reference as it was.
    if (QXAlert(short(gRB + kBlackRefAlert)) != 1)
        return;
    itsProgress = new CProgress(100, Text(kTexts, kBlackRefTitle), 1, 0);
    // Runs on failure as well, so the progress never outlives the calculation and the pointer goes
    // back to null.
    ScopeGuard dropProgress([this] {
        delete itsProgress;
        itsProgress = nullptr;
    });
    FailAxioErr(McamCalculateBlackRef(&ProgressCallbackProc));
    // Switched on only after the calculation succeeded, because FailAxioErr leaves the method
    // otherwise.
    FailAxioErr(McamSetBlackRef(1));
}

std::set<long> CAxiocamFrameGrabber::GetListOfControls(bool leaveOutButton)
{
    std::set<long> controls = { kExposure, kGain, kResolution, kDepth, kBinning, kSharpener };
    // Monochrome gets the saturation band and colour the white balance, the same choice as in
    // MakeControls.
    if (!IsColor())
        controls.insert(kSaturationBand);
    else if (!leaveOutButton)
        controls.insert(kWhiteBalance);
    return controls;
}

CBetterString CAxiocamFrameGrabber::GetCustomControlName(long id)
{
    switch (id) {
    case kResolution:
        return Text(kNames, kResolutionName);
    case kDepth:
        return Text(kNames, kDepthName);
    case kSharpener:
        return Text(kNames, kSharpenerName);
    case kWhiteBalance:
        return Text(kNames, kWhiteBalanceName);
    // Binning ends up here as well and gets an empty name, although its pane is named in
    // MakeControls.
    default:
        return CBetterString();
    }
}

double CAxiocamFrameGrabber::GetControlValue(long id)
{
    switch (id) {
    case kExposure:
        return double(McamGetCurrentExposure() / 1000);
    case kGain:
        return gain;
    case kSaturationBand:
        return saturationBand;
    case kBinning:
        return double(McamGetCurrentBinning());
    case kResolution:
        // Menu items count from 1 and the library from 0, so index 0 is shown as 1.
        return double(CurrentResolution() + 1);
    case kDepth:
        // These are the items of the depth menu, 1 for colour and 2 for monochrome.
        return CurrentDepth() == kColourBits ? 1 : 2;
    case kSharpener:
        return McamIsSharpenerEnabled() ? 1 : 0;
    default:
        return 0;
    }
}

void CAxiocamFrameGrabber::SetControlValue(long id, double value)
{
    switch (id) {
    case kExposure:
        // Zero, negative values and NaN all fail the comparison and give 0. The cap of 2,000,000
        // ms makes 2,000,000,000 microseconds, just inside a signed 32-bit number.
        SetExposure(value > 0 ? long(std::min(value, 2.0e6)) : 0);
        break;
    case kGain:
        SetGain(long(value));
        break;
    case kSaturationBand:
        saturationBand = SInt32(value);
        break;
    case kBinning:
        // Clamped before the cast, since converting a double outside the range of short is
        // undefined.
        SetBinning(short(std::clamp(value, 1.0, 64.0)));
        break;
    case kResolution:
        // The reverse of GetControlValue: value 3 selects index 2, and anything beyond the table
        // selects its last entry.
        SetResolution(long(std::clamp(value, 1.0, double(resolutions.size()))) - 1);
        break;
    case kDepth:
        SetDepth(value == 1 ? kColourBits : kMonochromeBits);
        break;
    case kSharpener:
        SetSharpen(value != 0);
        break;
    case kWhiteBalance:
        DoWhiteBalance();
        break;
    default:
        break;
    }
    // Needed for the resolution, the depth and the saturation band, which have not announced a
    // control change by this point.
    BroadcastControl(id);
}

void CAxiocamFrameGrabber::MakeControls(CPane* enclosure)
{
    CPlugLoader own(gAxiocamCamera);
    short width = 0, height = 0;
    enclosure->GetLengths(&width, &height);
    long least = 0, most = 0, step = 0;
    FailAxioErr(McamGetExposureRange(&least, &most, &step));
    CVideoControlPane* exposure = MakeStandardControl(enclosure, kExposure);
    QX_ASSERT(exposure);
    exposure->SetMin(Milliseconds(least));
    exposure->SetMax(Milliseconds(most));
    MakeStandardControl(enclosure, kGain);
    // The one offset picks both the menu and its colour icon. The pane gets its control type
    // before the given method fills its menu.
    auto popup = [&](long id, short menu, short name, void (CAxiocamFrameGrabber::*fill)(CBetterPopupPane*)) {
        auto* pane = new CVideoPopupPane(enclosure, enclosure, width);
        pane->SetMenu(short(gRB + menu));
        pane->SetControlType(id);
        pane->SetName(Text(kNames, name));
        pane->SetIcon(GetCIcon(short(gRB + menu)));
        (this->*fill)(pane->GetPopup());
    };
    popup(kResolution, 0, kResolutionName, &CAxiocamFrameGrabber::SetupResolutionPopup);
    popup(kDepth, 1, kDepthName, &CAxiocamFrameGrabber::SetupDepthPopup);
    popup(kBinning, 2, kBinningName, &CAxiocamFrameGrabber::SetupBinningPopup);
    auto* sharpener = new CVideoCheckboxPane(enclosure, enclosure, width, Text(kNames, kSharpenerName));
    sharpener->SetControlType(kSharpener);
    // Shows the camera's present state in the new checkbox.
    sharpener->GrabberToControl();
    if (!IsColor()) {
        MakeStandardControl(enclosure, kSaturationBand);
    } else {
        auto* button = new CVideoButtonPane(enclosure, enclosure, width);
        button->SetName(Text(kNames, kWhiteBalanceName));
        button->SetControlType(kWhiteBalance);
    }
}

void CAxiocamFrameGrabber::SetupResolutionPopup(CBetterPopupPane* popup)
{
    QX_ASSERT(popup);
    popup->RemoveAllItems();
    // Items are added in table order, so item n stands for index n - 1. ProviderChanged and
    // GetControlValue depend on that.
    for (const TAxioResolution& r : resolutions) {
        CBetterString text(r.width);
        text += " x ";
        text += r.height;
        text += ScanModeText(r.scanMode);
        Str255 item;
        text.GetPStr(item);
        popup->AppendMenuItem(item);
    }
    popup->SetSelectedItem(short(CurrentResolution() + 1), false);
}

// Enables the depths the current resolution allows, and moves the camera to the other depth when
// the present one is not among them. Item 1 is colour and item 2 monochrome.
void CAxiocamFrameGrabber::SetupDepthPopup(CBetterPopupPane* popup)
{
    QX_ASSERT(popup);
    const bool colour = McamHasBitsPerPixel(kColourBits) != 0, monochrome = McamHasBitsPerPixel(kMonochromeBits) != 0;
    popup->SetItemState(1, colour);
    popup->SetItemState(2, monochrome);
    const long depth = CurrentDepth();
    if (depth == kColourBits && !colour)
        SetDepth(kMonochromeBits);
    else if (depth == kMonochromeBits && !monochrome)
        SetDepth(kColourBits);
    // Asked afresh, because SetDepth above may have changed the depth since it was read.
    switch (CurrentDepth()) {
    case kMonochromeBits:
        popup->SetSelectedItem(2, false);
        break;
    case kColourBits:
        popup->SetSelectedItem(1, false);
        break;
    default:
        QX_ASSERT(0);
    }
}

void CAxiocamFrameGrabber::SetupBinningPopup(CBetterPopupPane* popup)
{
    QX_ASSERT(popup);
    // An item's number is its binning factor, so item 4 is enabled when the camera can bin by 4.
    for (short item = 1; item <= popup->GetItemCount(); ++item)
        popup->SetItemState(item, McamHasBinning(item) != 0);
    // Done before the selection, so that the item marked is one the camera supports.
    if (!McamHasBinning(CurrentBinning()))
        SetBinning(1);
    popup->SetSelectedItem(short(CurrentBinning()), false);
}

void CAxiocamFrameGrabber::SetupDialogPane(CPane* pane)
{
    if (!pane)
        return;
    CPlugLoader own(gAxiocamCamera);
    short width = 0, height = 0;
    pane->GetLengths(&width, &height);
    resolutionPopup = new CBetterPopupPane(short(gRB), pane, pane, width, 18, 0, 0);
    depthPopup = new CBetterPopupPane(short(gRB + 1), pane, pane, width, 18, 0, 24);
    binningPopup = new CBetterPopupPane(short(gRB + 2), pane, pane, width, 18, 0, 48);
    // Filled only when all three menus exist: SetupDepthPopup may call SetDepth, which refills the
    // binning menu and would hit its assertion on a null pointer.
    SetupResolutionPopup(resolutionPopup);
    SetupDepthPopup(depthPopup);
    SetupBinningPopup(binningPopup);
    auto button = [&](short name, short top, long command) {
        Str255 title;
        Text(kNames, name).GetPStr(title);
        auto* made = new CButton(kButtonWidth, kButtonHeight, 0, top, title, true, pushButProc, pane, pane);
        made->SetClickCmd(command);
        return made;
    };
    // The commands gRB, gRB + 1 and gRB + 2 are the ones DoSetupDialogCommand tells apart. The
    // black reference button is not kept, as its state does not follow the depth.
    whiteBalanceButton = button(kWhiteBalanceName, 78, gRB + 1);
    button(kBlackRefName, 108, gRB + 2);
    resetButton = button(kResetName, 138, gRB);
    whiteBalanceButton->SetEnabled(IsColor());
    resetButton->SetEnabled(IsColor());
    // Registered last, so the filling above happens before this grabber listens to the menus.
    for (CBetterPopupPane* popup : { resolutionPopup, depthPopup, binningPopup })
        popup->AddDependent(this);
}

void CAxiocamFrameGrabber::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // The null test matters: with no dialog open the three pointers are null, and a null provider
    // would match them.
    const bool ours = provider && (provider == resolutionPopup || provider == depthPopup || provider == binningPopup);
    if (reason != kPopupMenuItemChosen || !ours) {
        CFrameGrabber::ProviderChanged(provider, reason, info);
        return;
    }
    try {
        // The info holds the number of the chosen item; without it the first item is assumed.
        const short item = info ? *static_cast<const SInt16*>(info) : 1;
        if (provider == resolutionPopup) {
            SetResolution(std::max(0, item - 1));
            SetupDepthPopup(depthPopup);
            SetupBinningPopup(binningPopup);
        } else if (provider == depthPopup) {
            SetDepth(item == 1 ? kColourBits : kMonochromeBits);
            SetupBinningPopup(binningPopup);
        } else {
            SetBinning(std::max<short>(item, 1));
        }
    } catch (...) {
        // Reported here so that a failed choice does not throw through the menu that broadcast it.
        if (gAxiocamCamera)
            gAxiocamCamera->ReportFailure();
    }
}

bool CAxiocamFrameGrabber::DoSetupDialogCommand(long command)
{
    if (command == gRB + 1)
        DoWhiteBalance();
    else if (command == gRB + 2)
        DoBlackRef();
    else if (command == gRB)
        DoResetWhiteBalance();
    else
        return false;
    return true;
}

void CAxiocamFrameGrabber::TearDownDialogPane()
{
    // The panes are not deleted here, only forgotten. The setters take a non-null pointer as a
    // sign that the dialog is open and would otherwise use panes that are gone.
    resolutionPopup = depthPopup = binningPopup = nullptr;
    whiteBalanceButton = resetButton = nullptr;
}

// The record is big-endian: 4-byte fields up to offset 24, three 8-byte factors at 28, 36 and 44,
// and the sharpener at 52. RestoreSettingsFromHandle reads the same offsets.
Handle CAxiocamFrameGrabber::SaveSettingsToHandle()
{
    Handle settings = NewHandleClear(kAxioSize);
    FailIfNull(settings);
    auto* at = reinterpret_cast<UInt8*>(*settings);
    toolbox::StoreBE32(at, kAxioMagic);
    toolbox::StoreBE32(at + 4, UInt32(CurrentResolution()));
    toolbox::StoreBE32(at + 8, UInt32(CurrentDepth()));
    toolbox::StoreBE32(at + 12, UInt32(CurrentBinning()));
    toolbox::StoreBE32(at + 16, UInt32(McamGetCurrentExposure() / 1000));
    toolbox::StoreBE32(at + 20, UInt32(saturationBand));
    toolbox::StoreBE32(at + 24, UInt32(gain));
    StoreGain(at + 28, redBalance);
    StoreGain(at + 36, greenBalance);
    StoreGain(at + 44, blueBalance);
    toolbox::StoreBE32(at + 52, McamIsSharpenerEnabled() ? 1 : 0);
    return settings;
}

void CAxiocamFrameGrabber::RestoreSettingsFromHandle(Handle settings)
{
    FailIfNull(settings);
    // A record too short for the fields restored is taken as one of another kind.
    const std::vector<UInt8> record = SettingsRecord(settings, kAxioLeast, kAxioMagic);
    if (record.empty())
        return;
    const UInt8* at = record.data();
    // The resolution goes first because setting it may change the depth and the binning, which are
    // then restored on top. An index outside this camera's table is passed over.
    const long resolution = toolbox::LoadSignedBE32(at + 4);
    if (resolution >= 0 && resolution < long(resolutions.size()))
        SetResolution(resolution);
    const long depth = toolbox::LoadSignedBE32(at + 8);
    if (depth == kColourBits || depth == kMonochromeBits)
        SetDepth(depth);
    // Reads the low half of the 4-byte field at 12: a factor of 2 is stored as 0, 0, 0, 2, and the
    // last two bytes give 2.
    const short binning = short(toolbox::LoadBE16(at + 14));
    if (McamHasBinning(binning))
        SetBinning(binning);
    // The cap is 2147483 ms, the largest value that still fits once multiplied by 1000. Read as
    // unsigned, a negative number is huge and is capped too.
    SetExposure(long(std::min<UInt32>(toolbox::LoadBE32(at + 16), 0x7FFFFFFF / 1000)));
    SetGain(toolbox::LoadSignedBE32(at + 24));
    redBalance = LoadGain(at + 28);
    greenBalance = LoadGain(at + 36);
    blueBalance = LoadGain(at + 44);
    SetSharpen(toolbox::LoadBE32(at + 52) != 0);
    saturationBand = toolbox::LoadSignedBE32(at + 20);
}
