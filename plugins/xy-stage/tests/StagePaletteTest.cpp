// The stage palette in a dock on the headless screen, with the simulated instrument's stage, the stage of another
// plug-in and a stage that notes the velocities it is given: the joystick's law, the knob dragged with the mouse,
// the device menu, the commands and the small map and read-out following the stage.

#include "CJoystickPane.h"
#include "CXYInfoPane.h"
#include "CXYMapPane.h"
#include "CXYStagePalette.h"
#include "StageManagerFixture.h"
#include "XYReadoutText.h"
#include "controls/CClickIconPane.h"
#include "controls/CDocker.h"
#include "controls/CMiniMBarPane.h"
#include "controls/CPaletteDock.h"
#include "support/ScreenPictures.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "views/CBartender.h"
#include "views/CDesktop.h"
#include "views/CSwitchboard.h"
#include "views/CWindow.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using stage_test::StageManagerTest;

enum : short { kDockWindow = 130 };

CPaletteDock* gTestDock = nullptr;

// The host's answer to "a free palette dock"; every other service is refused.
short DockCallback(short selector, short, long*, long* result)
{
    if (selector != 12 || !gTestDock)
        return paramErr;
    *result = reinterpret_cast<long>(gTestDock);
    return noErr;
}

// A stage that notes every velocity it is given.
class VelocityStage : public CStageDevice {
public:
    VelocityStage()
        : CStageDevice('VELO')
    {
        const unsigned char name[] = { 8, 'V', 'e', 'l', 'o', 'c', 'i', 't', 'y' };
        SetName(name);
    }
    void GetMaxStageCoordinates(XYStagePoint* point) override { *point = { 1000, 1000 }; }
    void MoveStageTo(XYStagePoint*, long) override {}
    void GetStagePosition(XYStagePoint* point) override { *point = { 0, 0 }; }
    void SetVelocity(long x, long y, long z) override { velocities.push_back({ x, y, z }); }
    std::vector<std::array<long, 3>> velocities;
};

std::string ItemText(MenuHandle menu, short item)
{
    Str255 text;
    GetMenuItemText(menu, item, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

class StagePaletteTest : public StageManagerTest {
protected:
    void SetUp() override
    {
        StageManagerTest::SetUp();
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(true);
        gDesktop = new CDesktop(host->app.get());
        if (!gBartender) {
            gBartender = new CBartender(0);
            ownBartender = true;
        }
        docker = new CDocker(host->app.get(), 2, kDockWindow);
        gTestDock = docker->GetDock(1);
        module = new stage_test::StageManager(host->modules->GetPlugInSignature(kXYStageManager));
        module->SetCallback(DockCallback);
        module->AppStartingUp();
        ASSERT_NE(Palette(), nullptr);
        gTestDock->normalLocation = Point { 60, 40 };
        docker->MakeDockVisible(gTestDock);
        Pump();
    }
    void TearDown() override
    {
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
        toolbox::UseVirtualClock(false);
        StageManagerTest::TearDown();
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
    }
    void Pump()
    {
        EventRecord event;
        while (GetNextEvent(everyEvent, &event))
            switchboard.DispatchEvent(&event);
    }
    CXYStagePalette* Palette() const { return module->GetPalette(); }
    // The velocity stage registered and made current.
    void UseVelocityStage()
    {
        module->AddDevice(&velocity);
        module->SelectDevice(short(module->GetStageList()->GetNumItems()));
        ASSERT_EQ(module->GetCurrentDevice(), &velocity);
    }
    void Joystick(short dh, short dv)
    {
        long displacement = CJoystickPane::PackDisplacement(dh, dv);
        Palette()->ProviderChanged(Palette()->GetJoystick(), CJoystickPane::kJoystickMoved, &displacement);
    }
    // A point of the joystick, global, from its centre.
    Point JoystickPoint(short dh, short dv) const
    {
        CJoystickPane* joystick = Palette()->GetJoystick();
        LongRect frame;
        joystick->GetFrame(&frame);
        Rect global;
        joystick->FrameToGlobalR(&frame, &global);
        return { short((global.top + global.bottom) / 2 + dv), short((global.left + global.right) / 2 + dh) };
    }
    // The palette's menus brought up to date as a click on its bar does.
    void UpdatePaletteMenus()
    {
        CMiniMBarPane* bar = Palette()->GetMenuBar();
        CBureaucrat* gopher = gGopher;
        CBartender* bartender = gBartender;
        gGopher = bar;
        gBartender = bar;
        bar->UpdateAllMenus();
        gGopher = gopher;
        gBartender = bartender;
    }

    VelocityStage velocity;
    CDocker* docker = nullptr;
    bool ownBartender = false;
    CSwitchboard switchboard;
};

// The speed grows with the square of the displacement and, held at least 6 pixels out, one step every 20 ticks up
// to ten times; back within 5 pixels it is the displacement itself and the acceleration starts again.
TEST_F(StagePaletteTest, JoystickLawGrowsWithDisplacementAndHoldTime)
{
    UseVelocityStage();
    struct Step {
        short dh, dv;
        UInt64 ticksBefore;
        long vx, vy;
    };
    const Step steps[] = {
        { 3, 4, 0, 3, 4 },        // d = 5: factor 1, acceleration reset
        { 6, 0, 0, 36, 0 },       // d = 6: factor 6, no step yet
        { 6, 0, 10, 36, 0 },      // not yet 20 ticks
        { 6, 0, 10, 72, 0 },      // 20 ticks: ta = 2
        { 6, 0, 20, 108, 0 },     // ta = 3
        { 0, -10, 20, 0, -400 },  // ta = 4, upwards
        { -10, 0, 0, -400, 0 },   // to the left, vertical stays 0
        { 0, 0, 0, 0, 0 },        // released: stopped, acceleration reset
        { -10, 0, 0, -100, 0 },
    };
    for (const Step& step : steps) {
        Delay(UInt32(step.ticksBefore), nullptr);
        velocity.velocities.clear();
        Joystick(step.dh, step.dv);
        ASSERT_EQ(velocity.velocities.size(), 1u) << step.dh << "," << step.dv;
        EXPECT_EQ(velocity.velocities[0][0], step.vx) << step.dh << "," << step.dv;
        EXPECT_EQ(velocity.velocities[0][1], step.vy) << step.dh << "," << step.dv;
        EXPECT_EQ(velocity.velocities[0][2], 1);
    }
    // Held out long enough, never beyond ten times.
    for (int n = 0; n < 15; ++n) {
        Delay(20, nullptr);
        Joystick(6, 0);
    }
    EXPECT_EQ(velocity.velocities.back()[0], 360);
}

// The knob follows the mouse only as far as its circle; every pass of the drag reports, and the release stops the
// stage. A click beside the knob does nothing.
TEST_F(StagePaletteTest, DraggingTheKnobDrivesTheStageAndReleasingStopsIt)
{
    UseVelocityStage();
    Joystick(0, 0);
    velocity.velocities.clear();
    const short reach = Palette()->GetJoystick()->GetJoystickMax();
    ASSERT_EQ(reach, 20);

    toolbox::PostClick(JoystickPoint(-25, -25));
    Pump();
    EXPECT_TRUE(velocity.velocities.empty());

    toolbox::PostDrag({ JoystickPoint(0, 0), JoystickPoint(3, 0), JoystickPoint(200, 0), JoystickPoint(200, 0) });
    Pump();
    ASSERT_GE(velocity.velocities.size(), 3u);
    bool reachedEdge = false;
    for (size_t n = 0; n + 1 < velocity.velocities.size(); ++n) {
        const long vx = velocity.velocities[n][0];
        EXPECT_EQ(velocity.velocities[n][1], 0);
        EXPECT_LE(vx, long(reach) * reach * CXYStagePalette::kMaxAcceleration);
        reachedEdge = reachedEdge || vx == long(reach) * reach;
    }
    EXPECT_TRUE(reachedEdge) << "the knob stops on its circle, 20 pixels out";
    EXPECT_EQ(velocity.velocities.back()[0], 0);
    EXPECT_EQ(velocity.velocities.back()[1], 0);
}

TEST_F(StagePaletteTest, DeviceMenuListsStagesAndChoosesTheCurrentOne)
{
    MenuHandle menu = Palette()->GetMenuBar()->GetRealMenu(CXYStagePalette::kDevicesMenu);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(CountMenuItems(menu), 4);
    EXPECT_EQ(ItemText(menu, 1), "No Stage");
    EXPECT_EQ(ItemText(menu, 3), "Other Stage");
    ASSERT_EQ(module->GetCurrentDevice(), other.get());

    auto choose = [this](short item) {
        Palette()->DoCommand(-(long(CXYStagePalette::kDevicesMenu) * 65536 + item));
    };
    auto marked = [&](short item) {
        CharParameter mark = 0;
        GetItemMark(menu, item, &mark);
        return mark == 0xC3;
    };
    choose(1);
    EXPECT_EQ(module->GetCurrentDeviceIndex(), 0);
    UpdatePaletteMenus();
    EXPECT_TRUE(marked(1));
    choose(4);
    EXPECT_EQ(module->GetCurrentDevice(), Simulated());
    UpdatePaletteMenus();
    EXPECT_FALSE(marked(1));
    EXPECT_TRUE(marked(4));

    // With a focus manager the safe-moves command is there, marked while it is on.
    MenuHandle options = Palette()->GetMenuBar()->GetRealMenu(11707);
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(module->GetFocusPresent());
    for (bool on : { true, false }) {
        module->SetSafeMoves(!on);
        Palette()->DoCommand(CXYStagePalette::kSafeMovesCommand);
        EXPECT_EQ(module->GetSafeMoves(), on);
        UpdatePaletteMenus();
        EXPECT_TRUE(IsMenuItemEnabled(options, 1));
        EXPECT_TRUE(IsMenuItemEnabled(options, 3));
        CharParameter mark = 0;
        GetItemMark(options, 3, &mark);
        EXPECT_EQ(mark != 0, on);
    }
}

// Driven by its joystick, the simulated stage moves from idle time; the read-out and the small map follow it.
TEST_F(StagePaletteTest, MapAndReadoutFollowTheSimulatedStage)
{
    Palette()->DoCommand(-(long(CXYStagePalette::kDevicesMenu) * 65536 + 4));
    ASSERT_EQ(module->GetCurrentDevice(), Simulated());
    CXYMapPane* map = Palette()->GetMapPane();
    EXPECT_EQ(map->GetMapRectangle().right, CDummyXYStage::kReach);
    LongPt before;
    map->GetPosition(&before);

    Joystick(0, 0);
    Joystick(20, 0); // 400 units a second
    for (int n = 0; n < 30; ++n) {
        Delay(60, nullptr);
        module->Idle();
    }
    Joystick(0, 0);
    XYStagePoint at;
    module->GetAbsoluteLocation(&at);
    EXPECT_GT(at.x, 11000) << "about 400 units a second for 30 s";
    EXPECT_EQ(at.y, 0);
    double x = 0, y = 0;
    module->GetCalibratedLocation(&x, &y);
    EXPECT_EQ(Palette()->GetInfoPane()->GetXText(), CBetterString(XYReadoutText::Format("x", x, 0.5).c_str()));
    LongPt after;
    map->GetPosition(&after);
    EXPECT_GT(after.h, before.h) << "the small map scrolled after the stage";
}

TEST_F(StagePaletteTest, PaletteMatchesItsPicture)
{
    CWindow* window = gTestDock->GetWindow();
    ASSERT_NE(window, nullptr);
    Palette()->GetMainPane()->Refresh();
    window->Update();
    Pump();
    Rect bounds;
    window->GetBounds(&bounds);
    quorvex_test::ExpectGoldenPicture(quorvex_test::ScreenPicture(bounds), "stage-palette");
}

} // namespace

namespace {

// The palette's button stores the stage position as a point of the points window, without asking.
TEST_F(StagePaletteTest, AddPointButtonStoresTheStagePosition)
{
    CArray* points = module->CXYStageAutoModule::GetPointsList();
    ASSERT_NE(points, nullptr);
    const long before = points->GetNumItems();
    XYStagePoint target = { 1500, -2500 };
    module->SetAbsoluteLocation(&target, 0);
    LongRect frame;
    Palette()->GetAddPointIcon()->GetFrame(&frame);
    Rect global;
    Palette()->GetAddPointIcon()->FrameToGlobalR(&frame, &global);
    toolbox::PostClick(Point { short((global.top + global.bottom) / 2), short((global.left + global.right) / 2) });
    Pump();
    ASSERT_EQ(points->GetNumItems(), before + 1);
    XYPointInfoRec added;
    points->GetArrayItem(&added, before + 1);
    EXPECT_EQ(added.x, 1500.0);
    EXPECT_EQ(added.y, -2500.0);
}

} // namespace
