/*
 * Runs a dialog that edits a copy of a serial line's settings through four pop-ups. Two static
 * methods translate between a setting's value and its pop-up entry by way of the value tables
 * below, so those tables have to list values in the order of the menus. Hits go to ItemHit, which
 * refreshes OK or, on acceptance, writes the chosen values into itsResult. Show and ItemHit use
 * the dialog unchecked, so a caller tests IsMade first.
 */
#include "CSerialSettingsDialog.h"

#include "foundation/CBetterString.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"
#include "views/DialogUtils.h"

#include <algorithm>
#include <iterator>
#include <span>

namespace {

constexpr SInt32 kBaudRates[] = { 300, 600, 1200, 1800, 2400, 3600, 4800, 7200, 9600, 19200, 38400, 57600 };
constexpr SInt32 kDataBits[] = { CSerialPortConfig::kFiveDataBits, CSerialPortConfig::kSixDataBits,
    CSerialPortConfig::kSevenDataBits, CSerialPortConfig::kEightDataBits };
constexpr SInt32 kStopBits[]
    = { CSerialPortConfig::kOneStopBit, CSerialPortConfig::kOneAndHalfStopBits, CSerialPortConfig::kTwoStopBits };
// The menu order is not the order of the codes: no parity is code 2 in SerialSettingsText, yet it
// is entry 1 here.
constexpr SInt32 kParities[]
    = { CSerialPortConfig::kNoParity, CSerialPortConfig::kOddParity, CSerialPortConfig::kEvenParity };

// The position in this list is also the index into itsStartEntries, which has four places. A
// further pop-up needs a larger array there and its own case in EntriesOf, SettingOf and
// SetSetting.
constexpr short kPopUps[] = { CSerialSettingsDialog::kBaudItem, CSerialSettingsDialog::kDataBitsItem,
    CSerialSettingsDialog::kStopBitsItem, CSerialSettingsDialog::kParityItem };

// The values of a pop-up's entries, from entry 1 on.
std::span<const SInt32> EntriesOf(short item)
{
    switch (item) {
    case CSerialSettingsDialog::kBaudItem:
        return kBaudRates;
    case CSerialSettingsDialog::kDataBitsItem:
        return kDataBits;
    case CSerialSettingsDialog::kStopBitsItem:
        return kStopBits;
    case CSerialSettingsDialog::kParityItem:
        return kParities;
    default:
        return {};
    }
}

// An item without a case of its own is read as parity, so pass only items from kPopUps; SetSetting
// follows the same rule.
SInt32 SettingOf(const CSerialPortConfig& config, short item)
{
    switch (item) {
    case CSerialSettingsDialog::kBaudItem:
        return config.GetBaudRate();
    case CSerialSettingsDialog::kDataBitsItem:
        return config.GetDataBits();
    case CSerialSettingsDialog::kStopBitsItem:
        return config.GetStopBits();
    default:
        return config.GetParity();
    }
}

void SetSetting(CSerialPortConfig& config, short item, SInt32 value)
{
    switch (item) {
    case CSerialSettingsDialog::kBaudItem:
        config.SetBaudRate(value);
        break;
    case CSerialSettingsDialog::kDataBitsItem:
        config.SetDataBits(CSerialPortConfig::TDataBits(value));
        break;
    case CSerialSettingsDialog::kStopBitsItem:
        config.SetStopBits(CSerialPortConfig::TStopBits(value));
        break;
    default:
        config.SetParity(CSerialPortConfig::TParity(value));
        break;
    }
}

ControlRef PopUp(DialogRef dialog, short item)
{
    ControlRef control = nullptr;
    if (GetDialogItemAsControl(dialog, item, &control) != noErr)
        return nullptr;
    return control;
}

void ParamTextOf(const CBetterString& text)
{
    Str255 param;
    text.GetPStr(param);
    const Str255 empty = { 0 };
    ParamText(param, empty, empty, empty);
}

} // namespace

// Entries count from 1, which frees 0 to mean not offered: 9600 is the ninth rate, so it gives 9,
// while 115200 gives 0.
short CSerialSettingsDialog::EntryOf(short item, SInt32 value)
{
    std::span<const SInt32> entries = EntriesOf(item);
    auto at = std::find(entries.begin(), entries.end(), value);
    return at == entries.end() ? 0 : short(at - entries.begin() + 1);
}

// The range is tested before indexing: for the baud pop-up 9 gives 9600, while 0 and 13 give -1.
// No table holds a negative value, so -1 cannot be mistaken for a setting.
SInt32 CSerialSettingsDialog::ValueOf(short item, short entry)
{
    std::span<const SInt32> entries = EntriesOf(item);
    return entry >= 1 && size_t(entry) <= entries.size() ? entries[size_t(entry - 1)] : -1;
}

CSerialSettingsDialog::CSerialSettingsDialog(const CBetterString& portName, const CBetterString& deviceName,
    const CSerialPortConfig& config, const CSerialPortConfig& defaults)
    : itsResult(config)
    , itsDefaults(defaults)
{
    // The text for ^0 is set before the dialog exists, so it is in place whenever the items are
    // first drawn.
    ParamTextOf(deviceName);
    itsDialog = GetNewDialog(kDialogID, nullptr, WindowRef(-1));
    if (!itsDialog)
        return;
    HideWindow(GetDialogWindow(itsDialog));
    Str255 title;
    portName.GetPStr(title);
    SetWTitle(GetDialogWindow(itsDialog), title);
    SetDialogFontStyle(itsDialog, kDialogFont, kDialogSize);
    SetUniversalUserItem(itsDialog, kFrameItem, FrameGrayRectUserItem);
    SetDialogDefaultItem(itsDialog, kOKItem);
    SetDialogCancelItem(itsDialog, kCancelItem);
    ShowConfig(config);
    // The starting entries are worked out from the settings, with 0 for a value not offered, and
    // have to be filled in before UpdateOK compares against them.
    for (size_t n = 0; n < std::size(kPopUps); ++n)
        itsStartEntries[n] = EntryOf(kPopUps[n], SettingOf(config, kPopUps[n]));
    UpdateOK();
}

CSerialSettingsDialog::~CSerialSettingsDialog()
{
    if (!itsDialog)
        return;
    // DialogDown answers the DialogUp made in Show, so a dialog that was made but not shown leaves
    // the application's state alone.
    if (itsShown && gApplication)
        gApplication->DialogDown();
    DisposeUserItem(itsDialog, kFrameItem);
    DisposeDialog(itsDialog);
}

void CSerialSettingsDialog::Show()
{
    if (gApplication)
        gApplication->DialogUp();
    itsShown = true;
    ShowWindow(GetDialogWindow(itsDialog));
    SelectWindow(GetDialogWindow(itsDialog));
}

// A value a pop-up does not offer shows no entry until one is chosen.
void CSerialSettingsDialog::ShowConfig(const CSerialPortConfig& config)
{
    for (short item : kPopUps) {
        ControlRef popUp = PopUp(itsDialog, item);
        if (!popUp)
            continue;
        short entry = EntryOf(item, SettingOf(config, item));
        // The minimum goes first because a control holds its value within its limits: with a
        // minimum of 1, entry 0 would become 1 and a line at 115200 would appear to run at 300.
        SetControlMinimum(popUp, entry == 0 ? 0 : 1);
        SetControlValue(popUp, entry);
    }
}

void CSerialSettingsDialog::UpdateOK()
{
    bool changed = false;
    // Entries are compared, not settings, so choosing another rate and then the first one again
    // disables OK once more.
    for (size_t n = 0; n < std::size(kPopUps); ++n)
        changed = changed || GetItemValue(itsDialog, kPopUps[n]) != itsStartEntries[n];
    if (changed)
        EnableDialogControl(itsDialog, kOKItem);
    else
        DisableDialogControl(itsDialog, kOKItem);
}

bool CSerialSettingsDialog::ItemHit(short item)
{
    switch (item) {
    case kOKItem:
        // A hit on OK while it is disabled is ignored and the dialog stays up.
        if (ControlRef ok = PopUp(itsDialog, kOKItem); ok && !IsControlActive(ok))
            return false;
        // Only the four shown settings change: the handshake the device asked for stays.
        for (short popUp : kPopUps) {
            // A pop-up without a chosen entry gives -1 and is skipped, so a line at 115200 keeps
            // that rate when only its parity is changed. The test admits 0, which is a real code,
            // such as five data bits.
            SInt32 value = ValueOf(popUp, short(GetItemValue(itsDialog, popUp)));
            if (value >= 0)
                SetSetting(itsResult, popUp, value);
        }
        itsAccepted = true;
        return true;
    case kCancelItem:
        itsAccepted = false;
        return true;
    case kDefaultsItem:
        // The defaults go into the pop-ups only; itsResult stays as it was until OK, so Cancel
        // still discards them.
        ShowConfig(itsDefaults);
        UpdateOK();
        break;
    case kBaudItem:
    case kDataBitsItem:
    case kStopBitsItem:
    case kParityItem:
        UpdateOK();
        break;
    default:
        break;
    }
    return false;
}
