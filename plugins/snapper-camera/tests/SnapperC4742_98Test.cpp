// The C4742-98 camera against its camera script on the DIG-16 board's serial line: its reset, frame time, the
// vertical window in steps of 16 lines for frames and streams, the gains of its two readouts and its record.

#include "C4742_98Camera.h"
#include "SnapperFixture.h"

#include "toolbox/base/BigEndian.h"

namespace {

using snapper_test::FailureOf;

// Uses the same script as the C4742-95 but with its own model number. The tests set controls
// through the grabber and compare the last lines received; control 23 picks the readout speed,
// where 0 gives speed 2 and 1 gives speed 1.
class SnapperC4742_98Test : public snapper_test::ModelFixture<C4742_98Camera> {
protected:
    void StartCamera() { ModelFixture::StartCamera(18, C4742_PEER); }
};

TEST_F(SnapperC4742_98Test, TheResetSendsItsCommandsInOrder)
{
    StartCamera();
    camera->Initialise();
    EXPECT_EQ(Received(),
        Lines({ "AMD E", "SFD O", "INI", "AMD E", "EMD L", "ATP N", "SFD O", "?CAI I", "?CAI S", "SSP H", "CEG 0",
            "CEG 0", "CEO 0", "SPX 1", "SMD A", "?ROM" }));
}

// Frame time is the exposure plus the readout: 20 + 35 = 55 ms, and 100 + 625 = 725 ms at the slow
// speed. A binning without a readout time, such as 3, gives 0.
TEST_F(SnapperC4742_98Test, TheFrameTimeFollowsTheReadoutOfSpeedAndBinning)
{
    for (auto [speed, binning, readout] : { std::tuple { 1, 1, 188 }, { 1, 8, 35 }, { 2, 2, 625 }, { 2, 3, 0 } })
        EXPECT_EQ(C4742_98Camera::ReadoutTime(short(speed), binning), readout) << speed << " " << binning;
    StartCamera();
    camera->Initialise();
    grabber->SetControlValue(17, 8);
    grabber->SetControlValue(6, 20);
    EXPECT_EQ(camera->GetFrameTime(), 55);
    EXPECT_EQ(grabber->askedTimeout, 500u);
    grabber->SetControlValue(17, 2);
    grabber->SetControlValue(23, 0);
    grabber->SetControlValue(6, 100);
    EXPECT_EQ(camera->GetFrameTime(), 725);
    // A quarter more than the frame time, 906.25 with the fraction dropped; the 55 ms frame above
    // gets 500 instead.
    EXPECT_EQ(grabber->askedTimeout, 906u);
}

// The top goes down and the bottom up to a multiple of 16, so 35 to 300 becomes 32 to 304, a
// height of 272. The columns asked for are ignored: the full width comes back.
TEST_F(SnapperC4742_98Test, TheWindowGoesInStepsOfSixteenLines)
{
    StartCamera();
    camera->Initialise();
    Rect area = { 35, 0, 300, 50 };
    camera->SetSourceRect(&area);
    EXPECT_EQ(Sides(area), Sides({ 32, 7, 304, 1271 }));
    // The call above wrote the widened window back into the area, so it has to be filled again.
    // The stream sends the same window, but its rectangle lies one line higher.
    area = { 35, 0, 300, 50 };
    camera->SetStreamROI(&area);
    EXPECT_EQ(Sides(area), Sides({ 31, -2, 303, 1278 }));
    EXPECT_EQ(Last(6), Lines({ "SVO 32", "SVW 272", "SHA F", "SVO 32", "SVW 272", "SHA F" }));
}

// Control 7 holds the gain of the fast readout and control 24 that of the slow one, whose choice 3
// is sent as CEG 2. Each change of speed sends the gain of the readout it switches to, so the 40
// comes back unchanged at the end.
TEST_F(SnapperC4742_98Test, EachReadoutSendsItsOwnGain)
{
    StartCamera();
    camera->Initialise();
    grabber->SetControlValue(7, 40);
    grabber->SetControlValue(23, 0);
    grabber->SetControlValue(24, 3);
    EXPECT_EQ(grabber->GetListOfControls(false).count(24), 1u);
    grabber->SetControlValue(23, 1);
    EXPECT_EQ(Last(6), Lines({ "CEG 40", "SSP S", "CEG 0", "CEG 2", "SSP H", "CEG 40" }));
}

TEST_F(SnapperC4742_98Test, ABusyBoardFailsTheGrab)
{
    StartCamera();
    camera->Initialise();
    // Keeps the board busy far longer than PreGrab is willing to wait.
    simcamera::FailNext("DIG16_read_dig16_reg", 0x80, 1000000);
    EXPECT_EQ(FailureOf([&] { camera->PreGrab(); }), gRB + 6);
}

TEST_F(SnapperC4742_98Test, TheSettingsRecordDecodesWithStructAndAShortExposureIsTwenty)
{
    StartCamera();
    camera->Initialise();
    grabber->SetControlValue(17, 4);
    grabber->SetControlValue(7, 30);
    Handle record = camera->SaveSettingsToHandle();
    ASSERT_TRUE(record);
    EXPECT_EQ(Unpacked(record, ">4s5hI8x"), "(b'ORC2', 4, 0, 30, 1, 0, 30)\n");
    // Offset 14 is the exposure, where 5 is raised to 20; offset 4 is the binning, where 0 becomes
    // 1.
    toolbox::StoreBE32(*record + 14, 5);
    toolbox::StoreBE16(*record + 4, 0);
    C4742_98Camera other(grabber.get(), 18);
    other.RestoreSettingsFromHandle(record);
    EXPECT_DOUBLE_EQ(other.GetControlValue(6), 20);
    EXPECT_EQ(other.GetBinning(), 1);
    DisposeHandle(record);
    EXPECT_EQ(FailureOf([&] { other.RestoreSettingsFromHandle(nullptr); }), -108);
}

} // namespace
