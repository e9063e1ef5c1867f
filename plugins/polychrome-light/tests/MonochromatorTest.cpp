// The monochromator manager with the simulated instrument's two monochromators and devices of a stand-in plug-in:
// registration, the palette's control panes, the module tasks, the saved states and the reading task.
#include "CDummyPolychromDevice.h"
#include "CLightSpectrumPane.h"
#include "CPolychrom.h"
#include "CPolychromControlPane.h"
#include "CPolychromPalette.h"
#include "CPolychromeCalibrationDlg.h"
#include "CPolychromeSliderPanel.h"
#include "CWaveIconButton.h"
#include "MGetPolychromeWavelengthAutoTask.h"
#include "MPolychromeState.h"
#include "automation/MAutomatorTaskSetupDialog.h"
#include "automation/MParameterPopupPane.h"
#include "controls/CSlider.h"
#include "controls/CViewArrayPane.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CHandleStream.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/CallbackDispatch.h"
#include "plugin-host/MStateSaverManager.h"
#include "plugin-host/MStateStrategy.h"
#include "shared/devices/tests/DeviceManagerHarness.h"
#include "support/AutomationTestRunner.h"
#include "support/ExternalTools.h"
#include "support/FailureOf.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/quickdraw/Screen.h"
#include "views/CDesktop.h"
#include "views/CDirector.h"
#include "views/CWindow.h"
#include "views/RedrawPane.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using manager_test::Host;
using quorvex_test::AutomationTestRunner;
using quorvex_test::FailureOf;

namespace {

// A monochromator of another device plug-in: notes what it is told and broadcasts nothing of its own.
class Lamp : public CPolychromDevice {
public:
    // A previousStore of 0 makes a device without a chosen store; 1 has its pane press store 1
    // when the pane is made. The fourth store holds 0, which counts as empty, so choosing it must
    // be refused.
    Lamp(const char* name, double lower, double upper, double step, bool switchable, long previousStore = 1)
        : itsName(name)
    {
        itsLowerWavelength = lower;
        itsUpperWavelength = upper;
        itsWavelengthStep = step;
        itsInitialWavelength = (lower + upper) / 2;
        itsCanSwitchOff = switchable;
        itsPreviousStore = SInt32(previousStore);
        // NaN equals no number, so no real wavelength can be mistaken for one of these four
        // calibration values.
        itsCalDisplay1 = itsCalDisplay2 = itsCalDevice1 = itsCalDevice2 = std::nan("");
        const double stores[kStores] = { 405, 488, 561, 0 };
        for (short n = 1; n <= kStores; ++n)
            SetStoreValue(n, stores[n - 1]);
    }
    void GetDeviceName(CBetterString& name) override { name = itsName.c_str(); }
    // Notes the call and does not broadcast kWavelengthChanged, so a test can tell what a pane
    // sent from what it makes the device report by hand.
    void SetWavelength(double wavelength) override { sent.push_back(wavelength); }
    void SetToOff() override { ++switchedOff; }

    std::string itsName;
    // Wavelengths in the order they were sent. The last one shows what the device was told; an
    // unchanged size shows that nothing was sent.
    std::vector<double> sent;
    int switchedOff = 0;
};

// Notes the change codes of what it depends on.
class Watcher : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, long reason, void*) override { codes.push_back(reason); }
    std::vector<long> codes;
};

// Runs the Python helper and returns what it prints. The arguments join the command line as they
// stand, so a caller has to quote a name or path that may hold spaces.
std::string Records(const std::string& arguments)
{
    return quorvex_test::CommandOutput(
        "/usr/bin/python3 '" + quorvex_test::TestDataPath("monochromator_records.py") + "' " + arguments);
}

// Makes the folder and returns a path in it. The file appears when a test or the helper writes it.
std::string TempFile(const std::string& name)
{
    return quorvex_test::TestHome().MakeFolder("monochromator") + "/" + name;
}

// Writes a state to a new handle, which belongs to the caller, who disposes of it.
Handle StreamedState(MState& state)
{
    std::unique_ptr<CHandleStream> out(NewBetterOutputHandleStream(nullptr));
    state.PutTo(*out);
    // The position after PutTo is the record's length. It is taken before Close and the handle is
    // set to it, so that GetHandleSize gives the bytes written and not the stream's buffer size.
    const long size = out->Position();
    out->Close();
    Handle h = out->GetStreamHandle();
    SetHandleSize(h, size);
    return h;
}

// A window of its own for a pane drawn on the screen.
class WindowDirector : public CDirector {
public:
    using CDirector::CDirector;
    // Keeps the window in the director's own itsWindow, so the window is tied to the director that
    // the fixture holds.
    CWindow* Make(const Rect& content)
    {
        itsWindow = new CWindow(kDocumentWindowClass, content, nullptr, this);
        return itsWindow;
    }
};

// The spectrum colours an outside working gives for columns over a range, 16 bits a component.
std::vector<RGBColor> OutsideSpectrum(double low, double high, int width)
{
    // std::to_string writes a double with six decimals, so 300 reaches the helper as 300.000000.
    std::istringstream lines(
        Records("spectrum " + std::to_string(low) + " " + std::to_string(high) + " " + std::to_string(width)));
    std::vector<RGBColor> colours;
    // Reading stops at the first thing that is not a number. A helper that failed gives a short or
    // empty list, which is why callers assert the size before they index it.
    for (UInt16 r, g, b; lines >> r >> g >> b;)
        colours.push_back({ r, g, b });
    return colours;
}

// Prepares the host in SetUp but leaves StartModule to the test, so that a test can add lamps or
// count the saver's items first. After start-up the list holds Laser, Arc and the two simulated
// devices, which are menu items 3 to 6. With the storeless lamp, "Free" is in the list as well.
class MonochromatorTest : public manager_test::ManagerFixture<CPolychrom> {
protected:
    MonochromatorTest()
        : ManagerFixture(kMonochromatorManager, CPolychrom::kResourceBase, { 'DMpl', 'DMpm' })
    {
    }
    // The resource files are opened once for the suite and shared by its tests through the static
    // member.
    static void SetUpTestSuite()
    {
        resources.Open(
            "monochromator-resources", QUORVEX_POLYCHROME_LIGHT_RESOURCES, QUORVEX_SIMULATED_DEVICES_RESOURCES);
    }
    static void TearDownTestSuite() { resources.Close(); }

    void SetUp() override
    {
        StartHost(resources);
        host->app->MakeDocks();
        // The lambda reads lamps when the message arrives, not when it is added. A lamp pushed
        // between SetUp and StartModule is therefore registered with the others.
        host->AddStandIn('othr', [this](short message, void*) {
            if (message == kMonochromatorMsgRegisterAll) {
                for (Lamp* lamp : lamps)
                    lamp->RegisterPolychromDevice();
            }
            return short(0);
        });
        host->StartSimulatedDevices();
    }
    // The module made and started as the program does, with the host's callbacks.
    void StartModule()
    {
        // The callback has to be in place before AppStartingUp, because the devices are registered
        // and the palette and its panes are built during that call.
        module = new CPolychrom(host->modules->GetPlugInSignature(kMonochromatorManager));
        module->SetCallback(CallbackDispatch);
        module->AppStartingUp();
    }
    void TearDown() override
    {
        // The director goes first, then the desktop, then the host, the reverse of the order in
        // which they were made: both were built on host->app. A test without a window deletes a
        // null desktop, which does nothing.
        windowDirector.reset();
        delete gDesktop;
        gDesktop = nullptr;
        ManagerFixture::TearDown();
    }
    // A window on the desktop for panes drawn on the screen, gone with the test.
    CWindow* ScreenWindow(const Rect& content)
    {
        // The desktop is made before the window that is to stand on it. Call this once in a test,
        // since TearDown deletes one desktop.
        gDesktop = new CDesktop(host->app.get());
        windowDirector = std::make_unique<WindowDirector>(host->app.get());
        return windowDirector->Make(content);
    }
    // Started with one more device, "Free", that has no store chosen.
    void StartWithStorelessLamp()
    {
        // The lamp has to be in the list before StartModule, as a device registered after start-up
        // gets no control pane.
        lamps.push_back(&free);
        StartModule();
    }
    // Counts from 1. Gives null once the plug-ins have been told that the program is about to
    // close.
    CDummyPolychromDevice* Simulated(short n) const { return host->hardware->GetMonochromator(n); }
    // Null for a device that has no pane. StartModule must have run, since the palette belongs to
    // the module.
    CPolychromControlPane* PaneOf(CPolychromDevice* device) const
    {
        return module->GetPalette()->FindControlPane(device);
    }
    // The lambda looks module up when it is called, and holds the fixture's this, so it must not
    // outlive the test.
    auto Dispatch()
    {
        return [this](short message, void* data) { return module->DispatchPlugMessage(message, data); };
    }
    // A module task step naming menu item with parameter 1 the expression (none when null).
    MAutomatorTaskData& Step(AutomationTestRunner& runner, long task, UInt32 item, const char* expression)
    {
        MAutomatorTaskData& step = runner.AddModuleStep(Dispatch(), task);
        // steps is the index of the step just added. It has to be set to 0 for a new runner, or
        // the settings of the wrong step are asked for.
        Handle data = runner.StepSettings(steps++);
        EXPECT_EQ(GetHandleSize(data), CPolychrom::kTaskDataSize);
        // The menu item is kept in the first four bytes, high byte first: item 3 becomes 00 00 00
        // 03.
        toolbox::StoreBE32(reinterpret_cast<UInt8*>(*data), item);
        // Without an expression the step has no parameter 1 at all, which the store task must
        // refuse with message 1.
        if (expression)
            AutomationTestRunner::AddParameter(step, 1, kParamInput, expression);
        return step;
    }
    // Runs one module task; the last trace line, empty when the task reported nothing.
    std::string RunTask(long task, UInt32 item, const char* expression)
    {
        // A new runner for this one task, so steps starts from 0 again.
        AutomationTestRunner runner;
        steps = 0;
        Step(runner, task, item, expression);
        // A refused task still ends the run with 0: the error shows in the trace, not in the
        // result of Run.
        EXPECT_EQ(runner.Run(), 0);
        return runner.trace.empty() ? std::string() : runner.trace.back();
    }

    static inline manager_test::SuiteResources resources;
    std::unique_ptr<WindowDirector> windowDirector;
    // Range 350 to 650 in steps of 0.5, cannot be switched off, store 1 (405) chosen. It is device
    // 1, so menu item 3.
    Lamp laser { "Laser", 350, 650, 0.5, false };
    // Range 300 to 800 in whole steps, can be switched off, store 1 (405) chosen. It is device 2,
    // so menu item 4.
    Lamp arc { "Arc", 300, 800, 1, true };
    // Has the same store values as the others but none chosen. Left out of lamps until
    // StartWithStorelessLamp adds it.
    Lamp free { "Free", 400, 600, 0.5, true, 0 };
    std::vector<Lamp*> lamps { &laser, &arc };
    size_t steps = 0;
};

// The texts of the module's task errors by their number. The index is not checked: n must lie
// between 0 and 6.
std::string Message(short n)
{
    static const char* texts[] = { "", "error: The store must be a number from 1 to 4",
        "error: The monochromator of this task is not present", "error: A wavelength of 0 nm cannot be set",
        "error: The wavelength lies outside the monochromator's range", "error: The chosen store holds no wavelength",
        "error: This monochromator cannot be switched off" };
    return texts[n];
}

// Looks for the text at position 0 alone, so whatever follows it in the trace line does not
// matter. Message 0 is empty and would match any line; callers pass a real error number.
bool Reported(const std::string& line, short message)
{
    return line.rfind(Message(message), 0) == 0;
}

} // namespace

TEST_F(MonochromatorTest, EveryDeviceIsListedLoggedAndGivenAStateAndAControlPaneAtStartUp)
{
    MStateSaverManager* saver = MStateSaverManager::sStateSaver;
    ASSERT_NE(saver, nullptr);
    // The saver may hold items of other modules, so the test counts the four that start-up adds.
    const long before = saver->GetNumItems();
    StartModule();
    CPtrArray<CPolychromDevice>* devices = module->GetDeviceList();
    ASSERT_EQ(devices->GetNumItems(), 4);
    EXPECT_EQ(devices->NthItem(1), &laser);
    EXPECT_EQ(devices->NthItem(3), Simulated(1));
    for (const char* line : { "Found the monochromator Laser.", "Found the monochromator Dummy Poly. 2." })
        EXPECT_TRUE(Host::Logged(line)) << line;
    ASSERT_EQ(saver->GetNumItems(), before + 4);
    // Positions start at 1 and the strategies follow the device order, so before + 2 is the second
    // device.
    EXPECT_EQ(saver->NthItem(before + 2)->GetName(), CBetterString("Arc"));
    ASSERT_NE(module->GetPalette(), nullptr);
    EXPECT_EQ(module->GetPalette()->GetArrayPane()->CountSubviews(), 4);

    // Registered again, or nothing at all: the list stays as it is.
    EXPECT_EQ(arc.RegisterPolychromDevice(), 0);
    EXPECT_EQ(module->DispatchPlugMessage(kMonochromatorMsgRegister, nullptr), 0);
    EXPECT_EQ(devices->GetNumItems(), 4);

    // A device registered after start-up is in the menus, but the palette gets no pane for it.
    Lamp late("Late", 400, 700, 1, false);
    late.RegisterPolychromDevice();
    EXPECT_EQ(devices->GetNumItems(), 5);
    // The fifth device stands after the owner's two items: 5 + 2 = 7.
    EXPECT_EQ(module->FindMenuItemForDevice(&late), 7);
    EXPECT_EQ(PaneOf(&late), nullptr);
    EXPECT_NE(PaneOf(&arc), nullptr);
    EXPECT_EQ(module->GetPalette()->GetArrayPane()->CountSubviews(), 4);

    // Quitting forgets the devices before their plug-ins delete them.
    module->DispatchPlugMessage(kPlugMsgAboutToClose, nullptr);
    EXPECT_EQ(devices->GetNumItems(), 0);
    EXPECT_EQ(Simulated(1), nullptr);
    // An idle call after the list was emptied must get by without the deleted devices.
    module->Idle();
}

TEST_F(MonochromatorTest, MenusListTheDevicesAfterTheOwnersItemsAndItemsMapBackToThem)
{
    StartModule();
    // Toolbox strings start with a length byte, written here in octal: \004 stands before the four
    // letters of None.
    MenuRef menu = NewMenu(-500, reinterpret_cast<const unsigned char*>("\001m"));
    AppendMenu(menu, reinterpret_cast<const unsigned char*>("\004None"));
    AppendMenu(menu, reinterpret_cast<const unsigned char*>("\001-"));
    AppendMenu(menu, reinterpret_cast<const unsigned char*>("\005stale"));
    module->BuildDeviceMenu(menu);
    // The owner's two items stay, "stale" goes and four devices come: 2 + 4 = 6.
    ASSERT_EQ(CountMenuItems(menu), 6);
    Str255 text;
    GetMenuItemText(menu, 3, text);
    // text[0] is the length and the characters start at text[1]; there is no closing zero to rely
    // on.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), "Laser");
    GetMenuItemText(menu, 6, text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), "Dummy Poly. 2");

    // Device n is item n + 2. Item 1 gives the first device too, and the separator at 2 gives
    // none. 7 is one past the last device; 70000 does not fit a short and -3 lies below the menu.
    const std::pair<long, CPolychromDevice*> items[] = { { 0, nullptr }, { 1, &laser }, { 2, nullptr }, { 3, &laser },
        { 4, &arc }, { 6, Simulated(2) }, { 7, nullptr }, { 70000, nullptr }, { -3, nullptr } };
    for (auto [item, device] : items)
        EXPECT_EQ(module->FindNthDevice(item), device) << item;
    EXPECT_EQ(module->FindMenuItemForDevice(&arc), 4);
    Lamp stranger("Stranger", 400, 500, 1, false);
    // 0 means that the device is not in the list, as menu items start at 1.
    EXPECT_EQ(module->FindMenuItemForDevice(&stranger), 0);

    // Names are compared exactly, and the first of two of a name wins.
    Lamp twin("Laser", 400, 500, 1, false);
    // AddDevice refuses the same object twice in effect, but a second object with the same name
    // gets in, so the search by name has to settle which one is found.
    module->AddDevice(&twin);
    EXPECT_EQ(module->FindDevice(CBetterString("Laser")), &laser);
    EXPECT_EQ(module->FindDevice(CBetterString("laser")), nullptr);

    // Without devices, the owner's separator goes too.
    module->GetDeviceList()->Empty();
    module->BuildDeviceMenu(menu);
    // The menu still held the six items of the first build. The four devices and the separator go,
    // and "None" is left.
    EXPECT_EQ(CountMenuItems(menu), 1);
    DisposeMenu(menu);
}

TEST_F(MonochromatorTest, TheStoreTaskPressesTheStoreOfAWholeNumberAndRefusesTheRest)
{
    StartModule();
    struct Case {
        UInt32 item;
        const char* store;
        short message; // 0: the store is chosen
        short chosen;
    };
    // The cases build on each other: a refused one leaves the store that the case before it chose.
    // 2.7 is cut to 2, not rounded to 3. Store 4 is a valid number but holds 0, hence message 5.
    // Item 2 is the separator and 99 lies past the end, hence message 2; item 1 falls to the first
    // device, the laser.
    const Case cases[] = { { 3, "2.7", 0, 2 }, { 3, "3", 0, 3 }, { 3, "0", 1, 3 }, { 3, "5", 1, 3 },
        { 3, nullptr, 1, 3 }, { 3, "4", 5, 3 }, { 2, "1", 2, 3 }, { 99, "1", 2, 3 }, { 1, "1", 0, 1 } };
    for (const Case& c : cases) {
        const std::string line = RunTask(CPolychrom::kSelectStoreTask, c.item, c.store);
        const std::string what = std::to_string(c.item) + " " + (c.store ? c.store : "none");
        if (c.message)
            EXPECT_TRUE(Reported(line, c.message)) << what << ": " << line;
        else
            EXPECT_EQ(line, "") << what;
        EXPECT_EQ(laser.GetCurrentSelectedStore(), c.chosen) << what;
        // The pane's button must agree with the device's store, after refused cases too.
        EXPECT_EQ(PaneOf(&laser)->GetSelectedStore(), PaneOf(&laser)->StoreButton(c.chosen)) << what;
    }
    EXPECT_EQ(laser.sent.back(), 405) << "store 1";
    EXPECT_EQ(arc.GetCurrentSelectedStore(), 1) << "the other device's pane did not move";

    // Task data cut short by a damaged file names no device.
    AutomationTestRunner runner;
    steps = 0;
    Step(runner, CPolychrom::kSelectStoreTask, 4, "2");
    // 19 bytes still hold the item number 4 whole, in the first four. The refusal shows that the
    // length of the data is checked, not just whether the item can be read.
    SetHandleSize(runner.StepSettings(0), 19);
    EXPECT_EQ(runner.Run(), 0);
    ASSERT_FALSE(runner.trace.empty());
    EXPECT_TRUE(Reported(runner.trace.back(), 2));
    EXPECT_EQ(arc.GetCurrentSelectedStore(), 1);

    // A task record without data is a broken invariant of the runner's.
    taskExecuteRec record {};
    record.taskNumber = CPolychrom::kSetWavelengthTask;
    // 1037 is the failure that QX_ASSERT raises; a state made with a null device ends in the same
    // number.
    EXPECT_EQ(FailureOf([&] { module->AutoDoFunction(&record); }), 1037);
}

TEST_F(MonochromatorTest, TheWavelengthTaskSetsTheSelectedStoreWithinTheDevicesRange)
{
    StartModule();
    CPolychromControlPane* pane = PaneOf(&arc);
    ASSERT_EQ(arc.GetCurrentSelectedStore(), 1);

    EXPECT_EQ(RunTask(CPolychrom::kSetWavelengthTask, 4, "800"), "") << "the upper end itself";
    EXPECT_EQ(arc.GetStoreValue(1), 800);
    EXPECT_EQ(arc.sent.back(), 800);
    // 800.1 and 299.9 lie just outside 300 to 800 and give message 4. 0 lies outside as well, but
    // has message 3 of its own, so it must be tested before the range.
    EXPECT_TRUE(Reported(RunTask(CPolychrom::kSetWavelengthTask, 4, "800.1"), 4));
    EXPECT_TRUE(Reported(RunTask(CPolychrom::kSetWavelengthTask, 4, "299.9"), 4));
    EXPECT_TRUE(Reported(RunTask(CPolychrom::kSetWavelengthTask, 4, "0"), 3));
    EXPECT_EQ(arc.sent.back(), 800) << "refused wavelengths never reach the device";
    EXPECT_EQ(arc.GetStoreValue(1), 800);

    // "off" in any case switches a switchable device to the lower end of its range.
    EXPECT_EQ(RunTask(CPolychrom::kSetWavelengthTask, 4, "\"OFF\""), "");
    EXPECT_EQ(arc.GetStoreValue(1), 300);
    EXPECT_EQ(arc.sent.back(), 300);
    EXPECT_EQ(pane->GetPolychromSlider()->GetValue(), 300);
    EXPECT_TRUE(Reported(RunTask(CPolychrom::kSetWavelengthTask, 3, "\"Off\""), 6)) << "the laser cannot";

    // A text that has "off" only later is taken by its number, which a text has not.
    EXPECT_TRUE(Reported(RunTask(CPolychrom::kSetWavelengthTask, 4, "\"turn off\""), 3));
    EXPECT_EQ(arc.sent.back(), 300);
}

TEST_F(MonochromatorTest, TaskDescriptionsNameTheDeviceAndTheParameter)
{
    StartModule();
    AutomationTestRunner runner;
    // One expression has quotes of its own and the other has none, yet both descriptions show the
    // value in a single pair.
    Step(runner, CPolychrom::kSelectStoreTask, 4, "\"3\"");
    // Item 2 is the separator, so the description has to say "No device".
    Step(runner, CPolychrom::kSetWavelengthTask, 2, "488");
    EXPECT_EQ(runner.Describe(0), "Set the device \"Arc\" to the wavelength stored in the store id \"3\"");
    EXPECT_EQ(
        runner.Describe(1), "Set the wavelength of the selected store to \"488\" nm from the device \"No device\"");
}

TEST_F(MonochromatorTest, ControlPanesFollowTheirStoreButtonsSliderArrowsAndDevice)
{
    StartWithStorelessLamp();
    CPolychromControlPane* pane = PaneOf(&laser);
    CPolychromeSliderPanel* slider = pane->GetPolychromSlider();
    EXPECT_EQ(slider->GetValue(), 405) << "the previously selected store is pressed when the pane is made";
    // Exactly one send at start-up: pressing the remembered store must not tell the device twice.
    EXPECT_EQ(laser.sent, std::vector<double> { 405 });

    // Store 3: its wavelength goes to the slider and the device; the pane's other stores go off, the other
    // devices' panes are left alone.
    pane->PressStoreButton(3);
    EXPECT_EQ(laser.GetCurrentSelectedStore(), 3);
    EXPECT_EQ(laser.sent.back(), 561);
    EXPECT_EQ(slider->GetValue(), 561);
    for (short k : { 1, 2, 4 })
        EXPECT_EQ(pane->StoreButton(k)->GetValue(), 0) << k;
    EXPECT_EQ(PaneOf(&arc)->StoreButton(1)->GetValue(), 1);

    // The slider's value: the store and the device follow it; a 0 reaches neither.
    double value = 500.5;
    // Broadcasting 'SPVl' with a pointer to a double drives the pane as if the slider itself had
    // reported a new value.
    slider->BroadcastChange('SPVl', &value);
    EXPECT_EQ(laser.GetStoreValue(3), 500.5);
    EXPECT_EQ(laser.sent.back(), 500.5);
    value = 0;
    slider->BroadcastChange('SPVl', &value);
    EXPECT_EQ(laser.GetStoreValue(3), 500.5);
    CBetterString shown;
    slider->MakeValueString(shown);
    EXPECT_EQ(shown, CBetterString("500.5 nm")) << "a step of 0.5 shows one decimal";

    // The device's own wavelength: the store and the button's colour, not the device.
    const size_t sent = laser.sent.size();
    // The report carries a pointer to a double. The unchanged count below shows that the pane does
    // not answer the device's report with a new command.
    double seen = 633;
    laser.BroadcastChange(kWavelengthChanged, &seen);
    EXPECT_EQ(laser.GetStoreValue(3), 633);
    EXPECT_EQ(slider->GetValue(), 633);
    EXPECT_EQ(pane->StoreButton(3)->GetWavelength(), 633);
    EXPECT_EQ(laser.sent.size(), sent);

    // The device choosing a store presses its button.
    short store = 2;
    // This report carries a pointer to a short. Unlike a reported wavelength it does lead to a
    // send, because pressing store 2 sends that store's 488.
    laser.BroadcastChange(kStoreChanged, &store);
    EXPECT_EQ(pane->GetSelectedStore(), pane->StoreButton(2));
    EXPECT_EQ(laser.sent.back(), 488);

    // Arrows: a step at a time, never past the range.
    const long base = CPolychrom::kResourceBase;
    // Palette commands are offsets from the module's resource base, so the base has to be added.
    pane->DoCommand(base + CPolychromControlPane::kUpCommand);
    EXPECT_EQ(laser.sent.back(), 488.5);
    EXPECT_EQ(laser.GetStoreValue(2), 488.5);
    pane->DoCommand(base + CPolychromControlPane::kDownCommand);
    pane->DoCommand(base + CPolychromControlPane::kDownCommand);
    // Two steps down from 488.5: 488, then 487.5.
    EXPECT_EQ(laser.sent.back(), 487.5);
    value = 650;
    slider->BroadcastChange('SPVl', &value);
    const size_t atTop = laser.sent.size();
    pane->DoCommand(base + CPolychromControlPane::kUpCommand);
    // 650 is the laser's upper end. A step more would be 650.5, so nothing is sent.
    EXPECT_EQ(laser.sent.size(), atTop);

    // Without a selected store the slider moves alone, and the arrows do nothing while it shows 0.
    CPolychromControlPane* freePane = PaneOf(&free);
    ASSERT_EQ(freePane->GetSelectedStore(), nullptr);
    value = 450;
    freePane->GetPolychromSlider()->BroadcastChange('SPVl', &value);
    EXPECT_TRUE(free.sent.empty());
    // With no store chosen, 450 must not land in store 1 by default.
    EXPECT_EQ(free.GetStoreValue(1), 405);
}

TEST_F(MonochromatorTest, APaneGreysWithItsDeviceAndPassesOverReportsThatCarryNothing)
{
    StartWithStorelessLamp();
    CPolychromControlPane* pane = PaneOf(&laser);
    CPolychromeSliderPanel* slider = pane->GetPolychromSlider();

    // A device that becomes unavailable greys its own pane only, until it is back.
    bool enable = false;
    // The report carries a pointer to a bool.
    laser.BroadcastChange(kEnableChanged, &enable);
    EXPECT_FALSE(pane->IsViewEnabled());
    EXPECT_TRUE(PaneOf(&arc)->IsViewEnabled());
    enable = true;
    laser.BroadcastChange(kEnableChanged, &enable);
    EXPECT_TRUE(pane->IsViewEnabled());

    // A wavelength of 0 and store 0 change nothing.
    const size_t sent = laser.sent.size();
    // A 0 stands for no wavelength or no store. Taken as a value it would overwrite store 1 or
    // release its button.
    double zero = 0;
    laser.BroadcastChange(kWavelengthChanged, &zero);
    short none = 0;
    laser.BroadcastChange(kStoreChanged, &none);
    EXPECT_EQ(laser.GetStoreValue(1), 405);
    EXPECT_EQ(slider->GetValue(), 405);
    EXPECT_EQ(pane->GetSelectedStore(), pane->StoreButton(1));
    EXPECT_EQ(laser.sent.size(), sent);

    // Without a chosen store the device's wavelength has no store to go to.
    CPolychromeSliderPanel* freeSlider = PaneOf(&free)->GetPolychromSlider();
    // The slider's value is read first and compared later, since without a chosen store this test
    // has no fixed number to expect.
    const double shown = freeSlider->GetValue();
    double seen = 450;
    free.BroadcastChange(kWavelengthChanged, &seen);
    EXPECT_EQ(freeSlider->GetValue(), shown);
    EXPECT_EQ(free.GetStoreValue(1), 405);
    EXPECT_TRUE(free.sent.empty());
}

TEST_F(MonochromatorTest, DraggingASwitchableDevicesSliderToTheLeftEndSetsTheMinimumThenSwitchesItOff)
{
    StartModule();
    CPolychromeSliderPanel* slider = PaneOf(&arc)->GetPolychromSlider();
    CBetterString shown;
    slider->MakeValueString(shown);
    EXPECT_EQ(shown, CBetterString("405 nm")) << "a step of 1 shows no decimals";
    // SetValue moves the control itself, so the panel's own conversion from position to wavelength
    // runs, which a broadcast by hand would skip. Position 0 is the left end, 300 for the arc.
    slider->GetSlider()->SetValue(0);
    EXPECT_EQ(arc.GetStoreValue(1), 300);
    EXPECT_EQ(arc.sent.back(), 300);
    EXPECT_EQ(arc.switchedOff, 1);
    slider->MakeValueString(shown);
    EXPECT_EQ(shown, CBetterString("Off"));

    // The laser cannot be switched off: its left end is just its lowest wavelength.
    CPolychromeSliderPanel* laserSlider = PaneOf(&laser)->GetPolychromSlider();
    laserSlider->GetSlider()->SetValue(0);
    EXPECT_EQ(laser.switchedOff, 0);
    laserSlider->MakeValueString(shown);
    // 350 is shown as 350.0 because the laser's step of 0.5 needs one decimal.
    EXPECT_EQ(shown, CBetterString("350.0 nm"));

    // The number of decimals that shows a step in full: 0.25 needs two, 2 needs none. 0.1 has no
    // exact binary form and must still give one.
    const std::pair<double, int> steps[] = { { 1, 0 }, { 0.5, 1 }, { 0.25, 2 }, { 2, 0 }, { 0.1, 1 } };
    for (auto [step, decimals] : steps)
        EXPECT_EQ(CPolychromeSliderPanel::DecimalsOfStep(step), decimals) << step;
}

TEST_F(MonochromatorTest, CalibrationSetsThePaneRangesAndItsResetPutsTheDevicesBack)
{
    StartModule();
    CDummyPolychromDevice* device = Simulated(1);
    CPolychromControlPane* pane = PaneOf(device);
    ASSERT_NE(pane, nullptr);
    // SetStoreValue changes the stored number without sending it. Going to store 1 and back to
    // store 2 makes the pane send the new 500.
    pane->PressStoreButton(2);
    device->SetStoreValue(2, 500);
    pane->PressStoreButton(1);
    pane->PressStoreButton(2);
    ASSERT_EQ(device->GetCurrentWavelength(), 500);
    {
        // 510 nm is seen at the device's 500.
        CPolychromeCalibrationDlg dialog(device);
        CBetterString shown;
        dialog.GetTextItemText(CPolychromeCalibrationDlg::kWavelengthItem, shown);
        EXPECT_EQ(shown, CBetterString("500"));
        dialog.SetTextItemText(CPolychromeCalibrationDlg::kWavelengthItem, CBetterString("510"));
        // Confirming keeps the pair of 510 shown and 500 at the device. One point fixes no line,
        // so the conversion stays as it was until a second pair is given.
        dialog.DoCommand(CPolychromeCalibrationDlg::kOK);
    }
    EXPECT_EQ(device->DisplayToDeviceWaveLenConversion(600), 600) << "one point: still the identity";
    // Second pair: 700 shown at the device's 720. The line has 190 nm shown for 220 nm at the
    // device, so the device's 300 shows as 510 - 200 * 190 / 220, about 337.3, and its 800 as
    // about 769.1.
    device->SetCalibrationValues(700, 720);
    EXPECT_DOUBLE_EQ(device->DisplayToDeviceWaveLenConversion(510), 500);
    EXPECT_DOUBLE_EQ(device->DeviceToDisplayWaveLenConversion(720), 700);
    EXPECT_GT(device->DeviceToDisplayWaveLenConversion(300), 330);
    CPolychromeSliderPanel* slider = pane->GetPolychromSlider();
    // The slider and the spectrum work in shown wavelengths, so both ends of their range must
    // follow the calibration.
    EXPECT_DOUBLE_EQ(slider->GetMin(), device->DeviceToDisplayWaveLenConversion(300));
    EXPECT_DOUBLE_EQ(pane->GetSpectrum()->GetMaxWavelength(), device->DeviceToDisplayWaveLenConversion(800));

    CPolychromeCalibrationDlg dialog(device);
    // The reset takes effect at once, without kOK, and the pane's ranges have to go back with it.
    dialog.DoCommand(CPolychromeCalibrationDlg::kReset);
    EXPECT_EQ(device->DisplayToDeviceWaveLenConversion(510), 510);
    EXPECT_EQ(slider->GetMin(), 300);
    EXPECT_EQ(slider->GetMax(), 800);
    EXPECT_EQ(pane->GetSpectrum()->GetMinWavelength(), 300);
}

TEST_F(MonochromatorTest, TheSpectrumStripIsBlackOutsideTheVisibleRangeAndMatchesAnOutsideWorking)
{
    // 300 to 800 nm over 500 columns: one nanometre each.
    const std::vector<RGBColor> expected = OutsideSpectrum(300, 800, 500);
    ASSERT_EQ(expected.size(), 500u);
    for (long i = 0; i < 500; ++i) {
        // Column i of 500 stands for 300 + i * 500 / 500, so the whole numbers 300 to 799 are
        // tried in turn.
        const short nm = CLightSpectrumPane::ColumnWavelength(300, 800, i, 500);
        ASSERT_EQ(nm, 300 + i);
        const RGBColor colour = CLightSpectrumPane::SpectrumColour(nm);
        const bool black = colour.red == 0 && colour.green == 0 && colour.blue == 0;
        // 380 and 780 belong to the visible range and are not black.
        EXPECT_EQ(black, nm < 380 || nm > 780) << nm;
        // The 16-bit components have to match exactly, so a change in the colour formula or its
        // rounding must be made in the helper as well.
        EXPECT_EQ(colour.red, expected[size_t(i)].red) << nm;
        EXPECT_EQ(colour.green, expected[size_t(i)].green) << nm;
        EXPECT_EQ(colour.blue, expected[size_t(i)].blue) << nm;
    }
    // Column 1 of 2 would be 500000000 nm, far beyond a short, so the result stops at 32767.
    EXPECT_EQ(CLightSpectrumPane::ColumnWavelength(0, 1e9, 1, 2), 32767) << "kept within a whole number";
    // A strip without columns gives 0 instead of a division by zero.
    EXPECT_EQ(CLightSpectrumPane::ColumnWavelength(300, 800, 3, 0), 0);

    // Drawn on the screen: 250 columns of 2 nm, every row of a column alike.
    CWindow* window = ScreenWindow(Rect { 80, 60, 110, 340 });
    auto* strip = new CLightSpectrumPane(window, windowDirector.get(), 250, 10, 10, 10, sizFIXEDLEFT, sizFIXEDTOP);
    strip->SetMinWavelength(300);
    strip->SetMaxWavelength(800);
    window->Select();
    RedrawPane(strip);
    Rect content;
    window->GetBounds(&content);
    const std::vector<RGBColor> columns = OutsideSpectrum(300, 800, 250);
    ASSERT_EQ(columns.size(), 250u);
    for (short i = 0; i < 250; ++i) {
        const RGBColor& c = columns[size_t(i)];
        // The screen has 8 bits a component, so the low byte is dropped: 0xFFFF becomes 0xFF.
        const UInt32 wanted = toolbox::Pixel32(c.red >> 8, c.green >> 8, c.blue >> 8);
        // 0 and 9 are the strip's first and last rows.
        for (short row : { 0, 9 })
            EXPECT_EQ(toolbox::ScreenPixel(short(content.left + 10 + i), short(content.top + 10 + row)), wanted)
                << "column " << i << " row " << row;
    }
}

TEST_F(MonochromatorTest, StoreDigitsStandOutFromTheirStoresColour)
{
    CWindow* window = ScreenWindow(Rect { 80, 60, 110, 200 });
    // The button's icons are in the module's resource file, which has to be the current one when
    // they are looked up.
    UseResFile(resources.module);
    const short store1 = CPolychrom::kResourceBase + 2;
    auto* button = new CWaveIconButton(window, windowDirector.get(), 16, 16, 10, 10, sizFIXEDLEFT, sizFIXEDTOP, 2, 1, 0,
        store1, store1, short(store1 - 1), short(store1 - 1));
    window->Select();
    Rect content;
    window->GetBounds(&content);
    // The digit 1 of the store's icon runs down column 7 from row 4 to row 10; column 2 is the store's colour.
    auto pixel = [&](short h, short v) {
        // h and v count from the button's top left corner, which lies 10 pixels inside the
        // window's content.
        return toolbox::ScreenPixel(short(content.left + 10 + h), short(content.top + 10 + v));
    };
    // On a dark store the digit is white; on a light one it stays dark (grey while the window is inactive).
    struct Case {
        double wavelength;
        bool white;
    };
    // 0 and 800 lie outside 380 to 780 and give a black store; 440 has a colour but still counts
    // as dark. 550 and 580 are light enough to keep the dark digit.
    for (Case c :
        { Case { 0, true }, Case { 800, true }, Case { 440, true }, Case { 550, false }, Case { 580, false } }) {
        button->SetButtonWavelengthColour(c.wavelength);
        RedrawPane(button);
        const RGBColor colour = CLightSpectrumPane::SpectrumColour(c.wavelength);
        const UInt32 store = toolbox::Pixel32(colour.red >> 8, colour.green >> 8, colour.blue >> 8);
        // Both points are in row 6: column 7 is on the digit, column 2 beside it.
        const UInt32 digit = pixel(7, 6);
        EXPECT_EQ(pixel(2, 6), store) << c.wavelength;
        // 0x180 is 384, about half of the 765 that white adds up to, so the limit lets both a dark
        // digit and the inactive grey pass.
        if (c.white)
            EXPECT_EQ(digit, toolbox::Pixel32(0xFF, 0xFF, 0xFF)) << c.wavelength;
        else
            EXPECT_LT(toolbox::Red32(digit) + toolbox::Green32(digit) + toolbox::Blue32(digit), 0x180u) << c.wavelength;
    }
}

TEST_F(MonochromatorTest, ASavedStateRestoresItsWavelengthAndItsStreamIsTheOneStructReads)
{
    StartModule();
    MStateSaverManager* saver = MStateSaverManager::sStateSaver;
    // The last strategy but one belongs to the first of the two simulated devices, which are last
    // in the list. The name is checked below, as a new device at the end would shift this.
    MStateStrategy* strategy = saver->NthItem(saver->GetNumItems() - 1);
    ASSERT_EQ(strategy->GetName(), CBetterString("Dummy Poly. 1"));
    CDummyPolychromDevice* device = Simulated(1);
    CPolychromControlPane* pane = PaneOf(device);
    pane->PressStoreButton(3);
    double wavelength = 488;
    pane->GetPolychromSlider()->BroadcastChange('SPVl', &wavelength);
    // MakeState returns a new object that the caller has to delete.
    std::unique_ptr<MState> state(strategy->MakeState());
    // SaveState and RestoreState make no use of the document, so null will do.
    state->SaveState(nullptr);
    EXPECT_EQ(state->GetStateDescription(), CBetterString("Dummy Poly. 1 at 488 nm"));
    pane->PressStoreButton(1);
    // The device must really have left 488, or the check after RestoreState would prove nothing.
    ASSERT_NE(device->GetCurrentWavelength(), 488);
    state->RestoreState(true, nullptr);
    EXPECT_EQ(device->GetCurrentWavelength(), 488);

    const std::string file = TempFile("state");
    Handle stored = StreamedState(*state);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // helper reads it.
    std::ofstream(file, std::ios::binary).write(*stored, GetHandleSize(stored));
    DisposeHandle(stored);
    // 54 bytes: 13 for the name, 1 for its zero, 8 for the double and 8 * 4 for the reserved
    // words.
    EXPECT_EQ(Records("decode-state '" + file + "'"), "'Dummy Poly. 1' 488.0 [0, 0, 0, 0, 0, 0, 0, 0] 54\n");

    // Written outside, with the reserved words not zero, for a wavelength beyond the device's range.
    auto readBack = [&](const std::string& arguments, MPolychromeState& into) {
        // The helper writes the file; its printed output is not needed. The lambda then loads the
        // bytes into a handle and returns the failure of GetFrom, 0 if it had none.
        Records("encode-state '" + file + "' " + arguments);
        std::ifstream in(file, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        Handle h = NewHandle(Size(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        std::unique_ptr<CHandleStream> stream(NewBetterInputHandleStream(h));
        const long failure = FailureOf([&] { into.GetFrom(*stream); });
        DisposeHandle(h);
        return failure;
    };
    MPolychromeState outside;
    EXPECT_EQ(readBack("'Dummy Poly. 1' 900", outside), 0);
    EXPECT_EQ(outside.GetName(), CBetterString("Dummy Poly. 1"));
    EXPECT_EQ(outside.GetWavelength(), 900);
    outside.RestoreState(true, nullptr);
    EXPECT_EQ(device->GetCurrentWavelength(), 488) << "beyond the range: the device keeps its wavelength";
    // The reading itself succeeds: a NaN in the record is replaced, not treated as a damaged
    // stream.
    EXPECT_EQ(readBack("'Dummy Poly. 1' nan", outside), 0);
    EXPECT_EQ(outside.GetWavelength(), 0);
    EXPECT_EQ(readBack("'" + std::string(300, 'x') + "' 500", outside), 0);
    EXPECT_EQ(outside.GetName().length(), MPolychromeState::kMaxNameLength);

    // A stream cut short: the failure goes to the reader and the state keeps what it had.
    MPolychromeState cut;
    Handle part = NewHandle(8);
    // The 8 bytes hold the whole name with its zero but just half of the double. The failure thus
    // comes after the name was read, and the empty name below shows that it had not been stored
    // yet.
    std::memcpy(*part, "Arc\0\x40\x7e", 6);
    std::unique_ptr<CHandleStream> stream(NewBetterInputHandleStream(part));
    EXPECT_NE(FailureOf([&] { cut.GetFrom(*stream); }), 0);
    stream.reset();
    DisposeHandle(part);
    EXPECT_EQ(cut.GetName(), CBetterString());
    EXPECT_EQ(cut.GetWavelength(), 0);

    // Devices gone: nothing happens.
    module->DispatchPlugMessage(kPlugMsgAboutToClose, nullptr);
    // The state keeps its name, finds no device by it and returns without a failure.
    EXPECT_EQ(FailureOf([&] { state->RestoreState(true, nullptr); }), 0);
    EXPECT_EQ(FailureOf([] { MPolychromeState nothing(nullptr); }), 1037);
}

TEST_F(MonochromatorTest, TheReadingTaskKeepsTheDeviceByNameAndFailsWithoutIt)
{
    StartModule();
    AutomationTestRunner runner;
    // The runner takes the place of the automation plug-in before the register message goes out,
    // so the module's task ends up in it. The guard is declared after the runner and so removes
    // the entry before the runner is destroyed.
    host->modules->plugIns[kAutomationRunner] = runner.PlugIn();
    ScopeGuard noRunner([&] { host->modules->plugIns.erase(kAutomationRunner); });
    module->DispatchPlugMessage(kAutoMsgRegisterTasks, nullptr);
    MAutomatorTask* task = runner.FindTask(kMonochromatorManager, MGetPolychromeWavelengthAutoTask::kTaskID);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->GetName(), "Get Monochromator Wavelength");
    EXPECT_EQ(task->GetIconID(), UInt32(CPolychrom::kResourceBase + 51));
    EXPECT_EQ(task->GetDlogID(), 9530u);
    EXPECT_EQ(task->GetGroupID(), OSType('MONO'));
    EXPECT_EQ(task->GetModuleName(), "Monochromators");

    // The variable starts at -1, which is no wavelength, so finding -1 after the failed run shows
    // that nothing was written.
    auto* result = new CFloatVariable(CBetterString("nm"), &runner.Globals(), kVarOwnedByDocument, -1);
    *result = -1;
    MAutomatorTaskData& step = runner.AddStep(task);
    AutomationTestRunner::AddParameter(step, 2, kParamOutput, "nm");
    EXPECT_EQ(task->GetTaskDescription(&step),
        "Read the wavelength of the monochromator \"Unknown Device\" and put it into the variable \"nm\"");
    // Unlike the errors of the module's own tasks, which show in the trace while Run gives 0, this
    // failure comes out as the result of Run.
    EXPECT_EQ(runner.Run(), CPolychrom::kResourceBase + 1) << "no device chosen";
    EXPECT_EQ(result->GetAsDouble(), -1);

    step.AttachTaskData(MGetPolychromeWavelengthAutoTask::WriteDeviceName("Arc"));
    EXPECT_EQ(runner.Run(), 0);
    // 405 is the arc's store 1, not the 550 in the middle of its range that the lamp starts with.
    EXPECT_EQ(result->GetAsDouble(), 405) << "its selected store";
    EXPECT_EQ(task->GetTaskDescription(&step),
        "Read the wavelength of the monochromator \"Arc\" and put it into the variable \"nm\"");

    // Data without the name's end, or cut in the zero words: no device.
    Handle damaged = MGetPolychromeWavelengthAutoTask::WriteDeviceName("Arc");
    // "Arc" and its zero take 4 bytes, so a cut at 12 leaves the name readable and damages just
    // the words after it. The name must be refused all the same.
    SetHandleSize(damaged, 12);
    EXPECT_FALSE(MGetPolychromeWavelengthAutoTask::ReadDeviceName(damaged));
    // Now the 12 bytes hold no zero at all; the search for the name's end has to stop at the
    // handle's size.
    std::memset(*damaged, 'x', 12);
    EXPECT_FALSE(MGetPolychromeWavelengthAutoTask::ReadDeviceName(damaged));
    step.AttachTaskData(damaged);
    EXPECT_EQ(runner.Run(), CPolychrom::kResourceBase + 1);
    // Still the value of the good run: the failed one left the variable alone.
    EXPECT_EQ(result->GetAsDouble(), 405);
    Handle longName = MGetPolychromeWavelengthAutoTask::WriteDeviceName(std::string(400, 'n'));
    // A name that cannot be read would count as length 0 here and fail the comparison.
    EXPECT_EQ(MGetPolychromeWavelengthAutoTask::ReadDeviceName(longName).value_or("").size(), 255u);
    DisposeHandle(longName);
}

TEST_F(MonochromatorTest, TheReadingTasksSetUpChoosesADeviceAndNamesAnAbsentOne)
{
    StartModule();
    AutomationTestRunner runner;
    MGetPolychromeWavelengthAutoTask task;
    MAutomatorTaskData& data = runner.AddStep(&task);
    // PopupItem is private, so the test works out the same number: one above the dialog's item
    // base.
    const short popupItem = short(task.GetSetupDialogItemIDBase() + 1);
    auto itemText = [](MenuRef menu, short item) {
        Str255 text;
        GetMenuItemText(menu, item, text);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    };
    {
        MAutomatorTaskSetupDialog dialog(&task, &data);
        task.BuildStandardSetupDialog(&dialog, &data);
        // The restore comes after the build, since the pop-up whose value it sets has to exist.
        task.RestoreSetupDialogSettings(&dialog, &data);
        EXPECT_EQ(dialog.GetControlValue(popupItem), 1) << "nothing chosen yet";
        MParameterPopupPane* popup = dialog.FindPopup(popupItem);
        ASSERT_NE(popup, nullptr);
        // Two leading items and four devices, as in the module's other device menus.
        ASSERT_EQ(CountMenuItems(popup->GetMacMenu()), 6);
        EXPECT_EQ(itemText(popup->GetMacMenu(), 4), "Arc");
        // Item 4 is the second device, 4 - 2 = 2. Saving turns the item into the name, so a later
        // change in the menu's order cannot point the task at another device.
        dialog.SetControlValue(popupItem, 4);
        task.SaveSetupDialogSettings(&dialog, &data);
    }
    EXPECT_EQ(MGetPolychromeWavelengthAutoTask::ReadDeviceName(data.GetTaskData()).value_or(""), "Arc");

    // The device gone when the set-up opens again: item 1 says which one it was.
    module->GetDeviceList()->DeleteItem(2);
    MAutomatorTaskSetupDialog dialog(&task, &data);
    task.BuildStandardSetupDialog(&dialog, &data);
    task.RestoreSetupDialogSettings(&dialog, &data);
    EXPECT_EQ(dialog.GetControlValue(popupItem), 1);
    // The name in brackets comes from the task's data, as the device can no longer be found.
    EXPECT_EQ(itemText(dialog.FindPopup(popupItem)->GetMacMenu(), 1), "Unknown Device (Arc)");
    // Item 2 is the separator. Saving it must leave the stored name as it is, or the task would
    // forget which device it was set up for.
    dialog.SetControlValue(popupItem, 2);
    task.SaveSetupDialogSettings(&dialog, &data);
    EXPECT_EQ(MGetPolychromeWavelengthAutoTask::ReadDeviceName(data.GetTaskData()).value_or(""), "Arc")
        << "the separator chooses nothing";
}
