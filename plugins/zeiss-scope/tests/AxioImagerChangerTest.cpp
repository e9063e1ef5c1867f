// The AxioImager's shutters, turrets and virtual wheels against the AxioImager emulator: which are offered with how
// many positions, their polls and their settings.
#include "CZeissAxioImagerStatusChecker.h"
#include "MZeissAxioImagerFilterwheel.h"
#include "MZeissAxioImagerShutter.h"
#include "ZeissStandFixture.h"
#include "toolbox/base/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>

using zeiss_test::Lines;
using zeiss_test::Watcher;
using zeiss_test::ZeissStandTest;

namespace {

// StartStand must run first in each test: it starts the emulator on the AxioImager line and has
// the module register its filter devices, which fills the changer slots the tests read.
class AxioImagerChangerTest : public ZeissStandTest {
protected:
    void StartStand(std::vector<std::string> options = {})
    {
        Start(std::move(options), true, kAxioImagerLine);
        ASSERT_EQ(Send(kFilterMsgRegisterAll), 0);
        ASSERT_TRUE(module->FiltersRegistered());
    }
    bool Sent(const std::string& frame)
    {
        const Lines sent = Stripped(PeerLines("rx "));
        return std::find(sent.begin(), sent.end(), frame) != sent.end();
    }
};

} // namespace

TEST_F(AxioImagerChangerTest, TheFittedChangersAreOfferedWithTheirPositions)
{
    // Component 30 is kTransShutter, so the transmitted-light shutter alone is missing below.
    StartStand({ "--lacks", "30" });
    std::vector<std::string> offered;
    for (CFilterwheel* device : Handed<CFilterwheel>('fwhl', kFilterMsgRegister)) {
        CBetterString name;
        device->GetName(name);
        offered.push_back(std::string(name.View()) + " " + std::to_string(device->GetElementCount()));
    }
    EXPECT_EQ(offered,
        (Lines { "AxioImager Fluorescence Shutter 2", "AxioImager Reflector Turret 5",
            "AxioImager Fluorescence Filter Wheel 8", "AxioImager Transmitted-Light Filter Wheel 8",
            "AxioImager Condenser 7" }));
    // A changer the stand lacks leaves its slot null, and the later ones do not move up: five were
    // offered, yet slot 1 is empty.
    EXPECT_EQ(module->GetAxioImagerChanger(1), nullptr);
    StopHost();
    EXPECT_EQ(Stripped(PeerLines("bad ")), Lines {});
}

TEST_F(AxioImagerChangerTest, PollsAndSettingsMoveAndTellTheChangers)
{
    StartStand();
    // The static casts rest on the slot order: 0 is the fluorescence shutter and 2 the reflector
    // turret.
    auto* shutter = static_cast<MZeissAxioImagerShutter*>(module->GetAxioImagerChanger(0));
    auto* turret = static_cast<MZeissAxioImagerFilterwheel*>(module->GetAxioImagerChanger(2));
    ASSERT_NE(shutter, nullptr);
    ASSERT_NE(turret, nullptr);
    Watcher shutterWatch;
    shutterWatch.DependUpon(shutter);
    Watcher turretWatch;
    turretWatch.DependUpon(turret);

    shutter->SetShutterState(kShutterOpen, 0);
    // The setting itself tells the dependents; no poll has run yet.
    EXPECT_EQ(shutterWatch.Count(kShutterSetOpen), 1);
    turret->SetFilterPosition(4, 1);
    EXPECT_EQ(turret->GetFilterPosition(), 4);
    EXPECT_EQ(turretWatch.Count(kFilterPositionChanged), 1);

    // The stand moves the turret back; the next poll finds it.
    Cue("set position-1 3");
    turret->UpdatePosition(1);
    EXPECT_EQ(turret->GetFilterPosition(), 3);
    EXPECT_EQ(turretWatch.Count(kFilterPositionChanged), 2);
    // The stand still answers 3, so the second poll tells nobody and the count stays at 2.
    turret->UpdatePosition(1);
    EXPECT_EQ(turretWatch.Count(kFilterPositionChanged), 2);
    // The poll brings position 2, which is the open state already stored by the setting, so
    // SignalPositionRecieved returns before telling and the count stays at 1.
    shutter->UpdatePosition(1);
    EXPECT_EQ(shutter->GetShutterState(), kShutterOpen);
    EXPECT_EQ(shutterWatch.Count(kShutterSetOpen), 1);
    StopHost();
    EXPECT_EQ(Stripped(PeerLines("bad ")), Lines {});
    // 1D is 29, the fluorescence shutter, and 00 02 its open position. Set with mode 0 it goes out
    // as class 1B, the turret below, set with 1, as class 19.
    EXPECT_TRUE(Sent("10 02 19 11 05 1B A1 99 01 1D 00 02 10 03"));
    EXPECT_TRUE(Sent("10 02 19 11 05 19 A1 99 01 01 00 04 10 03"));
}
