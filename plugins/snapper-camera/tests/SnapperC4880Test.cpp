// The C4880 camera against its camera script on the DIG-16 board's serial line: its reset, its readout model
// against a Python reference, binning and sub-array, scan speed, trigger and its settings record.

#include "C4880Camera.h"
#include "SnapperFixture.h"

#include "image/CGWorld.h"
#include "toolbox/base/BigEndian.h"

#include <algorithm>
#include <chrono>
#include <sstream>

namespace {

using snapper_test::FailureOf;

// Runs the C4880 against its own script and the simulated board. Most tests set a numbered control
// through the grabber (6 exposure, 17 binning, 23 scan speed, 24 trigger) and compare the lines
// received or the board calls recorded; the timing test calls the static readout model directly
// and needs no camera.
class SnapperC4880Test : public snapper_test::ModelFixture<C4880Camera> {
protected:
    // The options are handed to the camera script, for example to make it report an older ROM.
    void StartCamera(std::vector<std::string> options = {}) { ModelFixture::StartCamera(2, C4880_PEER, options); }
};

TEST_F(SnapperC4880Test, TheResetSendsItsCommandsInOrder)
{
    StartCamera();
    camera->Initialise();
    EXPECT_EQ(Received(),
        Lines({ "RES Y", "CAN", "RES Y", "INI", "RES Y", "SMD N", "?CAI I", "?CAI S", "SSP H", "AET 5", "SHT 493",
            "SAG L", "CEG 0", "CEO 0", "CEC E", "AMD I", "SMD N", "AET 1", "SHT 396", "?ROM" }));
    // The reset leaves the full sensor selected, 494 lines of 656 pixels.
    EXPECT_EQ(Sides(camera->GetSubArray()), Sides({ 0, 0, 494, 656 }));
    EXPECT_EQ(simcamera::Arguments("DIG16_set_camera_info").back(), (std::vector<long> { 0x4200, 0, 9 }));
}

// Frames, lines and the frame period in microseconds for exposure, top, height, width, binning and scan speed.
TEST_F(SnapperC4880Test, TheReadoutModelMatchesItsReference)
{
    // Besides ordinary exposures these take the model to its ends: a whole day, 0 ms, an empty
    // rectangle, the last 4 lines of the sensor and the largest binning of 32.
    const std::vector<std::vector<long>> cases = { { 100, 0, 494, 656, 1, 1 }, { 100, 0, 494, 656, 4, 1 },
        { 10, 0, 494, 656, 1, 1 }, { 86400000, 0, 494, 656, 1, 1 }, { 0, 0, 494, 656, 1, 1 },
        { 500, 100, 200, 300, 2, 2 }, { 3, 40, 100, 128, 1, 1 }, { 37, 7, 480, 656, 8, 2 }, { 1000, 0, 0, 0, 1, 1 },
        { 60, 490, 4, 656, 1, 1 }, { 250, 13, 301, 655, 16, 2 }, { 1, 0, 494, 656, 32, 1 } };
    std::ostringstream input;
    // The doubled backslash passes \n on as two characters, which the shell's printf turns into
    // the line break between cases.
    for (const auto& values : cases)
        input << values[0] << ' ' << values[1] << ' ' << values[2] << ' ' << values[3] << ' ' << values[4] << ' '
              << values[5] << "\\n";
    std::istringstream reference(
        quorvex_test::CommandOutput("printf '" + input.str() + "' | /usr/bin/python3 " + C4880_TIMING));
    for (const auto& values : cases) {
        long frames = 0, lines = 0, period = 0;
        // The reference prints three numbers for each case in the order they were sent, so a
        // missing one stops the test before the rows can slip against each other.
        ASSERT_TRUE(reference >> frames >> lines >> period);
        const auto timing = C4880Camera::ExposureTiming(
            (unsigned long)(values[0]), values[1], values[2], values[3], values[4], short(values[5]));
        EXPECT_EQ(timing.frames, frames) << values[0] << " ms, binning " << values[4];
        EXPECT_EQ(long(timing.lines), lines) << values[0] << " ms, binning " << values[4];
        // The period is in seconds; rounding to whole microseconds keeps the last bits of the
        // doubles from deciding the result.
        EXPECT_EQ(std::lround(timing.framePeriod * 1e6), period) << values[0] << " ms, binning " << values[4];
        // Whatever the input, the results must stay within what is sent as AET and SHT: 1 to 9999
        // frames, and at most 493 lines, one less than the sensor has.
        EXPECT_GE(timing.frames, 1);
        EXPECT_LE(timing.frames, 9999);
        EXPECT_LE(timing.lines, 493u);
    }
}

TEST_F(SnapperC4880Test, AHundredMillisecondsAtFullFrameAndAtBinningFour)
{
    StartCamera();
    camera->Initialise();
    grabber->SetControlValue(6, 100);
    EXPECT_EQ(camera->GetFrameTime(), 263);
    EXPECT_EQ(grabber->askedTimeout, 641u);
    // An exposure that is already set sends nothing: AET 3 and SHT 326 appear only once in the
    // lines below.
    grabber->SetControlValue(6, 100);
    // A change of binning changes the readout, so the same 100 ms has to be worked out and sent
    // again, now as AET 11 and SHT 1.
    grabber->SetControlValue(17, 4);
    Rect frame;
    camera->GetFrameRect(&frame);
    EXPECT_EQ(Sides(frame), Sides({ 2, 5, 122, 161 }));
    // A day does not fit and is held to the 9999 frames seen in AET.
    grabber->SetControlValue(6, 86400000);
    grabber->SetControlValue(6, 1);
    EXPECT_EQ(Last(12),
        Lines({ "?ROM", "AET 3", "SHT 326", "SMD E", "SAR R", "SAR 0,0,656,494,4", "AET 11", "SHT 1", "AET 9999",
            "SHT 40", "AET 1", "SHT 47" }));
}

// The board waits for a frame as long as the camera's own time-out, held to 500 ms at least, and a camera chosen
// afresh starts from 5000 ms until it sets its own.
TEST_F(SnapperC4880Test, TheBoardWaitsForAFrameTheCamerasOwnTimeOut)
{
    StartCamera();
    grabber->StartCapture();
    // Set after StartCapture, so the new time-out has to reach the board while capturing is
    // already under way.
    grabber->SetControlValue(6, 100);
    EXPECT_EQ(grabber->GetTimeout(), 641u);
    const Rect frame = { 0, 0, 64, 64 };
    CGWorld image(&frame, 8, nullptr, 0);
    grabber->CaptureFrame(&image, nullptr, nullptr);
    grabber->FinishCapture();
    const auto sent = simcamera::Arguments("DIG16_set_parameter");
    // Searched for among all the calls, because other parameters are set through the same
    // function.
    EXPECT_NE(std::find(sent.begin(), sent.end(), std::vector<long> { 256, 641 }), sent.end());
    grabber->SetTimeout(100);
    EXPECT_EQ(grabber->GetTimeout(), 500u);
    grabber->SetInput(1);
    EXPECT_EQ(grabber->GetTimeout(), 5000u);
}

TEST_F(SnapperC4880Test, ABinningOutsideTheAllowedSetIsOne)
{
    // Anything that is not an allowed factor, be it 0, 3, negative or 64, becomes 1 and is not
    // rounded to the nearest one.
    for (auto [given, taken] : { std::pair { 0, 1 }, { 3, 1 }, { -4, 1 }, { 64, 1 }, { 8, 8 }, { 32, 32 } })
        EXPECT_EQ(C4880Camera::CheckedBinning(given), taken) << given;
    StartCamera();
    camera->Initialise();
    grabber->SetControlValue(17, 0);
    EXPECT_EQ(camera->GetBinning(), 1);
    Rect frame;
    camera->GetFrameRect(&frame);
    EXPECT_EQ(Sides(frame), Sides({ 2, 5, 494, 653 }));
}

TEST_F(SnapperC4880Test, SlowScanWidensTheDataAndHighSpeedDropsTheSuperHighGain)
{
    StartCamera();
    camera->Initialise();
    grabber->SetControlValue(23, 0);
    EXPECT_EQ(camera->GetCameraWidth(), 12);
    EXPECT_DOUBLE_EQ(grabber->GetControlValue(23), 0);
    // A gain of 3 is available only in slow scan, so it is set before going back to high speed,
    // which lowers it to 2.
    camera->SetAmpGain(3);
    grabber->SetControlValue(23, 1);
    EXPECT_EQ(camera->GetAmpGain(), 2);
    EXPECT_EQ(camera->GetCameraWidth(), 10);
    const Lines received = Received();
    EXPECT_NE(std::find(received.begin(), received.end(), "SSP S"), received.end());
    // The speed change also changes the readout time, so the exposure is sent again after the
    // speed and the gain.
    EXPECT_EQ(Lines(received.end() - 4, received.end()), Lines({ "SSP H", "SAG H", "AET 1", "SHT 396" }));
}

TEST_F(SnapperC4880Test, TheExternalTriggerPulsesTheLinesOnceTheBoardIsFree)
{
    StartCamera();
    camera->Initialise();
    grabber->SetControlValue(24, 1);
    EXPECT_EQ(camera->GetTrigger(), 2);
    // Five busy readings and then a free board: the trigger has to wait them out and must not fail
    // or pulse early.
    simcamera::FailNext("DIG16_read_dig16_reg", 0x80, 5);
    // Counted beforehand because the reset and the trigger change have already used these lines;
    // only the calls after this point are compared.
    const std::size_t before = simcamera::Arguments("DIG16_set_ctrl_io").size();
    camera->TriggerGrab();
    const auto lines = simcamera::Arguments("DIG16_set_ctrl_io");
    EXPECT_EQ(std::vector<std::vector<long>>(lines.begin() + long(before), lines.end()),
        (std::vector<std::vector<long>> { { 0x2000 }, { 0x4000 }, { 0x2000 } }));
    EXPECT_EQ(Last(3), Lines({ "AMD E", "FCN 1", "ACN 1" }));
}

// The upper bound of 8 seconds makes sure the wait really ends near its limit of 5, and the lower
// one that it does not give up early.
TEST_F(SnapperC4880Test, ABoardThatStaysBusyFailsTheTriggerAfterFiveSeconds)
{
    StartCamera();
    camera->Initialise();
    camera->SetTrigger(2);
    simcamera::FailNext("DIG16_read_dig16_reg", 0x80, 1000000);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(FailureOf([&] { camera->TriggerGrab(); }), gRB + 6);
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, std::chrono::milliseconds(5000));
    EXPECT_LT(waited, std::chrono::milliseconds(8000));
}

// An error reply gives gRB + 13 and no reply at all gives gRB + 11. Neither may leave the serial
// line out of step, so the next setting has to go through.
TEST_F(SnapperC4880Test, AnErrorReplyOrSilenceFailsAndTheCameraGoesOn)
{
    StartCamera();
    camera->Initialise();
    Cue("reply E4\\r");
    EXPECT_EQ(FailureOf([&] { grabber->SetControlValue(7, 10); }), gRB + 13);
    Cue("silent 1");
    EXPECT_EQ(FailureOf([&] { grabber->SetControlValue(8, 10); }), gRB + 11);
    grabber->SetControlValue(7, 20);
    // The control's 20 is stored as 51, a fifth of 255.
    EXPECT_EQ(camera->GetGain(), 51);
}

TEST_F(SnapperC4880Test, FirmwareOlderThanTwoPointOneCannotStream)
{
    StartCamera({ "--rom", "2.05" });
    camera->Initialise();
    EXPECT_EQ(FailureOf([&] { camera->InitStream8Bit(); }), gRB + 14);
    // The refusal comes before the board's stream control is touched.
    EXPECT_TRUE(simcamera::Arguments("DIG16_set_data_stream_ctrl").empty());
}

// The rectangle is written back as what will really be streamed, and the sub-array is that
// rectangle on the sensor, 2 lines and 7 columns further in: 9 becomes 11 and 20 becomes 27.
TEST_F(SnapperC4880Test, TheStreamFollowsItsRectangleOnTheSensor)
{
    StartCamera();
    camera->Initialise();
    camera->InitStream16Bit();
    EXPECT_EQ(camera->GetDataMode(), kDataStream16Bit);
    EXPECT_EQ(simcamera::Arguments("DIG16_set_data_stream_ctrl"), (std::vector<std::vector<long>> { { 170 } }));
    EXPECT_EQ(simcamera::Arguments("DIG16_initialize").back(), (std::vector<long> { 0x4001, 10 }));
    Rect area = { 10, 20, 110, 220 };
    camera->SetStreamROI(&area);
    EXPECT_EQ(Sides(area), Sides({ 9, 20, 110, 220 }));
    EXPECT_EQ(Sides(camera->GetSubArray()), Sides({ 11, 27, 112, 227 }));
    grabber->SetControlValue(17, 8);
    camera->SetStreamROI(&area);
    // At binning 8 the offsets grow to 16 lines and 56 columns. The requested area no longer fits,
    // so it becomes all that is left: (494 - 16) / 8 gives 59 whole lines and (656 - 56) / 8 gives
    // 75 columns.
    EXPECT_EQ(Sides(area), Sides({ 0, 0, 59, 75 }));
    EXPECT_EQ(Sides(camera->GetSubArray()), Sides({ 16, 56, 494, 656 }));
}

TEST_F(SnapperC4880Test, TheSettingsRecordDecodesWithStructAndRoundTrips)
{
    StartCamera();
    camera->Initialise();
    grabber->SetControlValue(17, 2);
    grabber->SetControlValue(24, 1);
    grabber->SetControlValue(23, 0);
    Handle record = camera->SaveSettingsToHandle();
    ASSERT_TRUE(record);
    ASSERT_EQ(GetHandleSize(record), 32);
    // The tag and eight big-endian shorts fill 20 bytes, and 12 more make up the 32.
    EXPECT_EQ(Unpacked(record, ">4s8h12x"), "(b'HMC4', 2, 1, 2, 0, 0, 2, 3, 2)\n");
    C4880Camera other(grabber.get(), 2);
    other.RestoreSettingsFromHandle(record);
    EXPECT_EQ(other.GetBinning(), 2);
    EXPECT_EQ(other.GetScanSpeed(), 2);
    EXPECT_EQ(other.GetTrigger(), 2);
    // A binning of 0 or 3 and fields out of range take the defaults; another kind of record changes nothing.
    toolbox::StoreBE16(*record + 4, 0);
    // Offset 6 is the amplifier gain, which falls back to 1, and offset 16 the contrast mode,
    // which falls back to 3.
    toolbox::StoreBE16(*record + 6, 9);
    toolbox::StoreBE16(*record + 16, 0);
    other.RestoreSettingsFromHandle(record);
    EXPECT_EQ(other.GetBinning(), 1);
    EXPECT_EQ(other.GetAmpGain(), 1);
    EXPECT_EQ(other.GetContrastMode(), 3);
    // A valid binning of 4 goes in along with the wrong tag, so a record accepted by mistake would
    // show up as 4 and not 1.
    toolbox::StoreBE16(*record + 4, 4);
    toolbox::StoreBE32(*record, 'HMC5');
    other.RestoreSettingsFromHandle(record);
    EXPECT_EQ(other.GetBinning(), 1);
    DisposeHandle(record);
    EXPECT_EQ(FailureOf([&] { other.RestoreSettingsFromHandle(nullptr); }), -108);
}

} // namespace
