// The Leica CTR stand's XY stage on the emulator: two-axis commands, its position, speeds, and the calibration of
// its travel with what it keeps in 'LCsp'.
#include "CLeicaCTRXYCommand.h"
#include "CLeicaCTRXYStage.h"
#include "LeicaStandFixture.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/SerialErrors.h"
#include "support/BroadcastWatcher.h"
#include "support/FailureOf.h"
#include "support/PrefFileRecords.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/ui/Dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>

using leica_test::LeicaStandTest;
using leica_test::Lines;
using quorvex_test::FailureOf;

namespace {

std::string StoredTravel()
{
    // The record is read from the preference file itself, as four integers with the 40 bytes after
    // them skipped. The text is "missing" and a line end when there is no such record.
    return quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(false), "LCsp 23400 4i40x");
}

XYStagePoint Reach(CLeicaCTRXYStage& stage)
{
    XYStagePoint point {};
    stage.GetMaxStageCoordinates(&point);
    return point;
}

// Points are compared inside EXPECT_TRUE because EXPECT_EQ compares within gtest's own templates,
// where an operator in this unnamed namespace would not be found.
bool operator==(const XYStagePoint& a, const XYStagePoint& b)
{
    return a.x == b.x && a.y == b.y;
}

} // namespace

TEST(LeicaXYCommand, ItsDebugStateShowsBothCommandsAndRepliesWithTheirLineEnds)
{
    CLeicaCTRXYCommand command;
    command.SetCommands("72023\r", "73023\r");
    command.SetID(72023);
    command.SetAutoDelete(true);
    CBetterString state;
    command.GetDebugState(state);
    // The leading "ad" and 72023 come from the two setters above. Both replies are empty because
    // the command is never sent, and each carriage return is written out as a backslash and an r.
    EXPECT_EQ(state, "ad/72023/tx(X):\"72023\\r\"/rx(X):\"\"/tx(Y):\"73023\\r\"/rx(Y):\"\"");
}

TEST_F(LeicaStandTest, TheStageMovesBothAxesInOneTransactionAndCalibratesItsTravel)
{
    Start({ "--rate", "57600" });
    ASSERT_TRUE(ComeOnline());
    EXPECT_EQ(Send(kStageMsgRegisterAll), 0);
    CLeicaCTRXYStage* stage = module->GetXYStage();
    ASSERT_EQ((Handed<CStageDevice>('nxys', kStageMsgRegister)), (std::vector<CStageDevice*> { stage }));
    EXPECT_DOUBLE_EQ(stage->GetMicronsPerUnit(), 0.1);
    // At 0.1 micron a unit this is a travel of 100 mm by 75 mm.
    EXPECT_TRUE(Reach(*stage) == (XYStagePoint { 1000000, 750000 }));
    XYStagePoint where {};
    stage->GetStagePosition(&where);
    EXPECT_TRUE(where == (XYStagePoint { 250000, 180000 }));

    quorvex_test::BroadcastWatcher heard;
    heard.DependUpon(stage);
    XYStagePoint target { 1000, 2000 };
    stage->MoveStageTo(&target, CSerialCommand::kSynchronous);
    EXPECT_EQ(heard.Count(kStagePositionChanged), 1) << "a waited move tells its target at once";
    stage->GetStagePosition(&where);
    EXPECT_EQ(heard.Count(kStagePositionChanged), 1) << "the same position again tells nothing";
    XYStagePoint step { 10, -20 };
    stage->MoveStageRel(&step, CSerialCommand::kSynchronous);
    // Speeds go out a hundredfold: 5 and -3 become "72025 500" and "73025 -300".
    stage->SetVelocity(5, -3, CSerialCommand::kSynchronous);
    stage->SetVelocity(0, 0, CSerialCommand::kSynchronous);

    // A calibration that fails on the way keeps the travel it had and is not calibrated.
    Cue("on 72020 garbage 1");
    // The answer has to be lined up before CalibrateStage, which asks before it moves the stage.
    // Answer 1 goes ahead and answer 2 declines.
    toolbox::AnswerNextAlert(1);
    EXPECT_EQ(FailureOf([&] { stage->CalibrateStage(); }), kErrSerialBadReply);
    EXPECT_FALSE(stage->StageCalibrated());
    // Deleting the stages is the point at which the travel would be kept, so the preference record
    // is looked at only after it.
    EXPECT_EQ(Send(kStageMsgDeleteAll), 0);
    EXPECT_EQ(StoredTravel(), "missing\n") << "an uncalibrated stage keeps nothing";

    EXPECT_EQ(Send(kStageMsgRegisterAll), 0);
    // The pointer is fetched anew, since the earlier one belongs to the stage that was deleted.
    stage = module->GetXYStage();
    toolbox::AnswerNextAlert(2);
    stage->CalibrateStage();
    EXPECT_FALSE(stage->StageCalibrated()) << "declined";
    toolbox::AnswerNextAlert(1);
    stage->CalibrateStage();
    EXPECT_TRUE(stage->StageCalibrated());
    EXPECT_EQ(Send(kStageMsgDeleteAll), 0);
    // The first two numbers match where the moves above left the stage, 1000 + 10 and 2000 - 20;
    // the last two are the travel seen at the start.
    EXPECT_EQ(StoredTravel(), "1010 1980 1000000 750000\n");

    StopHost();
    const Lines received = Received();
    // Numbers starting with 72 carry the X values and those starting with 73 the Y values. The
    // lines are only looked for, in no set order.
    for (const char* line : { "72022 1000", "73022 2000", "72024 10", "73024 -20", "72025 500", "73025 -300", "72021",
             "73021", "72020", "73020" })
        EXPECT_NE(std::find(received.begin(), received.end(), line), received.end()) << line;
}

TEST_F(LeicaStandTest, AStageSetUpBeforeTheStandAnsweredReadsItsScaleAndTravelWhenTheStandComesOnline)
{
    Start({ "--rate", "57600" });
    Cue("on 72034 silent");
    EXPECT_EQ(Send(kStageMsgRegisterAll), 0);
    CLeicaCTRXYStage* stage = module->GetXYStage();
    ASSERT_NE(stage, nullptr);
    EXPECT_DOUBLE_EQ(stage->GetMicronsPerUnit(), 1.0) << "the stand did not tell its scale";
    // The watcher is attached before the stand comes online, so that it hears the change of scale.
    quorvex_test::BroadcastWatcher heard;
    heard.DependUpon(stage);

    ASSERT_TRUE(ComeOnline());
    EXPECT_DOUBLE_EQ(stage->GetMicronsPerUnit(), 0.1);
    EXPECT_TRUE(Reach(*stage) == (XYStagePoint { 1000000, 750000 }));
    EXPECT_EQ(heard.Count(kStagePositionChanged), 1) << "a new scale has the position shown anew";
    XYStagePoint where {};
    stage->GetStagePosition(&where);
    // 250000 units at 0.1 micron are 25000 microns; a scale left at 1.0 would make it ten times as
    // far.
    EXPECT_DOUBLE_EQ(where.x * stage->GetMicronsPerUnit(), 25000.0) << "2.5 cm from the stand's origin";
    // These extra idle passes would show a scale question that is repeated while the stand stays
    // online.
    for (int n = 0; n < 3; ++n)
        module->Idle();
    EXPECT_EQ(Send(kStageMsgDeleteAll), 0);
    StopHost();
    const Lines asked = Received();
    // One question is the unanswered one from the set-up and the other belongs to the coming
    // online.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "72034"), 2) << "the scale is read once a coming online";
}
