// The C4742-95 camera against its camera script on the DIG-16 board's serial line: its reset, the exposure timed
// by the board or counted in frames, binning up to the camera's largest, and its settings record.

#include "C4742_95Camera.h"
#include "SnapperFixture.h"

#include "toolbox/base/BigEndian.h"

#include <chrono>

namespace {

using snapper_test::FailureOf;

// Runs the C4742-95 against its script and checks it from two sides: the command lines the script
// received and the calls recorded at the simulated board. Controls 6 and 17 are the exposure and
// the binning. Cue changes how the script answers from then on, and FailNext does the same for a
// board call, so both must come before the step they are meant to affect.
class SnapperC4742_95Test : public snapper_test::ModelFixture<C4742_95Camera> {
protected:
    void StartCamera(std::vector<std::string> options = {}) { ModelFixture::StartCamera(3, C4742_PEER, options); }
};

TEST_F(SnapperC4742_95Test, TheResetSendsItsCommandsInOrderAndTheBoardTimesTheExposure)
{
    StartCamera();
    camera->Initialise();
    EXPECT_EQ(Received(),
        Lines({ "RES Y", "INI", "RES Y", "?CAI I", "?CAI S", "ADS 10", "?CAI B", "AMD E", "EMD L", "SHA K", "SFD O",
            "SMD N", "SFD O", "CEG 0", "CEO 0", "?ROM" }));
    EXPECT_EQ(camera->GetMaximumBinning(), 8);
    // Looks only at the last call, since the reset may set the timer more than once on its way.
    EXPECT_EQ(simcamera::Arguments("DIG16_set_timer").back(), (std::vector<long> { 2, 19000, 0 }));
    EXPECT_EQ(camera->GetFrameTime(), 131);
    EXPECT_EQ(grabber->askedTimeout, 500u);
    EXPECT_EQ(simcamera::Arguments("DIG16_set_ctrl_io").back(), std::vector<long> { 0x1000000 });
}

// At binning 4 a frame lasts about 31 ms, so 100 ms becomes 3 frames, 31 ms needs just one and
// switches to NMD N, and 20000 ms is held to 325 frames, which read back as 10080 ms.
TEST_F(SnapperC4742_95Test, InternalTriggerCountsFramesOfTheBinningsReadout)
{
    StartCamera();
    camera->Initialise();
    // The trigger is switched first, so that the exposures set below are counted in frames and not
    // timed by the board.
    camera->SetTrigger(1);
    grabber->SetControlValue(17, 4);
    grabber->SetControlValue(6, 100);
    EXPECT_EQ(camera->GetFrameTime(), 131);
    grabber->SetControlValue(6, 31);
    grabber->SetControlValue(6, 20000);
    EXPECT_DOUBLE_EQ(grabber->GetControlValue(6), 10080);
    EXPECT_EQ(Last(5), Lines({ "NMD F", "FBL 3", "NMD N", "NMD F", "FBL 325" }));
    Rect frame;
    camera->GetFrameRect(&frame);
    EXPECT_EQ(
        std::vector<long>({ frame.top, frame.left, frame.bottom, frame.right }), std::vector<long>({ 1, 7, 255, 263 }));
}

// Only 2, 4 and 8 count as a largest binning; a 0, a 6, a letter, an error or an empty reply gives
// 2. A current binning above a newly found largest is lowered to it, here from 8 to 4 and then to
// 2.
TEST_F(SnapperC4742_95Test, TheLargestBinningIsTheRepliesLastDigitAndABadReplyGivesTwo)
{
    for (auto [reply, largest] : { std::pair { "CAI B 4", 4 }, { "CAI B 8", 8 }, { "CAI B 2", 2 }, { "CAI B 0", 2 },
             { "CAI B x", 2 }, { "CAI B 6", 2 }, { "E1", 2 }, { "", 2 } })
        EXPECT_EQ(C4742_95Camera::MaximumBinningOf(CBetterString(reply)), largest) << reply;
    StartCamera();
    camera->Initialise();
    grabber->SetControlValue(17, 8);
    Cue("set cai-b 4");
    camera->CalcMaxBin();
    EXPECT_EQ(camera->GetBinning(), 4);
    // Unlike a failed setting, an unanswered query does not fail the call: it counts as a bad
    // reply.
    Cue("silent 1");
    camera->CalcMaxBin();
    EXPECT_EQ(camera->GetMaximumBinning(), 2);
    EXPECT_EQ(camera->GetBinning(), 2);
    EXPECT_EQ(Last(2), Lines({ "SMD S", "SFD O" })) << "no factor at the largest binning of 2";
}

TEST_F(SnapperC4742_95Test, ABusyBoardFailsTheGrabAndAnAbortStopsTheTimer)
{
    StartCamera();
    camera->Initialise();
    // A count this high keeps the register reading busy for the whole wait, so PreGrab runs into
    // its limit of 5 seconds.
    simcamera::FailNext("DIG16_read_dig16_reg", 0x80, 1000000);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(FailureOf([&] { camera->PreGrab(); }), gRB + 6);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(5000));
    camera->AbortGrab();
    EXPECT_EQ(simcamera::Arguments("BASE_set_timer"), (std::vector<std::vector<long>> { { 2, 0 } }));
    const auto lines = simcamera::Arguments("DIG16_set_ctrl_io");
    // The abort ends on 0x1000000, the same value the reset leaves on these lines.
    EXPECT_EQ(std::vector<std::vector<long>>(lines.end() - 2, lines.end()),
        (std::vector<std::vector<long>> { { 0x4000 }, { 0x1000000 } }));
}

TEST_F(SnapperC4742_95Test, TheSettingsRecordDecodesWithStructAndRestoresExternalTrigger)
{
    StartCamera();
    camera->Initialise();
    grabber->SetControlValue(17, 2);
    grabber->SetControlValue(6, 250);
    // The record is saved under trigger 1, yet the restored camera ends up with trigger 2:
    // restoring does not bring the internal trigger back.
    camera->SetTrigger(1);
    Handle record = camera->SaveSettingsToHandle();
    ASSERT_TRUE(record);
    ASSERT_EQ(GetHandleSize(record), 26);
    EXPECT_EQ(Unpacked(record, ">4s5hI8x"), "(b'4742', 2, 1, 0, 0, 1, 250)\n");
    C4742_95Camera other(grabber.get(), 3);
    other.RestoreSettingsFromHandle(record);
    EXPECT_EQ(other.GetBinning(), 2);
    EXPECT_EQ(other.GetTrigger(), 2);
    EXPECT_DOUBLE_EQ(other.GetControlValue(6), 250);
    // Offsets 4 and 6 are the binning and the width mode; 3 and 7 are not valid there, and each
    // falls back to 1.
    toolbox::StoreBE16(*record + 4, 3);
    toolbox::StoreBE16(*record + 6, 7);
    other.RestoreSettingsFromHandle(record);
    EXPECT_EQ(other.GetBinning(), 1);
    EXPECT_EQ(other.GetWidthMode(), 1);
    DisposeHandle(record);
    EXPECT_EQ(FailureOf([&] { other.RestoreSettingsFromHandle(nullptr); }), -108);
}

TEST_F(SnapperC4742_95Test, AnErrorReplyFailsAndTheCameraGoesOn)
{
    StartCamera();
    camera->Initialise();
    Cue("reply E2\\r");
    EXPECT_EQ(FailureOf([&] { grabber->SetControlValue(17, 2); }), gRB + 13);
    // The same value again must send the whole change: had the failed call left the camera
    // believing it was already at 2, these three lines would be missing.
    grabber->SetControlValue(17, 2);
    EXPECT_EQ(Last(3), Lines({ "SMD S", "SPX 2", "SFD O" }));
}

} // namespace
