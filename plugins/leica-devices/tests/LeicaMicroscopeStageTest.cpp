// The older Leica microscope and XY stage on the emulator: nosepiece, lamp through the bundle's table, the stage's
// moves, its speed emulation on the virtual clock and its calibration with the range it keeps.
#include "CLeicaCommand.h"
#include "CLeicaMicroscope.h"
#include "CLeicaXYStage.h"
#include "LeicaStandFixture.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/CSerialQueue.h"
#include "support/CompiledResources.h"
#include "support/FailureOf.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Dialogs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

using leica_test::LeicaStandTest;
using leica_test::Lines;
using leica_test::Watcher;

inline bool operator==(const XYStagePoint& a, const XYStagePoint& b)
{
    return a.x == b.x && a.y == b.y;
}

namespace {

enum : UInt16 { kKeyPeriod = 0x2F };

void StoreRange(SInt32 x, SInt32 y, SInt32 maxX, SInt32 maxY)
{
    Handle record = NewHandleClear(CLeicaXYStage::kPrefsSize);
    auto* bytes = reinterpret_cast<UInt8*>(*record);
    const SInt32 fields[] = { x, y, maxX, maxY };
    for (int n = 0; n < 4; ++n)
        toolbox::StoreBE32(bytes + 4 * n, UInt32(fields[n]));
    ASSERT_EQ(UpdateOrAddPrefResource('LIsp', 18900, record, kUserPrefLevel), 0);
}

// The source of a resource file (relative to the tests' folder) without its pictures.
std::string ResourceSource(const char* file)
{
    std::ifstream in(quorvex_test::TestDataPath(file));
    std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return std::regex_replace(source, std::regex("resource 'cicn'[^\\n]*\\n"), "");
}

// Presses Command-period as the stage announces its calibration, as a user stopping it would.
class Stopper : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, long reason, void*) override
    {
        if (reason == kStageCalibrationStarting)
            toolbox::PostKey(kKeyPeriod, cmdKey);
    }
};

// Presses Command-period once the calibration's way back has brought the stage from the upper ends of travel
// to where the emulator's stage stands at the start (the position is broadcast as the synchronous move ends).
class ReturnStopper : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, long reason, void* info) override
    {
        if (reason != kStagePositionChanged || !info)
            return;
        const XYStagePoint now = *static_cast<XYStagePoint*>(info);
        if (now.x == 1000000 || now.y == 1000000)
            atEnd = true;
        else if (atEnd && !pressed && now == (XYStagePoint { 200000, 300000 })) {
            pressed = true;
            // Alone in the queue, the key is what the next progress update serves.
            FlushEvents(everyEvent, 0);
            toolbox::PostKey(kKeyPeriod, cmdKey);
        }
    }
    bool pressed = false;

private:
    bool atEnd = false;
};

} // namespace

TEST_F(LeicaStandTest, TheMicroscopeDrivesItsNosepieceAndItsLampOnTheUnitThatAnswers)
{
    Start();
    ASSERT_TRUE(ComeOnline());
    ASSERT_EQ(Send(kMicroscopeMsgRegisterAll), 0);
    CLeicaMicroscope* microscope = module->GetMicroscope();
    ASSERT_NE(microscope, nullptr);
    EXPECT_EQ(microscope->GetCapabilities(), 0x2Fu);
    EXPECT_EQ(microscope->LampUnit(), 68);
    EXPECT_EQ(microscope->VoltsToValue(0.0), 0);
    EXPECT_EQ(microscope->VoltsToValue(1.5), 31) << "12 V over 255 steps";
    EXPECT_FLOAT_EQ(float(microscope->ValueToVolts(300)), 12.0f);
    EXPECT_FLOAT_EQ(float(microscope->ValueToVolts(-1)), 0.0f);
    Watcher heard;
    heard.DependUpon(microscope);
    microscope->SetObjPosition(3, false);
    microscope->SetLampVolts(1.5, false);
    microscope->UpdateStatus();
    EXPECT_TRUE(RunUntil([&] { return microscope->GetObjPosition() == 3; }));
    EXPECT_EQ(heard.Count(kObjectiveChanged), 1);
    EXPECT_EQ(Send(kMicroscopeMsgRegisterAll), 0);
    EXPECT_EQ(module->GetMicroscope(), microscope);
    EXPECT_EQ(Handed<CMicroscope>('micr', kMicroscopeMsgRegister).size(), 1u);
    StopHost();
    const Lines received = Received();
    for (const char* line : { "630023", "6800231", "68010", "63010", "63013", "63011", "50015" })
        EXPECT_TRUE(Has(received, line)) << line;
    EXPECT_FALSE(Has(received, "50006")) << "the lamp is on unit 68";
}

TEST_F(LeicaStandTest, ALampTableOfTheWrongSizeIsRefusedAndTheLampLeftAlone)
{
    // The bundle's resources with a lamp table four bytes short.
    std::string source = ResourceSource("../LeicaDevices.r");
    const size_t table = source.find("resource 'LLMP'");
    ASSERT_NE(table, std::string::npos);
    const size_t end = source.find("\";", table);
    source.erase(end - 8, 8);
    const ResFileRefNum damaged
        = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("damaged-lamp"), "leica", source);
    ASSERT_NE(damaged, kResFileNotOpened);
    Start({}, damaged);
    ASSERT_TRUE(ComeOnline());
    ASSERT_EQ(Send(kMicroscopeMsgRegisterAll), 0);
    CLeicaMicroscope* microscope = module->GetMicroscope();
    ASSERT_NE(microscope, nullptr) << "the rest of the stand still works";
    EXPECT_FALSE(microscope->LampUsable());
    EXPECT_EQ(microscope->GetCapabilities() & kMicroscopeHasLamp, 0u);
    const Lines errors = LogLines(CLeicaHardware::kLogError);
    EXPECT_TRUE(Has(errors, "The Leica microscope's lamp table is damaged: the lamp is not controlled."));
    microscope->SetLampVolts(5.0, false);
    microscope->SetObjPosition(4, false);
    StopHost();
    delete module;
    module = nullptr;
    CloseResFile(damaged);
    const Lines received = Received();
    EXPECT_TRUE(Has(received, "630024"));
    EXPECT_TRUE(Matching(received, [](const std::string& line) { return line.rfind("68002", 0) == 0; }).empty());
}

TEST_F(LeicaStandTest, AStandWithoutUnit68KeepsTheLampOnUnit50AndAnOlderOneGetsNoNosepiecePolls)
{
    Start({ "--lamp-unit", "50", "--no-type" });
    ASSERT_TRUE(ComeOnline());
    ASSERT_EQ(Send(kMicroscopeMsgRegisterAll), 0);
    CLeicaMicroscope* microscope = module->GetMicroscope();
    ASSERT_NE(microscope, nullptr);
    EXPECT_EQ(microscope->LampUnit(), 50);
    EXPECT_EQ(microscope->GetCapabilities(), 0x05u);
    microscope->SetLampVolts(12.0, false);
    microscope->UpdateStatus();
    StopHost();
    const Lines received = Received();
    EXPECT_TRUE(Has(received, "50006255"));
    EXPECT_TRUE(Has(received, "50009"));
    EXPECT_FALSE(Has(received, "63010"));
    EXPECT_FALSE(Has(received, "63013"));
}

TEST_F(LeicaStandTest, TheStageMovesAndEmulatesASpeedFromItsIdleTime)
{
    Start();
    ASSERT_TRUE(ComeOnline());
    ASSERT_EQ(Send(kStageMsgRegisterAll), 0);
    CLeicaXYStage* stage = module->GetXYStage();
    ASSERT_NE(stage, nullptr);
    EXPECT_FALSE(stage->StageCalibrated());
    XYStagePoint most {};
    stage->GetMaxStageCoordinates(&most);
    EXPECT_EQ(most, (XYStagePoint { 9999999, 9999999 }));
    Watcher heard;
    heard.DependUpon(stage);
    XYStagePoint target { 1000, -20 };
    stage->MoveStageTo(&target, 1);
    EXPECT_EQ(stage->GetPosition(), target);
    EXPECT_EQ(heard.Count(kStagePositionChanged), 1);

    toolbox::UseVirtualClock(true);
    stage->SetVelocity(600, 0, 0);
    stage->Idle();
    EXPECT_TRUE(RunUntil([&] { return stage->GetQueue()->GetQueueSize() == 0; })) << "the idle's position polls";
    toolbox::AdvanceClock(30 * 1000000ULL / 60);
    stage->Idle();
    toolbox::UseVirtualClock(false);
    XYStagePoint now {};
    stage->GetStagePosition(&now);
    EXPECT_EQ(now, (XYStagePoint { 1300, -20 }));
    StopHost();
    const Lines received = Received();
    EXPECT_TRUE(Has(received, "100021000 -20"));
    EXPECT_TRUE(Has(received, "10005300 0")) << "(600, 0) over 30 ticks";
    EXPECT_TRUE(Has(received, "100351"));
    EXPECT_EQ(Bad(), Lines {});
}

TEST_F(LeicaStandTest, ASpeedStepWaitsUntilTheQueueIsEmptyAndCoversTheTimeSinceTheLastStep)
{
    Start();
    ASSERT_TRUE(ComeOnline());
    ASSERT_EQ(Send(kStageMsgRegisterAll), 0);
    CLeicaXYStage* stage = module->GetXYStage();
    ASSERT_NE(stage, nullptr);
    CSerialQueue* queue = stage->GetQueue();
    ASSERT_NE(queue, nullptr);
    toolbox::UseVirtualClock(true);
    stage->SetVelocity(600, 0, 0);
    stage->Idle(); // starts the clock and posts the position polls
    ASSERT_GT(queue->GetQueueSize(), 0);
    toolbox::AdvanceClock(30 * 1000000ULL / 60);
    stage->Idle(); // the polls are still queued: no step, the synchronous move would wait behind them
    EXPECT_TRUE(RunUntil([&] { return queue->GetQueueSize() == 0; }));
    toolbox::AdvanceClock(30 * 1000000ULL / 60);
    stage->Idle();
    toolbox::UseVirtualClock(false);
    StopHost();
    const Lines received = Received();
    EXPECT_TRUE(Has(received, "10005600 0")) << "one step over the 60 ticks";
    EXPECT_FALSE(Has(received, "10005300 0"));
}

TEST_F(LeicaStandTest, ACalibrationKeepsTheRangeForTheNextRunAndAStoppedOneKeepsTheFormerRange)
{
    StoreRange(100, 200, 5000, 6000);
    Start();
    ASSERT_TRUE(ComeOnline());
    ASSERT_EQ(Send(kStageMsgRegisterAll), 0);
    CLeicaXYStage* stage = module->GetXYStage();
    ASSERT_NE(stage, nullptr);
    EXPECT_TRUE(stage->StageCalibrated());
    XYStagePoint most {};
    stage->GetMaxStageCoordinates(&most);
    EXPECT_EQ(most, (XYStagePoint { 5000, 6000 }));

    // Command-period while the stage drives to its lower ends.
    Cue("set run-seconds 0.5");
    Stopper user;
    user.DependUpon(stage);
    toolbox::AnswerNextAlert(1);
    stage->CalibrateStage();
    user.CancelDependency(stage);
    stage->GetMaxStageCoordinates(&most);
    EXPECT_EQ(most, (XYStagePoint { 5000, 6000 })) << "stopped";

    Watcher heard;
    heard.DependUpon(stage);
    Cue("set run-seconds 0");
    toolbox::AnswerNextAlert(1);
    stage->CalibrateStage();
    stage->GetMaxStageCoordinates(&most);
    EXPECT_EQ(most, (XYStagePoint { 1000000, 1000000 }));
    EXPECT_EQ(heard.Count(kStageCalibrationFinished), 1);
    EXPECT_EQ(Send(kStageMsgDeleteAll), 0);
    const std::string stored = Stored("LIsp 18900 4i40x");
    EXPECT_NE(stored.find("1000000 1000000"), std::string::npos) << stored;
    StopHost();
    const Lines received = Received();
    for (const char* line : { "100455000", "100466000", "10010", "10011", "10038" })
        EXPECT_TRUE(Has(received, line)) << line;
}

TEST_F(LeicaStandTest, AStoppedFirstCalibrationOfAnUncalibratedStageStoresNoRange)
{
    Start();
    ASSERT_TRUE(ComeOnline());
    ASSERT_EQ(Send(kStageMsgRegisterAll), 0);
    CLeicaXYStage* stage = module->GetXYStage();
    // Command-period while the stage drives to its lower ends.
    Cue("set run-seconds 0.5");
    Stopper user;
    user.DependUpon(stage);
    toolbox::AnswerNextAlert(1);
    stage->CalibrateStage();
    user.CancelDependency(stage);
    EXPECT_FALSE(stage->StageCalibrated());
    EXPECT_EQ(Send(kStageMsgDeleteAll), 0);
    EXPECT_EQ(Stored("LIsp 18900 4i40x"), "missing\n");
}

TEST_F(LeicaStandTest, AStopDuringTheCalibrationsWayBackStillEndsItCalibrated)
{
    // The bundle's resources with the progress dialog, whose updates serve the user's keys.
    const ResFileRefNum resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("progress-dialog"),
        "leica", ResourceSource("../LeicaDevices.r") + ResourceSource("../../../core/resources/Progress.r"));
    ASSERT_NE(resources, kResFileNotOpened);
    Start({}, resources);
    ASSERT_TRUE(ComeOnline());
    ASSERT_EQ(Send(kStageMsgRegisterAll), 0);
    CLeicaXYStage* stage = module->GetXYStage();
    ASSERT_NE(stage, nullptr);
    ReturnStopper user;
    user.DependUpon(stage);
    Watcher heard;
    heard.DependUpon(stage);
    toolbox::AnswerNextAlert(1);
    stage->CalibrateStage();
    user.CancelDependency(stage);
    EXPECT_TRUE(user.pressed);
    EventRecord pending {};
    EXPECT_FALSE(EventAvail(keyDownMask, &pending)) << "the stop reached the calibration";
    EXPECT_TRUE(stage->StageCalibrated());
    EXPECT_EQ(heard.Count(kStageCalibrationFinished), 1);
    XYStagePoint most {};
    stage->GetMaxStageCoordinates(&most);
    EXPECT_EQ(most, (XYStagePoint { 1000000, 1000000 }));
    EXPECT_EQ(Send(kStageMsgDeleteAll), 0);
    const std::string stored = Stored("LIsp 18900 4i40x");
    EXPECT_NE(stored.find("1000000 1000000"), std::string::npos) << stored;
    StopHost();
    const Lines received = Received();
    EXPECT_TRUE(Has(received, "10002200000 300000")) << "the way back";
    EXPECT_FALSE(Has(received, "10010")) << "a stop on the way back does not halt the stage";
}

// A stand that hangs up halfway through answering a stage move fails it with the line's error at once and takes
// the next move once the line is back. One that garbles its replies, answers a byte at a time or goes quiet holds
// no idle pass over 100 ms (past the checker's next presence poll, every 300 ticks); a quiet one's poll marks its
// line silent and a stage move then fails at once.
TEST_F(LeicaStandTest, AHungUpGarbledSlowOrQuietStandHoldsNoIdlePassNorAMove)
{
    Start();
    ASSERT_TRUE(ComeOnline());
    ASSERT_EQ(Send(kStageMsgRegisterAll), 0);
    CLeicaXYStage* stage = module->GetXYStage();
    ASSERT_NE(stage, nullptr);
    XYStagePoint target { 1000, -20 };
    const auto move = [&] { return quorvex_test::FailureOf([&] { stage->MoveStageTo(&target, 1); }); };
    HangUpMidReply(move, [&] { module->Idle(); }, double(CLeicaCommand::kLeicaTimeout) / 60, "10002");
    EXPECT_EQ(stage->GetPosition(), target);
    for (const char* mode : { "garbage 20", "split 20", "mute" })
        LongestIdle(mode, module->GetStatusChecker()->GetQueue(), [&] { module->Idle(); }, 400);
    QuietAction("stage move", move);
}
