/*
 * Runs the dialog for an acquisition of several channels, each set up by a filter wheel position
 * or by a saved state. Item hits become commands, while a change of method travels as a broadcast
 * from the radio button to ProviderChanged, which refills the channel pop-ups. LocalToDialog shows
 * the stored settings; DialogToLocal reads the items back just before a run, and the acquisition
 * tool then works on the dialog's own channel objects. Methods that take a row count from 1,
 * whereas the channels array and the item offsets start at 0.
 */
#include "CAcquireMultiChannelDlg.h"

#include "AcquisitionCapture.h"
#include "AcquisitionDevices.h"
#include "AcquisitionStatus.h"
#include "CCaptureHub.h"
#include "MAcquisitionChannel.h"
#include "MAcquisitionTool.h"
#include "foundation/CArray.h"
#include "foundation/CStream.h"
#include "foundation/CVoidPtrArray.h"
#include "foundation/FailureReporting.h"
#include "shared/devices/CFilterwheel.h"
#include "shared/devices/MGenericFilterwheel.h"
#include "toolbox/ui/TextEdit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace {

// Texts: the stop button's title during a run (list gRB + 7), the channel pop-ups' titles (list gRB + 8).
enum : short { kButtonTexts = 7, kChannelTexts = 8 };
enum : short { kCloseTitle = 4, kFilterPositionTitle = 3, kSavedStateTitle = 4 };
// Items of the device pop-up's menu that the dialog resource gives: no device, and a separator.
enum : short { kNoDeviceItem = 1, kFixedDeviceItems = 2 };
constexpr long kReservedBytes = 16;
constexpr double kLongestWavelength = 1e6;
const Str255 kSeparator = { 1, '-' };

bool IsGeneric(CFilterwheel* device)
{
    return dynamic_cast<MGenericFilterwheel*>(device) != nullptr;
}

CBetterString DeviceName(CFilterwheel* device)
{
    CBetterString name;
    device->GetName(name);
    return name;
}

// AppendMenuItemText takes the text literally. AppendMenu would read characters such as ( or ; in
// a device or state name as menu commands.
void AppendItem(MenuRef menu, const CBetterString& text)
{
    Str255 item;
    text.GetPStr(item);
    AppendMenuItemText(menu, item);
}

void SetItemText(MenuRef menu, short item, const CBetterString& text)
{
    Str255 pascal;
    text.GetPStr(pascal);
    SetMenuItemText(menu, item, pascal);
}

CBetterString MenuItemTextOf(MenuRef menu, short item)
{
    Str255 text = { 0 };
    GetMenuItemText(menu, item, text);
    return CBetterString(text);
}

void EmptyMenu(MenuRef menu)
{
    if (UInt16 count = CountMenuItems(menu))
        DeleteMenuItems(menu, 1, count);
}

// Control values are shorts, so a larger position is capped at 32767 instead of wrapping to a
// negative number.
short PopupValue(unsigned long value)
{
    return short(std::min<unsigned long>(value, SHRT_MAX));
}

} // namespace

CAcquireMultiChannelDlg::CAcquireMultiChannelDlg(short dialogID, CDirectorOwner* owner, CBenchMainDocument* target)
    : CAcquisitionDlg(dialogID, owner, target ? target : FrontAcquisitionDocument())
{
    InitialiseSelf();
}

CAcquireMultiChannelDlg::~CAcquireMultiChannelDlg() = default;

void CAcquireMultiChannelDlg::InitialiseSelf()
{
    // The unused results here and in the loop are deliberate: ItemControl and PopupMenu assert
    // that the dialog really has these items.
    ItemControl(kFilterRadioButton);
    ItemControl(kStatesRadioButton);
    for (int row = 0; row < kChannels; ++row) {
        ItemControl(short(kChannelCheckBox + row));
        PopupMenu(short(kChannelPopup + row));
        AlignRight(short(kChannelWaveBox + row));
        auto channel = std::make_unique<MAcquisitionChannel>();
        channel->SetName(CBetterString("channel") += long(row + 1));
        channel->SetChannelIndex(unsigned(row + 1));
        channels[size_t(row)] = std::move(channel);
    }
    // Remembered before SetCurrentFilterDevice can rewrite this menu item, so that the name of a
    // missing wheel is added to the plain text.
    noDeviceText = MenuItemTextOf(PopupMenu(kFilterDevicePopup), kNoDeviceItem);
    filterDeviceList = FilterWheelDeviceList();
    PopulateFWDevicePopup();
    stateList = SavedStateList();
}

ControlRef CAcquireMultiChannelDlg::ItemControl(short item) const
{
    ControlRef control = nullptr;
    GetDialogItemAsControl(GetDialog(), item, &control);
    QX_ASSERT(control);
    return control;
}

MenuRef CAcquireMultiChannelDlg::PopupMenu(short item) const
{
    MenuRef menu = GetControlPopupMenuHandle(ItemControl(item));
    QX_ASSERT(menu);
    return menu;
}

// The handle of an editable text item is its TEHandle, which is what makes the cast valid. The
// assertion masks out the disable bit, since a disabled text item still qualifies.
void CAcquireMultiChannelDlg::AlignRight(short item)
{
    DialogItemType kind = 0;
    Handle edit = nullptr;
    GetDialogItem(GetDialog(), item, &kind, &edit, nullptr);
    QX_ASSERT(edit && (kind & ~itemDisable) == editText);
    TESetAlignment(teFlushRight, reinterpret_cast<TEHandle>(edit));
}

// Both buttons are set before the broadcast, because ProviderChanged reads the button's value and
// then applies the matching channel method.
void CAcquireMultiChannelDlg::SwitchOnRadio(short on, short off)
{
    SetControlValue(on, 1);
    SetControlValue(off, 0);
    GetItem(on)->BroadcastChange(kControlChanged, nullptr);
}

// Visits the filter wheels in list order until visit returns true. The number k is a wheel's rank
// among the wheels, not its list index: with some other device first and two wheels after it, the
// second wheel has n = 3 but k = 2.
template <class Visit> void CAcquireMultiChannelDlg::ForEachWheel(Visit visit) const
{
    if (!filterDeviceList)
        return;
    long k = 0;
    for (long n = 1; n <= filterDeviceList->GetNumItems(); ++n) {
        CFilterwheel* device = NthFilterDevice(*filterDeviceList, n);
        if (device && device->GetDeviceType() == kFilterWheelDevice && visit(device, ++k))
            return;
    }
}

void CAcquireMultiChannelDlg::DoCommand(long command)
{
    if (command == kStartCommand) {
        // A start is ignored while the tool is still running.
        if (!itsAcquisitionTool || !itsAcquisitionTool->IsRunning())
            RunAcquisition([this] { DoAcquisition(); });
    } else if (command == kStopCommand) {
        EndDialog(kStopCommand, false);
    } else if (command == kFilterDeviceCommand) {
        DoFilterDeviceChanged();
    } else if (command >= kChannelSelectCommand && command < kChannelSelectCommand + kChannels) {
        int row = int(command - kChannelSelectCommand) + 1;
        // Toggles the channel's stored flag rather than reading the check box, so the two have to
        // agree before the hit.
        SetChannelSelected(row, !GetChannel(row).GetSelected());
        UpdateInfoTxt();
    } else if (command >= kChannelPopupCommand && command < kChannelPopupCommand + kChannels) {
        // The new position has to be stored first, because TakeFilterOfPosition reads it back from
        // the channel.
        DoChannelConfigPopupChanged(int(command - kChannelPopupCommand) + 1);
        TakeFilterOfPosition(int(command - kChannelPopupCommand) + 1);
    } else {
        CAcquisitionDlg::DoCommand(command);
    }
}

void CAcquireMultiChannelDlg::DoItemHit(short item)
{
    if (item == kFilterRadioButton || item == kStatesRadioButton) {
        SwitchOnRadio(item, item == kFilterRadioButton ? kStatesRadioButton : kFilterRadioButton);
    } else if (item >= kChannelCheckBox && item < kChannelCheckBox + kChannels) {
        // The base class handles the hit on the check box first; the command then updates the
        // channel and its row.
        CAcquisitionDlg::DoItemHit(item);
        DoCommand(kChannelSelectCommand + (item - kChannelCheckBox));
    } else if (item == kFilterDevicePopup) {
        DoCommand(kFilterDeviceCommand);
    } else if (item >= kChannelPopup && item < kChannelPopup + kChannels) {
        DoCommand(kChannelPopupCommand + (item - kChannelPopup));
    } else {
        CAcquisitionDlg::DoItemHit(item);
    }
}

void CAcquireMultiChannelDlg::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason != kControlChanged) {
        CAcquisitionDlg::ProviderChanged(provider, reason, info);
        return;
    }
    short item = ItemNumberOf(provider);
    // Only the button that is on counts, so a change that leaves a button off does not switch the
    // method.
    if (item == kFilterRadioButton && GetControlValue(item) != 0)
        SetChannelConfigMethod(kFilterPositions);
    else if (item == kStatesRadioButton && GetControlValue(item) != 0)
        SetChannelConfigMethod(kSavedStates);
}

void CAcquireMultiChannelDlg::DoAcquisition()
{
    // The items are read before the tool is set up, so that the run uses what the dialog shows
    // now.
    DialogToLocal();
    SetupAcquisitionTool();
    SetButtonTitle(GetDialog(), kStopItem, gCaptureHub->ModuleText(kButtonTexts, kCloseTitle, {}));
    QX_ASSERT(itsAcquisitionTool);
    itsAcquisitionTool->DoAcquisition();
}

void CAcquireMultiChannelDlg::SetupAcquisitionTool()
{
    QX_ASSERT(itsAcquisitionTool);
    itsAcquisitionTool->SetMultiChannelAcquisition(true);
    itsAcquisitionTool->SetChannelConfigMethod(channelConfigMethod);
    itsAcquisitionTool->SetFilterWheel(filterWheel);
    itsAcquisitionTool->SetStateList(stateList);
    std::vector<MAcquisitionChannel*> list;
    // The tool gets plain pointers to all the channels, selected or not. The dialog keeps
    // ownership, so the channels must live as long as the tool uses them.
    for (auto& channel : channels)
        list.push_back(channel.get());
    itsAcquisitionTool->SetChannels(list);
    itsAcquisitionTool->SetAutoExposure(autoExposure);
    itsAcquisitionTool->SetMergeChannels(mergeChannels);
}

long CAcquireMultiChannelDlg::GetNoSelectedChannels() const
{
    return long(std::count_if(channels.begin(), channels.end(), [](auto& c) { return c->GetSelected(); }));
}

void CAcquireMultiChannelDlg::PopulateFWDevicePopup()
{
    MenuRef menu = PopupMenu(kFilterDevicePopup);
    while (CountMenuItems(menu) > kFixedDeviceItems)
        DeleteMenuItem(menu, 1);
    bool previousGeneric = false;
    if (filterDeviceList) {
        for (long n = 1; n <= filterDeviceList->GetNumItems(); ++n) {
            CFilterwheel* device = NthFilterDevice(*filterDeviceList, n);
            if (!device || device->GetDeviceType() != kFilterWheelDevice)
                continue;
            bool generic = IsGeneric(device);
            // One separator divides generic wheels from the real ones that follow. The item
            // arithmetic in SetCurrentFilterDevice and DoFilterDeviceChanged depends on it.
            if (previousGeneric && !generic)
                AppendMenu(menu, kSeparator);
            AppendItem(menu, DeviceName(device));
            // A generic wheel with no real wheel assigned is listed but cannot be chosen.
            if (generic && !static_cast<MGenericFilterwheel*>(device)->GetAssignedFW())
                DisableMenuItem(menu, CountMenuItems(menu));
            previousGeneric = generic;
        }
    }
    // With no wheels listed, the separator would end the menu with nothing below it.
    if (CountMenuItems(menu) == kFixedDeviceItems)
        DeleteMenuItem(menu, kFixedDeviceItems);
    SetControlMaximum(ItemControl(kFilterDevicePopup), SInt16(CountMenuItems(menu)));
}

long CAcquireMultiChannelDlg::GetGenericFilterDeviceCount() const
{
    long count = 0;
    ForEachWheel([&](CFilterwheel* device, long) {
        count += IsGeneric(device);
        return false;
    });
    return count;
}

void CAcquireMultiChannelDlg::SetCurrentFilterDevice()
{
    ControlRef popup = ItemControl(kFilterDevicePopup);
    ::SetControlValue(popup, kNoDeviceItem);
    const long generic = GetGenericFilterDeviceCount();
    bool found = false;
    // Wheel items start at 3, after the no-device item and the separator. With two generic wheels,
    // the first real one has k = 3 and is item 6, since a second separator takes item 5; with no
    // generic wheels, the first real one is item 3.
    ForEachWheel([&](CFilterwheel* device, long k) {
        if (device->GetID() != savedFilterDeviceID)
            return false;
        // The real wheels follow the generic ones after a separator.
        ::SetControlValue(popup, short(generic != 0 && !IsGeneric(device) ? k + 3 : k + 2));
        filterWheel = device;
        found = true;
        return true;
    });
    // The saved ID and name are left alone, so storing the settings again still records the absent
    // wheel.
    if (!found && !filterWheel && savedFilterDeviceID != kNoFilterDevice) {
        // The user sees which wheel is missing.
        CBetterString text = noDeviceText;
        text += " (";
        text += savedFilterDeviceName;
        text += ")";
        SetItemText(PopupMenu(kFilterDevicePopup), kNoDeviceItem, text);
    }
    RedrawSubview(kFilterDevicePopup);
}

void CAcquireMultiChannelDlg::DoFilterDeviceChanged()
{
    PopupMenu(kFilterDevicePopup);
    const long value = GetControlValue(kFilterDevicePopup);
    long wanted = value - 2;
    const long generic = GetGenericFilterDeviceCount();
    // Turns an item number back into a rank, the reverse of SetCurrentFilterDevice. With two
    // generic wheels, item 6 first gives 4, which lies past the separator, and so becomes 3. The
    // no-device item gives -1, which matches no wheel and leaves the selection cleared.
    if (generic != 0 && generic + 1 < wanted)
        wanted = value - 3;
    filterWheel = nullptr;
    savedFilterDeviceID = kNoFilterDevice;
    savedFilterDeviceName = CBetterString();
    ForEachWheel([&](CFilterwheel* device, long k) {
        if (k != wanted)
            return false;
        filterWheel = device;
        savedFilterDeviceID = device->GetID();
        savedFilterDeviceName = DeviceName(device);
        return true;
    });
    UpdateChannelConfigurationPopups();
}

// The method is stored first, because the refill at the end chooses the menus' contents by it. The
// wheel pop-up is enabled only for filter positions.
void CAcquireMultiChannelDlg::SetChannelConfigMethod(short method)
{
    QX_ASSERT(method == kFilterPositions || method == kSavedStates);
    channelConfigMethod = method;
    SetControlState(kFilterDevicePopup, method == kFilterPositions);
    CBetterString title = gCaptureHub->ModuleText(
        kChannelTexts, method == kFilterPositions ? kFilterPositionTitle : kSavedStateTitle, {});
    Str255 pascal;
    title.GetPStr(pascal);
    for (int row = 0; row < kChannels; ++row)
        SetControlTitle(ItemControl(short(kChannelPopup + row)), pascal);
    SetTextItemText(kChannelPopupTitle, title);
    RedrawSubview(kChannelPopupTitle);
    UpdateChannelConfigurationPopups();
}

void CAcquireMultiChannelDlg::PopulateChannelConfigurationPopups()
{
    for (int row = 0; row < kChannels; ++row) {
        short item = short(kChannelPopup + row);
        MenuRef menu = PopupMenu(item);
        if (channelConfigMethod == kFilterPositions && filterWheel)
            PopulateFilterPosMenu(menu);
        else if (channelConfigMethod == kSavedStates && stateList)
            PopulateStateMenu(menu);
        // The maximum follows the new item count, since the Control Manager limits a control's
        // value to its range. If the method has no wheel or state list to draw on, the menu keeps
        // its former items.
        SetControlMaximum(ItemControl(item), SInt16(CountMenuItems(menu)));
    }
}

void CAcquireMultiChannelDlg::PopulateFilterPosMenu(MenuRef menu)
{
    QX_ASSERT(menu);
    QX_ASSERT(filterWheel);
    EmptyMenu(menu);
    // A pop-up's value is a short.
    const long positions = std::min<long>(filterWheel->GetElementCount(), SHRT_MAX);
    for (long n = 1; n <= positions; ++n) {
        const TFilterPositionInfo filter = PositionFilter(filterWheel, short(n));
        // The filter's name is a Pascal string with its length in the first byte. Position 3 named
        // Red reads "3 Red"; without an answer or a name it reads just "3".
        std::string text(CBetterString(n).View());
        if (filter.answered && filter.name[0])
            text += " " + std::string(reinterpret_cast<const char*>(filter.name + 1), filter.name[0]);
        AppendItem(menu, CBetterString(text.c_str()));
    }
}

void CAcquireMultiChannelDlg::PopulateStateMenu(MenuRef menu)
{
    QX_ASSERT(menu);
    QX_ASSERT(stateList);
    EmptyMenu(menu);
    const long count = std::min<long>(stateList->GetNumItems(), SHRT_MAX);
    // Keeps the pop-up from being empty. Choosing this item stores an empty state name, because
    // index 1 lies outside an empty list.
    if (count == 0)
        AppendItem(menu, "None");
    for (long n = 1; n <= count; ++n)
        AppendItem(menu, SavedStateName(*stateList, n));
}

void CAcquireMultiChannelDlg::UpdateChannelConfigurationPopups()
{
    // The menus and their maximums must be in place before the values are set.
    PopulateChannelConfigurationPopups();
    if (channelConfigMethod == kFilterPositions) {
        for (int row = 0; row < kChannels; ++row)
            SetControlValue(short(kChannelPopup + row), PopupValue(channels[size_t(row)]->GetFilterPosition()));
    } else if (channelConfigMethod == kSavedStates && stateList) {
        const long count = std::min<long>(stateList->GetNumItems(), SHRT_MAX);
        // States are matched by name, not by stored index, so a channel finds its state again
        // after the list is reordered. If two states share a name the later one is shown; a name
        // that matches nothing leaves the pop-up's value as it was.
        for (long n = 1; n <= count; ++n) {
            CBetterString name = SavedStateName(*stateList, n);
            for (int row = 0; row < kChannels; ++row)
                if (channels[size_t(row)]->GetStateName() == name)
                    SetControlValue(short(kChannelPopup + row), short(n));
        }
    }
    for (int row = 0; row < kChannels; ++row)
        RedrawSubview(short(kChannelPopup + row));
}

void CAcquireMultiChannelDlg::DoChannelConfigPopupChanged(int row)
{
    const short item = short(kChannelPopup + row - 1);
    ItemControl(item);
    const short value = GetControlValue(item);
    MAcquisitionChannel& channel = GetChannel(row);
    // A negative value becomes 0 before the conversion to unsigned, which would otherwise make it
    // huge. For saved states, a value outside the list stores an empty name.
    if (channelConfigMethod == kFilterPositions)
        channel.SetFilterPosition(unsigned(std::max<short>(value, 0)));
    else if (channelConfigMethod == kSavedStates && stateList)
        channel.SetStateName(SavedStateName(*stateList, value));
}

// Fills the row's name and wavelength boxes from the filter at the chosen position. Only the
// dialog items change here; the channel takes the texts over in DialogToLocal.
void CAcquireMultiChannelDlg::TakeFilterOfPosition(int row)
{
    if (channelConfigMethod != kFilterPositions || !filterWheel)
        return;
    const unsigned long position = GetChannel(row).GetFilterPosition();
    const TFilterPositionInfo filter = PositionFilter(filterWheel, short(std::min<unsigned long>(position, SHRT_MAX)));
    if (!filter.answered)
        return;
    const short offset = short(row - 1);
    if (filter.name[0])
        SetTextItemText(short(kChannelNameBox + offset), CBetterString(filter.name));
    // The wavelength is rounded to a whole number, so 508.6 is shown as 509. Any other filter type
    // leaves the box untouched.
    if (filter.type == kPositionWavelengthFilter && filter.value > 0)
        SetTextItemText(short(kChannelWaveBox + offset), CBetterString(long(std::lround(filter.value))));
}

void CAcquireMultiChannelDlg::SetChannelSelected(int row, bool selected)
{
    GetChannel(row).SetSelected(selected);
    const short offset = short(row - 1);
    ItemControl(short(kChannelPopup + offset));
    for (short item : { kChannelPopup, kChannelNameBox, kChannelWaveBox })
        SetControlState(short(item + offset), selected);
    // Selects the whole name, so that typing replaces it.
    if (selected)
        SelectDialogItemText(GetDialog(), short(kChannelNameBox + offset), 0, 32767);
}

void CAcquireMultiChannelDlg::DialogToLocal()
{
    // The method is read first, because DoChannelConfigPopupChanged below uses it to decide
    // whether a pop-up's value is a position or a state.
    channelConfigMethod = GetControlValue(kFilterRadioButton) != 0 ? kFilterPositions : kSavedStates;
    for (int row = 0; row < kChannels; ++row) {
        MAcquisitionChannel& channel = *channels[size_t(row)];
        channel.SetName(GetTextItemText(short(kChannelNameBox + row)));
        const short waveBox = short(kChannelWaveBox + row);
        // An empty wavelength box means a greyscale channel. Numbers are clamped before the
        // conversion to an integer: -5 becomes 0 and 2000000 becomes 1000000.
        if (GetTextItemText(waveBox).View().empty()) {
            channel.SetIsGreyScale(true);
        } else if (double wavelength = GetFPValue(waveBox); !std::isnan(wavelength)) {
            // A box that holds no number leaves the channel as it was.
            channel.SetWavelength((unsigned long)(std::clamp(wavelength, 0.0, kLongestWavelength)));
            channel.SetIsGreyScale(false);
        }
    }
    for (int row = 1; row <= kChannels; ++row)
        DoChannelConfigPopupChanged(row);
    for (int row = 0; row < kChannels; ++row)
        channels[size_t(row)]->SetSelected(GetControlValue(short(kChannelCheckBox + row)) != 0);
}

void CAcquireMultiChannelDlg::LocalToDialog()
{
    // The wheel has to be found before a radio button is switched on, because that broadcast fills
    // the pop-ups from filterWheel.
    SetCurrentFilterDevice();
    if (channelConfigMethod == kFilterPositions)
        SwitchOnRadio(kFilterRadioButton, kStatesRadioButton);
    else if (channelConfigMethod == kSavedStates)
        SwitchOnRadio(kStatesRadioButton, kFilterRadioButton);
    for (int row = 0; row < kChannels; ++row) {
        const MAcquisitionChannel& channel = *channels[size_t(row)];
        SetTextItemText(short(kChannelNameBox + row), channel.GetName());
        SetTextItemText(short(kChannelWaveBox + row),
            channel.GetIsGreyScale() ? CBetterString() : CBetterString(long(channel.GetWavelength())));
        SetControlValue(short(kChannelCheckBox + row), channel.GetSelected() ? 1 : 0);
    }
    // Brings each row's items into line with its flag. With several channels selected, the text
    // selection ends up in the last one's name box.
    for (int row = 1; row <= kChannels; ++row)
        SetChannelSelected(row, GetChannel(row).GetSelected());
    // Without saved states that method has nothing to offer, so its button is disabled. If it was
    // on, the switch to filter positions goes through the broadcast and the pop-ups are refilled
    // too.
    if (!stateList || stateList->GetNumItems() == 0) {
        SetControlState(kStatesRadioButton, false);
        if (GetControlValue(kStatesRadioButton) != 0)
            SwitchOnRadio(kFilterRadioButton, kStatesRadioButton);
    }
}

// Any unknown stored value falls back to filter positions, so it cannot trip the assertion in
// SetChannelConfigMethod.
void CAcquireMultiChannelDlg::SetStoredMethod(short method)
{
    channelConfigMethod = method == kSavedStates ? kSavedStates : kFilterPositions;
}

// The order of the fields is the record's format and has to match GetChannelSettings.
void CAcquireMultiChannelDlg::PutChannelSettings(CStream& stream)
{
    stream.PutLong(SInt32(savedFilterDeviceID));
    savedFilterDeviceName.PutPsz(stream);
    for (auto& channel : channels)
        channel->PutTo(stream);
    stream.PutChar(mergeChannels ? 1 : 0);
    // Ends the record with 16 zero bytes, written as four longs. GetChannelSettings does not read
    // them.
    for (long i = 0; i < kReservedBytes / 4; ++i)
        stream.PutLong(0);
}

void CAcquireMultiChannelDlg::GetChannelSettings(CStream& stream, int version)
{
    savedFilterDeviceID = OSType(stream.GetLong());
    savedFilterDeviceName.GetPsz(stream);
    for (auto& channel : channels)
        channel->GetFrom(stream);
    // A record below version 2 is read without a merge flag, and mergeChannels keeps the value it
    // had.
    if (version >= 2)
        mergeChannels = stream.GetChar() != 0;
}
