#include "CConix.h"
#include "CConixDisplay.h"
#include "CConixPalette.h"
#include "CConixSlider.h"
#include "CDummyFDrive.h"
#include "CFDrive.h"
#include "controls/CColourTextPane.h"
#include "controls/CMiniMBarPane.h"
#include "controls/CPaletteDock.h"
#include "controls/CToolBarPane.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/CallbackDispatch.h"
#include "shared/analysis/tests/FocusScene.h"
#include "shared/devices/tests/DeviceManagerHarness.h"
#include "support/FailureOf.h"
#include "support/ScreenPictures.h"
#include "toolbox/base/Clock.h"
#include "toolbox/ui/Windows.h"
#include "views/CWindow.h"
#include "views/RedrawPane.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using focus_test::FocusScene;
using quorvex_test::FailureOf;

namespace {

// A drive of another plug-in that moves at once and notes its moves and speeds; it can claim to be moving.
class NotingDrive : public CFocusDrive {
public:
    NotingDrive(bool velocity, const char* name)
        : velocity(velocity)
    {
        itsID = 'note';
        itsName = name;
    }
    // Sets the place without noting it, so a test can put the drive somewhere while moves holds
    // only the relative moves.
    void MoveToZPos(long position, unsigned char) override { itsZPosition = SInt32(position); }
    void MoveByZPos(long distance, unsigned char) override
    {
        moves.push_back(distance);
        itsZPosition = SInt32(itsZPosition + distance);
    }
    void UpdateZPosition(unsigned char) override { }
    bool IsMoving() override { return moving; }
    bool SupportsVelocity() override { return velocity; }
    void MoveWithVelocity(long v, unsigned char async) override { speeds.push_back({ v, async }); }

    bool velocity;
    bool moving = false;
    std::vector<long> moves;
    std::vector<std::pair<long, unsigned char>> speeds;
};

class FocusPaletteTest : public manager_test::ManagerFixture<CConix> {
protected:
    FocusPaletteTest()
        : ManagerFixture(kFocusDriveManager, 9000, { 'FDpp', 'AFRg', CDummyHardware::kSettingsType })
    {
    }
    static void SetUpTestSuite()
    {
        resources.Open("focus-palette-resources", QUORVEX_Z_DRIVES_RESOURCES, QUORVEX_SIMULATED_DEVICES_RESOURCES);
    }
    static void TearDownTestSuite() { resources.Close(); }

    void SetUp() override
    {
        StartHost(resources);
        host->app->MakeDocks();
        // Plays the plug-in that owns the other drive; the check of other lets the message pass
        // while no drive has been made.
        host->AddStandIn('othr', [this](short message, void*) {
            if (message == kFocusMsgRegisterAll && other)
                other->RegisterFocusDrive();
            return short(0);
        });
        host->StartSimulatedDevices();
    }
    void StartWithPalette()
    {
        module = new CConix(host->modules->GetPlugInSignature(signature));
        module->SetCallback(CallbackDispatch);
        module->AppStartingUp();
        ASSERT_NE(module->GetPalette(), nullptr);
    }
    CFDrive* Pane() const { return module->GetDrivePane(); }
    // Kept apart from SetUp so that a test can start without an acquisition manager and bring it
    // in later.
    void AddScene()
    {
        host->AddStandIn('VMGR', [this](short message, void* data) { return scene.Dispatch(message, data); });
    }

    static inline manager_test::SuiteResources resources;
    std::unique_ptr<NotingDrive> other;
    FocusScene scene;
};

TEST(FocusSlider, DeflectionsGiveStepsAndSpeeds)
{
    // The sign of the step follows the deflection. The pairs pin a dead zone (-4 gives 0), the
    // edge between 14 and 15, and 56, which gives no step although 45 gives 100.
    const struct {
        short deflection;
        long step;
    } steps[] = { { 14, 1 }, { 15, 2 }, { 45, 100 }, { 56, 0 }, { -25, -5 }, { 0, 0 }, { -4, 0 }, { 35, 10 } };
    for (const auto& c : steps)
        EXPECT_EQ(CFDrive::SliderStep(c.deflection), c.step) << c.deflection;
    // The speed grows much faster than the deflection: half of 50 gives a sixteenth of 10000,
    // which is 625.
    const struct {
        short deflection;
        long velocity;
    } speeds[] = { { 50, 10000 }, { 25, 625 }, { -25, -625 }, { 0, 0 } };
    for (const auto& c : speeds)
        EXPECT_EQ(CFDrive::SliderVelocity(c.deflection), c.velocity) << c.deflection;
}

TEST(FocusReadOut, ShowsMicrometresOrMillimetresAndPlacesItsMarker)
{
    // Values are in tenths of a micrometre: 99999 is 9999.9 µm and still shown so, while 123456 is
    // 12345.6 µm and becomes 12.346 mm, rounded.
    const struct {
        long value;
        const char* text;
        SInt32 unit;
    } texts[] = { { 1234, "123.4", CConixDisplay::kMicrons }, { 123456, "12.346", CConixDisplay::kMillimetres },
        { -2000000, "-200.00", CConixDisplay::kMillimetres }, { 99999, "9999.9", CConixDisplay::kMicrons } };
    for (const auto& c : texts) {
        SInt32 unit = -1;
        EXPECT_EQ(CConixDisplay::Format(c.value, &unit), CBetterString(c.text)) << c.value;
        EXPECT_EQ(unit, c.unit) << c.value;
    }
    // The marker runs from 0 at the upper limit to 16 at the lower, so 500 between 0 and 1000
    // stands at 8. Values outside are held at the nearer end; equal limits give the middle and
    // count as out of range.
    const struct {
        double value, upper, lower;
        short marker;
        bool inRange;
    } markers[] = { { 500, 1000, 0, 8, true }, { 1500, 1000, 0, 0, false }, { -1, 1000, 0, 16, false },
        { 7, 7, 7, 8, false }, { 1000, 1000, 0, 0, true } };
    for (const auto& c : markers) {
        // Starts as the opposite of the expected answer, so a function that leaves it unwritten
        // fails.
        bool inRange = !c.inRange;
        EXPECT_EQ(CConixDisplay::MarkerPosition(c.value, c.upper, c.lower, &inRange), c.marker) << c.value;
        EXPECT_EQ(inRange, c.inRange) << c.value;
    }
}

TEST_F(FocusPaletteTest, TheSliderStepsOrDrivesAtASpeedAndStopsAtTheRelease)
{
    other = std::make_unique<NotingDrive>(true, "Speedy");
    StartWithPalette();
    module->SetFocusDrive(other.get());
    CConixSlider* slider = Pane()->GetSlider();
    EXPECT_EQ(slider->GetMidValue(), 50);

    // Held 25 to one side: the first tick starts, the others send the speed once.
    slider->SetValue(75);
    // One tick starts the hold and three could each send 625, so the single entry in speeds shows
    // that an unchanged speed is not repeated.
    for (int tick = 0; tick < 4; ++tick)
        CConixSlider::TimerCallback(nullptr, slider);
    EXPECT_EQ(slider->GetPhase(), CConixSlider::kTracking);
    slider->DoThumbDragged(25);
    EXPECT_EQ(slider->GetValue(), 50) << "the thumb springs back";
    EXPECT_EQ(slider->GetPhase(), CConixSlider::kIdle);
    EXPECT_EQ(other->speeds, (std::vector<std::pair<long, unsigned char>> { { 625, 0 }, { 0, 1 } }));

    // The same hold again moves the drive again.
    other->speeds.clear();
    // Catches a last speed remembered past the release: the same 625 would then count as unchanged
    // and not go out.
    slider->SetValue(75);
    for (int tick = 0; tick < 3; ++tick)
        CConixSlider::TimerCallback(nullptr, slider);
    slider->DoThumbDragged(25);
    EXPECT_EQ(other->speeds, (std::vector<std::pair<long, unsigned char>> { { 625, 0 }, { 0, 1 } }));

    // A drive without speeds steps on each tick, except while it moves.
    other->speeds.clear();
    other->velocity = false;
    // 36 is 14 below the middle, so a step is -1. Of the three ticks the first only starts and two
    // step; the fourth finds the drive moving and adds nothing.
    slider->SetValue(36);
    for (int tick = 0; tick < 3; ++tick)
        CConixSlider::TimerCallback(nullptr, slider);
    other->moving = true;
    CConixSlider::TimerCallback(nullptr, slider);
    slider->DoThumbDragged(-14);
    EXPECT_EQ(other->moves, (std::vector<long> { -1, -1 }));
    EXPECT_TRUE(other->speeds.empty());
}

TEST_F(FocusPaletteTest, DrivesAreListedByTheirNamesAndTheMenusActOnTheCurrentDrive)
{
    // Virtual time lets Delay pass the 45 ticks of the temporary display; the guard puts the real
    // clock back even when an ASSERT leaves the test early.
    toolbox::UseVirtualClock(true);
    ScopeGuard realClock([] { toolbox::UseVirtualClock(false); });
    // Several of these characters have meanings in classic menu item text, so a name appended
    // unprotected would be altered.
    other = std::make_unique<NotingDrive>(false, "Z (fast)/<B>;^1");
    StartWithPalette();
    CConixPalette* palette = module->GetPalette();
    MenuHandle drives = palette->GetMenuBar()->GetRealMenu(9004);
    ASSERT_NE(drives, nullptr);
    std::vector<std::string> items;
    for (short item = 1; item <= short(CountMenuItems(drives)); ++item) {
        Str255 text;
        GetMenuItemText(drives, item, text);
        items.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0], "None");
    EXPECT_EQ(items[1], "-");
    EXPECT_EQ(items[3], "Z (fast)/<B>;^1") << "metacharacters are shown as they are";
    EXPECT_EQ(palette->GetNameStrip()->GetText(), CBetterString("No Focus Drive"));

    // Step keys without a drive do nothing; the drive's item makes it current.
    Pane()->DoCommand(9005);
    // A menu choice is the negated sum of menu ID × 65536 and item number; item 4 is items[3], the
    // drive.
    palette->DoCommand(-(9004L * 65536 + 4));
    ASSERT_EQ(module->GetFocusDrive(), other.get());
    EXPECT_EQ(palette->GetNameStrip()->GetText(), CBetterString("Z (fast)/<B>;^1"));

    // Step menu item 6: 5 µm steps, shown for 45 ticks.
    Pane()->DoCommand(-(9003L * 65536 + 6));
    EXPECT_EQ(Pane()->GetStepSize(), 50);
    EXPECT_EQ(Pane()->GetDisplay()->GetText(), CBetterString("5.0  "));
    Pane()->DoCommand(9005);
    Pane()->DoCommand(9006);
    Pane()->DoCommand(9006);
    // 9005 steps up and 9006 down by the 50 units chosen above; together they leave the drive at
    // -50, shown below as -5.0.
    EXPECT_EQ(other->moves, (std::vector<long> { 50, -50, -50 }));
    Delay(46, nullptr);
    palette->Idle();
    EXPECT_FALSE(Pane()->ShowsTemporary());
    EXPECT_EQ(Pane()->GetDisplay()->GetText(), CBetterString("-5.0  "));

    // Steps below one unit are one unit; ranges are held to 1..9999.
    Pane()->SetStepSize(0);
    EXPECT_EQ(Pane()->GetStepSize(), 1);
    Pane()->SetStepSize(-20);
    EXPECT_EQ(Pane()->GetStepSize(), 1);
    Pane()->SetAFRange(0);
    EXPECT_EQ(Pane()->GetAFRange(), 1);
    Pane()->SetAFRange(50000);
    EXPECT_EQ(Pane()->GetAFRange(), 9999);
    EXPECT_EQ(ReadSInt32Pref('AFRg', 9000, 0, kUserPrefLevel), 9999);

    // The absolute view disables the tool bar and removes the range finder.
    palette->DoCommand(9020);
    EXPECT_EQ(Pane()->GetViewMode(), 1);
    EXPECT_FALSE(Pane()->GetToolBar()->IsViewEnabled());
    palette->DoCommand(9021);
    EXPECT_TRUE(Pane()->GetToolBar()->IsViewEnabled());
}

TEST_F(FocusPaletteTest, TheSearchFindsTheSharpestPlaneAndABrokenCaptureBringsTheDriveBack)
{
    other = std::make_unique<NotingDrive>(false, "Searched");
    StartWithPalette();
    module->SetFocusDrive(other.get());
    EXPECT_FALSE(Pane()->GetAutoFocusButton()->IsViewEnabled()) << "no acquisition manager at start-up";
    EXPECT_EQ(FailureOf([&] { Pane()->DoAutoFocus(); }), 1033);
    EXPECT_TRUE(other->moves.empty());

    // Added after start-up: the search must find the manager when asked and not depend on what
    // start-up saw.
    AddScene();
    NotingDrive* drive = other.get();
    scene.position = [drive] { return double(drive->GetZPosition()); };
    scene.peak = 123;
    Pane()->DoAutoFocus();
    EXPECT_NEAR(drive->GetZPosition(), 123, 6) << "moves are truncated to whole units";
    EXPECT_EQ(drive->moves.front(), -190) << "C × -500, truncated toward zero";
    CBetterString at;
    at.SetFromDouble(double(drive->GetZPosition()) / 10.0, CBetterString::kFixedFormat, 1);
    const std::string where = std::string(at.View()) + " \xB5m";
    ASSERT_FALSE(manager_test::Host::LogLines().empty());
    EXPECT_EQ(manager_test::Host::LogLines().back(),
        "Autofocus found the sharpest focus at " + where + ", " + where + " from where it started.");

    // A start other than 0 tells a return to the start from a return to zero.
    drive->MoveToZPos(40, 0);
    // captures still counts the first search, so the failure is set relative to it and falls
    // inside the second.
    scene.failAfter = scene.captures + 2;
    EXPECT_EQ(FailureOf([&] { Pane()->DoAutoFocus(); }), FocusScene::kCaptureFailed);
    EXPECT_EQ(drive->GetZPosition(), 40) << "back where the search started";
}

} // namespace

namespace {

TEST_F(FocusPaletteTest, ThePaletteIsDrawnAsItsPicture)
{
    other = std::make_unique<NotingDrive>(false, "Pictured");
    StartWithPalette();
    module->SetFocusDrive(other.get());
    // Limits of ±1000 make the picture show a value above its upper limit.
    other->SetZUpperLimit(1000);
    other->SetZLowerLimit(-1000);
    other->MoveToZPos(1234, 0);
    // The drive's MoveToZPos tells nobody, so the read-out is refreshed by hand.
    Pane()->UpdateDisplay();
    CWindow* window = module->GetPalette()->GetDock()->GetWindow();
    window->Select();
    RedrawPane(module->GetPalette()->GetMainPane());
    Rect content;
    GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, &content);
    quorvex_test::ExpectGoldenPicture(quorvex_test::ScreenPicture(content), "focus-palette");
}

} // namespace
