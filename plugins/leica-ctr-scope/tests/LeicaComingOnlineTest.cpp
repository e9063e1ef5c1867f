// The Leica CTR stand coming online on the emulator: what it is asked then goes out a question at a time from the
// idle time, so that a stand that falls silent or answers slowly holds no idle pass, a silent one costs one
// time-out, and a slow one comes online as a quick one does.
#include "CLeicaCTRMicroscope.h"
#include "CLeicaCTRXYStage.h"
#include "LeicaLine.h"
#include "LeicaStandFixture.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/CSerialQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

using leica_test::Described;
using leica_test::LeicaStandTest;
using leica_test::Lines;

namespace {

// What a DM6000 has once online: its microscope, stage and kept filter devices.
void ExpectDM6000(CLeicaCTRHardware& module)
{
    CLeicaCTRMicroscope* microscope = module.GetMicroscope();
    ASSERT_NE(microscope, nullptr);
    EXPECT_EQ(microscope->GetScopeModel(), CLeicaCTRMicroscope::kNewerModel);
    EXPECT_EQ(microscope->GetCapabilities(), 0x3Fu);
    EXPECT_EQ(microscope->GetSupportedContrastModes(), (std::vector<unsigned long> { 0, 1, 10 }));
    EXPECT_EQ(microscope->GetObjCount(), 6);
    if (CLeicaCTRXYStage* stage = module.GetXYStage()) {
        EXPECT_DOUBLE_EQ(stage->GetMicronsPerUnit(), 0.1);
        XYStagePoint travel {};
        stage->GetMaxStageCoordinates(&travel);
        EXPECT_EQ(travel.x, 1000000);
        EXPECT_EQ(travel.y, 750000);
    }
    Lines kept;
    for (CFilterwheel* device : module.GetFilterDevices())
        kept.push_back(Described(device));
    EXPECT_EQ(kept,
        (Lines { "shtr Leica Transmitted-Light Shutter 1", "shtr Leica Fluorescence Shutter 1",
            "fwhl Leica Fluorescence Turret 5", "fwhl Leica Turret 3 4", "aper Leica Aperture Diaphragm 100",
            "aper Leica Field Diaphragm 100" }));
}

} // namespace

TEST_F(LeicaStandTest, AStandThatFallsSilentAsItComesOnlineCostsOneTimeOutAndHoldsNoIdlePass)
{
    Start({ "--rate", "57600" });
    // The filter manager asks before the stand is found; the microscope's set-up lets the search find it.
    EXPECT_EQ(Send(kFilterMsgRegisterAll), 0);
    EXPECT_EQ(Send(kMicroscopeMsgRegisterAll), 0);
    ASSERT_TRUE(module->GetStatusChecker()->IsOnline());
    CSerialQueue* queue = module->GetStatusChecker()->GetQueue();
    ASSERT_TRUE(RunUntil([&] { return queue->GetQueueSize() == 0; }));
    Cue("set mute 1");

    double longest = 0;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
        longest = std::max(longest, Seconds([&] { module->Idle(); }));
        CThread::SleepTicks(1);
    }
    RecordProperty("longest idle, stand silent as it comes online", std::to_string(longest));
    EXPECT_LT(longest, kIdleBound);
    EXPECT_TRUE(queue->IsSilent());
    EXPECT_FALSE(module->StandInitialised());
    EXPECT_TRUE(module->GetFilterDevices().empty());

    // Heard again, it comes online with all it has.
    Cue("set mute 0");
    ASSERT_TRUE(ComeOnline());
    EXPECT_TRUE(module->StandInitialised());
    ExpectDM6000(*module);
    StopHost();
    EXPECT_EQ(PeerLines("unanswered ").size(), 1u) << "one question went unanswered: one time-out";
}

TEST_F(LeicaStandTest, AStandThatAnswersSlowlyComesOnlineWithAllItHasAndHoldsNoIdlePass)
{
    Start({ "--rate", "57600" });
    // Set up while the stand is quiet: what the devices know of it comes from its coming online.
    Cue("set mute 1");
    EXPECT_EQ(Send(kFilterMsgRegisterAll), 0);
    EXPECT_EQ(Send(kStageMsgRegisterAll), 0);
    EXPECT_EQ(Send(kMicroscopeMsgRegisterAll), 0);
    EXPECT_FALSE(module->GetStatusChecker()->IsOnline());
    EXPECT_EQ(module->GetMicroscope()->GetScopeModel(), CLeicaCTRMicroscope::kUnknownModel);

    Cue("set delay 0.02");
    Cue("set mute 0");
    double longest = 0;
    ASSERT_TRUE(ComeOnline(&longest));
    RecordProperty("longest idle, slow stand coming online", std::to_string(longest));
    EXPECT_LT(longest, kIdleBound);
    EXPECT_TRUE(module->StandInitialised());
    ExpectDM6000(*module);
    const Lines info = LogLines(leica::kLogInfo);
    EXPECT_NE(std::find(info.begin(), info.end(), "Leica CTR unit: DM6000B, version 1.40."), info.end());
}
