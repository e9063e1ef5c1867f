// The Photometrics grabber's camera controls, its set-up pane and its information dialog.

#include "CPhotometricsFrameGrabber.h"

#include "CPvcamCamera.h"
#include "controls/CArrowButton.h"
#include "controls/CBetterCheckBox.h"
#include "controls/CBetterPopupPane.h"
#include "controls/CButton.h"
#include "controls/CPopupMenu.h"
#include "controls/CStaticText.h"
#include "foundation/CStringTable.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/CGrabberStateSaver.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/CVideoButtonPane.h"
#include "plugin-host/CVideoCheckboxPane.h"
#include "plugin-host/CVideoControlPane.h"
#include "plugin-host/CVideoPopupPane.h"
#include "plugin-host/CVideoSliderPane.h"
#include "toolbox/base/Clock.h"
#include "toolbox/quickdraw/Icons.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Windows.h"
#include "views/BusyCursors.h"

#include <algorithm>
#include <cstring>

namespace {

// Control ids, used by MakeControls, GetListOfControls, GetControlValue and SetControlValue alike.
// The numbers 23, 26 and 27 are written again in CPvcamCamera.cpp for the saved states, so those
// three have to change in both places.
enum : long {
    kExposure = 6,
    kBitShift = 9,
    kSaturationBand = 10,
    kRedBalance = 14,
    kGreenBalance = 15,
    kBlueBalance = 16,
    kHBin = 18,
    kVBin = 19,
    kGain = 23,
    kSpeed = 24,
    kAutoBalance = 25,
    kAlternate = 26,
    kMultiplication = 27
};
// STR# gRB + 2: the pane's and the controls' names; STR# gRB: the information dialog's words.
enum : short { kNames = 2, kTexts = 0, kInfoDialog = 2 };
// Item numbers within the STR# gRB + 2 list. The set-up pane's check boxes and balance button take
// their titles from the same items as the controls.
enum : short {
    kFrameTransferName = 1,
    kMPPName = 2,
    kColourModeName = 10,
    kBalanceName = 11,
    kAlternateName = 12,
    kGainName = 13,
    kSpeedName = 14,
    kMultiplicationName = 15
};
// Item numbers of the dialog's words in STR# gRB. DoInfoDialog picks among them by what the camera
// answers.
enum : short { kUnknown = 2, kYes = 3, kNo = 4, kSelectable = 5, kAlwaysOn = 6, kThermoelectric = 7, kCryogenic = 8 };
// The binning controls reach 64, while the set-up pane's arrows stop at 32. The set-point step is
// in hundredths of a degree, so 10 means 0.1 degree, and 60 ticks are about one second.
enum : long { kMaxBinning = 64, kMaxPaneBinning = 32, kSetpointStep = 10, kTemperatureTicks = 60 };
// Set-up pane commands, gRB + n.
enum : long {
    kFrameTransferCmd = 0,
    kMPPCmd = 1,
    kInfoCmd = 2,
    kHBinUpCmd = 3,
    kHBinDownCmd = 4,
    kVBinUpCmd = 5,
    kVBinDownCmd = 6,
    kSetpointUpCmd = 7,
    kSetpointDownCmd = 8,
    kBalanceCmd = 9,
    kColourModeCmd = 10,
    kAlternateCmd = 11
};

// Temperatures are held in hundredths of a degree and shown with one decimal: -2550 becomes -25.5,
// followed by the degree sign and C.
CBetterString Degrees(short hundredths)
{
    CBetterString text(double(hundredths) / 100, CBetterString::kFixedFormat, 1);
    // The literal is split because C is a hexadecimal digit and would otherwise be read as part of
    // the \xA1 escape, which is the degree sign in Mac Roman.
    text += "\xA1"
            "C";
    return text;
}

CBetterString Factor(unsigned long factor)
{
    CBetterString text("x ");
    text += long(factor);
    return text;
}

void SetText(CEditText* pane, const CBetterString& text)
{
    // A pane that has not been made, or was forgotten by TearDownDialogPane, is skipped.
    if (pane)
        pane->SetTextPtr(text, text.length());
}

} // namespace

// Builds the controls for the current camera. The choice between colour and monochrome controls,
// and the test for the multiplication gain, must agree with GetListOfControls, which reports the
// same set by id.
void CPhotometricsFrameGrabber::MakeControls(CPane* enclosure)
{
    Trace(CBetterString("Enter MakeControls()"));
    CGrabberStateSaver saver(this);
    CPlugLoader own(gPvcamCamera);
    short width = 0, height = 0;
    enclosure->GetLengths(&width, &height);
    CVideoControlPane* pane = MakeStandardControl(enclosure, kExposure);
    QX_ASSERT(pane);
    pane->SetMin(1);
    MakeStandardControl(enclosure, kBitShift);
    for (long id : { long(kHBin), long(kVBin) }) {
        pane = MakeStandardControl(enclosure, id);
        QX_ASSERT(pane);
        pane->SetMax(kMaxBinning);
    }
    // Makes one pop-up whose items are appended at run time from the names that the given member
    // function puts into the table. Speed uses menu gRB and gain uses gRB + 1. GrabberToControl
    // comes last, after the items are in the menu.
    auto popup = [&](long id, short name, short icon, void (CPhotometricsFrameGrabber::*items)(CStringTable*)) {
        auto* made = new CVideoPopupPane(enclosure, enclosure, width);
        made->SetMenu(short(gRB + (id == kSpeed ? 0 : 1)));
        made->SetControlType(id);
        made->SetName(Text(kNames, name));
        made->SetIcon(GetCIcon(short(gRB + icon)));
        CStringTable names;
        (this->*items)(&names);
        // The string table counts from 1, so the loop includes GetNumItems itself; an empty table
        // leaves the menu without added items.
        for (long n = 1; n <= names.GetNumItems(); ++n) {
            Str255 text;
            names.NthItem(n)->GetPStr(text);
            made->GetPopup()->AppendMenuItem(text);
        }
        made->GrabberToControl();
    };
    popup(kSpeed, kSpeedName, 0, &CPhotometricsFrameGrabber::GetSpeedNames);
    popup(kGain, kGainName, 1, &CPhotometricsFrameGrabber::GetGainNames);
    auto* alternate = new CVideoCheckboxPane(enclosure, enclosure, width, Text(kNames, kAlternateName));
    alternate->SetControlType(kAlternate);
    alternate->GrabberToControl();
    // Balance controls make sense only for colour output; a monochrome image gets the saturation
    // band instead.
    if (ColourOutput()) {
        auto* button = new CVideoButtonPane(enclosure, enclosure, width);
        button->SetName(Text(kNames, kBalanceName));
        button->SetControlType(kAutoBalance);
        for (long id : { long(kRedBalance), long(kGreenBalance), long(kBlueBalance) }) {
            pane = MakeStandardControl(enclosure, id);
            QX_ASSERT(pane);
            // The balance sliders show a percentage away from neutral: -100 stands for factor 0, 0
            // for factor 1 and 100 for factor 2.
            pane->SetMin(-100);
            pane->SetMax(100);
        }
    } else {
        MakeStandardControl(enclosure, kSaturationBand);
    }
    // The slider exists only if the camera offers a multiplication gain, and its upper end is the
    // camera's own maximum.
    if (IsParamAvailable(PARAM_GAIN_MULT_FACTOR)) {
        auto* slider = new CVideoSliderPane(enclosure, enclosure, width);
        slider->SetName(Text(kNames, kMultiplicationName));
        slider->SetUnits(CBetterString(""));
        slider->SetControlType(kMultiplication);
        slider->SetMin(1);
        slider->SetMax(GetParamValue(PARAM_GAIN_MULT_FACTOR, ATTR_MAX));
    }
    Trace(CBetterString("Exit MakeControls()"));
}

// With leaveOutButton set, the auto-balance button is dropped but the three balances stay. The
// button has no value to read back: GetControlValue returns 0 for it.
std::set<long> CPhotometricsFrameGrabber::GetListOfControls(bool leaveOutButton)
{
    std::set<long> controls = { kExposure, kBitShift, kHBin, kVBin, kSpeed, kGain, kAlternate };
    if (ColourOutput()) {
        if (!leaveOutButton)
            controls.insert(kAutoBalance);
        controls.insert({ kRedBalance, kGreenBalance, kBlueBalance });
    } else {
        controls.insert(kSaturationBand);
    }
    if (IsParamAvailable(PARAM_GAIN_MULT_FACTOR))
        controls.insert(kMultiplication);
    return controls;
}

// Names only the controls that MakeControls builds itself. For the ids made by MakeStandardControl
// the result is an empty string.
CBetterString CPhotometricsFrameGrabber::GetCustomControlName(long id)
{
    switch (id) {
    case kGain:
        return Text(kNames, kGainName);
    case kSpeed:
        return Text(kNames, kSpeedName);
    case kAutoBalance:
        return Text(kNames, kBalanceName);
    case kAlternate:
        return Text(kNames, kAlternateName);
    case kMultiplication:
        return Text(kNames, kMultiplicationName);
    default:
        return CBetterString();
    }
}

// Answers from the grabber's fields without asking the camera, in the units the controls show.
// SetControlValue does the reverse conversions, so the two must be changed together.
double CPhotometricsFrameGrabber::GetControlValue(long id)
{
    switch (id) {
    case kExposure:
        return exposure;
    case kBitShift:
        return bitShift;
    case kSaturationBand:
        return saturationBand;
    case kRedBalance:
        // A factor of 1.25 reads as 25, and the neutral factor 1 as 0.
        return redBalance * 100 - 100;
    case kGreenBalance:
        return greenBalance * 100 - 100;
    case kBlueBalance:
        return blueBalance * 100 - 100;
    case kHBin:
        return hBin;
    case kVBin:
        return vBin;
    case kGain:
        // The gain index already counts from 1 and is passed as it is, whereas the speed index
        // counts from 0 and needs 1 added to match its menu item.
        return gainIndex;
    case kSpeed:
        return speedIndex + 1;
    case kAlternate:
        return alternateReadout;
    case kMultiplication:
        return multiplicationGain;
    default:
        return 0;
    }
}

// Turns a control's value into the grabber's units and hands it to the matching setter. The change
// is broadcast afterwards, even for an id the switch does not know; an exception from a setter
// skips the broadcast.
void CPhotometricsFrameGrabber::SetControlValue(long id, double value)
{
    Trace(CBetterString("Enter SetControlValue()"));
    switch (id) {
    case kExposure:
        // Converting a negative double to an unsigned type is undefined, so such values become 0
        // first. Fractions are cut off: 12.7 gives 12.
        SetExposure(value > 0 ? (unsigned long)value : 0);
        break;
    case kBitShift:
        bitShift = SInt32(value);
        break;
    case kSaturationBand:
        saturationBand = SInt32(value);
        break;
    case kRedBalance:
        // The inverse of GetControlValue: 25 gives (25 + 100) / 100 = 1.25.
        SetRedBalance((value + 100) / 100);
        break;
    case kGreenBalance:
        SetGreenBalance((value + 100) / 100);
        break;
    case kBlueBalance:
        SetBlueBalance((value + 100) / 100);
        break;
    case kHBin:
        // Binning is at least 1, so 0 and negative values become 1, and 2.9 becomes 2.
        SetHBin(value > 1 ? (unsigned long)value : 1);
        break;
    case kVBin:
        SetVBin(value > 1 ? (unsigned long)value : 1);
        break;
    case kGain:
        // The value is limited to 65535 before the cast, because a double outside the range of
        // unsigned short has no defined conversion.
        SetGainNum(value > 0 ? (unsigned short)std::min(value, 65535.0) : 0);
        break;
    case kSpeed:
        // Control values count from 1 and speed indices from 0: 3 selects index 2, while 1 and
        // anything below it select index 0.
        SetSpeedNum(value > 1 ? (unsigned short)std::min(value - 1, 65535.0) : 0);
        break;
    case kAutoBalance:
        // A button press carries no setting, so the value is ignored.
        AutoColourBalance();
        break;
    case kAlternate:
        SetAlternateReadout(value != 0);
        break;
    case kMultiplication:
        // A negative handle means no open camera. In that case the field keeps its value, though
        // the broadcast below still takes place.
        if (camera >= 0) {
            CGrabberStateSaver saver(this);
            SetParamValue(PARAM_GAIN_MULT_FACTOR, value);
            // The value is read back so that the field holds what the camera now reports, which
            // need not be exactly what was asked for.
            multiplicationGain = UInt32(GetParamValue(PARAM_GAIN_MULT_FACTOR, ATTR_CURRENT));
        }
        break;
    default:
        break;
    }
    BroadcastControl(id);
    Trace(CBetterString("Exit SetControlValue()"));
}

// Makes the five pop-ups, 24 pixels apart, and registers the grabber as a dependent of each, so
// that a choice arrives in ProviderChanged.
void CPhotometricsFrameGrabber::MakeSetupPopups(CPane* pane, short width)
{
    struct PopupSpec {
        short menu;
        short top;
        // Address of the grabber's field that receives the new pop-up. ProviderChanged later
        // compares these fields with the sender to tell which pop-up was used.
        CBetterPopupPane** field;
    };
    const PopupSpec popups[] = { { 0, 0, &speedPopup }, { 1, 24, &gainPopup }, { 2, 48, &triggerPopup },
        { 3, 72, &shutterPopup }, { 4, 96, &clearPopup } };
    for (const PopupSpec& spec : popups) {
        *spec.field = new CBetterPopupPane(short(gRB + spec.menu), pane, pane, width, 18, 0, spec.top);
        (*spec.field)->AddDependent(this);
    }
    // Only speed and gain get items here; nothing is appended to the trigger, shutter and clear
    // menus. The pairs copy the pointers, so this loop has to follow the one that sets the fields.
    for (auto [popup, items] : { std::pair { speedPopup, &CPhotometricsFrameGrabber::GetSpeedNames },
             std::pair { gainPopup, &CPhotometricsFrameGrabber::GetGainNames } }) {
        CStringTable names;
        (this->*items)(&names);
        for (long n = 1; n <= names.GetNumItems(); ++n) {
            Str255 text;
            names.NthItem(n)->GetPStr(text);
            popup->AppendMenuItem(text);
        }
    }
}

// Makes the rest of the pane below the pop-ups: two rows of labels, values and arrows, then four
// check boxes and the balance button. The values stay blank until CameraToSetupDialog fills them.
void CPhotometricsFrameGrabber::MakeSetupTexts(CPane* pane, short width)
{
    // A label gets its text once and its pointer is not kept; the value panes below are returned,
    // because their text changes later.
    auto label = [pane](short item, short left, short top, short w) {
        CBetterString text;
        text.LoadIndString(short(gRB + kNames), item);
        auto* made = new CStaticText(pane, pane, w, 12, left, top, sizFIXEDLEFT, sizFIXEDTOP, -1);
        SetText(made, text);
    };
    auto value = [pane](short left, short top, short w = 40) {
        return new CStaticText(pane, pane, w, 12, left, top, sizFIXEDLEFT, sizFIXEDTOP, -1);
    };
    // The binning row at 126 uses name items 4, 5 and 6, and the temperature row at 154 uses items
    // 7, 8 and 9, both at the same three left edges.
    for (short row : { short(0), short(1) }) {
        const short top = row == 0 ? 126 : 154;
        const short first = row == 0 ? 4 : 7;
        label(first, 0, top, 60);
        label(short(first + 1), 60, top, 29);
        label(short(first + 2), 153, top, 34);
    }
    hBinText = value(93, 126);
    vBinText = value(191, 126);
    // A temperature below -10 degrees takes more than a binning factor's room: the set-point reaches from the short
    // "Set" to its arrows, the current temperature to the pane's right edge.
    setpointText = value(89, 154, 48);
    // A pane 260 wide leaves 69 for the temperature; one 220 wide would leave only 29, so the
    // minimum of 48 applies.
    temperatureText = value(191, 154, short(std::max(48, width - 191)));
    hBinArrows = new CArrowButton(short(gRB), pane, pane);
    // The first command is for the up arrow and the second for the down arrow.
    // DoSetupDialogCommand takes gRB off again to find its case.
    hBinArrows->SetClickCmd(gRB + kHBinUpCmd, gRB + kHBinDownCmd);
    vBinArrows = new CArrowButton(short(gRB + 1), pane, pane);
    vBinArrows->SetClickCmd(gRB + kVBinUpCmd, gRB + kVBinDownCmd);
    setpointArrows = new CArrowButton(short(gRB + 2), pane, pane);
    setpointArrows->SetClickCmd(gRB + kSetpointUpCmd, gRB + kSetpointDownCmd);
    struct BoxSpec {
        short top;
        short title;
        long command;
        CBetterCheckBox** field;
    };
    // Each row ties a box's position, title and command to the field that keeps it. The title
    // numbers are string items, the command numbers are offsets from gRB.
    const BoxSpec boxes[] = { { 182, kFrameTransferName, kFrameTransferCmd, &frameTransferBox },
        { 202, kMPPName, kMPPCmd, &mppBox }, { 222, kAlternateName, kAlternateCmd, &alternateBox },
        { 242, kColourModeName, kColourModeCmd, &colourBox } };
    for (const BoxSpec& spec : boxes) {
        Str255 title;
        CBetterString text;
        text.LoadIndString(short(gRB + kNames), spec.title);
        text.GetPStr(title);
        *spec.field = new CBetterCheckBox(width, 16, 0, spec.top, title, true, checkBoxProc, pane, pane);
        (*spec.field)->SetClickCmd(gRB + spec.command);
    }
    Str255 title;
    CBetterString text;
    text.LoadIndString(short(gRB + kNames), kBalanceName);
    text.GetPStr(title);
    // The balance button must stay the last item made: CameraToSetupDialog takes a non-null
    // balanceButton as the sign that all other panes exist.
    balanceButton = new CButton(120, 20, 0, 264, title, true, pushButProc, pane, pane);
    balanceButton->SetClickCmd(gRB + kBalanceCmd);
}

// Without an open camera or a pane nothing is built. Otherwise the pop-ups, the texts and the
// final filling have to run in this order, because the filling uses every pane made before it.
void CPhotometricsFrameGrabber::SetupDialogPane(CPane* pane)
{
    if (camera < 0 || !pane)
        return;
    CPlugLoader own(gPvcamCamera);
    short width = 0, height = 0;
    pane->GetLengths(&width, &height);
    MakeSetupPopups(pane, width);
    MakeSetupTexts(pane, width);
    CameraToSetupDialog();
}

void CPhotometricsFrameGrabber::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // The null test matters because the pop-up fields are null once the pane is torn down, and a
    // null provider would then match them.
    const bool ours = provider
        && (provider == speedPopup || provider == gainPopup || provider == triggerPopup || provider == shutterPopup
            || provider == clearPopup);
    // Other senders and other reasons go on to the base class unchanged.
    if (reason != kPopupMenuItemChosen || !ours) {
        CFrameGrabber::ProviderChanged(provider, reason, info);
        return;
    }
    // A setter that throws is reported here, so the exception does not travel back into the pop-up
    // that sent the message. The module pointer is tested because it is null once the module is
    // destroyed.
    try {
        // The chosen item arrives as a pointer to a 16-bit number; without one the first item is
        // assumed.
        const short item = info ? *static_cast<const SInt16*>(info) : 1;
        // Menu items count from 1. Item 3 therefore means speed index 2, while gain, trigger,
        // shutter and clear mode take the item number as it is.
        if (provider == speedPopup)
            SetSpeedNum((unsigned short)std::max(0, item - 1));
        else if (provider == gainPopup)
            SetGainNum((unsigned short)std::max<short>(item, 0));
        else if (provider == triggerPopup)
            SetTriggerMode(item);
        else if (provider == shutterPopup)
            SetShutterMode(item);
        else
            SetClearMode(item);
        // All of the pane is refreshed after a change, not just the pop-up that was used. A setter
        // that throws skips this.
        CameraToSetupDialog();
    } catch (...) {
        if (gPvcamCamera)
            gPvcamCamera->ReportFailure();
    }
}

// Commands are offsets from gRB. An unknown one returns false, but the pane is refreshed either
// way.
bool CPhotometricsFrameGrabber::DoSetupDialogCommand(long command)
{
    bool handled = true;
    switch (command - gRB) {
    case kFrameTransferCmd:
        // The new state is the opposite of the grabber's field, not the state of the box; the
        // refresh at the end then sets the box to match.
        SetFrameTransfer(!frameTransfer);
        UpdateParMode();
        break;
    case kMPPCmd:
        SetMPP(!mpp);
        UpdateParMode();
        break;
    case kAlternateCmd:
        SetAlternateReadout(!alternateReadout);
        UpdateParMode();
        break;
    case kInfoCmd:
        DoInfoDialog();
        break;
    case kHBinUpCmd:
        // Stepping up from 31 gives 32, and at 32 the factor stays there.
        SetHBin(std::min<unsigned long>(hBin + 1, kMaxPaneBinning));
        break;
    case kHBinDownCmd:
        // Stepping down from 1 gives 0, which is raised to 1 again. This relies on hBin being at
        // least 1, since 0 - 1 would wrap to a very large unsigned number.
        SetHBin(std::max<unsigned long>(hBin - 1, 1));
        break;
    case kVBinUpCmd:
        SetVBin(std::min<unsigned long>(vBin + 1, kMaxPaneBinning));
        break;
    case kVBinDownCmd:
        SetVBin(std::max<unsigned long>(vBin - 1, 1));
        break;
    case kSetpointUpCmd:
        // One click moves the set-point by 0.1 degree: -2500 becomes -2490, shown as -24.9. No
        // range is applied at this point.
        SetTempSet(short(setpoint + kSetpointStep));
        break;
    case kSetpointDownCmd:
        SetTempSet(short(setpoint - kSetpointStep));
        break;
    case kBalanceCmd:
        AutoColourBalance();
        break;
    case kColourModeCmd:
        SetColourMode(!colourMode);
        break;
    default:
        handled = false;
        break;
    }
    CameraToSetupDialog();
    return handled;
}

// Copies the grabber's fields into the set-up pane, then enables the items according to what the
// camera can do. It is called after the pane is built and after each command or pop-up choice.
void CPhotometricsFrameGrabber::CameraToSetupDialog()
{
    // The pane is filled once all of it is made: building its pop-ups already applies the speed again.
    if (camera < 0 || !balanceButton)
        return;
    frameTransferBox->SetValue(frameTransfer);
    mppBox->SetValue(mpp);
    alternateBox->SetValue(alternateReadout);
    colourBox->SetValue(colourMode);
    // The speed index counts from 0 and the menu from 1; the other four fields already hold item
    // numbers.
    speedPopup->SetSelectedItem(short(speedIndex + 1), false);
    gainPopup->SetSelectedItem(short(gainIndex), false);
    shutterPopup->SetSelectedItem(short(shutterMode), false);
    clearPopup->SetSelectedItem(short(clearMode), false);
    triggerPopup->SetSelectedItem(short(triggerMode), false);
    SetText(hBinText, Factor(hBin));
    SetText(vBinText, Factor(vBin));
    SetText(setpointText, Degrees(setpoint));
    UpdateTempDisplay();
    // The results of the three queries are not tested. These starting values decide if a query
    // writes nothing: frame transfer and MPP are then disabled, and so are the set-point arrows,
    // because high equals low.
    rs_bool frameCapable = 0;
    int16 mppCapable = MPP_UNKNOWN, high = 0, low = 0;
    pl_ccd_get_frame_capable(camera, &frameCapable);
    pl_ccd_get_mpp_capable(camera, &mppCapable);
    pl_ccd_get_tmp_range(camera, &high, &low);
    frameTransferBox->SetEnabled(frameCapable != 0);
    // A camera whose MPP is fixed on or off gives the user nothing to choose, so the box is usable
    // only for the selectable kind.
    mppBox->SetEnabled(mppCapable == MPP_SELECTABLE);
    // Equal limits leave no temperature to choose.
    setpointArrows->SetEnabled(high != low);
    setpointText->SetEnabled(high != low);
    balanceButton->SetEnabled(ColourOutput());
}

// Does nothing when the pane is gone or the grabber is busy, so the temperature is not asked for
// during other work.
void CPhotometricsFrameGrabber::UpdateTempDisplay()
{
    if (!temperatureText || busy)
        return;
    try {
        SetText(temperatureText, Degrees(GetTemperature()));
    } catch (...) {
        // The display simply keeps its last value.
    }
}

void CPhotometricsFrameGrabber::DawdleSetupDialog(long*)
{
    if (busy || TickCount() < nextTemperatureDisplay)
        return;
    // The next time is set before the reading, so a camera that fails to answer is also asked only
    // about once a second.
    nextTemperatureDisplay = TickCount() + kTemperatureTicks;
    UpdateTempDisplay();
}

// Only forgets the pointers and deletes nothing. The null values then keep CameraToSetupDialog,
// UpdateTempDisplay and ProviderChanged from using panes that are gone.
void CPhotometricsFrameGrabber::TearDownDialogPane()
{
    frameTransferBox = mppBox = colourBox = alternateBox = nullptr;
    speedPopup = gainPopup = triggerPopup = shutterPopup = clearPopup = nullptr;
    hBinArrows = vBinArrows = setpointArrows = nullptr;
    hBinText = vBinText = setpointText = temperatureText = nullptr;
    balanceButton = nullptr;
}

// Shows what the camera reports about its chip, versions and geometry. Each query is made while
// its item is filled, and one that fails shows the word for unknown instead of a value left from
// an earlier query.
void CPhotometricsFrameGrabber::DoInfoDialog()
{
    if (camera < 0)
        return;
    CPlugLoader own(gPvcamCamera);
    // The window pointer -1 asks the Dialog Manager to place the dialog in front of all other
    // windows.
    DialogRef dialog = GetNewDialog(short(gRB + kInfoDialog), nullptr, reinterpret_cast<WindowRef>(-1));
    FailIfNull(dialog);
    // Disposes of the dialog on every way out, including an exception while the items are being
    // filled.
    ScopeGuard dispose([dialog] { DisposeDialog(dialog); });
    // The Dialog Manager takes Pascal strings, hence the conversion. An item without a handle is
    // left alone.
    auto show = [dialog](DialogItemIndex item, const CBetterString& text) {
        DialogItemType type = 0;
        Handle handle = nullptr;
        Rect box;
        GetDialogItem(dialog, item, &type, &handle, &box);
        Str255 pascal;
        text.GetPStr(pascal);
        if (handle)
            SetDialogItemText(handle, pascal);
    };
    auto word = [](short item) {
        CBetterString text;
        text.LoadIndString(short(gRB + kTexts), item);
        return text;
    };
    auto version = [](uns16 v) {
        CBetterString text;
        VersionToText(v, text);
        return text;
    };
    const CBetterString unknown = word(kUnknown);
    // The extra byte and the zero filling leave room for the end of the longest name.
    char chip[CCD_NAME_LEN + 1] = {};
    show(2, pl_ccd_get_chip_name(camera, chip) ? CBetterString(chip) : unknown);
    uns16 u16 = 0;
    show(3, pl_ccd_get_serial_num(camera, &u16) ? CBetterString(long(u16)) : unknown);
    int16 i16 = 0;
    // Indexed by the camera's MPP value: 0 unknown, 1 no, 2 always on, 3 selectable. The range
    // test in the next statement keeps other values from reading past the table.
    const short mppWords[] = { kUnknown, kNo, kAlwaysOn, kSelectable };
    show(4, pl_ccd_get_mpp_capable(camera, &i16) && i16 >= 0 && i16 <= 3 ? word(mppWords[i16]) : unknown);
    rs_bool yes = 0;
    show(5, pl_ccd_get_frame_capable(camera, &yes) ? word(yes ? kYes : kNo) : unknown);
    show(6, pl_pvcam_get_ver(&u16) ? version(u16) : unknown);
    show(7, pl_ccd_get_summing_well(camera, &yes) ? word(yes ? kYes : kNo) : unknown);
    show(8, pl_ddi_get_ver(&u16) ? version(u16) : unknown);
    uns32 u32 = 0;
    show(9, pl_ccd_get_fwell_capacity(camera, &u32) ? CBetterString(long(u32)) : unknown);
    show(10, pl_dd_get_ver(camera, &u16) ? version(u16) : unknown);
    // Mode 0 is shown as thermoelectric and 1 as cryogenic; any other mode is shown as unknown.
    show(11,
        pl_ccd_get_cooling_mode(camera, &i16) && (i16 == 0 || i16 == 1) ? word(i16 ? kCryogenic : kThermoelectric)
                                                                        : unknown);
    // The order of this table fixes the dialog items: entry 0, the prescan, fills item 12 and
    // entry 9, the parallel pixel distance, fills item 21.
    rs_bool (*const geometry[])(int16, uns16*) = { pl_ccd_get_prescan, pl_ccd_get_ser_size, pl_ccd_get_postscan,
        pl_ccd_get_pix_ser_size, pl_ccd_get_pix_ser_dist, pl_ccd_get_premask, pl_ccd_get_par_size, pl_ccd_get_postmask,
        pl_ccd_get_pix_par_size, pl_ccd_get_pix_par_dist };
    // The count must equal the number of entries in the table.
    for (int n = 0; n < 10; ++n)
        show(DialogItemIndex(12 + n), geometry[n](camera, &u16) ? CBetterString(long(u16)) : unknown);
    // The dialog is made hidden so that it appears filled in; the modal loop serves only the front window.
    ShowWindow(GetDialogWindow(dialog));
    SelectWindow(GetDialogWindow(dialog));
    // ModalDialog returns after each hit on an enabled item, so the loop goes on until item 1 is
    // the one hit.
    DialogItemIndex hit = 0;
    do
        ModalDialog(nullptr, &hit);
    while (hit != 1);
}
