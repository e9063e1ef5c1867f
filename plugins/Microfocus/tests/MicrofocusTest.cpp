/*
 * Drives the fine-focus manager with simulated devices and checks the positions reached, the
 * stored record, the automatic focus, the tasks and the palette. The fixture prepares the host,
 * its docks and its devices; a test then calls StartManager, after storing a record of its own
 * where the start has to read one. A watcher notes what the manager announces, and a scene stands
 * in for the acquisition manager, with a sharpness that follows the focus position. Expected
 * failures are caught and compared by their error codes. The read-out and slider tests check plain
 * arithmetic and need no host.
 */
#include "CDummyMicrofocus.h"
#include "CFocusTrack.h"
#include "CMicrofocusAutoModule.h"
#include "CMicrofocusPalette.h"
#include "CPositionDisplay.h"
#include "MicrofocusSettings.h"
#include "controls/CColourTextPane.h"
#include "controls/CPaletteDock.h"
#include "controls/CToolBarPane.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CVariable.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/CallbackDispatch.h"
#include "shared/analysis/MAutoFocusHelper.h"
#include "shared/analysis/tests/FocusScene.h"
#include "shared/devices/tests/DeviceManagerHarness.h"
#include "support/AutomationTestRunner.h"
#include "support/ExternalTools.h"
#include "support/FailureOf.h"
#include "support/PrefFileRecords.h"
#include "support/ScreenPictures.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Clock.h"
#include "toolbox/ui/Windows.h"
#include "views/CWindow.h"
#include "views/RedrawPane.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using focus_test::FocusScene;
using manager_test::Host;
using quorvex_test::AutomationTestRunner;
using quorvex_test::FailureOf;

namespace {

// Passed as the device of a move, this id moves the current device, as the positions read from the
// simulated devices show. It is also the current id once no device is chosen.
constexpr OSType kNone = CMicrofocusAutoModule::kNoDevice;

// Notes the manager's changes in order, with the index that 'mfpx' carries.
class Watcher : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, long reason, void* info) override
    {
        // Every reason is kept, but info is read as a long for kDeviceChanged alone, since its
        // type depends on the reason.
        codes.push_back(reason);
        if (reason == CMicrofocusAutoModule::kDeviceChanged)
            indexes.push_back(*static_cast<long*>(info));
    }
    long Count(long reason) const { return long(std::count(codes.begin(), codes.end(), reason)); }
    std::vector<long> codes;
    std::vector<long> indexes;
};

// Each test gets its own watcher and scene, while the opened resources are shared by the whole
// suite. SetUp does not start the manager: tests that store settings first need the record in
// place before StartManager runs.
class MicrofocusTest : public manager_test::ManagerFixture<CMicrofocusAutoModule> {
protected:
    MicrofocusTest()
        : ManagerFixture(kMicrofocusManager, 15000, { MicrofocusSettings::kRecordType, CDummyHardware::kSettingsType })
    {
    }
    static void SetUpTestSuite()
    {
        resources.Open("microfocus-resources", QUORVEX_MICROFOCUS_RESOURCES, QUORVEX_SIMULATED_DEVICES_RESOURCES);
    }
    static void TearDownTestSuite() { resources.Close(); }

    void SetUp() override
    {
        // The docks and the devices are in place before any test starts the manager, which looks
        // for its devices and makes its palette during its start.
        StartHost(resources);
        host->app->MakeDocks();
        host->StartSimulatedDevices();
    }
    // The manager made and started as the program starts it, with the watcher listening from the start.
    void StartManager(bool simulated = true)
    {
        // Without the simulated hardware the manager finds no device. The pointer is cleared so
        // that nothing reaches the deleted object through the host; Device() must not be called
        // after this.
        if (!simulated) {
            delete host->hardware;
            host->hardware = nullptr;
        }
        module = new CMicrofocusAutoModule(host->modules->GetPlugInSignature(signature));
        // The callback and the watcher are set before AppStartingUp. A watcher attached later
        // would miss the changes announced during the start, which two of the tests count.
        module->SetCallback(CallbackDispatch);
        watcher.DependUpon(module);
        module->AppStartingUp();
    }
    void AddScene()
    {
        // Requests to the acquisition manager go to the scene from here on. A test that leaves
        // this call out sees the failure for an absent acquisition manager instead.
        host->AddStandIn(MAutoFocusHelper::kAcquisitionManager,
            [this](short message, void* data) { return scene.Dispatch(message, data); });
    }
    CDummyMicrofocus* Device(short n) const { return host->hardware->GetMicrofocus(n); }
    void Close() { module->DispatchPlugMessage(kPlugMsgAboutToClose, nullptr); }
    std::string StoredRecord() const
    {
        // The format follows the record: four bytes of id, eight presets, then top, bottom, zero
        // and step, with the last 128 bytes skipped. The record's name is split into two literals
        // because the F of "Foc" is a hexadecimal digit and would otherwise be taken into the
        // escape before it.
        return quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(false), "\xC2\xB5" "Foc 15000 4s8d4d128x");
    }
    void StoreSettings(const MicrofocusSettings& settings) const
    {
        Handle record = settings.Encode();
        // The bytes are copied out before the handle is disposed of, because the vector has to
        // outlive it.
        std::vector<UInt8> bytes(reinterpret_cast<UInt8*>(*record), reinterpret_cast<UInt8*>(*record) + 228);
        DisposeHandle(record);
        StoreRecord(MicrofocusSettings::kRecordType, bytes);
    }

    static inline manager_test::SuiteResources resources;
    Watcher watcher;
    FocusScene scene;
};

TEST_F(MicrofocusTest, EveryTargetStaysInsideThePositionWindow)
{
    StartManager();
    ASSERT_EQ(module->GetCurrentDeviceIndex(), 1) << "without settings the first device is current";
    const struct {
        double target;
        double reached;
    } cases[] = { { 0.02, 0.00999999 }, { -0.005, -0.00099999 }, { 0.000123, 0.000123 } };
    // The first two targets lie beyond either end of the window and must stop exactly at that end;
    // the third lies inside and must be reached unchanged.
    for (const auto& c : cases) {
        module->SetFocusPosition(kNone, c.target, 0);
        EXPECT_DOUBLE_EQ(Device(1)->MFGetPosition(), c.reached) << c.target;
    }
    // From 0.000123 the first step reaches 0.006123. The second would reach 0.012123 and is held
    // at the upper end.
    module->SetStepSize(0.006);
    module->DoMFCommand(CMicrofocusAutoModule::kStepUp);
    module->DoMFCommand(CMicrofocusAutoModule::kStepUp);
    EXPECT_DOUBLE_EQ(Device(1)->MFGetPosition(), 0.00999999) << "steps stop at the window";
    // A step of a whole metre downwards, far more than the window's width, ends at its lower end.
    module->StepFocusPosition(-1.0);
    EXPECT_DOUBLE_EQ(Device(1)->MFGetPosition(), -0.00099999);
}

TEST_F(MicrofocusTest, PresetsOneToFiveGoAndRecordAndOthersAreRefused)
{
    StartManager();
    // Each preset gets a position of its own, 0.0001 to 0.0005, so that a command going to the
    // wrong preset shows in the position.
    for (short n = 1; n <= 5; ++n) {
        module->SetFocusPosition(kNone, 0.0001 * n, 0);
        module->DoMFCommand(CMicrofocusAutoModule::kRecordPreset1 + n - 1);
    }
    module->SetFocusPosition(kNone, 0, 0);
    // The commands count from preset 1, so an offset of 2 is preset 3, recorded at 0.0003.
    // GoToPresetPosition takes the preset's number itself.
    module->DoMFCommand(CMicrofocusAutoModule::kGoPreset1 + 2);
    EXPECT_DOUBLE_EQ(Device(1)->MFGetPosition(), 0.0003);
    module->GoToPresetPosition(5);
    EXPECT_DOUBLE_EQ(Device(1)->MFGetPosition(), 0.0005);
    // The numbers next to both ends of the valid range and a negative one are refused for going
    // and for recording alike.
    for (short bad : { 0, 6, -1 }) {
        EXPECT_EQ(FailureOf([&] { module->GoToPresetPosition(bad); }), CMicrofocusAutoModule::kErrBadPreset) << bad;
        EXPECT_EQ(FailureOf([&] { module->RecordPresetPosition(bad); }), CMicrofocusAutoModule::kErrBadPreset) << bad;
    }
    EXPECT_EQ(module->GetPreset(6), 0.0);
}

// The record is read back from the preference file by Python's struct module, stored again and read by the
// manager at its next start.
TEST_F(MicrofocusTest, SettingsAreStoredBigEndianAndReadBackAtTheNextStart)
{
    quorvex_test::InstalledPrefRecordFlippers flippers;
    StartManager();
    // The second device is chosen because the first is also the choice made without settings, and
    // so would prove nothing about the stored id.
    module->SetMFDeviceByIndex(2);
    module->SetFocusPosition(kNone, 0.00025, 0);
    module->DoMFCommand(CMicrofocusAutoModule::kRecordPreset1 + 1);
    module->DoMFCommand(CMicrofocusAutoModule::kSetTop);
    // The bottom and the zero are both taken at -0.0005, after preset 2 and the top were taken at
    // 0.00025. The step is set last, to 0.2 µm.
    module->SetFocusPosition(kNone, -0.0005, 0);
    module->DoMFCommand(CMicrofocusAutoModule::kSetBottom);
    module->DoMFCommand(CMicrofocusAutoModule::kSetZero);
    module->SetStepSize(0.0000002);
    Close();
    // Reading from the left: device id 2 with its highest byte first, eight presets of which only
    // the second is set, the top, the bottom, the zero and the step.
    EXPECT_EQ(StoredRecord(), "b'\\x00\\x00\\x00\\x02' 0.0 0.00025 0.0 0.0 0.0 0.0 0.0 0.0 0.00025 -0.0005 -0.0005 2e-07\n");

    // The first manager is deleted before the second is made, so what the second knows comes from
    // the preference file. The pointer is cleared because StartManager assigns it only after the
    // new manager is built.
    delete module;
    module = nullptr;
    watcher.codes.clear();
    StartManager();
    EXPECT_EQ(module->GetCurrentDeviceIndex(), 2);
    EXPECT_DOUBLE_EQ(module->GetTop(), 0.00025);
    EXPECT_DOUBLE_EQ(module->GetBottom(), -0.0005);
    EXPECT_DOUBLE_EQ(module->GetZeroOffset(), -0.0005);
    EXPECT_DOUBLE_EQ(module->GetPreset(2), 0.00025);
    EXPECT_DOUBLE_EQ(module->GetStepSize(), 0.0000002);
    EXPECT_EQ(module->GetPalette()->GetToolBar()->GetCmdButton(CMicrofocusPalette::kStepButton)[0]->menuItem, 4)
        << "0.2 µm is the step menu's fourth item";
}

TEST_F(MicrofocusTest, ClosingOnAFullDiskStillLetsTheDevicesGo)
{
    StartManager();
    // The check gives 0 once the first device is gone and no device is current, and 10 otherwise,
    // so a failed write that cut the closing short would show as 10.
    EXPECT_EQ(CloseOnFullDisk(kMicrofocusMsgDeleteAll, MicrofocusSettings::kRecordType,
                  [&] { return !Device(1) && module->GetCurrentDeviceIndex() == 0 ? 0 : 10; }),
        0);
}

TEST_F(MicrofocusTest, AnAbsentStoredDeviceMakesTheFirstCurrentAndDamagedValuesAreIgnored)
{
    // Each damaged field breaks a different rule of Decode: a top that is no number, a bottom far
    // below the window and a negative step. The good preset beside them must survive, which shows
    // that the fields are judged one by one.
    MicrofocusSettings settings;
    settings.deviceID = 'gone';
    settings.top = std::nan("");
    settings.bottom = -5.0;
    settings.stepSize = -1.0;
    settings.presets[0] = 0.0002;
    StoreSettings(settings);
    StartManager();
    EXPECT_EQ(module->GetCurrentDeviceIndex(), 1);
    EXPECT_EQ(watcher.Count(CMicrofocusAutoModule::kDeviceChanged), 2)
        << "once for the choice of the first device, once for the settings applied";
    EXPECT_EQ(watcher.indexes, (std::vector<long> { 1, 1 }));
    EXPECT_DOUBLE_EQ(module->GetTop(), CMicrofocusAutoModule::kWindowMaximum) << "no number: the default";
    EXPECT_DOUBLE_EQ(module->GetBottom(), CMicrofocusAutoModule::kWindowMinimum) << "held to the window";
    EXPECT_DOUBLE_EQ(module->GetStepSize(), 0.0000001);
    EXPECT_DOUBLE_EQ(module->GetPreset(1), 0.0002);

    // A record of another size is no record: the first device again.
    Close();
    delete module;
    module = nullptr;
    watcher.codes.clear();
    watcher.indexes.clear();
    // A record of 100 bytes fails the comparison with 228, so Decode returns before it reads any
    // of these bytes.
    StoreRecord(MicrofocusSettings::kRecordType, std::vector<UInt8>(100, 0xFF));
    StartManager();
    EXPECT_EQ(module->GetCurrentDeviceIndex(), 1);
    EXPECT_DOUBLE_EQ(module->GetTop(), CMicrofocusAutoModule::kWindowMaximum);
}

TEST_F(MicrofocusTest, WithoutDevicesThereIsNoPaletteButTheSettingsAreStillStored)
{
    quorvex_test::InstalledPrefRecordFlippers flippers;
    StartManager(false);
    EXPECT_EQ(module->GetPalette(), nullptr);
    EXPECT_EQ(Host::LogLines().back(), "No microfocus device was found.");
    EXPECT_EQ(gSessionLog->GetMessage(gSessionLog->CountMessages())->GetLevel(), 512);
    // Those waiting for the manager are told that it is ready even when it has found nothing to
    // control.
    EXPECT_EQ(watcher.Count(CMicrofocusAutoModule::kReady), 1);
    Close();
    // The id is kNoDevice, four question marks, followed by the default window ends, zero offset
    // and step. The marks are escaped because two of them before a quote form a trigraph in older
    // C++.
    EXPECT_EQ(StoredRecord(),
        "b'?\?\?\?' 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.00999999 -0.00099999 0.0 1e-07\n");
}

TEST_F(MicrofocusTest, TheSearchConvergesOnTheSharpestPlaneOfItsTravel)
{
    AddScene();
    StartManager();
    CDummyMicrofocus* device = Device(1);
    // The travel is 100 µm to either side of zero, well inside the window, so here the device's
    // own limits bound the search.
    device->MFSetMinimumTravelLimit(-0.0001);
    device->MFSetMaximumTravelLimit(0.0001);
    // The scene works in micrometres and the device in metres, hence the factor; the peak of 37 is
    // then 0.000037 m.
    scene.position = [device] { return device->MFGetPosition() * 1000000.0; };
    scene.peak = 37.0;
    module->DoMFCommand(CMicrofocusAutoModule::kAutoFocus);
    EXPECT_NEAR(device->MFGetPosition() * 1000000.0, 37.0, 3.0);
    // This bounds the cost of the search, since each capture takes a picture.
    EXPECT_LE(scene.captures, 20);

    // Travel wider than the window: no target leaves the window, and the search still finds the peak.
    device->MFSetMinimumTravelLimit(-1.0);
    device->MFSetMaximumTravelLimit(1.0);
    module->SetFocusPosition(kNone, 0, 0);
    scene.peak = 2500.0;
    scene.falloff = 16;
    std::vector<double> visited;
    scene.position = [device, &visited] {
        // Noting the position whenever the scene asks for it gives the places where pictures were
        // taken, which are compared with the window below.
        visited.push_back(device->MFGetPosition());
        return device->MFGetPosition() * 1000000.0;
    };
    module->DoMFCommand(CMicrofocusAutoModule::kAutoFocus);
    EXPECT_NEAR(device->MFGetPosition() * 1000000.0, 2500.0, 16.0) << "within the scene's steps of contrast";
    for (double z : visited) {
        EXPECT_LE(z, CMicrofocusAutoModule::kWindowMaximum);
        EXPECT_GE(z, CMicrofocusAutoModule::kWindowMinimum);
    }
}

TEST_F(MicrofocusTest, AFailedCaptureStopsTheSearchAndBringsTheDeviceBack)
{
    StartManager();
    // No scene has been added yet, so the search must fail for want of an acquisition manager.
    EXPECT_EQ(FailureOf([&] { module->DoMFCommand(CMicrofocusAutoModule::kAutoFocus); }),
        MAutoFocusHelper::kErrNoAcquisitionManager);
    EXPECT_FALSE(module->GetPalette()->GetAutoFocusButton()->IsViewEnabled())
        << "the button is dimmed without the acquisition manager";

    AddScene();
    CDummyMicrofocus* device = Device(1);
    device->MFSetMinimumTravelLimit(-0.0001);
    device->MFSetMaximumTravelLimit(0.0001);
    // The start is off zero and off both travel limits, so finding the device here afterwards
    // shows a real return and not a stop at some default place.
    module->SetFocusPosition(kNone, -0.00002, 0);
    scene.position = [device] { return device->MFGetPosition() * 1000000.0; };
    // The search gets far enough to have moved the device before a capture fails. The count of 3
    // further down shows that it takes no more pictures after the failure.
    scene.failAfter = 3;
    EXPECT_EQ(FailureOf([&] { module->DoMFCommand(CMicrofocusAutoModule::kAutoFocus); }), FocusScene::kCaptureFailed);
    EXPECT_DOUBLE_EQ(device->MFGetPosition(), -0.00002);
    EXPECT_EQ(scene.captures, 3);
}

TEST_F(MicrofocusTest, TasksWorkInMicrometresFromTheZeroOffset)
{
    StartManager();
    auto dispatch = [this](short message, void* data) { return module->DispatchPlugMessage(message, data); };
    {
        // The block ends this runner before the next is made. The zero offset is still 0 here, so
        // an input of 5 µm puts the device at 0.000005 m.
        AutomationTestRunner runner;
        MAutomatorTaskData& move = runner.AddModuleStep(dispatch, 1);
        AutomationTestRunner::AddParameter(move, 1, kParamInput, "5");
        EXPECT_EQ(runner.Run(), 0);
        EXPECT_DOUBLE_EQ(Device(1)->MFGetPosition(), 0.000005);
    }
    // The zero is taken at 2 µm and the device then moved to 12 µm, so the read task must report
    // the difference, 10. The tolerance allows for rounding on the way through the conversion and
    // the variable.
    module->SetFocusPosition(kNone, 0.000002, 0);
    module->DoMFCommand(CMicrofocusAutoModule::kSetZero);
    module->SetFocusPosition(kNone, 0.000012, 0);
    AutomationTestRunner runner;
    // The variable has the same name as the output parameter below, which is how the task's result
    // finds it.
    auto* read = new CFloatVariable(CBetterString("z"), &runner.Globals(), kVarOwnedByDocument, 0);
    MAutomatorTaskData& reading = runner.AddModuleStep(dispatch, 3);
    AutomationTestRunner::AddParameter(reading, 1, kParamOutput, "z");
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_NEAR(read->GetAsDouble(), 10.0, 1e-5);

    taskSetupRec setup {};
    // The setup starts with a handle of the wrong size, so the check for 44 bytes shows that the
    // old settings were replaced and not kept.
    setup.settings = NewHandle(3);
    module->AutoSetupDefaultState(&setup);
    ASSERT_EQ(GetHandleSize(setup.settings), 44);
    EXPECT_EQ(toolbox::LoadBE32(*setup.settings), 1u);
    EXPECT_EQ(toolbox::LoadBE32(*setup.settings + 4), kNone);
    DisposeHandle(setup.settings);
}

// The moves the search asks for on a scene are the moves of the search written again in Python; every move is
// made exactly.
TEST_F(MicrofocusTest, TheSearchMovesAsItsPythonRewriteDoes)
{
    AddScene();
    StartManager();
    // The limits differ in width and in how they lie around the start at 0, and the peaks lie on
    // both sides of it. The last case puts the peak at 9999, beyond the upper limit, so the search
    // has to end without reaching it.
    const struct {
        double lo, hi, peak, falloff;
    } cases[] = { { -500, 500, 120, 2 }, { -500, 500, -333, 8 }, { -100, 400, 250, 4 }, { 0, 100, 50, 2 },
        { -100, 50, 0, 2 }, { -500, 500, 9999, 2 } };
    for (const auto& c : cases) {
        double z = 0;
        scene.position = [&z] { return z; };
        scene.peak = c.peak;
        scene.falloff = c.falloff;
        MAutoFocusHelper search;
        search.SetLimits(c.lo, c.hi);
        std::vector<double> moves;
        // Iterate gives a move relative to the present place, and 0 once the search is over. The
        // bound of 40 keeps a search that does not end from hanging the test.
        for (double d = search.Iterate(); d != 0.0 && moves.size() < 40; d = search.Iterate()) {
            moves.push_back(d);
            z += d;
        }
        // The limits, peak and falloff are whole numbers, so the stream's default precision passes
        // them on without loss.
        std::ostringstream command;
        command << "/usr/bin/python3 '" << quorvex_test::TestDataPath("golden_section.py") << "' " << c.lo << ' '
                << c.hi << ' ' << c.peak << ' ' << c.falloff;
        const std::vector<std::string> expected = quorvex_test::CommandOutputLines(command.str());
        // The lengths are compared first and stop the test if they differ, because the loop below
        // uses one index for both lists.
        ASSERT_EQ(moves.size(), expected.size()) << c.lo << " " << c.hi << " " << c.peak;
        for (size_t n = 0; n < moves.size(); ++n)
            EXPECT_NEAR(moves[n], std::stod(expected[n]), 1e-9) << "move " << n << " of " << c.peak;
        if (c.lo == -500 && c.peak == 120) {
            // The first move goes 0.381966 of the 500 µm below the start, to -190.983. The peak is
            // at 120, so that place is further from it than the start was, and the second move
            // returns to 0.
            EXPECT_NEAR(moves[0], -190.983005, 1e-6);
            EXPECT_NEAR(moves[1], 190.983005, 1e-6);
            EXPECT_NEAR(z, c.peak, 3.0) << "converges on the peak";
        }
        // For the limits 0 to 100 and -100 to 50 the first answer of Iterate must already be 0.
        // The upper limit is tested too because another case also begins at -100.
        if (c.lo == 0 || (c.lo == -100 && c.hi == 50)) {
            EXPECT_TRUE(moves.empty()) << "nothing moves";
        }
    }
}

TEST(MicrofocusReadOut, DigitPatternsKeepZeroPointZeroZeroAndASignBeforeTheFirstDigit)
{
    const struct {
        long value;
        // Code F is a blank and E the minus sign. The value 0 keeps its last three zeros, and -7
        // becomes FFE007, shown as -0.07. 5000000 is first held to 999999, and -99999 fills every
        // place, with its sign in the first.
        unsigned long pattern;
    } cases[] = { { 0, 0xFFF000 }, { -150, 0xFFE150 }, { 150, 0xFFF150 }, { 123456, 0x123456 },
        { 5000000, 0x999999 }, { -99999, 0xE99999 }, { -7, 0xFFE007 }, { 1000, 0xFF1000 } };
    for (const auto& c : cases)
        EXPECT_EQ(CPositionDisplay::DigitPattern(c.value), c.pattern) << c.value;
}

TEST(MicrofocusReadOut, MarkerPositionsRunFromTheLowerToTheUpperLimit)
{
    const struct {
        long value, lower, upper;
        // 900 is half way and gives 1 + 9 = 10. Values outside the limits stay at the nearer end,
        // 1 or 19, and equal limits give 0, for which no marker is drawn.
        short marker;
    } cases[] = { { 900, 0, 1800, 10 }, { -5, 0, 1800, 1 }, { 1800, 0, 1800, 19 }, { 5000, 0, 1800, 19 },
        { 3, 3, 3, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(CPositionDisplay::MarkerPosition(c.value, c.lower, c.upper), c.marker) << c.value;
}

TEST(MicrofocusSlider, DeflectionsGiveSquaredStepsWithASmallestStep)
{
    const struct {
        short value;
        // The values fit the square of the deflection divided by 1000, less 0.5, with the sign put
        // back: 30 gives 0.9 - 0.5 = 0.4 and 100 gives 10 - 0.5 = 9.5. For 10 the result would
        // fall below zero, so the smallest step of 0.01 takes its place, while no deflection gives
        // no step.
        double microns;
    } cases[] = { { 10, 0.01 }, { 30, 0.4 }, { -100, -9.5 }, { 0, 0.0 }, { -10, -0.01 } };
    for (const auto& c : cases)
        EXPECT_NEAR(CMicrofocusPalette::SliderStep(c.value) * 1000000.0, c.microns, 1e-9) << c.value;
    EXPECT_EQ(CMicrofocusPalette::StepItem(0.2), 4);
    // 0.25 µm is none of the menu's fixed steps, so it falls to item 10.
    EXPECT_EQ(CMicrofocusPalette::StepItem(0.25), 10);
}

TEST_F(MicrofocusTest, ThePaletteFollowsTheManager)
{
    toolbox::UseVirtualClock(true);
    // The guard brings the real clock back even when a failed assertion leaves the test early;
    // otherwise later tests would run on a clock that stands still.
    ScopeGuard realClock([] { toolbox::UseVirtualClock(false); });
    StartManager();
    CMicrofocusPalette* palette = module->GetPalette();
    ASSERT_NE(palette, nullptr);
    CPositionDisplay* display = palette->GetDisplay();
    // -0.0000015 m is -1.5 µm, or -150 in the read-out's units of 0.01 µm.
    module->SetFocusPosition(kNone, -0.0000015, 0);
    EXPECT_EQ(display->GetValue(), -150);
    // The target is held to 0.00999999 m, which is 9999.99 µm and just the highest value that the
    // read-out can show.
    module->SetFocusPosition(kNone, 0.02, 0);
    EXPECT_EQ(display->GetValue(), 999999);
    // The distance from bottom to top is 1099998 units, more than the read-out holds, so the value
    // stays at 999999 and ShowsRange has to tell the two displays apart.
    palette->DoCommand(CMicrofocusPalette::kRangeCommand);
    EXPECT_TRUE(palette->ShowsRange());
    EXPECT_EQ(display->GetValue(), 999999) << "the range, 1.099998 mm, is beyond the read-out";
    // This is 2.1 seconds, or 126 ticks of a sixtieth of a second, just past the 120 for which the
    // range stays up. Idle has to run afterwards, since moving the clock does not itself change
    // the display.
    toolbox::AdvanceClock(2'100'000);
    palette->Idle();
    EXPECT_FALSE(palette->ShowsRange()) << "the position is back after 120 ticks";

    // The device menu: item 1 none, devices from item 3.
    palette->DoCommand(-(long(CMicrofocusPalette::kDeviceMenu) * 65536 + 4));
    EXPECT_EQ(module->GetCurrentDeviceIndex(), 2);
    EXPECT_EQ(palette->GetNameStrip()->GetText(), CBetterString("Dummy Microfocus 2"));
    palette->DoCommand(-(long(CMicrofocusPalette::kDeviceMenu) * 65536 + 1));
    EXPECT_EQ(module->GetCurrentID(), kNone);
    EXPECT_EQ(palette->GetNameStrip()->GetText(), CBetterString("No Microfocus Device"));
    // Without a device the six places all hold the minus sign, code E. The mask keeps just the 24
    // bits of those places.
    EXPECT_EQ(display->GetDisplay() & 0xFFFFFF, 0xEEEEEEu);
}

} // namespace

namespace {

// The palette's window as the headless screen shows it.
quorvex_test::Picture PaletteWindowPicture(CPIPalette* palette)
{
    // The window is brought to the front and redrawn before the copy, because the picture is cut
    // from the screen at the window's bounds and would include whatever covers it.
    CWindow* window = palette->GetDock()->GetWindow();
    window->Select();
    RedrawPane(palette->GetMainPane());
    Rect content;
    GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, &content);
    return quorvex_test::ScreenPicture(content);
}

TEST_F(MicrofocusTest, ThePaletteIsDrawnAsItsPicture)
{
    StartManager();
    // The top is set at 200 µm and the device then moved to -1.5 µm, so the picture shows a
    // negative number, with its sign and leading blanks, inside the range.
    module->SetFocusPosition(kNone, 0.0002, 0);
    module->DoMFCommand(CMicrofocusAutoModule::kSetTop);
    module->SetFocusPosition(kNone, -0.0000015, 0);
    quorvex_test::ExpectGoldenPicture(PaletteWindowPicture(module->GetPalette()), "microfocus-palette");
}

// Drawing the palette leaves nothing to draw again, in and out of range, so an idle program does not redraw it on
// every pass of its event loop.
TEST_F(MicrofocusTest, ADrawnPaletteAsksForNoFurtherDrawing)
{
    StartManager();
    CWindow* window = module->GetPalette()->GetDock()->GetWindow();
    window->Select();
    auto updatedIsClean = [window] {
        // Update draws what is pending, so anything left in the update region afterwards was asked
        // for by the drawing itself. The region is tested before it is disposed of.
        window->Update();
        RgnHandle update = NewRgn();
        GetWindowRegion(window->GetMacWindow(), kWindowUpdateRgn, update);
        const bool clean = EmptyRgn(update);
        DisposeRgn(update);
        return clean;
    };
    EXPECT_TRUE(updatedIsClean());
    module->SetFocusPosition(kNone, 0.0002, 0);
    module->DoMFCommand(CMicrofocusAutoModule::kSetTop);
    // 300 µm lies above the top just set at 200, which turns the digits red. A change of colour
    // that asked for a redraw while drawing would leave the region filled here.
    module->SetFocusPosition(kNone, 0.0003, 0);
    ASSERT_TRUE(module->GetPalette()->GetDisplay()->IsOutOfRange());
    EXPECT_TRUE(updatedIsClean()) << "out of range";
}

} // namespace
