// The Snapper-24 grabber's board and camera set-up: inputs and standards, sync, levels and trigger, the controls,
// the set-up panel and the settings record. Its grabs are in CSnapper24FrameGrabberCapture.cpp.

#include "CSnapper24FrameGrabber.h"

#include "CDageDC330Camera.h"
#include "CJVCKY55Camera.h"
#include "CMonoCoolviewCamera.h"
#include "CSNP24Camera.h"
#include "CSnapperCamera.h"
#include "SnapperGlue.h"
#include "SnapperLibrary.h"

#include "controls/CButton.h"
#include "controls/CFixedWidthPopupPane.h"
#include "foundation/CStringTable.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWorld.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/CVideoControlPane.h"
#include "plugin-host/CVideoPopupPane.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"
#include "views/BusyCursors.h"

#include <cstring>

namespace {

// Resource numbers relative to gRB, which is added wherever they are used.
enum : short { kInputNames = 2, kStandardNames = 3, kLabels = 4, kSyncMenu = 5, kTriggerMenu = 12 };
enum : short { kDefaultLevelsLabel = 7, kTriggerLabel = 12, kFirstCameraInput = 6 };
enum : long { kBandControl = 10, kLevel1 = 11, kLevel2 = 12, kLevel3 = 13, kTriggerControl = 23, kColourControl = 24 };
enum : long { kDefaultLevelsCommand = 12, kTriggerWait = 1800 };
enum : short { kPopupHeight = 18, kTitleWidth = 60, kButtonWidth = 100, kButtonHeight = 20, kCameraPaneTop = 76 };
enum : std::uint8_t { kSnapper24Alternative = 144 };
enum : std::uint32_t { kTriggerOne = 0x2000, kTriggerTwo = 0x4000, kDefaultTimeout = 1000, kTimeoutKind = 64 };
// Levels 1 to 3 in board steps; by the table below they are about 0.40, 1.11 and 0.39 V.
const short kDefaultLevels[3] = { 20, 43, 21 };

// Converts a level between board steps and the volts shown to the user. The maximum is 63 steps,
// the highest level: 63 * 0.0199 = 1.2537.
struct LevelControl {
    long id;
    double maximum, step;
};
const LevelControl kLevelControls[3]
    = { { kLevel1, 1.2537, 0.0199 }, { kLevel2, 1.6254, 0.0258 }, { kLevel3, 1.1844, 0.0188 } };

// Zero means that there is no such sync source: SetSync then leaves the board alone, and
// RestoreSettingsFromHandle falls back to source 1.
std::uint32_t SyncWord(short sync)
{
    switch (sync) {
    case 1:
        return 12;
    case 2:
        return 0x8000014;
    case 3:
        return 0x10000014;
    case 4:
        return 0x20000014;
    case 5:
        return 0x110004;
    default:
        return 0;
    }
}

// 63 is the highest level whose fourfold value, 252, still fits the byte that SetLevels sends.
bool LevelInRange(short level)
{
    return level >= 0 && level <= 63;
}

} // namespace

// The board must be initialised before the input, standard and sync are sent to it, and CalcRects
// asks it for its largest region. The trigger allowance is set last because SetInput and
// SetInputStandard run SetTrigger(0), which leaves it at 0.
CSnapper24FrameGrabber::CSnapper24FrameGrabber(bool startBoard)
{
    MakeCameras();
    if (startBoard) {
        InitEitherBoard(kSnapper24Board, kSnapper24Alternative);
        InitSnapper24();
        SetInput(1);
        SetInputStandard(1);
        SetSync(1);
        CalcRects();
    }
    triggerAllowance = 30;
    captureRunning = false;
}

// Nothing may be thrown from here, so each step swallows its own failure and the next one still
// runs. Snapping stops while the current camera is still set, since StopSnapping forwards to it.
// The pointer is cleared before the vector that owns the camera.
CSnapper24FrameGrabber::~CSnapper24FrameGrabber()
{
    if (snapping) {
        try {
            StopSnapping();
        } catch (...) {
        }
    }
    if (currentCamera) {
        try {
            currentCamera->Finish();
        } catch (...) {
        }
    }
    DontUseErrorLog();
    currentCamera = nullptr;
    cameras.clear();
    UseErrorLog();
}

// The order fixes the input numbers, as SetInput takes cameras[n - 6]: 6 is the Coolview, 7 the
// KY55 and 8 the DC330.
void CSnapper24FrameGrabber::MakeCameras()
{
    cameras.push_back(std::make_unique<CMonoCoolviewCamera>(this));
    cameras.push_back(std::make_unique<CJVCKY55Camera>(this));
    cameras.push_back(std::make_unique<CDageDC330Camera>(this));
}

// A failure with the first type is dropped and the other type tried; a failure with that one
// reaches the caller.
void CSnapper24FrameGrabber::InitEitherBoard(std::uint8_t type, std::uint8_t alternative)
{
    try {
        InitSnapper(type);
    } catch (...) {
        InitSnapper(alternative);
    }
}

void CSnapper24FrameGrabber::InitSnapper24()
{
    // The 2 agrees with the initial inputStandard. SetInputStandard skips the board when the
    // number is unchanged, so the two must match.
    FailASLError(SNP24_initialize(snapper, 2));
    FailASLError(OS_set_timeout(baseBoard, kDefaultTimeout, kTimeoutKind));
}

void CSnapper24FrameGrabber::GetInputList(CStringTable* inputs, unsigned long* enabled)
{
    if (inputs) {
        CPlugLoader loader(gSnapperCamera);
        inputs->LoadStrings(short(gRB + kInputNames));
    }
    if (enabled)
        *enabled = ~0ul;
}

void CSnapper24FrameGrabber::SetInput(short n)
{
    // input starts at 0, so the constructor's SetInput(1) gets past this test.
    if (n == input)
        return;
    TCaptureState state;
    SaveCaptureState(&state);
    // Puts the saved capture state back on every way out, including a failure of the board or a
    // camera.
    ScopeGuard restore([this, &state] { RestoreCaptureState(&state); });
    CSNP24Camera* camera = nullptr;
    // Inputs below 6 have no camera model and leave the pointer null; input 7 picks cameras[1].
    if (n >= kFirstCameraInput && std::size_t(n - kFirstCameraInput) < cameras.size())
        camera = cameras[std::size_t(n - kFirstCameraInput)].get();
    bool finished = true;
    if (currentCamera) {
        try {
            currentCamera->Finish();
        } catch (...) {
            finished = false;
        }
    }
    // If the old camera's Finish throws, that camera stays the current one.
    if (finished)
        currentCamera = camera;
    input = n;
    const short standard = inputStandard;
    // SetInputStandard returns at once for the standard already set, so the standard is switched
    // to the other one and back. With standard 1 the calls are 2, then 1. This initialises the
    // board again, resends sync, trigger and levels, and tells the new camera.
    SetInputStandard(standard == 1 ? 2 : 1);
    SetInputStandard(standard == 1 ? 1 : 2);
    BroadcastChange(kGrabberInputChanged, this);
    BroadcastChange(kGrabberFormatChanged, nullptr);
}

short CSnapper24FrameGrabber::GetInput()
{
    return input;
}

void CSnapper24FrameGrabber::GetInputStandardList(CStringTable* standards, unsigned long* enabled)
{
    if (standards) {
        CPlugLoader loader(gSnapperCamera);
        standards->LoadStrings(short(gRB + kStandardNames));
    }
    if (enabled)
        *enabled = 3;
}

void CSnapper24FrameGrabber::SetInputStandard(short standard)
{
    if (standard == inputStandard)
        return;
    TCaptureState state;
    SaveCaptureState(&state);
    ScopeGuard restore([this, &state] { RestoreCaptureState(&state); });
    inputStandard = standard;
    // Another number is kept in the field without initialising the board, but the settings below
    // are still sent.
    if (standard == 1 || standard == 2)
        FailASLError(SNP24_initialize(snapper, std::uint32_t(standard)));
    // Sends the values held here to the board again after its initialisation. The camera is told
    // last, so that these calls do not override what it sets on the board.
    SetSync(sync);
    SetTrigger(trigger);
    SetLevels(levels[0], levels[1], levels[2]);
    if (currentCamera)
        currentCamera->InputStandardChanged(standard);
}

short CSnapper24FrameGrabber::GetInputStandard()
{
    return inputStandard;
}

short CSnapper24FrameGrabber::GetSnapperInput()
{
    // A camera model's input number is not a board input: for inputs 6 to 8 the camera names the
    // one it uses, which is 1 unless the model overrides it.
    return currentCamera ? currentCamera->GetSnapperInput() : input;
}

short CSnapper24FrameGrabber::GetBestDepth()
{
    // Board input 1 gives colour, the others grey. The control list and MakeControls test for 32
    // to decide whether the band control is offered.
    return GetSnapperInput() == 1 ? 32 : 136;
}

short CSnapper24FrameGrabber::GetFastestDepth()
{
    return GetBestDepth();
}

short CSnapper24FrameGrabber::GetStatus()
{
    return captureStarted ? 3 : 1;
}

void CSnapper24FrameGrabber::CalcRects()
{
    if (!snapper)
        return;
    ASLROI largest;
    FailASLError(SNP24_get_ROI_max(snapper, &largest));
    // A subSample of 0 counts as 1. With 2, a region 768 wide and 576 high becomes 384 by 288. The
    // frame is reset to the whole region, so a smaller frame set before is lost.
    const long factor = std::max<long>(subSample, 1);
    SetRect(&maxRect, short(largest.x / factor), short(largest.y / factor), short((largest.x + largest.width) / factor),
        short((largest.y + largest.height) / factor));
    frameRect = maxRect;
}

void CSnapper24FrameGrabber::SetSync(short value)
{
    // Kept even when the number has no sync word, because SetupCaptureMode and SetInputStandard
    // send the sync again from this field.
    sync = value;
    if (const std::uint32_t word = SyncWord(value))
        FailASLError(SNP24_set_sync(snapper, word));
}

void CSnapper24FrameGrabber::SetLevels(short level1, short level2, short level3)
{
    levels[0] = level1;
    levels[1] = level2;
    levels[2] = level3;
    std::uint8_t bytes[4] = { 0, 0, 0, 0 };
    // Read first so that the fourth byte goes back as the board gave it; the first three are
    // replaced.
    FailASLError(SNP24_get_levels(snapper, bytes));
    // The board takes level 2 first, then level 1, then level 3, each times four: 43 goes out as
    // 172. Levels must stay within 0 to 63, as 64 * 4 would wrap to 0 in a byte.
    bytes[0] = std::uint8_t(level2 * 4);
    bytes[1] = std::uint8_t(level1 * 4);
    bytes[2] = std::uint8_t(level3 * 4);
    FailASLError(SNP24_set_levels(snapper, 4, bytes));
    // Taken back from the bytes, undoing both the order and the factor, so that the fields and the
    // controls announced below show what those bytes hold.
    levels[0] = short(bytes[1] / 4);
    levels[1] = short(bytes[0] / 4);
    levels[2] = short(bytes[2] / 4);
    for (const LevelControl& control : kLevelControls)
        BroadcastControlChange(control.id);
}

void CSnapper24FrameGrabber::SetTrigger(long value)
{
    trigger = value;
    TCaptureState state;
    SaveCaptureState(&state);
    ScopeGuard restore([this, &state] { RestoreCaptureState(&state); });
    if (value == 1 || value == 2) {
        FailASLError(SNP24_set_trigger(snapper, value == 1 ? kTriggerOne : kTriggerTwo));
        // WaitDataReady adds 30 ticks to this allowance. With a trigger it waits 1830 ticks, about
        // half a minute, and yields to other threads; with 0 it waits 30 ticks, about half a
        // second, and does not yield.
        triggerAllowance = kTriggerWait;
    } else {
        triggerAllowance = 0;
    }
    BroadcastControlChange(kTriggerControl);
    // The popup exists only while the set-up panel is open. Its items count from 1, so trigger 0
    // is item 1.
    if (triggerPopup)
        triggerPopup->SetValue(short(value + 1));
}

std::set<long> CSnapper24FrameGrabber::GetListOfControls(bool forUserData)
{
    std::set<long> controls;
    if (currentCamera)
        controls = currentCamera->GetListOfControls(forUserData);
    // The band applies to grey images only, so a colour input does not list it.
    if (GetBestDepth() != 32)
        controls.insert(kBandControl);
    controls.insert({ kLevel1, kLevel2, kLevel3, kTriggerControl });
    return controls;
}

void CSnapper24FrameGrabber::MakeControls(CPane* enclosure)
{
    if (currentCamera)
        currentCamera->MakeControls(enclosure);
    if (GetBestDepth() != 32)
        MakeStandardControl(enclosure, kBandControl);
    // The level controls work in volts, from 0 to the 63rd step; one for which no pane was made is
    // skipped.
    for (const LevelControl& control : kLevelControls)
        if (CVideoControlPane* pane = MakeStandardControl(enclosure, control.id)) {
            pane->SetMin(0);
            pane->SetMax(control.maximum);
            pane->SetStep(control.step);
            pane->SetUnits(CBetterString(" V"));
        }
    short width = 0, height = 0;
    enclosure->GetLengths(&width, &height);
    auto* popup = new CVideoPopupPane(enclosure, enclosure, width);
    popup->SetMenu(short(gRB + kTriggerMenu));
    popup->SetControlType(kTriggerControl);
    popup->SetName(GetCustomControlName(kTriggerControl));
}

CBetterString CSnapper24FrameGrabber::GetCustomControlName(long id)
{
    if (id == kTriggerControl) {
        CPlugLoader loader(gSnapperCamera);
        CBetterString text;
        text.LoadIndString(short(gRB + kLabels), kTriggerLabel);
        return text;
    }
    // Names the grabber does not know are left to the camera, and are empty without one.
    return currentCamera ? currentCamera->GetCustomControlName(id) : CBetterString("");
}

double CSnapper24FrameGrabber::GetControlValue(long id)
{
    switch (id) {
    case kBandControl:
        return saturationBand;
    case kLevel1:
    case kLevel2:
    case kLevel3:
        // The three level ids are consecutive, so the difference is the index. Level 2 at 43 reads
        // as 43 * 0.0258 = 1.1094 V.
        return levels[id - kLevel1] * kLevelControls[id - kLevel1].step;
    case kTriggerControl:
        // Trigger and colour mode count from 0 but their controls from 1; SetControlValue takes
        // the 1 off again.
        return double(trigger + 1);
    case kColourControl:
        return double(colourMode + 1);
    default:
        return currentCamera ? currentCamera->GetControlValue(id) : 0.0;
    }
}

void CSnapper24FrameGrabber::SetControlValue(long id, double value)
{
    switch (id) {
    case kBandControl:
        saturationBand = short(value);
        break;
    case kLevel1:
    case kLevel2:
    case kLevel3: {
        short next[3] = { levels[0], levels[1], levels[2] };
        // Volts become whole steps by truncation: 1.0 V for level 2 is 38.76 steps, so 38, which
        // reads back as 0.9804 V. The other two levels are passed on unchanged, since SetLevels
        // sends all three.
        next[id - kLevel1] = short(value / kLevelControls[id - kLevel1].step);
        SetLevels(next[0], next[1], next[2]);
        break;
    }
    case kTriggerControl:
        SetTrigger(long(value) - 1);
        break;
    case kColourControl:
        colourMode = long(value) - 1;
        break;
    default:
        if (currentCamera)
            currentCamera->SetControlValue(id, value);
        break;
    }
    BroadcastControlChange(id);
}

void CSnapper24FrameGrabber::SetupDialogPane(CPane* pane)
{
    CPlugLoader loader(gSnapperCamera);
    short width = 0, height = 0;
    pane->GetLengths(&width, &height);
    // Builds one popup across the pane's width. The value is set before DependUpon, so that this
    // first setting does not come back through ProviderChanged as a choice of the user.
    auto popupAt = [&](short menu, short top, short value) {
        auto* popup = new CFixedWidthPopupPane(short(gRB + menu), pane, pane, width, kPopupHeight, 0, top);
        popup->SetTitleWidth(kTitleWidth);
        popup->SetTitleAlign(-1);
        popup->SetValue(value);
        DependUpon(popup);
        return popup;
    };
    syncPopup = popupAt(kSyncMenu, 0, sync);
    triggerPopup = popupAt(kTriggerMenu, 24, short(trigger + 1));
    CBetterString label;
    label.LoadIndString(short(gRB + kLabels), kDefaultLevelsLabel);
    Str255 title;
    label.GetPStr(title);
    auto* button = new CButton(kButtonWidth, kButtonHeight, 0, 48, title, true, pushButProc, pane, pane);
    // DoSetupDialogCommand recognises this number and sets the default levels.
    button->SetClickCmd(gRB + kDefaultLevelsCommand);
    if (!currentCamera)
        return;
    if (currentCamera->DisableTriggerOption())
        triggerPopup->Deactivate();
    // The camera gets a pane of its own below the button, created with no height.
    auto* cameraPane = new CPane(pane, pane, width, 0, 0, kCameraPaneTop, sizFIXEDLEFT, sizFIXEDTOP);
    currentCamera->SetupDialogPane(cameraPane);
}

bool CSnapper24FrameGrabber::DoSetupDialogCommand(long command)
{
    if (command == gRB + kDefaultLevelsCommand) {
        SetLevels(kDefaultLevels[0], kDefaultLevels[1], kDefaultLevels[2]);
        return true;
    }
    // Other commands go to the camera; without one the answer is false, meaning not handled.
    return currentCamera && currentCamera->DoSetupDialogCommand(command);
}

void CSnapper24FrameGrabber::DawdleSetupDialog(long* maxSleep)
{
    if (currentCamera)
        currentCamera->DawdleSetupDialog(maxSleep);
    else
        CSnapperFrameGrabber::DawdleSetupDialog(maxSleep);
}

void CSnapper24FrameGrabber::TearDownDialogPane()
{
    if (currentCamera)
        currentCamera->TearDownDialogPane();
    // The pointers are only forgotten here, not deleted. SetTrigger and ProviderChanged test them,
    // so they must not outlast the panel.
    syncPopup = nullptr;
    triggerPopup = nullptr;
}

void CSnapper24FrameGrabber::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // The test for a null provider matters: with the panel closed both popups are null, and a null
    // provider would otherwise match. The sync item is the sync number itself, while the trigger
    // item is one higher than the trigger.
    if (reason == 'POP0' && provider && provider == syncPopup) {
        SetSync(syncPopup->GetValue());
    } else if (reason == 'POP0' && provider && provider == triggerPopup) {
        SetTrigger(triggerPopup->GetValue() - 1);
    } else {
        CCollaborator::ProviderChanged(provider, reason, info);
    }
}

Handle CSnapper24FrameGrabber::SaveSettingsToHandle()
{
    // The record is big-endian: type at 0, sync at 4, three levels from 6, trigger at 12 and
    // colour mode at 14; bytes 16 to 19 stay zero from NewHandleClear. The camera's block follows
    // from 20, so a block of 6 bytes makes a record of 26. That block is disposed of here on both
    // paths, and the caller receives the record.
    Handle block = currentCamera ? currentCamera->SaveSettingsToHandle() : nullptr;
    const long blockSize = block ? GetHandleSize(block) : 0;
    Handle record = NewHandleClear(kSnapper24SettingsSize + blockSize);
    if (!record) {
        if (block)
            DisposeHandle(block);
        Failure(memFullErr, 0);
    }
    auto* bytes = reinterpret_cast<std::uint8_t*>(*record);
    toolbox::StoreBE32(bytes, kSnapper24SettingsType);
    toolbox::StoreBE16(bytes + 4, std::uint16_t(sync));
    for (int i = 0; i < 3; ++i)
        toolbox::StoreBE16(bytes + 6 + 2 * i, std::uint16_t(levels[i]));
    toolbox::StoreBE16(bytes + 12, std::uint16_t(trigger));
    toolbox::StoreBE16(bytes + 14, std::uint16_t(colourMode));
    if (block) {
        std::memcpy(bytes + kSnapper24SettingsSize, *block, std::size_t(blockSize));
        DisposeHandle(block);
    }
    return record;
}

// A record of another kind is ignored; a short one, or values out of their range, take the defaults.
void CSnapper24FrameGrabber::RestoreSettingsFromHandle(Handle settings)
{
    if (!settings)
        Failure(memFullErr, 0);
    const long size = GetHandleSize(settings);
    // The size is tested first, so that the type is not read beyond a record shorter than 4 bytes.
    if (size < 4 || toolbox::LoadBE32(*settings) != kSnapper24SettingsType)
        return;
    // These defaults stand when the record has the right type but fewer than 20 bytes.
    short storedSync = 1, storedLevels[3] = { kDefaultLevels[0], kDefaultLevels[1], kDefaultLevels[2] };
    long storedTrigger = 0;
    if (size >= kSnapper24SettingsSize) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(*settings);
        storedSync = toolbox::LoadSignedBE16(bytes + 4);
        for (int i = 0; i < 3; ++i)
            storedLevels[i] = toolbox::LoadSignedBE16(bytes + 6 + 2 * i);
        storedTrigger = toolbox::LoadSignedBE16(bytes + 12);
    }
    if (!SyncWord(storedSync))
        storedSync = 1;
    if (storedTrigger < 0 || storedTrigger > 2)
        storedTrigger = 0;
    // Each level is judged by itself: 20, 70, 21 becomes 20, 43, 21.
    for (int i = 0; i < 3; ++i)
        if (!LevelInRange(storedLevels[i]))
            storedLevels[i] = kDefaultLevels[i];
    SetSync(storedSync);
    SetTrigger(storedTrigger);
    // Three zeros are not sent; the levels then stay as they are.
    if (storedLevels[0] || storedLevels[1] || storedLevels[2])
        SetLevels(storedLevels[0], storedLevels[1], storedLevels[2]);
    // A record of exactly 20 bytes has no camera block, so the camera is not called.
    if (!currentCamera || size <= kSnapper24SettingsSize)
        return;
    Handle block = NewHandle(size - kSnapper24SettingsSize);
    FailIfNull(block);
    // The copy is disposed of even when the camera throws, so a camera must not keep the handle
    // beyond the call.
    ScopeGuard dispose([block] { DisposeHandle(block); });
    // Both handles are dereferenced only now, after NewHandle, because an allocation may move
    // relocatable blocks.
    std::memcpy(*block, *settings + kSnapper24SettingsSize, std::size_t(size - kSnapper24SettingsSize));
    currentCamera->RestoreSettingsFromHandle(block);
}
