// The cooled C4880-9x and C4880-0x cameras against their camera script on the DIG-16 board's serial line: their
// resets, the exposure formats, binning, cooling, the temperature, the 0x's bundled commands and bounded stop, and
// their settings records.

#include "C4880_0xCamera.h"
#include "SnapperFixture.h"

#include "toolbox/base/BigEndian.h"

#include <chrono>
#include <cmath>

namespace {

using snapper_test::FailureOf;

// Runs the C4880-9x model, and the C4880-0x as its twin, against a peer script on the serial line,
// and compares the command lines the script received with exact lists. A test calls StartCamera
// first: the default id 12 gives the 9x and 15 the twin, which is held through the same
// C4880_9xCamera pointer. The lists are read after the commands a test sends, since reading them
// ends the script. The settings record is checked both as bytes and by restoring it into cameras
// built directly on the same grabber.
class SnapperC4880_9xTest : public snapper_test::ModelFixture<C4880_9xCamera> {
protected:
    void StartCamera(long id = 12) { ModelFixture::StartCamera(id, C4880_9X_PEER); }
};

TEST_F(SnapperC4880_9xTest, TheResetSendsItsCommandsInOrderAndThenSendsWithoutWaiting)
{
    StartCamera();
    camera->Initialise();
    EXPECT_NEAR(camera->GetTemperature(), -30.5, 1e-9);
    EXPECT_EQ(Received(),
        Lines({ "INI", "RES Y", "INI", "INI", "RES N", "SMD N", "CSW O", "?CAI I", "?CAI S", "SSP H", "AET 00:00.020",
            "SAG L", "CEG 0", "CEO 0", "CEC E", "AMD I", "TST 0", "SHC F", "SMD N", "SHB 1", "SMD N", "SVB 1", "?ROM",
            "?TMP" }));
}

TEST_F(SnapperC4880_9xTest, TheExposureGoesAsATimeInEitherFormat)
{
    StartCamera();
    // 75500 ms is 1 min 15.5 s; at 100 minutes the minute field grows to three digits instead of
    // carrying into hours.
    for (auto [milliseconds, text] :
        { std::pair { 20ul, "aet 00:00.020" }, { 75500ul, "aet 01:15.500" }, { 6000000ul, "aet 100:00.000" } })
        EXPECT_EQ(camera->ExposureCommand(milliseconds), text) << milliseconds;
    C4880_0xCamera twin(grabber.get(), 15);
    // The twin writes milliseconds up to 9999 and whole seconds from 10000 on, dropping the rest:
    // 10999 ms becomes 10S.
    for (auto [milliseconds, text] :
        { std::pair { 9999ul, "aet 9999MS" }, { 10000ul, "aet 10S" }, { 10999ul, "aet 10S" } })
        EXPECT_EQ(twin.ExposureCommand(milliseconds), text) << milliseconds;
}

TEST_F(SnapperC4880_9xTest, FrameTimeBinningAndCooling)
{
    StartCamera();
    camera->Initialise();
    EXPECT_EQ(camera->GetFrameTime(), 286);
    // A frame time of 286 ms asks for 500 ms, while the 8020 ms of the slow scan is asked for as
    // it is.
    EXPECT_EQ(grabber->askedTimeout, 500u);
    camera->SetScanSpeed(2);
    EXPECT_EQ(camera->GetFrameTime(), 8020);
    EXPECT_EQ(grabber->askedTimeout, 8020u);
    // Settings are held between -50 and 0 and taken to a step, -13 giving -10; the steps are not
    // whole tens, as the record test keeps -25.
    for (auto [given, taken] : { std::pair { -13, -10 }, { -80, -50 }, { 7, 0 } }) {
        camera->SetTempSet(short(given));
        EXPECT_EQ(camera->GetTempSet(), taken) << given;
    }
    camera->SetHBin(8);
    // At 8 the step up changes nothing but still sends its pair again, hence the second SMD B and
    // SHB 8 in the list.
    camera->DoSetupDialogCommand(gRB + 2);
    EXPECT_EQ(camera->GetHBin(), 8);
    camera->DoSetupDialogCommand(gRB + 5);
    EXPECT_EQ(camera->GetVBin(), 1);
    // With both binnings at 1 the mode goes back to SMD N before SHB 1 is sent.
    camera->SetHBin(1);
    camera->SetHBin(2);
    Rect frame;
    camera->GetFrameRect(&frame);
    EXPECT_EQ(Sides(frame), Sides({ 2, 5, 1016, 635 }));
    EXPECT_EQ(Last(14),
        Lines({ "SSP S", "TST -10", "TST -50", "TST 0", "SMD B", "SHB 8", "SMD B", "SHB 8", "SMD B", "SVB 1", "SMD N",
            "SHB 1", "SMD B", "SHB 2" }));
}

TEST_F(SnapperC4880_9xTest, TheTwinBundlesCommandsWhileGrabbingAndSwitchesItsCoolingOff)
{
    StartCamera(15);
    camera->Initialise();
    // The twin takes a setting above zero as 1, its value for cooling off, and sends CSW F; the
    // next real setting sends CSW O before its TST.
    camera->SetTempSet(7);
    EXPECT_EQ(camera->GetTempSet(), 1);
    camera->SetTempSet(-20);
    camera->StartGrabbing();
    // A change during a grab is wrapped in CAN and MON, and the value 10 arrives as CEG 26.
    grabber->SetControlValue(7, 10);
    EXPECT_EQ(Last(7), Lines({ "CSW F", "CSW O", "TST -20", "MON", "CAN", "CEG 26", "MON" }));
}

TEST_F(SnapperC4880_9xTest, TheTwinsStopEndsAtEndOrWithinItsBounds)
{
    StartCamera(15);
    camera->Initialise();
    camera->StartGrabbing();
    camera->StopGrabbing();
    EXPECT_FALSE(camera->IsGrabbing());
    camera->StartGrabbing();
    // After this cue the stop has to return by its own time limit and still clear the grabbing
    // state.
    Cue("set end none");
    const auto started = std::chrono::steady_clock::now();
    camera->StopGrabbing();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(3000));
    EXPECT_FALSE(camera->IsGrabbing());
    camera->SetExposure(40);
    EXPECT_EQ(Last(1), Lines({ "AET 40MS" }));
}

TEST_F(SnapperC4880_9xTest, ABusyBoardFailsTheTriggerAfterFiveSeconds)
{
    StartCamera();
    camera->Initialise();
    camera->SetTrigger(2);
    // The count only has to outlast the polling, so that each read during the wait shows the board
    // busy.
    simcamera::FailNext("DIG16_read_dig16_reg", 0x80, 1000000);
    EXPECT_EQ(FailureOf([&] { camera->TriggerGrab(); }), gRB + 6);
}

TEST_F(SnapperC4880_9xTest, TheSettingsRecordDecodesWithStructAndBadBinningsAreOne)
{
    StartCamera();
    camera->Initialise();
    camera->SetHBin(4);
    camera->SetVBin(3);
    camera->SetTempSet(-25);
    camera->SetShading(1);
    Handle record = camera->SaveSettingsToHandle();
    ASSERT_TRUE(record);
    ASSERT_EQ(GetHandleSize(record), 38);
    // After the four-byte tag come ten big-endian shorts, a byte and 13 spare bytes: 4 + 20 + 1 +
    // 13 = 38.
    EXPECT_EQ(Unpacked(record, ">4s10hB13x"), "(b'H489', 1, 3, 0, 0, 1, 3, 1, 4, 3, -25, 1)\n");
    C4880_9xCamera other(grabber.get(), 12);
    other.RestoreSettingsFromHandle(record);
    EXPECT_EQ(other.GetHBin(), 4);
    EXPECT_EQ(other.GetVBin(), 3);
    EXPECT_EQ(other.GetTempSet(), -25);
    // Offsets 18 and 20 hold the horizontal and vertical binning; 3 is refused horizontally
    // although it is valid vertically.
    toolbox::StoreBE16(*record + 18, 3);
    toolbox::StoreBE16(*record + 20, 0);
    other.RestoreSettingsFromHandle(record);
    EXPECT_EQ(other.GetHBin(), 1);
    EXPECT_EQ(other.GetVBin(), 1);
    C4880_0xCamera twin(grabber.get(), 15);
    twin.RestoreSettingsFromHandle(record);
    EXPECT_EQ(twin.GetTempSet(), 1) << "another kind of record";
    DisposeHandle(record);
    // -108 is the Toolbox's memFullErr; a null handle is an error here, not an empty record.
    EXPECT_EQ(FailureOf([&] { other.RestoreSettingsFromHandle(nullptr); }), -108);
}

} // namespace
