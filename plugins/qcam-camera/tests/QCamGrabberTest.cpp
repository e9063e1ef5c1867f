/*
 * Drives the grabber against a simulated camera library, whose cameras, faults and call counts the
 * tests set and read. The fixture resets the simulation, opens the resources the messages come
 * from and puts its own session log in place, so a test sees only its own calls and lines. Most
 * checks go through the public calls of the grabber: a control is set or a frame captured, and
 * then the camera's parameters, the image or the log are looked at. TestQCam shortens the waits
 * and opens up a few inner fields.
 */
#include "CQImagingModule.h"
#include "MQCamFrameGrabber.h"
#include "app/CSessionLog.h"
#include "app/CTimeStampMsg.h"
#include "cameras/SimulatedSensor.h"
#include "foundation/CRect.h"
#include "foundation/CStringTable.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "shared/cameras/tests/CameraTestSupport.h"
#include "support/FailureOf.h"
#include "support/NumpyScript.h"
#include "toolbox/base/PixelComponents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

using quorvex_test::ArrayOf;
using quorvex_test::FailureOf;
using quorvex_test::HaveNumpy;
using quorvex_test::NumpyOutput;
using simcamera::QCamModel;

// Control numbers as SetControlValue and GetControlValue take them. GetListOfControls returns sets
// of the same numbers.
enum : long { kExposure = 6, kGain = 7, kOffset = 8, kBitShift = 9, kRedGain = 14, kBinning = 17 };
enum : long { kWhiteBalance = 23, kOutputFormat = 24, kTrigger = 25, kIntensifierGain = 26 };
// A library error is raised as kResourceBase plus its code, so the unplugged camera, code 5, fails
// with 15905. kAssertionFailure has no base added.
constexpr long kAssertionFailure = 1037, kResourceBase = 15900;

// The grabber with its inner state in view and short waits.
class TestQCam : public MQCamFrameGrabber {
public:
    // Set once the base is built and before a camera is opened. A frame that never comes is tried
    // four times, so the margin is waited out four times over.
    TestQCam()
    {
        timeOutMargin = std::chrono::milliseconds(100);
        retryPause = std::chrono::milliseconds(1);
    }
    using MQCamFrameGrabber::Param;
    const QCam_Settings& Settings() const { return settings; }
    // Writes the field directly, so a test can use a shift without a camera format that offers the
    // control.
    void SetShift(long shift) { bitShift = SInt32(shift); }
    double Gain(int channel) const { return channel == 0 ? redGain : channel == 1 ? greenGain : blueGain; }
    bool SoftwareTriggered() const { return softwareTrigger; }
};

// A camera reported as Bayer colour, whose one format bit is that of 8-bit Bayer.
QCamModel Bayer()
{
    QCamModel model;
    model.sensorKind = 1;
    model.type = 7;
    return model;
}

// With no table of binnings the grabber takes this camera as binning vertically only, and adds up
// the columns itself.
QCamModel VerticalOnly()
{
    QCamModel model;
    model.binning = 4;
    model.binnings = {};
    return model;
}

class QCamGrabberTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        simcamera::Reset();
        resources = camera_test::OpenBundleResources(BUNDLE_RESOURCES);
        ASSERT_NE(resources, 0);
        // Error numbers are counted from gRB, so it must hold the base before a grabber is made.
        gRB = kResourceBase;
        savedLog = gSessionLog;
        // Keeps the lines of a test in its own log, which starts empty.
        gSessionLog = &log;
    }
    void TearDown() override
    {
        // The fixture's log ends with the fixture, so the global pointer must leave it first.
        gSessionLog = savedLog;
        CloseResFile(resources);
        simcamera::Reset();
    }

    // The texts of the session log's messages at a level.
    std::vector<std::string> Lines(short level) const { return camera_test::LogLines(log, level); }

    ResFileRefNum resources = 0;
    CSessionLog log;
    CSessionLog* savedLog = nullptr;
};

// Tries versions on both sides of the limit: 165 itself is still refused and 166 is the first to
// pass.
TEST_F(QCamGrabberTest, OnlyALibraryNewerThan165Loads)
{
    const struct {
        long version;
        long failure;
    } cases[] = { { 165, kQCamLibraryTooOld }, { 100, kQCamLibraryTooOld }, { 166, 0 }, { 200, 0 } };
    for (const auto& c : cases) {
        simcamera::SetLibraryVersion(c.version);
        // A grabber that was built is destroyed within the lambda. One whose constructor failed
        // has no destructor call, so the constructor must have released the driver itself; the
        // counts below cover both ways.
        EXPECT_EQ(FailureOf([] { TestQCam grabber; }), c.failure) << c.version;
        // A grabber that failed released the driver: the cameras are listed again by the next.
        EXPECT_EQ(simcamera::CallCount("QCam_ReleaseDriver"), simcamera::CallCount("QCam_LoadDriver")) << c.version;
    }
}

TEST_F(QCamGrabberTest, EachCameraIsAnInputOpenedWhenChosen)
{
    simcamera::SetQCamCameras({ QCamModel(), Bayer() });
    TestQCam grabber;
    CStringTable inputs;
    unsigned long enabled = 0;
    grabber.GetInputList(&inputs, &enabled);
    ASSERT_EQ(inputs.GetNumItems(), 2);
    EXPECT_EQ(*inputs.NthItem(2), CBetterString("QImaging camera 2"));
    EXPECT_EQ(enabled, 0xFFFFFFFFul);
    EXPECT_EQ(grabber.GetInput(), 0);
    EXPECT_EQ(grabber.GetBestDepth(), 136);
    // With no camera open there are no settings to save, which is told by a null handle and not by
    // a failure.
    EXPECT_EQ(grabber.SaveSettingsToHandle(), nullptr);
    EXPECT_TRUE(grabber.GetListOfControls(false).empty());

    // Below 1 opens the first camera: monochrome, 8-bit, software triggered, its whole sensor.
    grabber.SetInput(-3);
    EXPECT_EQ(grabber.GetInput(), 1);
    // One bit for each format: 29 is binary 11101, so the second bit is clear. The Bayer camera
    // below has just that bit, 2.
    EXPECT_EQ(grabber.GetSupportedFormats(), 29ul);
    EXPECT_EQ(grabber.GetCameraFormat(), kQCamFormatMono8);
    EXPECT_EQ(grabber.GetUserFormat(), kQCamUser8Bit);
    EXPECT_EQ(grabber.GetCameraTrigger(), kQCamTriggerSoftware);
    EXPECT_TRUE(grabber.SoftwareTriggered());
    EXPECT_EQ(grabber.GetBestDepth(), 140);
    // The camera's own exposure of 10 ms, not the grabber's initial 1 ms.
    EXPECT_EQ(grabber.GetControlValue(kExposure), 10);
    Rect frame;
    grabber.GetFrameRect(&frame);
    EXPECT_EQ(frame.right, 1392);
    EXPECT_EQ(frame.bottom, 1040);
    // The count is kept to show that choosing the camera already open does not open it again.
    const long opened = simcamera::CallCount("QCam_OpenCamera");
    grabber.SetInput(1);
    EXPECT_EQ(simcamera::CallCount("QCam_OpenCamera"), opened);
    // Above the count opens the last: a Bayer camera in 8-bit Bayer, colour at binning 1.
    grabber.SetInput(9);
    EXPECT_EQ(grabber.GetInput(), 2);
    // The one close is that of the first camera, given up for the second.
    EXPECT_EQ(simcamera::CallCount("QCam_CloseCamera"), 1);
    EXPECT_EQ(grabber.GetSupportedFormats(), 2ul);
    EXPECT_EQ(grabber.GetCameraFormat(), kQCamFormatBayer8);
    EXPECT_TRUE(grabber.IsColour());
    EXPECT_EQ(grabber.GetBestDepth(), 32);
    // The camera's information line went to the log.
    const std::vector<std::string> info = Lines(1024);
    // Two lines for two openings; choosing input 1 a second time added none.
    ASSERT_EQ(info.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the line.
    EXPECT_EQ(
        info[0].rfind("QImaging camera: 2 megapixel camera, sensor interline CCD, 1.4 megapixels (monochrome)", 0), 0u)
        << info[0];
    EXPECT_NE(info[1].find("(Bayer colour), serial number 4712, hardware 3, firmware 12; QCam library 2.0.7."),
        std::string::npos)
        << info[1];

    // No camera found: one input that says so, and choosing does nothing.
    simcamera::SetQCamCameras({});
    TestQCam none;
    CStringTable noInputs;
    none.GetInputList(&noInputs, &enabled);
    ASSERT_EQ(noInputs.GetNumItems(), 1);
    EXPECT_EQ(*noInputs.NthItem(1), CBetterString("No QImaging camera found"));
    none.SetInput(1);
    EXPECT_EQ(none.GetInput(), 0);
}

TEST_F(QCamGrabberTest, AFailedOpeningLeavesNoCameraOpen)
{
    TestQCam grabber;
    // The reading of defaults comes after the camera was opened, so the failure strikes with a
    // handle in hand that must be given back.
    simcamera::FailNext("QCam_ReadDefaultSettings", kQCamBadSettings);
    EXPECT_EQ(FailureOf([&] { grabber.SetInput(1); }), kResourceBase + kQCamBadSettings);
    EXPECT_EQ(grabber.GetInput(), 0);
    EXPECT_EQ(simcamera::CallCount("QCam_CloseCamera"), 1);
    // The failure was set for one call, so a second try goes through, which it could not if the
    // first had left the grabber half open.
    grabber.SetInput(1);
    EXPECT_EQ(grabber.GetInput(), 1);
}

// Chosen as the current grabber with no camera open, the grabber opens the first camera before it takes over the
// preview; a camera already open stays, and one that cannot be opened is named in the log, the grabber chosen
// without a camera.
TEST_F(QCamGrabberTest, ChosenWithNoCameraOpenItOpensTheFirst)
{
    simcamera::SetQCamCameras({ QCamModel(), Bayer() });
    short lockCount = 0;
    bool previewWasRunning = false;
    TestQCam grabber;
    grabber.Select(false, &lockCount, &previewWasRunning);
    EXPECT_EQ(grabber.GetInput(), 0) << "leaving the grabber opens nothing";
    grabber.Select(true, &lockCount, &previewWasRunning);
    EXPECT_TRUE(grabber.IsSelected());
    EXPECT_EQ(grabber.GetInput(), 1);
    Rect frame;
    grabber.GetFrameRect(&frame);
    EXPECT_EQ(frame.right, 1392);
    EXPECT_EQ(frame.bottom, 1040);
    grabber.SetInput(2);
    // Leaving and coming back keeps camera 2; opening the first is meant only for a grabber with
    // no camera.
    grabber.Select(false, &lockCount, &previewWasRunning);
    grabber.Select(true, &lockCount, &previewWasRunning);
    EXPECT_EQ(grabber.GetInput(), 2) << "the camera chosen stays";

    TestQCam unplugged;
    simcamera::FailNext("QCam_OpenCamera", kQCamUnplugged);
    // Choosing does not raise the failure: it goes to the log and the grabber is selected all the
    // same.
    unplugged.Select(true, &lockCount, &previewWasRunning);
    EXPECT_TRUE(unplugged.IsSelected());
    EXPECT_EQ(unplugged.GetInput(), 0);
    EXPECT_EQ(Lines(512),
        std::vector<std::string>(
            { "The first QImaging camera could not be opened (error 15905). The camera was disconnected." }));

    simcamera::SetQCamCameras({});
    TestQCam none;
    // With an empty list no opening may even be tried, so the count must stand still.
    const long opened = simcamera::CallCount("QCam_OpenCamera");
    none.Select(true, &lockCount, &previewWasRunning);
    EXPECT_EQ(none.GetInput(), 0);
    EXPECT_EQ(simcamera::CallCount("QCam_OpenCamera"), opened);
    // Still the one line from the unplugged camera: finding no camera is not logged as a failed
    // opening.
    EXPECT_EQ(Lines(512).size(), 1u);
}

// The format is settled at the capture, from the image given and the output format chosen. A
// 12-bit deep image gives 16-bit mono, a 32-bit image with the colour filter gives XRGB32, and an
// 8-bit grey one gives 8-bit mono.
TEST_F(QCamGrabberTest, TheCaptureTargetChoosesTheCameraFormat)
{
    TestQCam grabber;
    grabber.SetInput(1);
    CRect whole(1392, 1040);
    CDeepGrayGWorld deep(&whole, 12, nullptr, 0);
    // Null rectangles stand for the whole frame and the whole image.
    grabber.CaptureFrame(&deep, nullptr, nullptr);
    EXPECT_EQ(grabber.GetCameraFormat(), kQCamFormatMono16);
    grabber.SetControlValue(kOutputFormat, 3);
    EXPECT_EQ(grabber.GetUserFormat(), kQCamUserColourFilter);
    CGWorld colour(&whole, 32, nullptr, 0);
    grabber.CaptureFrame(&colour, nullptr, nullptr);
    EXPECT_EQ(grabber.GetCameraFormat(), kQCamFormatXRGB32);
    grabber.SetControlValue(kOutputFormat, 1);
    CGWorld grey(&whole, 136, nullptr, 0);
    grabber.CaptureFrame(&grey, nullptr, nullptr);
    EXPECT_EQ(grabber.GetCameraFormat(), kQCamFormatMono8);
}

TEST_F(QCamGrabberTest, BinningStepsThroughTheCamerasTable)
{
    TestQCam grabber;
    grabber.SetInput(1);
    EXPECT_EQ(grabber.GetBinningMode(), MQCamFrameGrabber::kBinBoth);
    EXPECT_EQ(grabber.GetMaxBinning(), 8ul);
    grabber.SetControlValue(kBinning, 2);
    EXPECT_EQ(grabber.GetCameraBinning(), 2ul);
    Rect frame;
    grabber.GetFrameRect(&frame);
    // The frame is counted in binned pixels: 1392 / 2 = 696 and 1040 / 2 = 520.
    EXPECT_EQ(frame.right, 696);
    EXPECT_EQ(frame.bottom, 520);
    // Table 1, 2, 4, 8 at 2: 3 moves one step up, 1 is in the table.
    long wanted = 3;
    // False says the value was not in the table; wanted is changed in place to the entry to use
    // instead.
    EXPECT_FALSE(grabber.LookUpSparseTableEntry(kQCamParamBinning, wanted));
    EXPECT_EQ(wanted, 4);
    // Stepping from 2, the request for 3 lands on 4, so a control moved by one does not stick
    // between entries.
    grabber.SetControlValue(kBinning, 3);
    EXPECT_EQ(grabber.GetCameraBinning(), 4ul);
    grabber.SetControlValue(kBinning, 1);
    EXPECT_EQ(grabber.GetCameraBinning(), 1ul);
    // A saved factor of 0 (from a camera without binning) is taken as 1, the camera's largest above.
    grabber.SetCameraBinning(0);
    EXPECT_EQ(grabber.GetCameraBinning(), 1ul);
    grabber.SetCameraBinning(50);
    EXPECT_EQ(grabber.GetCameraBinning(), 8ul);
}

TEST_F(QCamGrabberTest, AVerticallyBinningCameraIsAskedForWiderRows)
{
    QCamModel narrow = VerticalOnly();
    narrow.width = 150;
    simcamera::SetQCamCameras({ VerticalOnly(), narrow });
    TestQCam grabber;
    grabber.SetInput(1);
    EXPECT_EQ(grabber.GetBinningMode(), MQCamFrameGrabber::kBinVertical);
    grabber.SetControlValue(kBinning, 2);
    // The rectangle is in binned pixels. Columns are doubled for the camera, 10 to 20 and 110 to
    // 220, as the grabber bins them itself; rows 0 to 50 stay, as the camera bins those.
    const CRect region = grabber.ProgramSubArray(CRect(10, 0, 110, 50), 2);
    EXPECT_EQ(grabber.Param(kQCamParamRoiX), 20u);
    EXPECT_EQ(grabber.Param(kQCamParamRoiWidth), 200u);
    EXPECT_TRUE(region.Equal(CRect(20, 0, 220, 50)));
    // The region asked for is kept beside the widened one, in the caller's own terms.
    EXPECT_TRUE(grabber.GetRequestedRegion().Equal(CRect(10, 0, 110, 50)));
    Rect frame;
    grabber.GetFrameRect(&frame);
    EXPECT_EQ(frame.right, 696);
    EXPECT_EQ(frame.bottom, 520);
    // A narrower sensor limits the width.
    grabber.SetInput(2);
    grabber.SetControlValue(kBinning, 2);
    grabber.ProgramSubArray(CRect(10, 0, 110, 50), 2);
    EXPECT_EQ(grabber.Param(kQCamParamRoiX), 20u);
    // Only 150 - 20 = 130 columns are left from column 20 on, so the 200 asked for are cut to
    // that.
    EXPECT_EQ(grabber.Param(kQCamParamRoiWidth), 130u);
}

TEST_F(QCamGrabberTest, GainAndOffsetArePercentagesOfTheWayFromTheDefault)
{
    TestQCam grabber;
    grabber.SetInput(1);
    // The gain runs from 0 through its default 1000 to 4000.
    const struct {
        double percent;
        std::uint32_t value;
    } cases[] = { { 50, 2500 }, { -50, 500 }, { 0, 1000 }, { 100, 4000 }, { -100, 0 }, { 250, 4000 } };
    // Each side of the default has its own scale: 50 gives 1000 + 0.5 * 3000 = 2500, while -50
    // gives 1000 - 0.5 * 1000 = 500. Past 100 the value stays at 4000.
    for (const auto& c : cases) {
        grabber.SetControlValue(kGain, c.percent);
        EXPECT_EQ(grabber.Param(kQCamParamNormalizedGain), c.value) << c.percent;
    }
    grabber.SetControlValue(kGain, 50);
    // Reading goes the same way back: (2500 - 1000) / 3000 is 50 percent.
    EXPECT_DOUBLE_EQ(grabber.GetControlValue(kGain), 50);
    // The offset has its default at its least: 25 percent of 0..4095.
    grabber.SetControlValue(kOffset, 25);
    // 0.25 * 4095 = 1023.75, cut down to a whole number.
    EXPECT_EQ(grabber.Param(kQCamParamOffset), 1023u);
    grabber.SetControlValue(kOffset, -20);
    // There is no way down from a default that is already the least, so a negative percentage
    // stays at 0.
    EXPECT_EQ(grabber.Param(kQCamParamOffset), 0u);
}

TEST_F(QCamGrabberTest, ControlsFollowTheCameraAndItsFormat)
{
    simcamera::SetQCamCameras({ QCamModel(), Bayer() });
    TestQCam grabber;
    grabber.SetInput(1);
    EXPECT_EQ(grabber.GetListOfControls(false), (std::set<long> { 6, 7, 8, 9, 10, 17, 24, 25 }));
    grabber.SetInput(2);
    // Colour brings the three colour gains and the white balance, 14 to 16 and 23, in place of 9,
    // 10 and the output format. Passing true takes out the white balance alone.
    EXPECT_EQ(grabber.GetListOfControls(false), (std::set<long> { 6, 7, 8, 14, 15, 16, 17, 23, 25 }));
    EXPECT_EQ(grabber.GetListOfControls(true), (std::set<long> { 6, 7, 8, 14, 15, 16, 17, 25 }));
    // Binned, the Bayer camera gives grey and offers its output format.
    grabber.SetControlValue(kBinning, 2);
    EXPECT_FALSE(grabber.IsColour());
    EXPECT_EQ(grabber.GetListOfControls(false), (std::set<long> { 6, 7, 8, 9, 10, 17, 24, 25 }));
    grabber.SetControlValue(kRedGain, 50);
    // A colour gain of 50 is 50 percent above 1. The control takes it even now, while binning
    // keeps it off the list.
    EXPECT_DOUBLE_EQ(grabber.Gain(0), 1.5);
    EXPECT_DOUBLE_EQ(grabber.GetControlValue(kRedGain), 50);
    // Trigger items: 2 is software, 3 to 6 the external kinds; free running is asked for as software.
    grabber.SetControlValue(kTrigger, 4);
    // The external items lie two above the camera's own numbers, so item 4 is trigger 2.
    EXPECT_EQ(grabber.GetCameraTrigger(), 2u);
    EXPECT_EQ(grabber.GetControlValue(kTrigger), 4);
    grabber.SetControlValue(kTrigger, 2);
    EXPECT_EQ(grabber.GetCameraTrigger(), kQCamTriggerSoftware);
    grabber.SetCameraTrigger(kQCamTriggerFreerun);
    EXPECT_EQ(grabber.GetCameraTrigger(), kQCamTriggerSoftware);
    // The choice is kept apart from what the camera is told: the camera hears software, the
    // control still shows free running.
    EXPECT_EQ(grabber.GetControlValue(kTrigger), 1);
}

// Runs one small capture through the ways it can fail: no frame, an error from the library, an
// abort and an unplugged camera. The same grabber serves throughout, so each part also shows that
// the one before left it usable.
TEST_F(QCamGrabberTest, AFrameThatNeverComesIsTriedFourTimes)
{
    TestQCam grabber;
    grabber.SetInput(1);
    // A small area, so that a frame that comes is never late on a loaded machine.
    CRect whole(64, 48);
    CGWorld grey(&whole, 136, nullptr, 0);
    // The frame is queued without an error and never completes, so only the time limit ends the
    // wait.
    simcamera::SetHang("QCam_QueueFrame", true);
    // Counts messages of every level, so a line logged at another level would show as well.
    const long before = log.CountMessages();
    EXPECT_EQ(FailureOf([&] { grabber.CaptureFrame(&grey, &whole, &whole); }), kQCamFrameTimedOut);
    EXPECT_EQ(simcamera::CallCount("QCam_QueueFrame"), 4);
    const std::vector<std::string> lines = Lines(512);
    // Three tries are followed by another and log so; the fourth logs that the frame was given up.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(log.CountMessages() - before, 4);
    for (int attempt = 1; attempt <= 3; ++attempt)
        EXPECT_EQ(lines[attempt - 1],
            "The camera did not deliver frame attempt " + std::to_string(attempt) + " (error 0); trying again.");
    EXPECT_EQ(lines[3], "The camera did not deliver the frame; the acquisition was given up.");

    // An error from the library is tried again the same way, then raised as the library's.
    simcamera::Reset();
    // Four failures use up the four tries. Below, with three, the last try succeeds and nothing is
    // raised.
    simcamera::FailNext("QCam_QueueFrame", kQCamBusy, 4);
    EXPECT_EQ(FailureOf([&] { grabber.CaptureFrame(&grey, &whole, &whole); }), kResourceBase + kQCamBusy);
    EXPECT_EQ(simcamera::CallCount("QCam_QueueFrame"), 4);
    simcamera::Reset();
    simcamera::FailNext("QCam_QueueFrame", kQCamBusy, 3);
    EXPECT_EQ(FailureOf([&] { grabber.CaptureFrame(&grey, &whole, &whole); }), 0);

    // An abort from another thread is not tried again.
    simcamera::Reset();
    simcamera::SetHang("QCam_QueueFrame", true);
    // The capture waits in this thread, so the abort has to come from a second one, with the
    // camera hanging to give it time.
    camera_test::OnceThread aborter([&] { grabber.Abort(); });
    aborter.Start();
    EXPECT_EQ(FailureOf([&] { grabber.CaptureFrame(&grey, &whole, &whole); }), kResourceBase + kQCamAborted);
    EXPECT_EQ(simcamera::CallCount("QCam_QueueFrame"), 1);
    // Gives the aborting thread turns until it has ended, so that it no longer uses the grabber in
    // the parts that follow; 100 turns bound the wait.
    for (int turn = 0; turn < 100 && aborter.GetThreadID() != kNoThreadID; ++turn)
        CThread::Yield(0);

    // A camera unplugged between frames fails the next, and works again once it is back.
    simcamera::Reset();
    simcamera::SetUnplugged(true);
    EXPECT_EQ(FailureOf([&] { grabber.CaptureFrame(&grey, &whole, &whole); }), kResourceBase + kQCamUnplugged);
    simcamera::SetUnplugged(false);
    EXPECT_EQ(FailureOf([&] { grabber.CaptureFrame(&grey, &whole, &whole); }), 0);
}

// Tries the size check on both ways a frame is handled, the Bayer conversion and the grey copy, as
// each reads the camera's buffer.
TEST_F(QCamGrabberTest, AFrameOfAnotherSizeFailsWithoutReadingPastIt)
{
    simcamera::SetQCamCameras({ QCamModel(), Bayer() });
    TestQCam grabber;
    grabber.SetInput(2);
    CRect whole(200, 100);
    CGWorld colour(&whole, 32, nullptr, 0);
    simcamera::SetOversizedFrame(true);
    EXPECT_EQ(FailureOf([&] { grabber.CaptureFrame(&colour, &whole, &whole); }), kAssertionFailure);
    grabber.SetInput(1);
    CGWorld grey(&whole, 136, nullptr, 0);
    EXPECT_EQ(FailureOf([&] { grabber.CaptureFrame(&grey, &whole, &whole); }), kAssertionFailure);
    // The same grabber must take a frame of the right size afterwards.
    simcamera::SetOversizedFrame(false);
    EXPECT_EQ(FailureOf([&] { grabber.CaptureFrame(&grey, &whole, &whole); }), 0);
}

// 8-bit values shifted and stored inverted, white at 0.
TEST_F(QCamGrabberTest, EightBitCopiesShiftAndInvert)
{
    TestQCam grabber;
    grabber.SetInput(1);
    CRect one(1, 1);
    // A positive shift goes left here: 100 by 2 is 400, limited to 255 and stored as 255 - 255 =
    // 0. By -2 it is 25, stored as 230, and by 1 it is 200, stored as 55.
    const struct {
        long shift;
        std::uint8_t value;
        std::uint8_t stored;
    } cases[] = { { 2, 100, 0 }, { -2, 100, 230 }, { 0, 0, 255 }, { 1, 100, 55 } };
    for (const auto& c : cases) {
        // A one-pixel frame made by hand, without the camera, so the stored byte follows from this
        // sample alone. The sample must outlive the frame, which only points to it.
        std::uint8_t sample = c.value;
        QCam_Frame frame = {};
        frame.pBuffer = &sample;
        frame.bufferSize = 1;
        frame.width = frame.height = 1;
        CGWorld image(&one, 136, nullptr, 0);
        grabber.SetShift(c.shift);
        grabber.CopyMono8ToGWorld(frame, image);
        CGWLocker lock(image, false);
        EXPECT_EQ(*reinterpret_cast<const std::uint8_t*>(image.GetBaseAddress()), c.stored) << c.shift;
    }
}

// Software binning at factor 3 sums three neighbouring samples of each row, as numpy does.
TEST_F(QCamGrabberTest, SoftwareBinningSumsRunsOfTheRow)
{
    if (!HaveNumpy())
        GTEST_SKIP() << "python3-numpy is not installed";
    simcamera::SetQCamCameras({ VerticalOnly() });
    // The script computes the exact sensor levels, so the pattern must come without noise.
    simcamera::SetNoise(false);
    TestQCam grabber;
    grabber.SetInput(1);
    // Three is no power of two, and without a table of binnings the grabber can take it as it is.
    grabber.SetControlValue(kBinning, 3);
    // In binned pixels, 100 by 40. Its columns begin at sensor column 7 * 3 = 21.
    CRect area(7, 5, 107, 45);
    CRect whole(100, 40);
    CDeepGrayGWorld deep(&whole, 12, nullptr, 0);
    grabber.CaptureFrame(&deep, &area, &whole);
    CGWorld grey(&whole, 136, nullptr, 0);
    grabber.CaptureFrame(&grey, &area, &whole);
    // u holds the 300 sensor columns from 21 on, and the reshape to 40 by 100 by 3 adds them in
    // threes. v counts binned rows from 5, as the camera has already joined those. Sums are
    // limited to 4095 or 255, and the 8-bit ones are inverted as the grey image stores them.
    const std::string script = R"(
u = np.arange(21, 21 + 300)[None, :].astype(np.int64)
v = np.arange(5, 45)[:, None].astype(np.int64)
def level(bits):
    return np.minimum(16383, (((u * 3 + v * 5) & 255) * 32 + 1024) * 10 * 10000 // 1000000) >> (14 - bits)
deep16 = np.minimum(4095, level(12).reshape(40, 100, 3).sum(axis=2))
grey8 = 255 - np.minimum(255, level(8).reshape(40, 100, 3).sum(axis=2))
print((deep16.ravel() == d).all(), (grey8.ravel() == g).all())
)";
    std::vector<UInt8> greys;
    {
        CGWLocker lock(grey, false);
        for (long row = 0; row < 40; ++row) {
            // Takes 100 bytes from each row and leaves out what may pad it, so that numpy gets the
            // pixels without gaps.
            const auto* start = reinterpret_cast<const UInt8*>(grey.GetBaseAddress()) + row * grey.GetRowBytes();
            greys.insert(greys.end(), start, start + 100);
        }
    }
    EXPECT_EQ(
        NumpyOutput(script, { ArrayOf("d", "uint16", camera_test::DeepValues(deep)), ArrayOf("g", "uint8", greys) }),
        "True True\n");
}

// White balance takes the strongest colour's mean as the reference; a tie goes to blue.
TEST_F(QCamGrabberTest, WhiteBalanceRaisesTheWeakerColours)
{
    // Takes the camera out of the test: a capture fills the image with one colour, so the means
    // are known beforehand.
    class Painted : public TestQCam {
    public:
        void CaptureFrame(CGWorld* image, Rect*, Rect*) override
        {
            CGWLocker lock(*image, false);
            Rect bounds;
            image->GetSize(&bounds);
            for (long row = 0; row < bounds.bottom - bounds.top; ++row) {
                auto* pixels = reinterpret_cast<UInt32*>(image->GetBaseAddress() + row * image->GetRowBytes());
                for (long column = 0; column < bounds.right - bounds.left; ++column)
                    pixels[column] = toolbox::Pixel32(colour[0], colour[1], colour[2]);
            }
        }
        UInt32 colour[3] = {};
    };
    // Gains are the reference mean over each colour's mean: 100 / 50 = 2 and 100 / 25 = 4. In the
    // tie blue's 50 is the reference, so red and green get 50 / 100 = 0.5. A mean of 0 cannot be
    // divided by; that case fails and leaves the gains at 1.
    const struct {
        UInt32 means[3];
        double gains[3];
        long failure;
    } cases[] = {
        { { 100, 50, 25 }, { 1, 2, 4 }, 0 },
        { { 100, 100, 50 }, { 0.5, 0.5, 1 }, 0 },
        { { 100, 0, 50 }, { 1, 1, 1 }, kResourceBase + 91 },
    };
    for (const auto& c : cases) {
        Painted grabber;
        grabber.SetInput(1);
        // Must come before the control is set, as setting it takes the picture at once.
        std::copy(c.means, c.means + 3, grabber.colour);
        EXPECT_EQ(FailureOf([&] { grabber.SetControlValue(kWhiteBalance, 1); }), c.failure);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_DOUBLE_EQ(grabber.Gain(channel), c.gains[channel]) << c.means[0] << " " << channel;
    }
}

// Saves one grabber's settings, checks their bytes, and restores them to a second grabber, to a
// camera lacking the format, and from blocks that must be refused.
TEST_F(QCamGrabberTest, SettingsTravelInTheMachinesOrder)
{
    QCamModel intensified;
    intensified.type = kQCamTypeIntensified;
    intensified.intensifier = true;
    simcamera::SetQCamCameras({ intensified, Bayer() });
    TestQCam grabber;
    grabber.SetInput(1);
    grabber.SetControlValue(kExposure, 250);
    grabber.SetControlValue(kGain, -20);
    grabber.SetControlValue(kOffset, 20);
    grabber.SetControlValue(kBinning, 2);
    grabber.SetControlValue(kRedGain, 50);
    grabber.SetControlValue(kOutputFormat, 2);
    grabber.SetControlValue(kTrigger, 3);
    grabber.SetControlValue(kIntensifierGain, 700);
    grabber.SetControlValue(10, 12);
    Handle settings = grabber.SaveSettingsToHandle();
    // Six 32-bit words, three doubles, ten bytes of smaller fields, one double and 56 bytes of
    // zero make 24 + 24 + 10 + 8 + 56 = 122, with no padding between them.
    ASSERT_EQ(GetHandleSize(settings), 122);
    std::vector<UInt8> bytes(*settings, *settings + 122);
    if (HaveNumpy()) {
        // The leading < reads the fields as little-endian and unpadded, so this check holds for a
        // machine of that order. Red gain 50 is stored as the factor 1.5, and trigger item 3 as 1.
        EXPECT_EQ(NumpyOutput("import struct\n"
                              "f = struct.unpack('<IIiIII3dIHId56s', bytes(h))\n"
                              "print(f[0] == 0x5143616D, f[1:6], f[6:9], f[9:12], f[12], f[13] == bytes(56))\n",
                      { ArrayOf("h", "uint8", bytes) }),
            "True (250, 12, 0, 20, 2) (1.5, 1.0, 1.0) (16, 0, 1) 700.0 True\n");
    }
    TestQCam other;
    other.SetInput(1);
    other.RestoreSettingsFromHandle(settings);
    EXPECT_EQ(other.GetControlValue(kExposure), 250);
    EXPECT_EQ(other.GetControlValue(kBinning), 2);
    EXPECT_EQ(other.GetUserFormat(), kQCamUser16Bit);
    EXPECT_EQ(other.GetCameraTrigger(), 1u);
    EXPECT_EQ(other.GetControlValue(kIntensifierGain), 700);
    EXPECT_DOUBLE_EQ(other.Gain(0), 1.5);
    // On a Bayer camera the 16-bit user format is no format of its mask: unchanged.
    TestQCam bayer;
    bayer.SetInput(2);
    bayer.RestoreSettingsFromHandle(settings);
    // One field that does not fit is passed over by itself; the exposure from the same block is
    // still taken.
    EXPECT_EQ(bayer.GetUserFormat(), kQCamUser8Bit);
    EXPECT_EQ(bayer.GetControlValue(kExposure), 250);
    // Another magic, or another size, changes nothing.
    TestQCam untouched;
    untouched.SetInput(1);
    SInt32 magic = 'JC14';
    std::memcpy(*settings, &magic, 4);
    untouched.RestoreSettingsFromHandle(settings);
    EXPECT_EQ(untouched.GetControlValue(kExposure), 10);
    // The right magic is put back first, so that the next refusal can only come from the size.
    magic = kQCamSettingsMagic;
    std::memcpy(*settings, &magic, 4);
    SetHandleSize(settings, 100);
    untouched.RestoreSettingsFromHandle(settings);
    EXPECT_EQ(untouched.GetControlValue(kExposure), 10);
    DisposeHandle(settings);
    // A null handle is a failure, unlike a block of the wrong kind, which is passed over in
    // silence.
    EXPECT_EQ(FailureOf([&] { untouched.RestoreSettingsFromHandle(nullptr); }), -108);
}

} // namespace
