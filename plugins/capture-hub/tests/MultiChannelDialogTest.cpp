/*
 * Drives the multi-channel time-lapse and z-stack dialogs as a user would and checks their menus,
 * the layers they capture, the moves of the fake wheels and focus drive, and the settings they
 * store. A test first installs fake device modules under the signatures the dialogs look for, then
 * opens a dialog, since the pop-ups are already filled when it has opened. Choices go through
 * Choose and Click, runs through the start command, and the captures land in the fixture's
 * document. A dialog's settings are in the preferences once it is destroyed, so tests that check
 * persistence end one dialog before they open the next.
 */
#include "AcquisitionFakes.h"
#include "CAcquireMultiChannelTimeDlg.h"
#include "CAcquireMultiChannelZStackDlg.h"
#include "HubFixture.h"
#include "MAcquisitionChannel.h"
#include "foundation/CArray.h"
#include "foundation/CVoidPtrArray.h"
#include "plugin-host/MStateSaver.h"
#include "shared/devices/FilterPositionInfo.h"
#include "support/ExternalTools.h"

#include <cstring>

namespace {

using namespace acquisition_test;

// Both dialogs keep their settings under this type. The id is the one the dialog is opened with:
// gRB + 21 for the z-stack, gRB + 22 for the time lapse.
constexpr ResType kDialogPrefs = 'dlog';
// The form StartFailure gives an alert: its id, then the text of each item, with a bar after every
// part. Here alert 10901 has the items "OK", the message and the error number.
const std::string kNoWheelAlert = "10901|OK|Channels set by filter position need a filter wheel.|Error number 10925.|";

// The dialogs with the user's clicks reachable.
class TimeDialog : public CAcquireMultiChannelTimeDlg {
public:
    using CAcquireMultiChannelTimeDlg::CAcquireMultiChannelTimeDlg;
    using CAcquireMultiChannelTimeDlg::DoItemHit;
};

// As in TimeDialog, the using-declaration makes DoItemHit public, so that Click can call it from
// outside the dialog.
class ZStackDialog : public CAcquireMultiChannelZStackDlg {
public:
    using CAcquireMultiChannelZStackDlg::CAcquireMultiChannelZStackDlg;
    using CAcquireMultiChannelZStackDlg::DoItemHit;
};

// The texts of a menu in item order, so that an item's value is its index here plus one. A
// disabled item gets " (off)" after its text; separators come out as a plain "-" whatever their
// state.
std::vector<std::string> MenuTexts(MenuRef menu)
{
    std::vector<std::string> texts;
    for (short item = 1; item <= CountMenuItems(menu); ++item) {
        Str255 text;
        GetMenuItemText(menu, item, text);
        // Menu texts are Pascal strings: the length is in byte 0 and the characters start at byte
        // 1, with no closing zero to rely on.
        texts.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
        if (texts.back() != "-" && !IsMenuItemEnabled(menu, MenuItemIndex(item)))
            texts.back() += " (off)";
    }
    return texts;
}

// Adds to the hub fixture the fake device modules and the data they answer with. The plug-in
// manager and the modules hold plain pointers to these, so the fixture has to keep them alive as
// long as a dialog may ask for them.
class MultiChannelDialogTest : public HubFixture {
protected:
    void SetUp() override
    {
        // Comes before the base set-up, which stores the record for "no grabber chosen" and then
        // starts the hub: the hub starts with that record and nothing left from an earlier test.
        ClearPreferences();
        HubFixture::SetUp();
        // Needs the running hub, so it follows the base set-up. The registry counts from 1.
        hub->SetCurrentGrabber(Grabber(1));
    }
    void TearDown() override
    {
        // The modules live until the fixture is destroyed, but the state handles go in the next
        // lines. With the list emptied first, no look-up by signature while the hub shuts down can
        // lead to a list of disposed handles.
        Manager()->others.clear();
        for (Handle state : stateHandles)
            DisposeHandle(state);
        HubFixture::TearDown();
    }

    // Installs a device module answering message with answer.
    void Install(OSType signature, short message, void* answer)
    {
        // The fixture owns the module and the manager gets a plain pointer. A look-up returns the
        // first module with the signature, so a second one with the same signature is found only
        // after Manager()->others has been cleared.
        modules.push_back(std::make_unique<FakeDeviceModule>(signature, message, answer));
        Manager()->others.push_back(modules.back().get());
    }
    // The filter-wheel manager with these devices.
    void Devices(std::vector<CFilterwheel*> list)
    {
        // The elements are the device pointers themselves, hence the element size and the address
        // of a pointer passed to Add. A second call destroys the previous array, which the module
        // installed earlier still points to; clear Manager()->others before calling again.
        devices = std::make_unique<CArray>(long(sizeof(CFilterwheel*)));
        for (CFilterwheel*& device : list)
            devices->Add(&device);
        Install('fwhl', 12703, devices.get());
    }
    // The saved-state module with states of these names.
    void States(std::vector<const char*> names)
    {
        states = std::make_unique<CVoidPtrArray>();
        for (const char* name : names) {
            MStateSaver saver(name, 0);
            // Each handle is noted twice: the list is what the module answers with, while
            // stateHandles is what TearDown disposes of. So a test may empty the list without
            // losing the handles.
            stateHandles.push_back(saver.SaveToHandle());
            states->Add(stateHandles.back());
        }
        Install('Stat', 15300, states.get());
    }

    std::unique_ptr<TimeDialog> OpenTime()
    {
        // The caller owns the dialog. Letting it go is what ends the dialog and leaves its
        // settings for the next one, even when it was only a temporary.
        return std::make_unique<TimeDialog>(short(gRB + 22), app.get(), document.get());
    }
    std::unique_ptr<ZStackDialog> OpenZStack()
    {
        return std::make_unique<ZStackDialog>(short(gRB + 21), app.get(), document.get());
    }
    static MenuRef Menu(CToolboxDialogDirector& dialog, short item)
    {
        ControlRef control = nullptr;
        GetDialogItemAsControl(dialog.GetDialog(), item, &control);
        return GetControlPopupMenuHandle(control);
    }
    static bool Active(CToolboxDialogDirector& dialog, short item)
    {
        ControlRef control = nullptr;
        GetDialogItemAsControl(dialog.GetDialog(), item, &control);
        return IsControlActive(control);
    }
    // The user chooses an item of a pop-up or a radio button.
    static void Choose(CAcquireMultiChannelDlg& dialog, short item, short value)
    {
        // The control changes before the hit is reported, because the hit carries only the item
        // number and the dialog has to read the new value from the control.
        dialog.SetControlValue(item, value);
        Click(dialog, item);
    }
    static void Click(CAcquireMultiChannelDlg& dialog, short item)
    {
        // DoItemHit is public only in the two test classes, so the base reference is cast to
        // whichever one it is. The cast to a reference throws std::bad_cast for a dialog of
        // another class.
        if (auto* time = dynamic_cast<TimeDialog*>(&dialog))
            time->DoItemHit(item);
        else
            dynamic_cast<ZStackDialog&>(dialog).DoItemHit(item);
    }
    // The start button, and the alert that tells of its failure ("" when none).
    static std::string StartFailure(CAcquireMultiChannelDlg& dialog)
    {
        // The last alert is forgotten first, so that an id of 0 afterwards means this start showed
        // none and an earlier alert is not reported again. The answer is prepared before the
        // command, since the alert comes up while the command runs.
        toolbox::ForgetLastAlert();
        toolbox::AnswerNextAlert(1);
        dialog.DoCommand(CAcquisitionDlg::kStartCommand);
        std::string text;
        for (const std::string& item : toolbox::LastAlert().itemTexts)
            text += item + "|";
        return toolbox::LastAlert().alertID ? std::to_string(toolbox::LastAlert().alertID) + "|" + text : "";
    }
    static std::string Record(SInt16 id)
    {
        // The stored bytes of a settings record, or an empty string when there is none. The bytes
        // are copied into the string before the handle is disposed of.
        Handle record = GetPrefResource(kDialogPrefs, id, kUserPrefLevel);
        if (!record)
            return {};
        std::string bytes(*record, size_t(GetHandleSize(record)));
        DisposeHandle(record);
        return bytes;
    }
    static void StoreRecord(SInt16 id, const std::string& bytes)
    {
        // The handle is not disposed of after a successful update, just as in
        // ForgetGrabberSettings, which disposes of its own only on failure. A failed assertion
        // here leaves this helper only, not the calling test.
        Handle record = NewHandle(Size(bytes.size()));
        std::memcpy(*record, bytes.data(), bytes.size());
        ASSERT_EQ(UpdateOrAddPrefResource(kDialogPrefs, id, record, kUserPrefLevel), 0);
    }

    std::vector<std::unique_ptr<CPlugIn>> modules;
    std::unique_ptr<CArray> devices;
    std::unique_ptr<CVoidPtrArray> states;
    // Owns the saved states; the states list holds the same handles without owning them.
    std::vector<Handle> stateHandles;
};

TEST_F(MultiChannelDialogTest, TheWheelPopUpListsGenericWheelsThenRealOnes)
{
    // The shutter is in the device list too, but its kind 'shtr' keeps it out of the pop-up.
    FakeWheel red('RW01', "Red wheel", 6), blue('RW02', "Blue wheel", 8), shutter('SH01', "Shutter", 2, 'shtr');
    // The second generic wheel has no real wheel behind it, so its item is shown but disabled.
    FakeGenericWheel first('GW01', "Generic 1", &red), second('GW02', "Generic 2", nullptr);
    Devices({ &first, &shutter, &second, &red, &blue });
    {
        auto dialog = OpenTime();
        // The menu follows the kind of wheel, not the order of the list, where the shutter stands
        // between the generic ones. The separators count as items: Generic 1 is item 3, Red wheel
        // item 6 and Blue wheel item 7.
        EXPECT_EQ(MenuTexts(Menu(*dialog, CAcquireMultiChannelDlg::kFilterDevicePopup)),
            (std::vector<std::string> {
                "No filter wheel", "-", "Generic 1", "Generic 2 (off)", "-", "Red wheel", "Blue wheel" }));
        EXPECT_EQ(dialog->GetFilterWheel(), nullptr);

        // Item 6 is the third wheel, the first real one; its positions fill the channel pop-ups.
        Choose(*dialog, CAcquireMultiChannelDlg::kFilterDevicePopup, 6);
        EXPECT_EQ(dialog->GetFilterWheel(), &red);
        EXPECT_EQ(MenuTexts(Menu(*dialog, CAcquireMultiChannelDlg::kChannelPopup + 2)),
            (std::vector<std::string> { "1", "2", "3", "4", "5", "6" }));
        Choose(*dialog, CAcquireMultiChannelDlg::kFilterDevicePopup, 3);
        // Choosing a generic wheel gives the generic one itself, not the red wheel it stands for.
        EXPECT_EQ(dialog->GetFilterWheel(), &first);
        Choose(*dialog, CAcquireMultiChannelDlg::kFilterDevicePopup, 7);
        EXPECT_EQ(dialog->GetFilterWheel(), &blue);
        // The channel pop-ups are filled anew with each choice of wheel: the blue one has 8
        // positions where the red one had 6.
        EXPECT_EQ(CountMenuItems(Menu(*dialog, CAcquireMultiChannelDlg::kChannelPopup)), 8);
    }
    // The next dialog finds the wheel again by its identifier.
    auto again = OpenTime();
    EXPECT_EQ(again->GetControlValue(CAcquireMultiChannelDlg::kFilterDevicePopup), 7);
    EXPECT_EQ(again->GetFilterWheel(), &blue);
}

namespace {

// The filter-wheel manager with one named wavelength filter in position 2 of its wheels.
class FilterManagerWithFilters : public FakeDeviceModule {
public:
    using FakeDeviceModule::FakeDeviceModule;
    // Answers for positions 1 to 3, but fills in a name, type and value for position 2 only; for
    // the others these fields stay as the caller set them. Any other message goes to the plain
    // fake, which still hands out the device list.
    short CallPlugInQuietly(short asked, void* data) override
    {
        if (asked != kFilterMsgGetPositionFilter)
            return FakeDeviceModule::CallPlugInQuietly(asked, data);
        auto* info = static_cast<TFilterPositionInfo*>(data);
        info->answered = info->position >= 1 && info->position <= 3;
        if (info->position == 2) {
            // A Pascal string: the length 4, then the four letters.
            const unsigned char dapi[] = { 4, 'D', 'A', 'P', 'I' };
            std::memcpy(info->name, dapi, sizeof dapi);
            info->type = kPositionWavelengthFilter;
            info->value = 460.4f;
        }
        return noErr;
    }
};

} // namespace

TEST_F(MultiChannelDialogTest, PositionsShowTheirFiltersAndAChosenOneNamesTheChannel)
{
    FakeWheel wheel('RW01', "Wheel", 3);
    // Does what Devices does, written out because the module installed has to be the one that also
    // answers for filters.
    devices = std::make_unique<CArray>(long(sizeof(CFilterwheel*)));
    CFilterwheel* listed = &wheel;
    devices->Add(&listed);
    modules.push_back(std::make_unique<FilterManagerWithFilters>('fwhl', short(12703), devices.get()));
    Manager()->others.push_back(modules.back().get());
    auto dialog = OpenTime();
    // Item 1 is "No filter wheel" and item 2 the separator, so the first wheel is item 3.
    Choose(*dialog, CAcquireMultiChannelDlg::kFilterDevicePopup, 3);
    ASSERT_EQ(dialog->GetFilterWheel(), &wheel);
    EXPECT_EQ(MenuTexts(Menu(*dialog, CAcquireMultiChannelDlg::kChannelPopup)),
        (std::vector<std::string> { "1", "2 DAPI", "3" }));
    Choose(*dialog, CAcquireMultiChannelDlg::kChannelPopup, 2);
    EXPECT_EQ(dialog->GetTextItemText(CAcquireMultiChannelDlg::kChannelNameBox), "DAPI");
    // The filter's 460.4 appears in the box as a whole number.
    EXPECT_EQ(dialog->GetTextItemText(CAcquireMultiChannelDlg::kChannelWaveBox), "460");
    // A position without a filter of its own leaves what the user typed.
    dialog->SetTextItemText(CAcquireMultiChannelDlg::kChannelNameBox + 1, "Phase");
    // The controls of the three channels have consecutive item numbers, so + 1 is the second
    // channel. Position 3 is answered, but without a name.
    Choose(*dialog, CAcquireMultiChannelDlg::kChannelPopup + 1, 3);
    EXPECT_EQ(dialog->GetTextItemText(CAcquireMultiChannelDlg::kChannelNameBox + 1), "Phase");
}

TEST_F(MultiChannelDialogTest, AMissingWheelIsNamedAndARunWithoutOneFails)
{
    FakeWheel red('RW01', "Red wheel", 6), blue('RW02', "Blue wheel", 8);
    Devices({ &red, &blue });
    // Item 4 is the blue wheel. The dialog is a temporary that ends with this statement, which
    // leaves the blue wheel in the settings.
    Choose(*OpenTime(), CAcquireMultiChannelDlg::kFilterDevicePopup, 4);
    // Without this the look-up would still find the first module, whose device list the next call
    // to Devices destroys.
    Manager()->others.clear();

    Devices({ &red });
    auto dialog = OpenTime();
    EXPECT_EQ(dialog->GetControlValue(CAcquireMultiChannelDlg::kFilterDevicePopup), 1);
    // The settings still name the blue wheel, so the first item shows its name, but no wheel is
    // chosen in its place.
    EXPECT_EQ(MenuTexts(Menu(*dialog, CAcquireMultiChannelDlg::kFilterDevicePopup)),
        (std::vector<std::string> { "No filter wheel (Blue wheel)", "-", "Red wheel" }));
    EXPECT_EQ(dialog->GetFilterWheel(), nullptr);
    dialog->SetTextItemText(CAcquireMultiChannelTimeDlg::kTimePeriodBox, "1");
    EXPECT_EQ(StartFailure(*dialog), kNoWheelAlert);
    EXPECT_EQ(Layers()->CountLayers(), 0);
    // The failed run is over: the next start runs.
    Choose(*dialog, CAcquireMultiChannelDlg::kFilterDevicePopup, 3);
    dialog->DoCommand(CAcquisitionDlg::kStartCommand);
    // One time point with all three channels selected gives three layers.
    EXPECT_EQ(Layers()->CountLayers(), 3);
}

TEST_F(MultiChannelDialogTest, WithoutTheFilterWheelManagerBothDialogsOpenWithNoWheels)
{
    auto time = OpenTime();
    EXPECT_EQ(MenuTexts(Menu(*time, CAcquireMultiChannelDlg::kFilterDevicePopup)),
        (std::vector<std::string> { "No filter wheel" }));
    EXPECT_EQ(time->GetChannelConfigMethod(), CAcquireMultiChannelDlg::kFilterPositions);
    // No module answers for saved states in this test, so channels cannot be set by them.
    EXPECT_FALSE(Active(*time, CAcquireMultiChannelDlg::kStatesRadioButton));
    // Without a wheel the channel pop-ups keep the positions of the dialog's resource.
    EXPECT_EQ(CountMenuItems(Menu(*time, CAcquireMultiChannelDlg::kChannelPopup)), 10);
    EXPECT_EQ(StartFailure(*time), kNoWheelAlert);
    EXPECT_EQ(time->GetDismissCommand(), 0) << "the dialog stays open";
    // Ends the first dialog before the second opens.
    time.reset();

    auto stack = OpenZStack();
    EXPECT_EQ(stack->GetTextItemText(CAcquireMultiChannelZStackDlg::kInfoItem),
        "No focus drive is available: z-stacks cannot be acquired.");
    // Without a drive the start button closes the dialog.
    stack->DoCommand(CAcquisitionDlg::kStartCommand);
    // Unlike the failed time-lapse start above, which left the dismiss command at 0, this start
    // leaves the start command as the dismiss command, and nothing is captured.
    EXPECT_EQ(stack->GetDismissCommand(), CAcquisitionDlg::kStartCommand);
    EXPECT_EQ(Layers()->CountLayers(), 0);
}

TEST_F(MultiChannelDialogTest, ChannelsSetBySavedStates)
{
    // The slash matters: the Menu Manager's AppendMenu takes a slash in an item's text as the mark
    // of a command key, so a name added that way would lose its end.
    States({ "Green", "Red/Blue" });
    auto dialog = OpenTime();
    EXPECT_TRUE(Active(*dialog, CAcquireMultiChannelDlg::kStatesRadioButton));
    Choose(*dialog, CAcquireMultiChannelDlg::kStatesRadioButton, 1);
    EXPECT_EQ(dialog->GetChannelConfigMethod(), CAcquireMultiChannelDlg::kSavedStates);
    // The two radio buttons exclude each other: setting one by a hit clears the other.
    EXPECT_EQ(dialog->GetControlValue(CAcquireMultiChannelDlg::kFilterRadioButton), 0);
    EXPECT_FALSE(Active(*dialog, CAcquireMultiChannelDlg::kFilterDevicePopup));
    EXPECT_EQ(dialog->GetTextItemText(CAcquireMultiChannelDlg::kChannelPopupTitle), "Saved state");
    EXPECT_EQ(MenuTexts(Menu(*dialog, CAcquireMultiChannelDlg::kChannelPopup + 1)),
        (std::vector<std::string> { "Green", "Red/Blue" }));
    Choose(*dialog, CAcquireMultiChannelDlg::kChannelPopup + 1, 2);
    // Item 2 in the second channel's pop-up is the second state. GetChannel counts from 1, whereas
    // the control numbers start from the first channel at + 0.
    EXPECT_EQ(dialog->GetChannel(2).GetStateName(), "Red/Blue");
    dialog.reset();

    // The next dialog shows each channel's state.
    auto again = OpenTime();
    EXPECT_EQ(again->GetChannelConfigMethod(), CAcquireMultiChannelDlg::kSavedStates);
    EXPECT_EQ(again->GetControlValue(CAcquireMultiChannelDlg::kChannelPopup + 1), 2);
    again.reset();

    // Without states the pop-ups say so, the states button is off and the channels fall back to filter positions.
    states->Empty();
    auto empty = OpenTime();
    EXPECT_EQ(MenuTexts(Menu(*empty, CAcquireMultiChannelDlg::kChannelPopup)), (std::vector<std::string> { "None" }));
    EXPECT_FALSE(Active(*empty, CAcquireMultiChannelDlg::kStatesRadioButton));
    EXPECT_EQ(empty->GetChannelConfigMethod(), CAcquireMultiChannelDlg::kFilterPositions);
    EXPECT_EQ(empty->GetControlValue(CAcquireMultiChannelDlg::kFilterRadioButton), 1);
}

TEST_F(MultiChannelDialogTest, WavelengthsNamesAndSelections)
{
    {
        auto dialog = OpenTime();
        EXPECT_EQ(dialog->GetTextItemText(CAcquireMultiChannelDlg::kChannelNameBox + 2), "channel3");
        EXPECT_EQ(dialog->GetTextItemText(CAcquireMultiChannelDlg::kChannelWaveBox), "") << "grey at first";
        dialog->SetTextItemText(CAcquireMultiChannelDlg::kChannelWaveBox, "520");
        dialog->SetTextItemText(CAcquireMultiChannelDlg::kChannelWaveBox + 1, "oops");
        dialog->SetTextItemText(CAcquireMultiChannelDlg::kChannelNameBox + 1, "DAPI");
        // Takes the texts of the boxes into the channels; until then the channels keep their
        // former values.
        dialog->DialogToLocal();
        EXPECT_EQ(dialog->GetChannel(1).GetWavelength(), 520u);
        EXPECT_FALSE(dialog->GetChannel(1).GetIsGreyScale());
        EXPECT_TRUE(dialog->GetChannel(2).GetIsGreyScale()) << "no number: as it was";
        EXPECT_EQ(dialog->GetChannel(2).GetName(), "DAPI");
        // Clearing the box makes the channel grey and keeps its wavelength.
        dialog->SetTextItemText(CAcquireMultiChannelDlg::kChannelWaveBox, "");
        dialog->DialogToLocal();
        EXPECT_TRUE(dialog->GetChannel(1).GetIsGreyScale());
        EXPECT_EQ(dialog->GetChannel(1).GetWavelength(), 520u);
        // Not followed by DialogToLocal: the next dialog shows 610, so ending the dialog takes in
        // the boxes by itself.
        dialog->SetTextItemText(CAcquireMultiChannelDlg::kChannelWaveBox + 2, "610");

        // The hit alone turns the check box over, so no value is set first. With the second
        // channel off, its pop-up goes inactive and two selected channels remain.
        Click(*dialog, CAcquireMultiChannelDlg::kChannelCheckBox + 1);
        EXPECT_FALSE(dialog->GetChannel(2).GetSelected());
        EXPECT_FALSE(Active(*dialog, CAcquireMultiChannelDlg::kChannelPopup + 1));
        EXPECT_EQ(dialog->GetNoSelectedChannels(), 2);
    }
    auto again = OpenTime();
    // The first channel was stored as grey, so its box is empty although the channel had kept the
    // wavelength 520.
    EXPECT_EQ(again->GetTextItemText(CAcquireMultiChannelDlg::kChannelWaveBox), "");
    EXPECT_EQ(again->GetTextItemText(CAcquireMultiChannelDlg::kChannelWaveBox + 2), "610");
    EXPECT_EQ(again->GetTextItemText(CAcquireMultiChannelDlg::kChannelNameBox + 1), "DAPI");
    EXPECT_EQ(again->GetControlValue(CAcquireMultiChannelDlg::kChannelCheckBox + 1), 0);
    EXPECT_FALSE(again->GetChannel(2).GetSelected());
}

TEST_F(MultiChannelDialogTest, TheTimeLapseDialogRunsEveryChannelAtEachTimePointAndMerges)
{
    FakeWheel wheel;
    Devices({ &wheel });
    auto dialog = OpenTime();
    Choose(*dialog, CAcquireMultiChannelDlg::kFilterDevicePopup, 3);
    Click(*dialog, CAcquireMultiChannelDlg::kChannelCheckBox + 1);
    Choose(*dialog, CAcquireMultiChannelDlg::kChannelPopup + 2, 4);
    // The period unit is still item 1, in which the number counts time points rather than time: 2
    // means two of them.
    dialog->SetTextItemText(CAcquireMultiChannelTimeDlg::kTimePeriodBox, "2");
    dialog->SetControlValue(CAcquireMultiChannelTimeDlg::kMergeChannelsCheckBox, 1);
    dialog->DoCommand(CAcquisitionDlg::kStartCommand);
    // Channel 2 is off, so each time point gives two captures. The merged layers, one for each
    // time point, come after all four captures and bring the count to 6.
    EXPECT_EQ(LayerNames(),
        (std::vector<std::string> {
            "channel1_T0001", "channel3_T0001", "channel1_T0002", "channel3_T0002", "Merged_T0001", "Merged_T0002" }));
    // The wheel goes to position 1 for the first channel and position 4 for the third, at each of
    // the two time points.
    EXPECT_EQ(wheel.positions, (std::vector<std::pair<short, long>> { { 1, 1 }, { 4, 1 }, { 1, 1 }, { 4, 1 } }));

    // Period unit 2 is the separator: no time at all, so the run ends before its first capture.
    dialog->SetControlValue(CAcquireMultiChannelTimeDlg::kPeriodPopup, 2);
    dialog->DoCommand(CAcquisitionDlg::kStartCommand);
    EXPECT_EQ(Layers()->CountLayers(), 6);

    // Item 1 of the period counts time points and so gives 0 seconds; items 3, 4 and 5 are
    // seconds, minutes and hours, item 2 being the separator. The delay has no separator: items 1,
    // 2 and 3 are seconds, minutes and hours. So 1.5 with period item 5 is 1.5 * 3600 = 5400, and
    // 0.5 with delay item 3 is 1800.
    const struct {
        short periodUnit;
        const char* value;
        short delayUnit;
        const char* delay;
        double period, seconds;
    } units[] = {
        { 1, "5", 1, "3", 0, 3 },
        { 3, "90", 2, "2", 90, 120 },
        { 4, "2", 3, "0.5", 120, 1800 },
        { 5, "1.5", 1, "0", 5400, 0 },
    };
    for (const auto& u : units) {
        dialog->SetControlValue(CAcquireMultiChannelTimeDlg::kPeriodPopup, u.periodUnit);
        dialog->SetTextItemText(CAcquireMultiChannelTimeDlg::kTimePeriodBox, u.value);
        dialog->SetControlValue(CAcquireMultiChannelTimeDlg::kDelayPopup, u.delayUnit);
        dialog->SetTextItemText(CAcquireMultiChannelTimeDlg::kDelayBox, u.delay);
        dialog->DialogToLocal();
        EXPECT_DOUBLE_EQ(dialog->GetTimePeriodInSeconds(), u.period) << u.value;
        EXPECT_DOUBLE_EQ(dialog->GetDelayInSeconds(), u.seconds) << u.delay;
    }
}

TEST_F(MultiChannelDialogTest, TheZStackDialogRunsEveryChannelAtEachSlice)
{
    FakeFocusDrive drive;
    // The drive counts ten units to the micrometre, as the moves below show (400 for 40 \xB5m), so
    // this limit is 100 \xB5m.
    drive.upper = 1000;
    Install('focu', 9005, &drive);
    FakeWheel wheel;
    Devices({ &wheel });
    auto dialog = OpenZStack();
    EXPECT_EQ(dialog->GetDrive(), &drive);
    EXPECT_EQ(dialog->GetTextItemText(CAcquireMultiChannelZStackDlg::kInfoItem), "1 slice at 0.0 \xB5m on Test drive.")
        << "the summary of the opening count";
    Choose(*dialog, CAcquireMultiChannelDlg::kFilterDevicePopup, 3);
    Click(*dialog, CAcquireMultiChannelDlg::kChannelCheckBox + 2);
    // A key typed into the count box is a hit on it: the summary follows.
    dialog->SetTextItemText(CAcquireMultiChannelZStackDlg::kLayerCountBox, "3");
    dialog->DoItemHit(CAcquireMultiChannelZStackDlg::kLayerCountBox);
    // With the count given, the slices spread over the whole range: 100 / (3 - 1) = 50 \xB5m
    // apart.
    EXPECT_EQ(dialog->GetTextItemText(CAcquireMultiChannelZStackDlg::kInfoItem),
        "3 slices 50 \xB5m apart, from 0.0 \xB5m to 100.0 \xB5m on Test drive.");
    // The spacing mode, as the user switches to it.
    dialog->SetTextItemText(CAcquireMultiChannelZStackDlg::kLayerSpacingBox, "40");
    Choose(*dialog, CAcquireMultiChannelZStackDlg::kLayerSpacingRadioButton, 1);
    EXPECT_EQ(dialog->GetControlValue(CAcquireMultiChannelZStackDlg::kLayerCountRadioButton), 0);
    // With the spacing given, the count follows from the range: slices at 0, 40 and 80 fit, while
    // one at 120 would pass the limit of 100.
    EXPECT_EQ(dialog->GetTextItemText(CAcquireMultiChannelZStackDlg::kInfoItem),
        "3 slices 40 \xB5m apart, from 0.0 \xB5m to 80.0 \xB5m on Test drive.");

    dialog->DoCommand(CAcquisitionDlg::kStartCommand);
    EXPECT_EQ(LayerNames(),
        (std::vector<std::string> { "channel1_Z0001", "channel2_Z0001", "channel1_Z0002", "channel2_Z0002",
            "channel1_Z0003", "channel2_Z0003" }));
    // The drive moves once for each slice, not for each channel, and goes back to 0 after the last
    // slice.
    EXPECT_EQ(drive.moves,
        (std::vector<std::pair<long, bool>> { { 0, false }, { 400, false }, { 800, false }, { 0, true } }));
    EXPECT_EQ(dialog->GetTextItemText(CAcquisitionDlg::kStatusItem), "6 frames captured.");
}

// Both settings records as Python's struct reads them, field by field.
TEST_F(MultiChannelDialogTest, SettingsRecordsReadWithPythonStruct)
{
    FakeWheel wheel('RW01', "Red wheel", 6);
    Devices({ &wheel });
    FakeFocusDrive drive;
    Install('focu', 9005, &drive);
    // Each dialog ends with its turn of the loop, so both records are stored before they are read
    // below.
    for (bool zStack : { true, false }) {
        std::unique_ptr<CAcquireMultiChannelDlg> dialog;
        if (zStack)
            dialog = OpenZStack();
        else
            dialog = OpenTime();
        Choose(*dialog, CAcquireMultiChannelDlg::kFilterDevicePopup, 3);
        Choose(*dialog, CAcquireMultiChannelDlg::kChannelPopup + 1, 5);
        dialog->SetTextItemText(CAcquireMultiChannelDlg::kChannelWaveBox + 1, "488");
        dialog->SetTextItemText(CAcquireMultiChannelDlg::kChannelNameBox + 2, "far red");
        // Plain item numbers, since the loop serves both dialogs: item 22 is read back as the
        // slice count in one record and the period in the other, item 23 as the spacing or the
        // delay.
        dialog->SetTextItemText(22, "7");
        dialog->SetTextItemText(23, "2.5");
        dialog->SetControlValue(zStack ? 28 : 27, 1);
        if (!zStack) {
            dialog->SetControlValue(CAcquireMultiChannelTimeDlg::kPeriodPopup, 4);
            dialog->SetControlValue(CAcquireMultiChannelTimeDlg::kDelayPopup, 2);
        }
    }
    std::string folder = quorvex_test::TestHome().MakeFolder("multichannel-prefs");
    for (int id : { 21, 22 })
        std::ofstream(folder + "/" + std::to_string(id), std::ios::binary) << Record(SInt16(gRB + id));
    // The ">" makes struct read big-endian fields with no padding between them; names are bytes up
    // to a zero. The script insists on 16 zero bytes after each channel and on exactly 16 at the
    // end, so a field added, dropped or resized makes it fail.
    std::ofstream(folder + "/read.py") << R"(import struct,sys
def records(d, zstack):
    at = 0
    def take(f):
        nonlocal at
        v = struct.unpack_from('>' + f, d, at); at += struct.calcsize('>' + f); return v
    def psz():
        nonlocal at
        e = d.index(0, at); s = d[at:e].decode('latin-1'); at = e + 1; return s
    out = list(take('BhBBif' if zstack else 'BhBdidi'))
    out += [take('I')[0].to_bytes(4, 'big').decode(), psz()]
    for _ in range(3):
        v, = take('h'); name = psz(); sel, idx, pos = take('BII'); state = psz(); exp, wave, grey = take('dIB')
        assert d[at:at + 16] == bytes(16); at += 16
        out.append((v, name, sel, idx, pos, state, exp, wave, grey))
    out += list(take('B'))
    assert d[at:] == bytes(16), 'reserved'
    return out
for id, z in (('21', True), ('22', False)):
    print(records(open(sys.argv[1] + '/' + id, 'rb').read(), z))
)";
    // Error output is joined to the result, so a failed assertion in the script shows up in the
    // comparison. The channels left grey still store a wavelength, 456, with the last field 1; the
    // one given 488 has 0 there.
    EXPECT_EQ(quorvex_test::CommandOutput("/usr/bin/python3 '" + folder + "/read.py' '" + folder + "' 2>&1"),
        "[2, 0, 1, 0, 7, 2.5, 'RW01', 'Red wheel', (3, 'channel1', 1, 1, 1, '', 20.0, 456, 1), "
        "(3, 'channel2', 1, 2, 5, '', 20.0, 488, 0), (3, 'far red', 1, 3, 1, '', 20.0, 456, 1), 1]\n"
        "[2, 0, 0, 7.0, 4, 2.5, 2, 'RW01', 'Red wheel', (3, 'channel1', 1, 1, 1, '', 20.0, 456, 1), "
        "(3, 'channel2', 1, 2, 5, '', 20.0, 488, 0), (3, 'far red', 1, 3, 1, '', 20.0, 456, 1), 1]\n");
}

TEST_F(MultiChannelDialogTest, OlderNewerAndDamagedRecords)
{
    const SInt16 zStack = SInt16(gRB + 21);
    {
        auto dialog = OpenZStack();
        dialog->SetControlValue(CAcquireMultiChannelZStackDlg::kMergeChannelsCheckBox, 1);
        dialog->SetTextItemText(CAcquireMultiChannelDlg::kChannelNameBox, "DAPI");
        dialog->SetTextItemText(CAcquireMultiChannelZStackDlg::kLayerCountBox, "9");
    }
    const std::string saved = Record(zStack);
    // The cases below count back from the end of the record, which would wrap round on an empty or
    // very short one.
    ASSERT_GT(saved.size(), 40u);

    // Version 1 has no merge byte: everything else is read and merge stays as it was (off).
    std::string older = saved;
    // Byte 0 is the version. The merge byte stands just before the 16 reserved bytes that close
    // the record, so its index is the size less 17.
    older[0] = 1;
    older.erase(older.size() - 17, 1);
    StoreRecord(zStack, older);
    {
        auto dialog = OpenZStack();
        EXPECT_EQ(dialog->GetTextItemText(CAcquireMultiChannelZStackDlg::kLayerCountBox), "9");
        EXPECT_EQ(dialog->GetTextItemText(CAcquireMultiChannelDlg::kChannelNameBox), "DAPI");
        EXPECT_EQ(dialog->GetControlValue(CAcquireMultiChannelZStackDlg::kMergeChannelsCheckBox), 0);
    }

    // A newer record is not read at all.
    std::string newer = saved;
    // One above the version the dialogs write. The count then shows its opening value 1, not the
    // stored 9. Each case starts from the saved copy, since a dialog that ends stores its settings
    // again.
    newer[0] = 3;
    StoreRecord(zStack, newer);
    EXPECT_EQ(OpenZStack()->GetTextItemText(CAcquireMultiChannelZStackDlg::kLayerCountBox), "1");

    // A channel record of version 4 stops the reading there: the fields before it keep what was read.
    std::string newerChannel = saved;
    // The first channel's record starts with its version, 3 as a big-endian 16-bit number,
    // followed by its name. The length 6 is passed because the leading zero byte would otherwise
    // end the string at once. The version's low byte is the one after the match.
    size_t firstChannel = newerChannel.find(std::string("\0\3DAPI", 6));
    ASSERT_NE(firstChannel, std::string::npos);
    newerChannel[firstChannel + 1] = 4;
    StoreRecord(zStack, newerChannel);
    {
        auto dialog = OpenZStack();
        EXPECT_EQ(dialog->GetTextItemText(CAcquireMultiChannelZStackDlg::kLayerCountBox), "9");
        EXPECT_EQ(dialog->GetTextItemText(CAcquireMultiChannelDlg::kChannelNameBox), "channel1");
    }

    // A record cut short, or holding an unknown method, opens as far as it goes.
    std::string damaged = saved.substr(0, 3);
    damaged[1] = 0x7F;
    StoreRecord(zStack, damaged);
    auto dialog = OpenZStack();
    EXPECT_EQ(dialog->GetChannelConfigMethod(), CAcquireMultiChannelDlg::kFilterPositions);
    EXPECT_EQ(dialog->GetControlValue(CAcquireMultiChannelDlg::kFilterRadioButton), 1);
}

} // namespace
