// The microscope palette in a dock on the headless screen, with the simulated stand and a stand of another plug-in:
// the microscope menu, the light paths, the lamp slider and its read-out, the manual-controls and lock buttons,
// the objective bar stepping round the turret, and the palette's pictures.

#include "CDummyMicroscope.h"
#include "CLampSlider.h"
#include "CMicroscopeModule.h"
#include "CMicroscopePalette.h"
#include "CObjective.h"
#include "CObjectivePane.h"
#include "CStand.h"
#include "OtherStand.h"
#include "WidgetTestSupport.h"
#include "controls/CBetterPopupPane.h"
#include "controls/CColourTextPane.h"
#include "controls/CDocker.h"
#include "controls/CMiniMBarPane.h"
#include "controls/CPaletteDock.h"
#include "controls/CToolBarPane.h"
#include "shared/devices/tests/DeviceManagerHarness.h"
#include "shared/widgets/CNewIconButton.h"
#include "support/ScreenPictures.h"
#include "toolbox/events/EventDriver.h"
#include "views/CBartender.h"
#include "views/CDesktop.h"
#include "views/CPanorama.h"
#include "views/CSwitchboard.h"
#include "views/CWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// kBase serves as the plug-in's resource base and also as the menu ID, so menu commands and icon
// IDs in the tests are worked out from it.
enum : short { kBase = 8000, kDockWindow = 130 };

// DockCallback is a plain function with no object to reach the fixture through, so the dock is
// handed over here. SetUp fills it, and TearDown clears it once the docker is gone.
CPaletteDock* gTestDock = nullptr;

// The host's answer to "a free palette dock"; every other service is refused.
short DockCallback(short selector, short, long*, long* result)
{
    // Without a dock the request is refused like any unknown selector, so a null pointer is not
    // passed back as a success.
    if (selector != 12 || !gTestDock)
        return paramErr;
    *result = reinterpret_cast<long>(gTestDock);
    // The pointer travels through a long, which must therefore be as wide as a pointer.
    return noErr;
}

// Reads an item's text as a C++ string, so expectations can be written as ordinary literals.
std::string ItemText(MenuHandle menu, short item)
{
    // A Pascal string keeps its length in byte 0 and its characters from byte 1: "None" is stored
    // as 4, N, o, n, e. The length is passed on because no terminating zero is promised.
    Str255 text;
    GetMenuItemText(menu, item, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// Each test gets a host, a dock and two stands: the simulated one and the recording stand in
// other. SetUp prepares everything except the module, so a test can still change other first, for
// example its objective count. StartWithPalette then starts the module, and SetMic or a menu
// command chooses the stand that the panes show.
class MicroscopePaletteTest : public manager_test::ManagerFixture<CMicroscopeModule> {
protected:
    MicroscopePaletteTest()
        : ManagerFixture(kMicroscopeManager, kBase, { 'MICp' })
    {
    }
    // Opened once for the whole suite; each SetUp passes the same resources to a fresh host.
    static void SetUpTestSuite()
    {
        resources.Open("palette-resources", QUORVEX_MICROSCOPE_RESOURCES, QUORVEX_SIMULATED_DEVICES_RESOURCES);
    }
    static void TearDownTestSuite() { resources.Close(); }

    void SetUp() override
    {
        // Windows and events are global, so whatever an earlier test left is cleared before the
        // host starts.
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        StartHost(resources);
        // Stands in for another plug-in: when the register-all message arrives, it registers the
        // test's own stand. This is how the second name gets into the microscope menu.
        host->AddStandIn('othr', [this](short message, void*) {
            if (message == kMicroscopeMsgRegisterAll && other)
                other->RegisterMicroscope();
            return short(0);
        });
        host->StartSimulatedDevices();
        gDesktop = new CDesktop(host->app.get());
        // A bartender may already exist. Only one made here is marked as owned, and TearDown
        // deletes it only in that case.
        if (!gBartender) {
            gBartender = new CBartender(0);
            ownBartender = true;
        }
        docker = new CDocker(host->app.get(), 2, kDockWindow);
        gTestDock = docker->GetDock(1);
    }
    void TearDown() override
    {
        // The module goes first, while the dock, the desktop and the host it was started with
        // still exist; the rest follows. Deleting null is harmless if a test stopped before the
        // module was made.
        delete module;
        module = nullptr;
        delete docker;
        docker = nullptr;
        gTestDock = nullptr;
        if (ownBartender) {
            delete gBartender;
            gBartender = nullptr;
        }
        delete gDesktop;
        gDesktop = nullptr;
        host.reset();
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
    }
    // Starts the module and shows its palette. The callback must be installed before
    // AppStartingUp, because the palette is expected to exist as soon as that call returns.
    void StartWithPalette()
    {
        module = new CMicroscopeModule(host->modules->GetPlugInSignature(kMicroscopeManager));
        module->SetCallback(DockCallback);
        module->AppStartingUp();
        ASSERT_NE(module->GetPalette(), nullptr);
        // A Point holds the vertical coordinate first, so the dock's place is 60 down and 40
        // across. It is set before the dock is shown.
        gTestDock->normalLocation = Point { 60, 40 };
        docker->MakeDockVisible(gTestDock);
        Pump();
    }
    // Dispatches events until the queue has none left. Events posted while another is being
    // handled are taken in the same loop.
    void Pump()
    {
        EventRecord event;
        while (GetNextEvent(everyEvent, &event))
            switchboard.DispatchEvent(&event);
    }
    // These accessors start from the module and are usable only after StartWithPalette. Stand is
    // the pane in the palette, not the microscope, which is either Simulated or other.
    CMicroscopePalette* Palette() const { return module->GetPalette(); }
    CStand* Stand() const { return Palette()->GetStand(); }
    CObjective* Objectives() const { return Palette()->GetObjective(); }
    MenuHandle StandMenu() const { return Palette()->GetMenuBar()->GetRealMenu(kBase); }
    CDummyMicroscope* Simulated() const { return host->hardware->GetMicroscope(); }

    // Static because the suite functions open and close it without a fixture object.
    static inline manager_test::SuiteResources resources;
    // The name holds characters that AppendMenu would read as instructions: "(" disables an item,
    // ";" separates items and "<B" sets bold. As a member, the stand outlives the module, which
    // TearDown deletes first.
    std::unique_ptr<OtherStand> other = std::make_unique<OtherStand>('OTHR', "Other (Stand); <B>2");
    CDocker* docker = nullptr;
    bool ownBartender = false;
    CSwitchboard switchboard;
};

} // namespace

// Walks the menu from no stand to the simulated one and back. Names, the name line and the enabled
// state of the panes are checked before any choice, then the effect of two commands.
TEST_F(MicroscopePaletteTest, TheMicroscopeMenuListsStandNamesLiterallyAndChoosesTheCurrentStand)
{
    StartWithPalette();
    MenuHandle menu = StandMenu();
    ASSERT_NE(menu, nullptr);
    // An assertion, since the item numbers used below hold only with exactly these four: None, the
    // separator and two stands.
    ASSERT_EQ(CountMenuItems(menu), 4);
    EXPECT_EQ(ItemText(menu, 1), "None");
    EXPECT_EQ(ItemText(menu, 2), "-");
    EXPECT_EQ(ItemText(menu, 3), "Other (Stand); <B>2") << "metacharacters stay characters";
    EXPECT_EQ(ItemText(menu, 4), "Simulated Microscope 1");
    EXPECT_EQ(Palette()->GetNameLine()->GetText(), CBetterString("No Microscope"));
    EXPECT_FALSE(Palette()->GetLightPathPopup()->IsViewEnabled());
    EXPECT_FALSE(Stand()->IsViewEnabled());
    EXPECT_FALSE(Objectives()->IsViewEnabled());

    // A menu choice is a negative command with the menu ID in the high word and the item in the
    // low word. Here 8000 * 65536 + 4 is 524288004, so the command is -524288004, item 4 of the
    // microscope menu.
    Palette()->DoCommand(-(long(kBase) * 65536 + 4));
    EXPECT_EQ(module->GetCurrentMic(), Simulated());
    EXPECT_EQ(Palette()->GetNameLine()->GetText(), CBetterString("Simulated Microscope 1"));
    EXPECT_TRUE(Stand()->IsViewEnabled());
    // The check mark is read only after the menus have been brought up to date.
    Palette()->UpdateMenus();
    CharParameter mark = 0;
    GetItemMark(menu, 4, &mark);
    EXPECT_NE(mark, 0);
    // Item 2 is the separator. The simulated stand is current at this point, so a null result
    // shows that the choice cleared it and did not merely leave it alone.
    Palette()->DoCommand(-(long(kBase) * 65536 + 2));
    EXPECT_EQ(module->GetCurrentMic(), nullptr) << "the separator chooses no stand";
}

// Each stand brings its own list of paths. The recording stand logs path commands, so the test can
// tell showing a path from setting one.
TEST_F(MicroscopePaletteTest, TheLightPathPopupSetsThePathOnceAndFollowsTheStand)
{
    StartWithPalette();
    module->SetMic(Simulated());
    CBetterPopupPane* popup = Palette()->GetLightPathPopup();
    EXPECT_EQ(popup->GetItemCount(), 3) << "the simulated stand's three paths";
    EXPECT_TRUE(popup->IsViewEnabled());
    module->SetMic(other.get());
    EXPECT_EQ(popup->GetItemCount(), 2) << "the plug-in's own list";
    EXPECT_TRUE(other->paths.empty()) << "showing the stand does not command it";
    // Exactly one entry is expected; a second would mean the popup's change had been sent to the
    // stand twice.
    popup->SetSelectedItem(2, false);
    EXPECT_EQ(other->paths, std::vector<long> { 2 });
    // Clears the light-path bit alone, leaving the other capabilities set. The change is then
    // announced to the module by hand, and the popup must become disabled.
    other->SetCapabilities(0xFFFFFFFF & ~UInt32(kMicroscopeHasLightPaths));
    module->ProviderChanged(other.get(), kCapabilitiesChanged, nullptr);
    EXPECT_FALSE(popup->IsViewEnabled());
}

// The slider counts in tenths of a volt, so its 120 steps cover 0 to 12 V and value 60 stands for
// 6.0 V.
TEST_F(MicroscopePaletteTest, TheLampSliderShowsVoltsAndLeavesTheThumbAloneWhileTracking)
{
    StartWithPalette();
    module->SetMic(Simulated());
    CLampSlider* slider = Stand()->GetLampSlider();
    ASSERT_EQ(slider->GetMaxValue(), 120);
    slider->SetValue(60);
    EXPECT_DOUBLE_EQ(slider->GetVoltsValue(), 6.0);
    // Delivers the slider's change notice to the stand pane directly. The pane must pass the volts
    // on to the microscope and show them in the read-out.
    Stand()->ProviderChanged(slider, CLampSlider::kVoltsChanged, nullptr);
    EXPECT_DOUBLE_EQ(Simulated()->GetLampVolts(), 6.0);
    EXPECT_EQ(Stand()->GetVoltsReadout()->GetText(), CBetterString("6.0"));
    // The nearest step, also where the voltage falls a hair short of it in binary.
    for (auto [volts, value] : { std::pair { 6.34, 63 }, { 6.36, 64 }, { 4.1, 41 }, { 0.7, 7 }, { 11.96, 120 } }) {
        // Volts are rounded to the nearest tenth: 6.34 gives 63.4 and so 63, 6.36 gives 63.6 and
        // so 64. Cutting off the fraction would turn 11.96 into 119 instead of 120.
        slider->SetVoltsValue(volts);
        EXPECT_EQ(slider->GetValue(), value) << volts;
    }

    // While the thumb is dragged, the stand's answers do not move it.
    slider->SetValue(90);
    // Runs the control's action procedure directly, as happens during a drag. The lamp must go to
    // 9.0 V, its answer must leave the thumb at 90, and tracking must be over when the call
    // returns.
    CLampSlider::ActionProc(slider->GetMacControl(), 129);
    EXPECT_DOUBLE_EQ(Simulated()->GetLampVolts(), 9.0) << "the lamp follows the thumb";
    EXPECT_EQ(slider->GetValue(), 90);
    EXPECT_FALSE(slider->IsTracking());

    // Locked, the slider stays disabled whatever the stand says; without the lamp bit both are disabled.
    Stand()->GetLockButton()->SetValue(1);
    // The button's value and its command are set separately here, since no real click does both.
    Stand()->DoCommand(CStand::kLockLamp);
    // The lamp's voltage changes behind the palette's back; the update this causes must not enable
    // the locked slider again.
    Simulated()->SetLampVolts(3.0, false);
    EXPECT_FALSE(slider->IsViewEnabled());
    Stand()->GetLockButton()->SetValue(0);
    Stand()->DoCommand(CStand::kUnlockLamp);
    EXPECT_TRUE(slider->IsViewEnabled());
    module->SetMic(other.get());
    // Everything but the lamp is available. The voltage is still shown in the read-out, although
    // slider and lock button are disabled.
    other->SetCapabilities(~UInt32(kMicroscopeHasLamp));
    other->SetLampVolts(4.5, false);
    EXPECT_FALSE(slider->IsViewEnabled());
    EXPECT_FALSE(Stand()->GetLockButton()->IsViewEnabled());
    EXPECT_EQ(Stand()->GetVoltsReadout()->GetText(), CBetterString("4.5"));
}

// Goes through real mouse events, unlike the slider test that calls the action procedure itself.
TEST_F(MicroscopePaletteTest, DraggingTheLampThumbDrivesTheLampWhileTheMouseMoves)
{
    StartWithPalette();
    module->SetMic(Simulated());
    CLampSlider* slider = Stand()->GetLampSlider();
    widgettest::ChangeLog log;
    slider->AddDependent(&log);
    Rect control, content;
    GetControlBounds(slider->GetMacControl(), &control);
    gTestDock->GetWindow()->GetBounds(&content);
    // Control bounds are relative to the window and mouse points to the screen, so the window's
    // content origin is added.
    const short v = short(content.top + (control.top + control.bottom) / 2);
    const short h = short(content.left + control.left + 3); // on the thumb at 0 V
    // Five points, 10 pixels apart and level, from the thumb to 40 pixels on its right.
    std::vector<Point> path;
    for (short step = 0; step <= 40; step += 10)
        path.push_back(Point { v, short(h + step) });
    toolbox::PostDrag(path);
    Pump();
    EXPECT_GT(log.Values(CLampSlider::kVoltsChanged).size(), 2u) << "the lamp follows the thumb, not only the release";
    EXPECT_GT(Simulated()->GetLampVolts(), 0.0);
    EXPECT_DOUBLE_EQ(Simulated()->GetLampVolts(), slider->GetVoltsValue());
    // The log is a local object and the slider lives on until TearDown, so it must be detached
    // before the test returns.
    slider->RemoveDependent(&log);
}

// The button's value is the reverse of the stand's state: 0 while manual controls are enabled, 1
// while they are off. The test sends commands only and never sets the button, so its value must
// come from the stand.
TEST_F(MicroscopePaletteTest, TheManualControlsButtonIsOnWhileTheStandsControlsAreOff)
{
    StartWithPalette();
    module->SetMic(other.get());
    CNewIconButton* button = Stand()->GetManualButton();
    EXPECT_EQ(button->GetValue(), 0);
    Stand()->DoCommand(CStand::kManualOff);
    EXPECT_FALSE(other->ManualControlsEnabled());
    EXPECT_EQ(button->GetValue(), 1) << "the stand's answer turns the button on";
    Stand()->DoCommand(CStand::kManualOn);
    EXPECT_TRUE(other->ManualControlsEnabled());
    EXPECT_EQ(button->GetValue(), 0);
}

// With six places and five visible buttons, one step of scrolling is left. Next from place 6 must
// wrap to 1, and previous from 1 back to 6.
TEST_F(MicroscopePaletteTest, ObjectivesStepRoundTheTurret)
{
    other->SetObjCount(6);
    StartWithPalette();
    module->SetMic(other.get());
    EXPECT_EQ(Objectives()->GetPositionCount(), 6);
    EXPECT_EQ(Objectives()->GetVisibleButtons(), 5);
    EXPECT_EQ(Objectives()->GetScrollRange(), 1);
    other->SetObjPosition(6, false);
    // Forgets moves made while setting up, so the list holds just the one caused by the command.
    other->moves.clear();
    EXPECT_EQ(Objectives()->GetToolBar()->GetCurrentToolID(), 6);
    Objectives()->DoCommand(CObjective::kNextCommand);
    EXPECT_EQ(other->moves, std::vector<long> { 1 });
    EXPECT_EQ(other->GetObjPosition(), 1);
    EXPECT_EQ(Objectives()->GetPositionReadout()->GetText(), CBetterString("1"));
    Objectives()->DoCommand(CObjective::kPreviousCommand);
    EXPECT_EQ(other->GetObjPosition(), 6);

    // A turret that can only be read: the bar goes back to the stand's place and nothing moves.
    other->SetCapabilities(~UInt32(kMicroscopeHasNosepiece));
    module->ProviderChanged(other.get(), kCapabilitiesChanged, nullptr);
    other->moves.clear();
    Objectives()->SelectObjectivePosition(3);
    EXPECT_TRUE(other->moves.empty());
    EXPECT_EQ(Objectives()->GetToolBar()->GetCurrentToolID(), 6);
}

// Of twelve places the bar takes eight. Types are set at both ends of the shown range, places 1
// and 8, to catch an offset by one.
TEST_F(MicroscopePaletteTest, AStandWithMoreObjectivesThanButtonsShowsItsFirstPlaces)
{
    other->SetObjCount(12);
    other->SetObjectiveType(1, 8018);
    other->SetObjectiveType(8, 8014);
    StartWithPalette();
    module->SetMic(other.get());
    EXPECT_TRUE(Objectives()->IsViewEnabled());
    EXPECT_EQ(Objectives()->GetPositionCount(), 8);
    long type = 0;
    Objectives()->GetObjectiveInfo(1, nullptr, nullptr, &type);
    EXPECT_EQ(type, 8018);
    Objectives()->GetObjectiveInfo(8, nullptr, nullptr, &type);
    EXPECT_EQ(type, 8014);
    // Place 9 wraps to place 1 of the eight shown, so it reports 8018.
    Objectives()->GetObjectiveInfo(9, nullptr, nullptr, &type);
    EXPECT_EQ(type, 8018) << "places wrap round the shown turret";

    // Choosing an objective writes back the places the bar shows; those beyond it keep their own types.
    for (long place = 9; place <= 12; ++place)
        other->SetObjectiveType(place, 8020);
    other->SetObjPosition(1, false);
    Objectives()->SelectObjectivePosition(2);
    // Sends the tool bar's change notice by hand, which makes the choice of place 2 take effect on
    // the stand.
    Objectives()->GetToolBar()->BroadcastChange(kToolChange, nullptr);
    EXPECT_EQ(other->GetObjPosition(), 2);
    // Place 1 keeps its type after the write-back. Had the wrapped places been written too, place
    // 9 would now hold 8018 instead of 8020.
    EXPECT_EQ(other->GetObjectiveType(1), 8018);
    for (long place = 9; place <= 12; ++place)
        EXPECT_EQ(other->GetObjectiveType(place), 8020) << place;
}

// Colour 0 belongs to the previous place, 1 to the current and 2 to the next. Types are set at
// places 6, 1 and 2, so the previous neighbour is found only by wrapping round the turret.
TEST_F(MicroscopePaletteTest, TheTurretPictureShowsTheNeighboursInTheColourCode)
{
    other->SetObjCount(6);
    other->SetObjectiveType(6, 8014);
    other->SetObjectiveType(1, 8018);
    other->SetObjectiveType(2, 8021);
    StartWithPalette();
    module->SetMic(other.get());
    CObjectivePane* picture = Objectives()->GetTurretPicture();
    const RGBColor& previous = picture->GetColour(0);
    const RGBColor& current = picture->GetColour(1);
    EXPECT_EQ(previous.red, 0xFFFF);
    EXPECT_EQ(previous.blue, 0);
    EXPECT_EQ(current.blue, 0xFFFF);
    EXPECT_EQ(current.red, 0xCCCC);
    EXPECT_FALSE(picture->HasLens(2));
    // The picture's icon is counted from the plug-in's base: 8000 + 81 = 8081.
    EXPECT_EQ(picture->GetCICNID(), kBase + 81);
}

TEST_F(MicroscopePaletteTest, PalettesMatchTheirPictures)
{
    StartWithPalette();
    CWindow* window = gTestDock->GetWindow();
    ASSERT_NE(window, nullptr);
    // Draws the window, handles whatever events that leaves, and only then copies its area of the
    // screen, so the picture is complete.
    auto picture = [window, this]() {
        window->Update();
        Pump();
        Rect bounds;
        window->GetBounds(&bounds);
        return quorvex_test::ScreenPicture(bounds);
    };
    quorvex_test::ExpectGoldenPicture(picture(), "palette-without-stand");
    module->SetMic(Simulated());
    // Fixes the voltage so the picture is repeatable. The read-out and slider are checked first,
    // which separates a wrong value from a drawing difference.
    Simulated()->SetLampVolts(6.0, false);
    EXPECT_EQ(Stand()->GetVoltsReadout()->GetText(), CBetterString("6.0"));
    EXPECT_EQ(Stand()->GetLampSlider()->GetValue(), 60);
    quorvex_test::ExpectGoldenPicture(picture(), "palette-simulated-stand");
}
