#include "FilterManagerFixture.h"

using quorvex_test::FailureOf;

TEST_F(FilterManagerTest, TheGenericSlotsComeFirstThenTheDevicesRegisteredOnce)
{
    Wheel wheel("Emission", 3);
    Shutter shutter("Lamp");
    // The wheel registers twice and is answered 0 both times, but takes one place: 5 generic slots
    // and 2 devices make 7.
    Start({ &wheel, &shutter, &wheel });
    CPtrArray<CFilterwheel>* list = List();
    // The message hands out the module's own list and not a copy, so the count read later through
    // the same pointer is the current one.
    ASSERT_EQ(list, module->GetFWDeviceList());
    ASSERT_EQ(list->GetNumItems(), 7);
    // Two shutters come before three wheels. The other tests rely on this order when they use
    // index 0 of GetGenericDevices for a shutter and 2 to 4 for wheels.
    const std::pair<UInt32, FWDeviceType> slots[] = { { 'Gfw0', kShutterDevice }, { 'Gfw1', kShutterDevice },
        { 'Gfw2', kFilterWheelDevice }, { 'Gfw3', kFilterWheelDevice }, { 'Gfw4', kFilterWheelDevice } };
    for (long n = 1; n <= 5; ++n) {
        EXPECT_EQ(list->NthItem(n)->GetID(), slots[n - 1].first);
        EXPECT_EQ(list->NthItem(n)->GetDeviceType(), slots[n - 1].second);
    }
    EXPECT_EQ(list->NthItem(6), &wheel);
    EXPECT_EQ(list->NthItem(7), &shutter);
    EXPECT_TRUE(Logged("Found the filter wheel Emission."));
    EXPECT_TRUE(Logged("Filter wheels, shutters and apertures: 7 devices."));

    // Registering no device is answered with an error code and adds nothing, whereas asking for
    // the list without a place to put it raises a failure.
    EXPECT_EQ(module->DispatchPlugMessage(kFilterMsgRegister, nullptr), CFilterwheelAutoModule::kErrNoDevice);
    EXPECT_EQ(list->GetNumItems(), 7);
    EXPECT_EQ(FailureOf([&] { module->DispatchPlugMessage(CFilterwheelAutoModule::kFilterMsgGetDeviceList, nullptr); }),
        memFullErr);
    EXPECT_EQ(module->FindDevice('RW01', kFilterWheelDevice), &wheel);
    // The two generic shutters count along with the registered one.
    EXPECT_EQ(module->CountDevices(kShutterDevice), 3);
}

TEST_F(FilterManagerTest, DevicesAreReachedByTheirPlaceInTheList)
{
    Wheel wheel("Emission", 3);
    Start({ &wheel });
    EXPECT_EQ(module->GetFilterPosition(6), 3);
    EXPECT_EQ(module->GetFilterPosition(3), 1) << "an unassigned generic wheel";
    // Places count from 1. Index 0 has an error of its own, 12701; an index below 0 or past the 6
    // items gives 12702.
    const std::pair<long, long> failures[] = { { 0, 12701 }, { -1, 12702 }, { 7, 12702 } };
    for (auto [index, error] : failures)
        EXPECT_EQ(FailureOf([&] { module->GetDevice(index); }), error) << index;
}

TEST_F(FilterManagerTest, EveryFollowingShutterSwitchesEvenWhenOneFails)
{
    Shutter first("First"), broken("Broken", true, 12501), last("Last"), apart("Apart", false);
    Start({ &first, &broken, &last, &apart });
    // The failure of the second shutter is held back until the last one has been tried, and only
    // then answered.
    EXPECT_EQ(module->DispatchPlugMessage(CFilterwheelAutoModule::kCaptureMsgCaptureStarting, nullptr), 12501)
        << "the failed start is answered";
    // Each pair is the state and the mode, so the manager passes mode 1 for a capture.
    const std::vector<std::pair<ShutterState, long>> opened { { kShutterOpen, 1 } };
    EXPECT_EQ(first.states, opened);
    EXPECT_EQ(last.states, opened);
    // This shutter does not follow captures, so it is never told anything.
    EXPECT_TRUE(apart.states.empty());
    EXPECT_TRUE(Logged("The shutter Broken could not be opened for the capture (error 12501)."));

    // A failed close is treated more mildly than a failed open: the answer is 0 although the same
    // shutter fails again, and the log line is the only trace.
    EXPECT_EQ(module->DispatchPlugMessage(CFilterwheelAutoModule::kCaptureMsgCaptureFinished, nullptr), 0);
    const std::vector<std::pair<ShutterState, long>> closed { { kShutterOpen, 1 }, { kShutterClosed, 1 } };
    EXPECT_EQ(first.states, closed);
    EXPECT_EQ(last.states, closed);
    EXPECT_TRUE(Logged("The shutter Broken could not be closed after the capture (error 12501)."));

    // A generic slot switches the shutter assigned to it.
    Shutter assigned("Assigned", false);
    // This shutter is not registered and does not follow captures itself. The one opening noted
    // below can therefore only have come through the slot, whose own capture setting decides.
    module->GetGenericDevices()[0]->SetAssignedFW(&assigned);
    module->GetGenericDevices()[0]->itsSyncWithCapture = true;
    module->DispatchPlugMessage(CFilterwheelAutoModule::kCaptureMsgCaptureStarting, nullptr);
    EXPECT_EQ(assigned.states, opened);
}

TEST_F(FilterManagerTest, ACapturedLayerGetsThePositionOfEveryWheel)
{
    Wheel wheel("Emission", 4);
    Start({ &wheel });
    CTimeStamp::InitTimeStamps();
    CBenchMainDocument document(nullptr, 8, 6, nullptr);
    auto* captured = new CLayer(document.GetLayerManager(), kImageLayer, 8);
    // The layer is handed to the document's layer manager, so the test does not delete it.
    document.GetLayerManager()->AddLayer(captured);
    CLayer& layer = *captured;
    EXPECT_EQ(module->DispatchPlugMessage(CFilterwheelAutoModule::kCaptureMsgFrameCaptured, &layer), 0);
    // A capture message without a layer is accepted and does nothing.
    EXPECT_EQ(module->DispatchPlugMessage(CFilterwheelAutoModule::kCaptureMsgFrameCaptured, nullptr), 0);
    CVariable* position = layer.GetUserDataByName("Emission");
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->GetAsDouble(), 4);
    EXPECT_EQ(layer.GetUserDataByName("Generic Filter Wheel 1"), nullptr) << "a slot that stands for no wheel";

    // A slot that stands for a wheel gives that wheel's position under its own name.
    module->GetGenericDevices()[3]->SetAssignedFW(&wheel);
    // A fresh layer is used, so that the variables found on it come from the second capture
    // message alone.
    CLayer& next = *new CLayer(document.GetLayerManager(), kImageLayer, 8);
    document.GetLayerManager()->AddLayer(&next);
    module->DispatchPlugMessage(CFilterwheelAutoModule::kCaptureMsgFrameCaptured, &next);
    CVariable* generic = next.GetUserDataByName("Generic Filter Wheel 2");
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->GetAsDouble(), 4);
    EXPECT_EQ(next.GetUserDataByName("Generic Filter Wheel 3"), nullptr);
}

TEST_F(FilterManagerTest, ClosingForgetsTheDevicesBeforeTheirPlugInsDeleteThem)
{
    Wheel wheel("Emission", 4);
    Start({ &wheel });
    module->GetGenericDevices()[2]->SetAssignedFW(&wheel);
    // Starts at -1, so that a delete message that never arrives is not taken for an emptied list.
    long listedAtDeletion = -1;
    modules->devicePlugIn = [&](short message) {
        // Read at the moment the plug-ins are told to delete their devices. A list still filled
        // then would go on pointing at deleted objects.
        if (message == kFilterMsgDeleteAll)
            listedAtDeletion = module->GetFWDeviceList()->GetNumItems();
    };
    EXPECT_EQ(module->DispatchPlugMessage(kPlugMsgAboutToClose, nullptr), 0);
    EXPECT_EQ(listedAtDeletion, 0);
    // The slot holds a second pointer to the same wheel, which has to be cleared as well as the
    // list.
    EXPECT_EQ(module->GetGenericDevices()[2]->GetAssignedFW(), nullptr);
    // Idle time may still come after closing, and must not fail once the devices have been
    // forgotten.
    EXPECT_EQ(FailureOf([&] { module->Idle(); }), 0);
}

// On a full disk the settings cannot be written: the devices are let go and their plug-ins told all the same, and
// the log says what was not saved.
TEST_F(FilterManagerTest, ClosingOnAFullDiskStillLetsTheDevicesGo)
{
    Wheel wheel("Emission", 4);
    Start({ &wheel });
    module->GetGenericDevices()[2]->SetAssignedFW(&wheel);
    bool told = false;
    // Once set, told stays set, so broadcasts after the delete message do not reset it.
    modules->devicePlugIn = [&](short message) { told = told || message == kFilterMsgDeleteAll; };
    const int answer = quorvex_test::OnFullDisk([&] {
        // Whether the closing raises a failure is deliberately not checked; only its effects are.
        FailureOf([&] { module->DispatchPlugMessage(kPlugMsgAboutToClose, nullptr); });
        // The answer says which part went wrong: 1 when a device was kept or the plug-ins were not
        // told, 2 when the log line is absent, 0 when both are right.
        if (!told || module->GetFWDeviceList()->GetNumItems() != 0 || module->GetGenericDevices()[2]->GetAssignedFW())
            return 1;
        return Logged("The preference record 'fwdc' 12701 could not be saved: the preference file cannot be written "
                      "(error -34).")
            ? 0
            : 2;
    });
    EXPECT_EQ(answer, 0);
}

// Items 1 and 2 come from the menu's resource; generic devices, when listed, come before a separator.
TEST_F(FilterManagerTest, DeviceMenusListGenericSlotsBeforeASeparatorThenTheRealDevices)
{
    Wheel wheel("Emission", 2);
    Start({ &wheel });
    MGenericFilterwheel* second = module->GetGenericDevices()[3];
    // With the wheel behind it, this slot's menu item is enabled, while the first slot's stays
    // disabled.
    second->SetAssignedFW(&wheel);
    // Split after the length byte, since the D of Devices would be read as another hex digit.
    const unsigned char title[] = "\x07" "Devices";
    const unsigned char none[] = "\x04" "None";
    const unsigned char line[] = "\x01" "-";
    MenuRef menu = NewMenu(600, title);
    AppendMenu(menu, none);
    AppendMenu(menu, line);
    auto texts = [&] {
        std::vector<std::string> items;
        for (short item = 1; item <= CountMenuItems(menu); ++item) {
            Str255 text;
            GetMenuItemText(menu, item, text);
            items.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
        }
        return items;
    };
    module->BuildDeviceMenuInItem(menu, kFilterWheelDevice, true);
    EXPECT_EQ(texts(), (std::vector<std::string> { "None", "-", "Generic Filter Wheel 1", "Generic Filter Wheel 2",
                           "Generic Filter Wheel 3", "-", "Emission" }));
    EXPECT_FALSE(IsMenuItemEnabled(menu, 3)) << "a slot without a device";
    EXPECT_TRUE(IsMenuItemEnabled(menu, 4));
    EXPECT_TRUE(IsMenuItemEnabled(menu, 7));
    EXPECT_EQ(module->FindMenuItemForDevice(&wheel, true), 7);
    EXPECT_EQ(module->FindMenuItemForDevice(second, true), 4);
    // The number is the menu item less the two fixed items, and the separator counts as a place:
    // the wheel at item 7 is number 5, the slot at item 4 is number 2. Without generic slots the
    // wheel is item 3 and so number 1.
    EXPECT_EQ(module->FindNthDevice(5, kFilterWheelDevice, true), &wheel);
    EXPECT_EQ(module->FindNthDevice(2, kFilterWheelDevice, true), second);

    // Building again replaces the items added before, so the menu does not grow from one build to
    // the next.
    module->BuildDeviceMenuInItem(menu, kFilterWheelDevice, false);
    EXPECT_EQ(texts(), (std::vector<std::string> { "None", "-", "Emission" }));
    EXPECT_EQ(module->FindMenuItemForDevice(&wheel, false), 3);
    EXPECT_EQ(module->FindNthDevice(1, kFilterWheelDevice, false), &wheel);
    // With no device to list, the separator goes too and only the first item is left.
    module->BuildDeviceMenuInItem(menu, kShutterDevice, false);
    EXPECT_EQ(texts(), (std::vector<std::string> { "None" })) << "no real shutter";
    DisposeMenu(menu);
}

TEST_F(FilterManagerTest, TheGenericAssignmentRecordIsTheOneAnOutsideCoderReadsAndWrites)
{
    // SetUp clears only the device settings, so assignments stored by an earlier test are removed
    // here.
    RemovePrefResources(
        'fwGA', [](SInt16) { return true; }, kUserPrefLevel);
    Wheel wheel("Emission", 2);
    Shutter shutter("Lamp");
    shutter.SetID('SH01');
    Start({ &wheel, &shutter });
    const std::string file = quorvex_test::TestHome().MakeFolder("generic") + "/record";

    // The default record comes back in a handle that the caller owns and disposes of below.
    Handle fresh = module->InitPrefs();
    ASSERT_NE(fresh, nullptr);
    {
        std::ofstream out(file, std::ios::binary);
        out.write(*fresh, GetHandleSize(fresh));
    }
    DisposeHandle(fresh);
    // Five big-endian ids of 4 bytes and 88 zero bytes make 108. The number 1061109567 is
    // 0x3F3F3F3F, the id of a device that was never given one.
    EXPECT_EQ(quorvex_test::CommandOutput("python3 -c \"import struct; d = open('" + file
                  + "', 'rb').read(); print(len(d), struct.unpack('>5I', d[:20]), d[20:] == bytes(88))\""),
        "108 (1061109567, 1061109567, 1061109567, 1061109567, 1061109567) True\n");

    // Slot 1 the shutter, slot 4 the wheel, slot 5 an id that no device has.
    quorvex_test::CommandOutput("python3 -c \"import struct; open('" + file
        + "', 'wb').write(struct.pack('>5I88x', 0x53483031, 0x3F3F3F3F, 0x3F3F3F3F, 0x52573031, 0x4E4F5045))\"");
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), 108u);
    Handle stored = NewHandle(Size(bytes.size()));
    std::memcpy(*stored, bytes.data(), bytes.size());
    ASSERT_EQ(UpdateOrAddPrefResource('fwGA', 12700, stored, kUserPrefLevel), 0);
    // The changed record takes effect only when the module is told of it; it then looks each
    // stored id up among its devices.
    module->PrefsUpdated(nullptr);
    const std::vector<MGenericFilterwheel*>& slots = module->GetGenericDevices();
    EXPECT_EQ(slots[0]->GetAssignedFW(), &shutter);
    EXPECT_EQ(slots[1]->GetAssignedFW(), nullptr);
    EXPECT_EQ(slots[3]->GetAssignedFW(), &wheel);
    // An id that no device has leaves the slot empty and is not an error.
    EXPECT_EQ(slots[4]->GetAssignedFW(), nullptr);

    // A record cut short assigns only the slots it holds.
    Handle cut = NewHandle(6);
    // Six bytes hold the first id and half of the second, so only the first slot can be read.
    std::memcpy(*cut, bytes.data(), 6);
    ASSERT_EQ(UpdateOrAddPrefResource('fwGA', 12700, cut, kUserPrefLevel), 0);
    module->PrefsUpdated(nullptr);
    EXPECT_EQ(slots[0]->GetAssignedFW(), &shutter);
    // Slot 4 had the wheel from the full record. It is emptied, not left as it was, because the
    // new record no longer reaches it.
    EXPECT_EQ(slots[3]->GetAssignedFW(), nullptr);
}


// A wheel that was never set up (no port) knows no position: it is not offered for saved states, and a state taken
// from it at position 0 puts nothing back instead of failing the whole restore.
TEST_F(FilterManagerTest, AWheelThatKnowsNoPositionIsNotOfferedAndItsStateRestoresNothing)
{
    Wheel wheel("Emission", 0);
    MStateSaverManager* saver = MStateSaverManager::sStateSaver;
    ASSERT_NE(saver, nullptr);
    // The saver may hold strategies from elsewhere, so places are counted from its present length.
    // The wheel's is before + 6, after the five generic slots.
    const long before = saver->GetNumItems();
    Start({ &wheel });
    MStateStrategy* strategy = saver->NthItem(before + 6);
    ASSERT_EQ(strategy->GetName(), CBetterString("Emission"));
    EXPECT_FALSE(strategy->IsStateValidInContext());
    std::unique_ptr<MState> state(strategy->MakeState());
    state->SaveState(nullptr);
    // From here on any move would raise a failure, so a restore that tried position 0 could not go
    // unnoticed.
    wheel.failure = 12720;
    state->RestoreState(false, nullptr);
    EXPECT_TRUE(wheel.moves.empty());
    wheel.failure = 0;
    wheel.position = 2;
    // The strategy asks the wheel again on each call, so it becomes valid as soon as a position is
    // known, without a new registration.
    EXPECT_TRUE(strategy->IsStateValidInContext()) << "set up";
}

TEST_F(FilterManagerTest, SavedStatesPutDevicesBackAndReadTheStreamAnOutsideCoderWrites)
{
    Wheel wheel("Emission", 3);
    Shutter shutter("Lamp");
    shutter.SetID('SH01');
    MStateSaverManager* saver = MStateSaverManager::sStateSaver;
    ASSERT_NE(saver, nullptr);
    const long before = saver->GetNumItems();
    Start({ &wheel, &shutter });
    ASSERT_EQ(saver->GetNumItems(), before + 7) << "one strategy per device, generic slots included";
    // The third strategy belongs to the first generic wheel, after the two generic shutters.
    MStateStrategy* genericWheel = saver->NthItem(before + 3);
    EXPECT_EQ(genericWheel->GetName(), CBetterString("Generic Filter Wheel 1"));
    EXPECT_FALSE(genericWheel->IsStateValidInContext()) << "unassigned";
    module->GetGenericDevices()[2]->SetAssignedFW(&wheel);
    EXPECT_TRUE(genericWheel->IsStateValidInContext());
    EXPECT_TRUE(saver->NthItem(before + 6)->IsStateValidInContext());

    std::unique_ptr<MState> position(saver->NthItem(before + 6)->MakeState());
    position->SaveState(nullptr);
    EXPECT_EQ(position->GetStateDescription(), CBetterString("Emission at 3"));
    wheel.position = 5;
    // The first argument reaches the device as the mode: true gives 1 here, and false gives 0 when
    // the shutter is restored below.
    position->RestoreState(true, nullptr);
    EXPECT_EQ(wheel.moves, (std::vector<std::pair<short, long>> { { 3, 1 } }));

    // Set directly and not through SetShutterState, since only the state that is read matters
    // here.
    shutter.current = kShutterOpen;
    std::unique_ptr<MState> open(saver->NthItem(before + 7)->MakeState());
    open->SaveState(nullptr);
    EXPECT_EQ(open->GetStateDescription(), CBetterString("Lamp open"));
    const std::string file = quorvex_test::TestHome().MakeFolder("states") + "/state";
    Handle stored = StoredState(*open);
    WriteFile(stored, file);
    DisposeHandle(stored);
    EXPECT_EQ(Records("decode-state", file), "'Lamp' SH01 shtr 1 True 44\n");

    // Written outside, with the reserved words not zero: read all the same.
    Records("encode-state", file);
    Handle outside = ReadFile(file);
    MFilterState read;
    {
        std::unique_ptr<CHandleStream> in(NewBetterInputHandleStream(outside));
        read.GetFrom(*in);
        // Nothing may be left over, or the next item in a longer stream would be read from the
        // wrong place.
        EXPECT_EQ(in->Remaining(), 0);
    }
    DisposeHandle(outside);
    EXPECT_EQ(read.GetDeviceID(), UInt32('SH01'));
    EXPECT_EQ(read.GetDeviceType(), kShutterDevice);
    EXPECT_EQ(read.GetValue(), 1);
    // Forgets the earlier calls, so that the comparison sees only what the restored state asks
    // for.
    shutter.states.clear();
    read.RestoreState(false, nullptr);
    EXPECT_EQ(shutter.states, (std::vector<std::pair<ShutterState, long>> { { kShutterOpen, 0 } }));

    // A device no longer present: nothing happens, nothing is raised.
    Wheel gone("Gone", 2);
    // Never registered, so the state made from it holds an id that the manager cannot find.
    gone.SetID('GONE');
    MFilterState orphan(&gone);
    EXPECT_EQ(FailureOf([&] { orphan.RestoreState(true, nullptr); }), 0);
    EXPECT_TRUE(gone.moves.empty());
    // A state cannot be made without a device: the constructor itself raises the failure.
    EXPECT_EQ(FailureOf([] { MFilterState nothing(nullptr); }), 1037);
}

TEST_F(FilterManagerTest, WheelPalettesListTheWheelPositionsAndFollowTheWheel)
{
    Wheel wheel("Emission", 3);
    Start({ &wheel });
    ASSERT_NE(module->GetShutterPalette(), nullptr) << "the generic shutters";
    // There are generic shutters and generic wheels but no generic aperture, so this palette
    // appears only when an aperture registers.
    EXPECT_EQ(module->GetAperturePalette(), nullptr);
    CFilterwheelPalette* palette = module->FindPalette('RW01');
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(Title(palette), "Emission");
    // This is the wheel's place in the device list, not the id by which FindPalette looks it up.
    EXPECT_EQ(palette->GetDeviceID(), 6);
    // The list holds one filter for each of the wheel's six positions, and an unnamed one is
    // called Position.
    ASSERT_EQ(palette->GetFilterList()->GetNumItems(), 6);
    EXPECT_EQ(FilterName(palette->GetFilterList()->NthItem(6)), "Position");
    EXPECT_EQ(palette->GetIndicatedPosition(), 3);
    short moved = 5;
    // The wheel itself still answers 3, so the 5 shown afterwards must come from the value sent
    // with the broadcast.
    wheel.BroadcastChange(kFilterPositionChanged, &moved);
    EXPECT_EQ(palette->GetIndicatedPosition(), 5);

    // Registered later: its palette at once; an aperture palette after a wheel palette is numbered.
    Wheel later("Excitation", 1);
    later.SetID('RW02');
    CFilterwheel aperture(kApertureDevice);
    EXPECT_EQ(later.RegisterFilterWheel(), 0);
    ASSERT_NE(module->FindPalette('RW02'), nullptr);
    EXPECT_EQ(aperture.RegisterFilterWheel(), 0);
    ASSERT_NE(module->GetAperturePalette(), nullptr);
    EXPECT_EQ(Title(module->GetAperturePalette()), "Apertures 3");
    EXPECT_EQ(FailureOf([&] { module->GetAperturePalette()->AddShutter(&later); }), 12706);
}

TEST_F(FilterManagerTest, EveryWheelOffersItsPositionToTheUserDataModuleOnce)
{
    plugin_test::UserDataPlugIn userData(kUserDataSignature, texts);
    // Set before Start, because the manager offers its formats during start-up and not afterwards.
    modules->userData = &userData;
    Wheel wheel("Emission", 3), twin("Emission", 2);
    twin.SetID('RW02');
    Start({ &wheel, &twin });
    // The twin has an id of its own but the same name. One format serves both, since the name is
    // also the name of the variable.
    ASSERT_EQ(userData.formats.size(), 4u) << "three generic wheels and one of the two named alike";
    EXPECT_EQ(userData.formats[3]->GetVariableName(), CBetterString("Emission"));
    EXPECT_EQ(userData.formats[3]->GetDisplayString(CBetterString("2")), CBetterString("Position: 2"));
    EXPECT_EQ(userData.formats[3]->GetGroup(), 2);
    EXPECT_EQ(userData.formats[3]->GetIconID(), 12706);
    Wheel later("Later", 1);
    later.SetID('RW03');
    EXPECT_EQ(later.RegisterFilterWheel(), 0);
    EXPECT_EQ(userData.formats.size(), 4u) << "none after start-up";
    modules->userData = nullptr;
}

TEST_F(FilterManagerTest, DeviceSettingsRoundTripThroughTheRecordAnOutsideCoderReadsAndWrites)
{
    Wheel wheel("Emission", 2);
    Shutter shutter("Lamp", false);
    shutter.SetID('SH01');
    Start({ &wheel, &shutter });
    const unsigned char lampName[] = { 4, 'M', 'a', 'i', 'n' };
    shutter.SetUserName(lampName);
    shutter.itsSyncWithCapture = true;
    COpticalFilter* second = module->FindPalette('RW01')->GetFilterList()->NthItem(2);
    const unsigned char gfp[] = { 3, 'G', 'F', 'P' };
    second->SetType(kWavelengthFilter);
    second->SetName(gfp);
    // A half is exact in binary, so the decoded text can be compared as 510.5 without rounding.
    second->SetWavelength(510.5f, 0);
    module->SaveFWPrefs();

    const std::string file = quorvex_test::TestHome().MakeFolder("fwdc") + "/record";
    Handle saved = GetPrefResource('fwdc', 12701, kUserPrefLevel);
    ASSERT_NE(saved, nullptr);
    WriteFile(saved, file);
    DisposeHandle(saved);
    const std::string decoded = Records("decode-fwdc", file);
    // Generic slots are saved as well, here with an empty user name, no capture setting and no
    // filters.
    EXPECT_NE(decoded.find("Gfw0 shtr '' 0 []\n"), std::string::npos) << decoded;
    // The first position was left alone and keeps its default name and kind 0, while the second
    // shows the changes made above: GFP, kind 2 and 510.5.
    EXPECT_NE(decoded.find("RW01 fwhl '' 0 [('Position', 0, 0.0, 0.0, 0.0), ('GFP', 2, 510.5, 0.0, 0.0), "),
        std::string::npos)
        << decoded;
    EXPECT_NE(decoded.find("SH01 shtr 'Main' 1 []\n"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("global [] rest 0\n"), std::string::npos) << decoded;

    // Written outside: an absent device's record, a wheel record of 4 filters for the 6-position wheel, the shutter
    // and two global filters.
    Records("encode-fwdc", file);
    Handle outside = ReadFile(file);
    // The record is replaced before the new module is started, since the stored settings are
    // applied to the devices at start-up.
    ASSERT_EQ(UpdateOrAddPrefResource('fwdc', 12701, outside, kUserPrefLevel), 0);
    Shutter fresh("Lamp", false);
    fresh.SetID('SH01');
    Wheel freshWheel("Emission", 1);
    delete module;
    NewModule();
    Start({ &freshWheel, &fresh });
    EXPECT_EQ(UserName(fresh), "Lamp B");
    EXPECT_TRUE(fresh.itsSyncWithCapture);
    // A new device has an empty user name, so this one was taken from the record although the four
    // filters beside it were not.
    EXPECT_EQ(UserName(freshWheel), "Emission");
    EXPECT_EQ(FilterName(module->FindPalette('RW01')->GetFilterList()->NthItem(1)), "Position")
        << "4 stored descriptions leave a 6-position wheel alone";
    CPtrArray<COpticalFilter>* global = module->GetGlobalFilters();
    ASSERT_EQ(global->GetNumItems(), 2);
    EXPECT_EQ(FilterName(global->NthItem(2)), "ND 50");
    EXPECT_EQ(global->NthItem(2)->GetType(), kNeutralDensityFilter);
    EXPECT_FLOAT_EQ(global->NthItem(1)->GetWavelength(0), 461.0f);

    module->SaveFWPrefs();
    saved = GetPrefResource('fwdc', 12701, kUserPrefLevel);
    WriteFile(saved, file);
    DisposeHandle(saved);
    // This device is not registered, yet its record is written back unchanged. Its settings are
    // therefore still there if it is connected again.
    EXPECT_NE(Records("decode-fwdc", file).find("NOPE fwhl 'Gone' 0 [('Old', 2, 440.0, 0.0, 0.0)]\n"),
        std::string::npos)
        << "the absent device's record survives the save";
}

TEST_F(FilterManagerTest, ADamagedDeviceRecordKeepsTheRecordsReadBeforeIt)
{
    const std::string file = quorvex_test::TestHome().MakeFolder("damaged") + "/record";
    Records("encode-fwdc", file);
    Handle whole = ReadFile(file);
    const long size = GetHandleSize(whole);
    // Cut inside the first device record, inside the shutter's record, and inside the second global filter.
    struct Cut {
        long size;
        bool shutterRead;
        long globalFilters;
    };
    // The first two cuts leave the shutter's record incomplete, so neither its settings nor the
    // global filters are read. The last cut removes 12 bytes from the end, which costs only the
    // second global filter.
    const Cut cuts[] = { { 30, false, 0 }, { size - 60, false, 0 }, { size - 12, true, 1 } };
    for (const Cut& cut : cuts) {
        Handle part = NewHandle(cut.size);
        std::memcpy(*part, *whole, size_t(cut.size));
        ASSERT_EQ(UpdateOrAddPrefResource('fwdc', 12701, part, kUserPrefLevel), 0);
        Wheel wheel("Emission", 1);
        Shutter shutter("Lamp", false);
        shutter.SetID('SH01');
        delete module;
        delete gSessionLog;
        // Logged searches the whole log, so the damage line of the previous cut would otherwise
        // satisfy the check for this one.
        gSessionLog = new CSessionLog;
        NewModule();
        Start({ &wheel, &shutter });
        EXPECT_EQ(UserName(shutter), cut.shutterRead ? "Lamp B" : "") << cut.size;
        EXPECT_EQ(shutter.itsSyncWithCapture, cut.shutterRead) << cut.size;
        EXPECT_EQ(module->GetGlobalFilters()->GetNumItems(), cut.globalFilters) << cut.size;
        // The line is expected only when a device record is damaged; a cut global filter is
        // dropped without it.
        EXPECT_EQ(Logged("The stored filter device settings are damaged: only those before the damage were used."),
            !cut.shutterRead)
            << cut.size;
    }
    // A filter count of 2^32 - 1 in the first record.
    Handle huge = NewHandle(size);
    std::memcpy(*huge, *whole, size_t(size));
    // The count lies at byte 18: after 4 leading bytes, the id and kind (8), the name Gone with
    // its length byte (5) and the capture setting (1).
    const long countAt = 4 + 8 + 5 + 1;
    std::memset(*huge + countAt, 0xFF, 4);
    ASSERT_EQ(UpdateOrAddPrefResource('fwdc', 12701, huge, kUserPrefLevel), 0);
    delete module;
    NewModule();
    // Called directly, without starting the manager. The record is far too short for the count it
    // states, and reading it has to end without a failure.
    EXPECT_EQ(FailureOf([&] { module->GetPrefsHelper()->RestoreFWDevicePrefs(); }), 0);
    // The tests above stored copies of this handle, so the original still has to be released here.
    DisposeHandle(whole);
}
