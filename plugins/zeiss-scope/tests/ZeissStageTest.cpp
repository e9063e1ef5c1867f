// The classic Zeiss stand's XY stage on the emulator: its sign-on, positions, moves and their waits, velocities,
// and the calibration with the coordinates kept between runs.
#include "CZeissXYStage.h"
#include "ZeissStandFixture.h"
#include "foundation/Preferences.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/SerialErrors.h"
#include "support/FailureOf.h"
#include "support/PrefFileRecords.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Dialogs.h"

#include <gtest/gtest.h>

using quorvex_test::FailureOf;
using zeiss_test::Lines;
using zeiss_test::Watcher;
using zeiss_test::ZeissStandTest;

// This operator and PrintTo below stand in the global namespace, not in the unnamed one, because
// gtest finds them through the namespace of their argument XYStagePoint. Without them the
// EXPECT_EQ on points would not compile, and a failure would not show the coordinates.
static bool operator==(const XYStagePoint& a, const XYStagePoint& b)
{
    return a.x == b.x && a.y == b.y;
}

static void PrintTo(const XYStagePoint& point, std::ostream* out)
{
    *out << "(" << point.x << ", " << point.y << ")";
}

namespace {

enum : UInt16 { kKeyPeriod = 0x2F };

bool IsStageLine(const std::string& line)
{
    return line.rfind("NP", 0) == 0;
}

// The stage's settings and moves, without its queries.
bool IsStageSetting(const std::string& line)
{
    // Queries are left out because their number depends on how long a move is polled. The
    // comparison takes the whole line and minds the case: NPXp asks for the position, while
    // NPXP000000 sets it and stays in.
    return IsStageLine(line) && line != "NPXp" && line != "NPYp" && line != "NPXm1" && line != "NPYm1";
}

std::string StoredCoordinates()
{
    return quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(false), "ZEsp 18100 4i40x");
}

// Lays down a record as an earlier run would have left it, so it has to be called before the stage
// is registered. The four numbers stand big-endian at bytes 0, 4, 8 and 12, and the rest stays
// zero from NewHandleClear.
void StoreCoordinates(SInt32 x, SInt32 y, SInt32 maxX, SInt32 maxY)
{
    Handle record = NewHandleClear(CZeissXYStage::kRecordSize);
    auto* bytes = reinterpret_cast<UInt8*>(*record);
    const SInt32 fields[] = { x, y, maxX, maxY };
    for (int n = 0; n < 4; ++n)
        toolbox::StoreBE32(bytes + 4 * n, UInt32(fields[n]));
    ASSERT_EQ(UpdateOrAddPrefResource(CZeissXYStage::kRecordType, 18100, record, kUserPrefLevel), 0);
}

class ZeissStageTest : public ZeissStandTest {
protected:
    // Null can come back: an ASSERT needs a function that returns void, so the check here is an
    // EXPECT, and the watcher is attached only to a stage that exists.
    CZeissXYStage* StartStage(std::vector<std::string> options = {})
    {
        Start(std::move(options));
        EXPECT_EQ(Send(kStageMsgRegisterAll), 0);
        CZeissXYStage* stage = module->GetXYStage();
        EXPECT_NE(stage, nullptr);
        if (stage)
            heard.DependUpon(stage);
        return stage;
    }
    // Asks the controller anew, and so can tell watchers of a change, unlike GetPosition, which
    // gives the place last read.
    static XYStagePoint Where(CStageDevice& stage)
    {
        XYStagePoint point {};
        stage.GetStagePosition(&point);
        return point;
    }
    static XYStagePoint Reach(CStageDevice& stage)
    {
        XYStagePoint point {};
        stage.GetMaxStageCoordinates(&point);
        return point;
    }

    Watcher heard;
};

} // namespace

TEST_F(ZeissStageTest, SignsOnWithoutWaitingForTheSettingsItIsNeverAnsweredAndIsHandedToTheStageManager)
{
    CZeissXYStage* stage = StartStage();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(Handed<CZeissXYStage>('nxys', kStageMsgRegister), std::vector<CZeissXYStage*> { stage });
    EXPECT_EQ(stage->GetID(), UInt32('ZEXY'));
    Str255 name;
    stage->GetName(name);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "Zeiss XY Stage");
    EXPECT_EQ(stage->GetMicronsPerUnit(), 0.25);
    EXPECT_FALSE(stage->StageCalibrated());
    EXPECT_EQ(Reach(*stage), (XYStagePoint { 9999999, 9999999 }));
    const Lines info = LogLines(CZeissHardware::kLogInfo);
    EXPECT_NE(std::find(info.begin(), info.end(), "The Zeiss XY stage is online: controller MCU 28, version 2.07."),
        info.end());
    EXPECT_EQ(LogLines(CZeissHardware::kLogError), Lines {}) << "no setting was waited for";
    EXPECT_TRUE(stage->CheckComms());
    StopHost();
    EXPECT_EQ(Matching(Received(), IsStageLine),
        (Lines { "NPTv0", "NPTv1", "NPXA5", "NPYA5", "NPXV50", "NPYV50", "NPTv0", "NPTv1", "NPXA5", "NPYA5", "NPXV50",
            "NPYV50" }));
    EXPECT_EQ(Bad(), Lines {});
}

// Older firmware does not know the type query with its digit: the query without it follows, and the stage signs on.
TEST_F(ZeissStageTest, AStageThatTakesOnlyTheOlderTypeQuerySignsOnAllTheSame)
{
    CZeissXYStage* stage = StartStage({ "--old-stage" });
    ASSERT_NE(stage, nullptr);
    const Lines info = LogLines(CZeissHardware::kLogInfo);
    EXPECT_NE(std::find(info.begin(), info.end(), "The Zeiss XY stage is online: controller MCU 28, version 2.07."),
        info.end());
    StopHost();
    const Lines sent = Matching(Received(), IsStageLine);
    // The min keeps the end iterator inside the list, so that too short a sign-on fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(Lines(sent.begin(), sent.begin() + std::min<long>(7, long(sent.size()))),
        (Lines { "NPTv0", "NPTv", "NPTv1", "NPXA5", "NPYA5", "NPXV50", "NPYV50" }));
}

TEST_F(ZeissStageTest, AStageThatDoesNotAnswerIsLoggedAndStaysOffered)
{
    Start();
    // Both forms of the type query are silenced, since the stage falls back on NPTv when NPTv0
    // brings no answer.
    Cue("on NPTv0 silent 1");
    Cue("on NPTv silent 1");
    EXPECT_EQ(Send(kStageMsgRegisterAll), 0);
    ASSERT_NE(module->GetXYStage(), nullptr);
    EXPECT_EQ(Handed<CZeissXYStage>('nxys', kStageMsgRegister).size(), 1u);
    const Lines errors = LogLines(CZeissHardware::kLogError);
    EXPECT_NE(std::find(errors.begin(), errors.end(), "The Zeiss XY stage did not answer its version queries."),
        errors.end());
    EXPECT_EQ(Send(kStageMsgRegisterAll), 0);
    EXPECT_EQ(Handed<CZeissXYStage>('nxys', kStageMsgRegister).size(), 1u) << "one stage only";
    EXPECT_EQ(Send(kStageMsgDeleteAll), 0);
    EXPECT_EQ(module->GetXYStage(), nullptr);
}

TEST_F(ZeissStageTest, AnswersArePairedIntoOnePositionAndOnlyAChangeIsTold)
{
    CZeissXYStage* stage = StartStage();
    EXPECT_EQ(Where(*stage), (XYStagePoint { 40000, 30000 })) << "a tenth of the travel from the stops";
    heard.heard.clear();
    for (int pass = 0; pass < 2; ++pass) {
        Cue("on NPXp reply PNFFFFFE\\r");
        Cue("on NPYp reply PN000010\\r");
        EXPECT_EQ(Where(*stage), (XYStagePoint { -2, 16 }));
    }
    EXPECT_EQ(heard.Count(kStagePositionChanged), 1);

    // A failed X answer does not pair its poll's Y answer with an older X.
    Cue("on NPXp garbage 1");
    // The poll's X is lost, so its Y must be dropped too. Pairing that Y with the X read before
    // would give (-2, 30000), a place the stage never had, and a third notice.
    stage->UpdatePosition(1);
    EXPECT_EQ(Where(*stage), (XYStagePoint { 40000, 30000 }));
    EXPECT_EQ(heard.Count(kStagePositionChanged), 2) << "(-2, 16), then the place the stage has";
}

TEST_F(ZeissStageTest, VelocitiesBecomeIndicesAndAreSentOnlyWhenTheyChange)
{
    // The index is the velocity divided by 60, cut to a whole number and held within 50 either
    // way: 119 gives 1 and 120 gives 2, while 3000 reaches the limit. A velocity under 60 other
    // than 0 still gives 1 with its sign, so -30 becomes -1 and a slow move does not turn into a
    // stop.
    const struct {
        long velocity;
        long index;
    } cases[] = { { 30, 1 }, { -30, -1 }, { 0, 0 }, { 59, 1 }, { 60, 1 }, { 119, 1 }, { 120, 2 }, { 600, 10 },
        { -6000, -50 }, { 3000, 50 }, { 1000000, 50 } };
    for (const auto& c : cases)
        EXPECT_EQ(CZeissXYStage::VelocityIndex(c.velocity), c.index) << c.velocity;

    CZeissXYStage* stage = StartStage();
    stage->SetVelocity(120, 120, 0);
    // A repeated velocity sends nothing, which leaves three pairs of lines for four calls.
    stage->SetVelocity(120, 120, 0);
    stage->SetVelocity(600, -6000, 7);
    stage->SetVelocity(0, 0, 0);
    StopHost();
    EXPECT_EQ(Matching(Received(), [](const std::string& line) { return line.find("IV") == 3; }),
        (Lines { "NPXIV2", "NPYIV2", "NPXIV10", "NPYIV-50", "NPXIV0", "NPYIV0" }));
}

TEST_F(ZeissStageTest, AWaitedMoveIsToldOnceTheMotorsHaveStopped)
{
    CZeissXYStage* stage = StartStage();
    toolbox::UseVirtualClock(true);
    Cue("set stage-steps 3");
    XYStagePoint target = { 16, -1 };
    heard.heard.clear();
    stage->MoveStageTo(&target, 1);
    EXPECT_EQ(stage->GetPosition(), target);
    EXPECT_EQ(heard.Count(kStagePositionChanged), 1);
    EXPECT_GT(app->updatePasses, 0) << "the windows were drawn while the stage moved";

    // A move not waited for is left to the polls.
    XYStagePoint further = { 30, 40 };
    // The call returns without waiting and GetPosition keeps the old target. With the emulator set
    // to 3 steps, the third poll below finds the stage at (30, 40).
    stage->MoveStageTo(&further, 0);
    EXPECT_EQ(stage->GetPosition(), target);
    Where(*stage);
    Where(*stage);
    EXPECT_EQ(Where(*stage), further);
    XYStagePoint step = { 5, 5 };
    stage->MoveStageRel(&step, 1);
    EXPECT_EQ(stage->GetPosition(), (XYStagePoint { 35, 45 }));
    toolbox::UseVirtualClock(false);
    StopHost();
    const Lines sent = Matching(Received(), IsStageLine);
    const auto move = std::find(sent.begin(), sent.end(), "NPXT000010");
    ASSERT_NE(move, sent.end());
    // Both axes are sent off before the first look at the motors: 16 goes out as 000010 and -1 as
    // FFFFFF.
    EXPECT_EQ(Lines(move, move + 4), (Lines { "NPXT000010", "NPYTFFFFFF", "NPXm1", "NPYm1" }));
    EXPECT_EQ(Matching(sent, IsStageSetting).back(), "NPYT00002D");
}

TEST_F(ZeissStageTest, MotorsThatNeverMoveOrNeverStopFailAndTheRealPlaceIsKept)
{
    CZeissXYStage* stage = StartStage();
    toolbox::UseVirtualClock(true);
    XYStagePoint here = Where(*stage);
    heard.heard.clear();

    Cue("set stage-stuck 1");
    XYStagePoint target = { 100, 100 };
    UInt32 start = TickCount();
    EXPECT_EQ(FailureOf([&] { stage->MoveStageTo(&target, 1); }), 12503);
    // A stage whose motors do not start is given up after one to two seconds, at 60 ticks a
    // second, well before the three minutes allowed to one that keeps moving.
    EXPECT_GE(TickCount() - start, 60u);
    EXPECT_LT(TickCount() - start, 120u);
    EXPECT_EQ(stage->GetPosition(), here);
    EXPECT_EQ(heard.Count(kStagePositionChanged), 0) << "the target is not told as reached";

    // A short move over before the first look is no failure.
    Cue("set stage-stuck 0");
    Cue("set stage-steps 1");
    // With 1 step the move is over before the motors are first looked at, so they are not seen
    // running. That must not be taken for the stuck case above.
    stage->MoveStageTo(&target, 1);
    EXPECT_EQ(stage->GetPosition(), target);

    Cue("set stage-steps 2");
    Cue("set stage-busy 1");
    XYStagePoint far = { 8000, 9000 };
    start = TickCount();
    EXPECT_EQ(FailureOf([&] { stage->MoveStageTo(&far, 1); }), 12503);
    EXPECT_GE(TickCount() - start, 10800u) << "three minutes";
    EXPECT_EQ(stage->GetPosition(), target) << "still moving: where it was read last";
    toolbox::UseVirtualClock(false);
}

TEST_F(ZeissStageTest, ACalibrationFindsTheTravelReturnsAndKeepsTheCoordinatesForTheNextRun)
{
    CZeissXYStage* stage = StartStage();
    toolbox::UseVirtualClock(true);
    // The answer 2 declines and 1 accepts. It has to be queued before the call, since the alert
    // comes up within CalibrateStage.
    toolbox::AnswerNextAlert(2);
    stage->CalibrateStage();
    EXPECT_FALSE(stage->StageCalibrated()) << "declined";

    toolbox::AnswerNextAlert(1);
    stage->CalibrateStage();
    EXPECT_TRUE(stage->StageCalibrated());
    EXPECT_EQ(toolbox::LastAlert().alertID, 18100);
    EXPECT_EQ(Reach(*stage), (XYStagePoint { 400000, 300000 }));
    EXPECT_EQ(stage->GetPosition(), (XYStagePoint { 40000, 30000 })) << "back where it began, from the lower stops";
    EXPECT_EQ(heard.Count(kStageCalibrationStarting), 1);
    EXPECT_EQ(heard.Count(kStageCalibrationFinished), 1);
    toolbox::UseVirtualClock(false);
    EXPECT_EQ(Send(kStageMsgDeleteAll), 0);
    EXPECT_EQ(StoredCoordinates(), "40000 30000 400000 300000\n");
    StopHost();
    const Lines settings = Matching(Received(), IsStageSetting);
    const auto begin = std::find(settings.begin(), settings.end(), "NPXIV-50");
    ASSERT_GE(begin - settings.begin(), 2);
    // The order is the calibration itself: zero the counters where the stage stands, drive to the
    // lower stops, zero there, drive to the upper stops, halt, and go back. The way from the first
    // zero to the lower stops gives the return target, 40000 and 30000, hex 9C40 and 7530.
    EXPECT_EQ(Lines(begin - 2, settings.end()),
        (Lines { "NPXP000000", "NPYP000000", "NPXIV-50", "NPYIV-50", "NPXP000000", "NPYP000000", "NPXIV50", "NPYIV50",
            "NPXS", "NPYS", "NPXT009C40", "NPYT007530" }));

    // The next run tells the controller where it stands and is calibrated at once.
    peerLines.clear();
    delete module;
    module = nullptr;
    CZeissXYStage* again = StartStage();
    EXPECT_TRUE(again->StageCalibrated());
    EXPECT_EQ(Reach(*again), (XYStagePoint { 400000, 300000 }));
    StopHost();
    // The stored 40000, hex 9C40, is the first setting of the new run, sent even before the NPTv
    // version queries, which this filter lets through.
    EXPECT_EQ(Matching(Received(), IsStageSetting).at(0), "NPXP009C40");
}

TEST_F(ZeissStageTest, AStoppedOrFailedCalibrationKeepsTheFormerTravelAndFrame)
{
    StoreCoordinates(100, 200, 5000, 4000);
    CZeissXYStage* stage = StartStage();
    EXPECT_TRUE(stage->StageCalibrated());
    EXPECT_EQ(Reach(*stage), (XYStagePoint { 5000, 4000 }));
    EXPECT_EQ(Where(*stage), (XYStagePoint { 100, 200 }));
    toolbox::UseVirtualClock(true);

    // Command-period while the stage drives to its lower stops.
    Cue("set stage-run 0");
    toolbox::AnswerNextAlert(1);
    // The key is posted beforehand because CalibrateStage does not return until the calibration
    // has ended, so nothing could be typed from here in between.
    toolbox::PostKey(kKeyPeriod, cmdKey);
    stage->CalibrateStage();
    EXPECT_TRUE(stage->StageCalibrated());
    EXPECT_EQ(Reach(*stage), (XYStagePoint { 5000, 4000 }));
    // A calibration begins by setting the controller's counters to 0, so reading (100, 200) again
    // means that the former frame was put back.
    EXPECT_EQ(Where(*stage), (XYStagePoint { 100, 200 })) << "halted where it began, in its former coordinates";
    EXPECT_EQ(heard.Count(kStageCalibrationStarting), 1);
    EXPECT_EQ(heard.Count(kStageCalibrationFinished), 1) << "the focus drive may come back";

    // A garbled motor status on the way there.
    Cue("set stage-run 40000");
    Cue("on NPXm1 garbage 1");
    toolbox::AnswerNextAlert(1);
    // Unlike the cancel, which returns normally, a garbled status reaches the caller as 12504. The
    // finish is told in both cases, so that a listener that made way at the start is not left
    // waiting.
    EXPECT_EQ(FailureOf([&] { stage->CalibrateStage(); }), 12504);
    EXPECT_TRUE(stage->StageCalibrated());
    EXPECT_EQ(Reach(*stage), (XYStagePoint { 5000, 4000 }));
    EXPECT_EQ(Where(*stage), (XYStagePoint { 100, 200 }));
    EXPECT_EQ(heard.Count(kStageCalibrationFinished), 2);
    toolbox::UseVirtualClock(false);
    EXPECT_EQ(Send(kStageMsgDeleteAll), 0);
    EXPECT_EQ(StoredCoordinates(), "100 200 5000 4000\n") << "nothing of the stopped runs";
    StopHost();
    EXPECT_EQ(Bad(), Lines {});
}

TEST_F(ZeissStageTest, NoStageIsMadeWhileTheAxioImagerIsOnline)
{
    Start({}, true, kAxioImagerLine);
    // The Axio Imager has to be found online first, because the register-all that follows decides
    // by its presence whether to make this stage.
    ASSERT_EQ(Send(kSerialMsgServerStarting), 0);
    ASSERT_TRUE(module->AxioImagerOnline());
    EXPECT_EQ(Send(kStageMsgRegisterAll), 0);
    EXPECT_EQ(module->GetXYStage(), nullptr);
    EXPECT_TRUE(Handed<CZeissXYStage>('nxys', kStageMsgRegister).empty());
}
