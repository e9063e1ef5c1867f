/*
 * Turns the readout mode, gain, exposure and sensor type into board settings, and feeds the setup
 * pane, the exposure control and the stored settings from the same fields. Initialise sets up the
 * data width, which runs InitSnapper, and then sends the mode, the gain and the exposure. The
 * pane's popups and arrows come back through ProviderChanged and DoSetupDialogCommand to those
 * same setters, while idle calls refresh the cooler text. The mode and the sensor type together
 * decide the frame size, and the mode alone decides whether there is an exposure control.
 */
#include "CCoolview12.h"

#include "CSnapperCamera.h"
#include "CSnapperDIG16FrameGrabber.h"
#include "SnapperGlue.h"
#include "SnapperLibrary.h"
#include "SnapperPanel.h"

#include "controls/CFixedWidthPopupPane.h"
#include "controls/CNeoArrowButton.h"
#include "controls/CStaticText.h"
#include "foundation/CBetterString.h"
#include "foundation/Failure.h"
#include "plugin-host/CGrabberStateSaver.h"
#include "plugin-host/CVideoControlPane.h"
#include "plugin-host/VideoUtilities.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"
#include "views/BusyCursors.h"
#include "views/CPaneBorder.h"

#include <algorithm>

namespace {

enum : long { kCoolviewId = 14, kCoolviewType = 12, kExposureControl = 6, kShortest = 5, kLongest = 60000 };
enum : long { kGainUpCommand = 10, kGainDownCommand = 11, kModeMenu = 9, kSensorMenu = 10 };
enum : short { kLabels = 7, kGainLabel = 4, kTemperatureLabel = 5, kCoolerTexts = 9, kWarmText = 1, kColdText = 2 };
enum : std::uint32_t { kLargeSensor = 2, kCoolerRegister = 4, kWarmBit = 0x100, kReadoutAllowance = 250 };
enum : short { kRecordSize = 28, kPopupWidth = 200, kLabelWidth = 60 };
// In ticks of a sixtieth of a second, so the cooler text is refreshed about twice a second.
enum : std::uint32_t { kTemperaturePeriod = 30 };
const OSType kRecordType = 'CV12';

// Gives 0 for a mode without a word of its own, such as 2. SetMode then leaves the lines alone,
// and RestoreSettingsFromHandle takes the stored mode as invalid.
std::uint32_t ModeLines(std::uint32_t mode)
{
    switch (mode) {
    case 1:
        return 0x12644;
    case 3:
        return 0x1010624;
    case 4:
        return 0x1010628;
    case 5:
        return 0x1020624;
    case 6:
        return 0x1020628;
    default:
        return 0;
    }
}

std::uint32_t GainLines(long gain)
{
    switch (gain) {
    case 1:
        return 0x10124;
    case 2:
        return 0x10128;
    case 4:
        return 0x20124;
    case 8:
        return 0x20128;
    default:
        return 0;
    }
}

// Width and height of the frame; an unknown mode reads out as the smallest binning.
Point FrameSize(std::uint32_t mode, std::uint32_t sensorType)
{
    static const short kSizes[][2] = { { 1010, 1022 }, { 504, 510 }, { 244, 244 }, { 120, 120 }, { 50, 50 } };
    int row = 3;
    if (mode == 1 || mode == 3)
        row = 0;
    else if (mode >= 4 && mode <= 6)
        row = int(mode) - 3;
    // Other sensors use the next row down, so the table has one row more than the large sensor
    // needs. Mode 3 gives 1010 by 1022 on the large sensor and 504 by 510 otherwise; mode 6 gives
    // row 3 or row 4, the last one.
    if (sensorType != kLargeSensor)
        ++row;
    // A Point takes its vertical part first, so the height column goes before the width.
    return Point { kSizes[row][1], kSizes[row][0] };
}

} // namespace

CCoolview12::CCoolview12(CSnapperDIG16FrameGrabber* grabber)
    : CDIG16Camera(grabber, kCoolviewId, kCoolviewType)
{
    exposure = 100;
    initialised = false;
}

// The board is initialised as camera type 3 while the cameraType field stays 12, so
// UsesMPlusControl remains false and the base's start and stop send no control command. Unlike the
// base, this reads no active area: the frame comes from the size table through GetFrameRect.
void CCoolview12::InitSnapper()
{
    const ASLHandle board = grabber->GetSnapper();
    FailASLError(DIG16_initialize(board, 3, 8));
    FailASLError(DIG16_set_camera_info(board, 0x4200, 11, 0));
    FailASLError(DIG16_set_clk(board, 0x10000004, 0));
    FailASLError(DIG16_set_ctrl_io(board, 1));
    FailASLError(DIG16_set_ctrl_io(board, 0x1400000));
    FailASLError(DIG16_set_ROI_rounding(board, 1, 1));
    grabber->ForceLUTUpdate();
    dataMode = kDataNone;
}

void CCoolview12::Initialise()
{
    if (initialised)
        return;
    // Set before the setters run, because SetExposure sends nothing to the board while this is
    // false. A failure in any step clears it again, so a later call starts from the beginning.
    initialised = true;
    try {
        SetWatchCursor();
        InitDataWidth();
        SetSensorType(long(sensorType));
        SetMode(long(mode));
        SetGain(gain);
        SetExposure(std::uint32_t(exposure));
        grabber->CalcRects();
        grabber->BroadcastConfigChange(-1);
    } catch (...) {
        initialised = false;
        throw;
    }
}

void CCoolview12::SetExposure(unsigned long milliseconds)
{
    exposure = long(milliseconds);
    if (!initialised)
        return;
    // The timer takes the milliseconds times 1000, while the timeout and the frame time get the
    // readout allowance on top: 100 ms gives 100000 for the timer and 350 for the other two.
    FailASLError(DIG16_set_timer(grabber->GetSnapper(), 2, std::uint32_t(milliseconds * 1000), 0));
    grabber->SetTimeout(milliseconds + kReadoutAllowance);
    frameTime = long(milliseconds + kReadoutAllowance);
}

void CCoolview12::SetMode(long newMode)
{
    CGrabberStateSaver saver(grabber);
    if (const std::uint32_t lines = ModeLines(std::uint32_t(newMode)))
        FailASLError(DIG16_set_ctrl_io(grabber->GetSnapper(), lines));
    // Compared before the old mode is overwritten. Mode 1 has no exposure control, so the controls
    // are rebuilt just when that mode is entered or left, and after the new mode is stored, since
    // GetListOfControls and MakeControls read it.
    const bool controlsChange = (newMode == 1) != (mode == 1);
    mode = std::uint32_t(newMode);
    if (controlsChange)
        grabber->BroadcastResetControls();
}

void CCoolview12::SetGain(long newGain)
{
    if (const std::uint32_t lines = GainLines(newGain))
        FailASLError(DIG16_set_ctrl_io(grabber->GetSnapper(), lines));
    gain = newGain;
    // The mode's word is sent again after each gain change. As the mode itself stays the same,
    // this does not reset the controls.
    SetMode(long(mode));
}

void CCoolview12::SetSensorType(long type)
{
    CGrabberStateSaver saver(grabber);
    sensorType = std::uint32_t(type);
}

bool CCoolview12::IsCold()
{
    const ASLStatus reg = DIG16_read_dig16_reg(grabber->GetSnapper(), kCoolerRegister);
    // The call returns either an error or the register's contents in one value, so the error check
    // must come before the bit is tested.
    FailASLError(reg);
    return (reg & kWarmBit) == 0;
}

void CCoolview12::AbortGrab()
{
    FailASLError(BASE_set_timer(grabber->GetBaseBoard(), 1, 0));
    DelayMS(250);
}

void CCoolview12::GetFrameRect(Rect* rect)
{
    const Point size = FrameSize(mode, sensorType);
    *rect = { 2, 6, short(2 + size.v), short(6 + size.h) };
    AlignRectSize(rect, 2);
}

std::set<long> CCoolview12::GetListOfControls(bool)
{
    // Must agree with MakeControls, which makes no control in mode 1 either.
    if (mode == 1)
        return {};
    return { kExposureControl };
}

void CCoolview12::MakeControls(CPane* enclosure)
{
    if (mode == 1)
        return;
    if (CVideoControlPane* pane = grabber->MakeStandardControl(enclosure, kExposureControl)) {
        pane->SetMin(kShortest);
        pane->SetMax(kLongest);
    }
}

void CCoolview12::SetControlValue(long id, double value)
{
    // A negative value becomes 0 first, since converting it straight to an unsigned type is
    // undefined.
    if (id == kExposureControl)
        SetExposure(static_cast<unsigned long>(std::max(value, 0.0)));
}

// The record is big-endian: type, mode, gain and sensor type in the first 16 bytes, and zeros in
// the other 12. The exposure is not stored.
Handle CCoolview12::SaveSettingsToHandle()
{
    Handle record = NewHandleClear(kRecordSize);
    FailIfNull(record);
    auto* bytes = reinterpret_cast<std::uint8_t*>(*record);
    toolbox::StoreBE32(bytes, kRecordType);
    toolbox::StoreBE32(bytes + 4, mode);
    toolbox::StoreBE32(bytes + 8, std::uint32_t(gain));
    toolbox::StoreBE32(bytes + 12, sensorType);
    return record;
}

void CCoolview12::RestoreSettingsFromHandle(Handle settings)
{
    if (!settings)
        Failure(memFullErr, 0);
    // Just the first 16 bytes are read, so a shorter record than the one saved is still accepted.
    // One that is too short or of another type leaves the present settings as they are.
    if (GetHandleSize(settings) < 16)
        return;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(*settings);
    if (toolbox::LoadBE32(bytes) != kRecordType)
        return;
    const std::uint32_t storedMode = toolbox::LoadBE32(bytes + 4);
    const auto storedGain = long(SInt32(toolbox::LoadBE32(bytes + 8)));
    // Unknown values fall back to defaults one by one: a stored gain of 3 has no word and becomes
    // 1, while a valid mode beside it is kept. Nothing is sent here; Initialise passes the fields
    // to the board.
    mode = ModeLines(storedMode) ? storedMode : 3;
    gain = GainLines(storedGain) ? storedGain : 1;
    sensorType = toolbox::LoadBE32(bytes + 12) == kLargeSensor ? std::uint32_t(kLargeSensor) : 1u;
}

void CCoolview12::SetupDialogPane(CPane* pane)
{
    sensorPopup = MakeTitledPopup(pane, kSensorMenu, kPopupWidth, 0, 0, kLabelWidth);
    modePopup = MakeTitledPopup(pane, kModeMenu, kPopupWidth, 0, 24, kLabelWidth);
    SetPanelText(MakePanelText(pane, kLabelWidth, 0, 52), SnapperString(kLabels, kGainLabel));
    gainText = MakePanelText(pane, 40, 66, 52);
    gainText->SetBorder(new CPaneBorder(CPaneBorder::kFramed));
    gainArrows = MakePanelArrows(pane, 110, 48, gRB + kGainUpCommand, gRB + kGainDownCommand);
    SetPanelText(MakePanelText(pane, kLabelWidth, 0, 76), SnapperString(kLabels, kTemperatureLabel));
    temperatureText = MakePanelText(pane, 55, 66, 76);
    temperatureText->SetBorder(new CPaneBorder(CPaneBorder::kFramed));
    sensorPopup->SetValue(short(sensorType == kLargeSensor ? 2 : 1));
    CameraToSetupDialog();
    // The dependencies come after the first values are set, so filling the popups here cannot come
    // back through ProviderChanged as a user's choice.
    DependUpon(sensorPopup);
    DependUpon(modePopup);
}

void CCoolview12::CameraToSetupDialog()
{
    if (modePopup)
        modePopup->SetValue(short(mode));
    CBetterString text("x ");
    text += CBetterString(gain);
    SetPanelText(gainText, text);
}

// The gain doubles or halves within 1 to 8, which keeps it on the steps GainLines knows: up goes
// 1, 2, 4, 8 and stays there, down goes back to 1. The pane is refreshed even for a command that
// is not handled.
bool CCoolview12::DoSetupDialogCommand(long command)
{
    bool handled = true;
    if (command == gRB + kGainUpCommand)
        SetGain(std::min(2 * gain, 8L));
    else if (command == gRB + kGainDownCommand)
        SetGain(gain < 2 ? 1 : gain / 2);
    else
        handled = false;
    CameraToSetupDialog();
    return handled;
}

void CCoolview12::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason != 'POP0' || (provider != modePopup && provider != sensorPopup)) {
        CCollaborator::ProviderChanged(provider, reason, info);
        return;
    }
    // A popup's item number is itself the mode or sensor type. A failure is reported here and does
    // not travel back into the popup that sent the change.
    try {
        const short item = static_cast<CFixedWidthPopupPane*>(provider)->GetValue();
        if (provider == modePopup)
            SetMode(item);
        else
            SetSensorType(item);
    } catch (...) {
        gSnapperCamera->ReportFailure();
    }
}

void CCoolview12::DawdleSetupDialog(long*)
{
    const std::uint32_t now = TickCount();
    // While the status is not 1 the deadline is left alone, so the text is refreshed on the first
    // idle call after the status returns to 1.
    if (now < nextTemperatureUpdate || grabber->GetStatus() != 1)
        return;
    nextTemperatureUpdate = now + kTemperaturePeriod;
    UpdateTempDisplay();
}

void CCoolview12::UpdateTempDisplay()
{
    if (!temperatureText || !initialised)
        return;
    try {
        if (IsCold()) {
            SetPanelText(temperatureText, SnapperString(kCoolerTexts, kColdText));
            return;
        }
        // The warm text blinks, while the cold text stands still. The flag starts at 1, so the
        // first warm pass shows an empty text and the next one the words. If the register cannot
        // be read, the last text stays.
        blink ^= 1;
        SetPanelText(temperatureText, blink ? SnapperString(kCoolerTexts, kWarmText) : CBetterString(""));
    } catch (...) {
    }
}

// The pane's items must not be used after this; a null temperatureText makes UpdateTempDisplay
// return at once.
void CCoolview12::TearDownDialogPane()
{
    sensorPopup = nullptr;
    modePopup = nullptr;
    gainText = nullptr;
    gainArrows = nullptr;
    temperatureText = nullptr;
}
