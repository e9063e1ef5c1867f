// The DIG-16 grabber over the simulated board: direct and buffered grabs with the look-up table they need, deep
// grabs, the region cache, the waits and their attempts, an abort from another thread, and a stream into layers.

#include "SnapperFixture.h"
#include "SnapperGlue.h"

#include "documents/CBenchMainDocument.h"
#include "foundation/CStringTable.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "shared/cameras/tests/CameraTestSupport.h"
#include "support/BroadcastWatcher.h"
#include "support/ExternalTools.h"
#include "support/PrefFileRecords.h"
#include "toolbox/base/PixelComponents.h"

#include <algorithm>
#include <chrono>
#include <sstream>

namespace {

using camera_test::OnceThread;
using snapper_test::FailureOf;
using snapper_test::SnapperFixture;
using snapper_test::TestGrabber;

// Exercises the DIG-16 grabber from selecting an input to the finished pixels, with the board
// library simulated. A test calls StartGrabber, which selects the plain model and starts the
// capture; Grab then copies a fixed part of the board's frame into an image, and the pixels are
// compared with Raw, which works out the same sample independently. Failures, hangs and busy times
// are set in the simulated library, whose call counts and arguments show what the grabber asked of
// it. TearDown finishes the capture before the grabber is released, so tests that finish it
// themselves mostly start it again.
enum : long { kPlainModel = 7 };
// A part of the board's 1024 x 1024 frame, placed over a whole 256 x 128 image.
const Rect kSource = { 10, 20, 138, 276 };
// Sides run top, left, bottom, right, so image pixel (u, v) comes from board pixel (20 + u, 10 +
// v), the offset the tests below add.
const Rect kImage = { 0, 0, 128, 256 };

// The camera's 12-bit value at a board pixel (the sensor's 14 bits, noise off).
std::uint32_t Raw(long u, long v)
{
    // Dropping the two lowest bits takes 14 bits to 12: 16383 becomes 4095.
    return simcamera::Sample(u, v, simcamera::kGrey, 1, 100000, false) >> 2;
}

// A plain model that streams, as the Hamamatsu models do: its stream's area is the board's region.
class StreamCamera : public CDIG16Camera {
public:
    // It shares the plain model's id, so a search by id would find the built-in model first;
    // AddCamera selects it by its place at the end of the list.
    explicit StreamCamera(CSnapperDIG16FrameGrabber* grabber)
        : CDIG16Camera(grabber, kPlainModel, 7)
    {
    }
    bool SupportsDatastream() override { return true; }
    void InitStream8Bit() override
    {
        // The stream mode is set after the ordinary set-up, so it stands whatever that leaves in
        // dataMode.
        Init8Bit();
        dataMode = kDataStream8Bit;
    }
    void InitStream16Bit() override
    {
        Init16Bit();
        dataMode = kDataStream16Bit;
    }
    void SetStreamROI(Rect* rect) override
    {
        ASLROI roi;
        RectToASLROI(*rect, roi);
        grabber->SetROI(roi);
    }
};

class SnapperGrabberTest : public SnapperFixture {
protected:
    void StartGrabber(simcamera::SnapperBoardModel board = {})
    {
        StartModule({ board });
        grabber = MakeGrabber();
        const auto& cameras = grabber->GetCameras();
        for (std::size_t i = 0; i < cameras.size(); ++i)
            if (cameras[i]->GetID() == kPlainModel)
                grabber->SetInput(short(3 + i));
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_NE(grabber->GetCurrentCamera(), nullptr);
        grabber->StartCapture();
    }
    void TearDown() override
    {
        // The grabber is null when a test never got as far as making it.
        if (grabber)
            grabber->FinishCapture();
        grabber.reset();
        SnapperFixture::TearDown();
    }
    void Grab(CGWorld& image)
    {
        // Copies keep the shared constants out of reach of a call that is given plain pointers.
        Rect source = kSource, destination = kImage;
        grabber->CaptureFrame(&image, &source, &destination);
    }
    static std::uint8_t Byte(CGWorld& image, long u, long v)
    {
        CGWLocker lock(image, false);
        // QuickDraw keeps flags in the top two bits of a row's byte count, so they are masked off
        // before the count is used to find row v.
        return reinterpret_cast<const std::uint8_t*>(image.GetBaseAddress())[v * (image.GetRowBytes() & 0x3FFF) + u];
    }

    std::unique_ptr<TestGrabber> grabber;
};

TEST_F(SnapperGrabberTest, GreyGrabsGoDirectWithTheInverseTableLoadedOnceAndColourOnesAreBuffered)
{
    StartGrabber();
    // Colour table 40 is the Toolbox's 8-bit grey ramp, in which 0 is white and 255 black. The
    // board's values therefore have to be inverted: a full 4095 is stored as 0 and a dark 0 as
    // 255.
    CGWorld grey(&kImage, 8, GetCTable(40), 0);
    Grab(grey);
    Grab(grey);
    // Two grabs and one load: the second grab finds the inverse table still in place.
    EXPECT_EQ(simcamera::CallCount("DIG16_set_LUTs"), 1);
    EXPECT_EQ(simcamera::CallCount("TMG_display_image"), 0);
    EXPECT_TRUE(grabber->IsInverseLUTLoaded());
    for (auto [u, v] : { std::pair { 0l, 0l }, { 255l, 127l }, { 100l, 50l } })
        EXPECT_EQ(Byte(grey, u, v), (4095 - Raw(20 + u, 10 + v)) >> 4) << u << "," << v;

    // A 32-bit image cannot take the board's grey bytes directly. The grab goes through a buffer
    // and TMG_display_image, and needs the table that does not invert, hence the second load.
    CGWorld colour(&kImage, 32, nullptr, 0);
    Grab(colour);
    EXPECT_EQ(simcamera::CallCount("DIG16_set_LUTs"), 2);
    EXPECT_EQ(simcamera::CallCount("TMG_display_image"), 1);
    EXPECT_FALSE(grabber->IsInverseLUTLoaded());
    const auto words = camera_test::Words(colour);
    for (auto [u, v] : { std::pair { 0l, 0l }, { 255l, 127l }, { 7l, 90l } }) {
        // 12 bits become 8 by dropping four, 4095 giving 255, and the same level goes into red,
        // green and blue.
        const UInt32 level = Raw(20 + u, 10 + v) >> 4;
        EXPECT_EQ(words[std::size_t(v * 256 + u)], toolbox::Pixel32(level, level, level)) << u << "," << v;
    }
}

TEST_F(SnapperGrabberTest, ADeepGrabDeliversTheCamerasTwelveBitsAndAnOddRowFails)
{
    StartGrabber();
    CDeepGrayGWorld deep(&kImage, 12, nullptr, 0);
    Grab(deep);
    const auto values = camera_test::DeepValues(deep);
    // Deep values arrive at their full 12 bits and are not inverted.
    for (auto [u, v] : { std::pair { 0l, 0l }, { 255l, 127l }, { 31l, 64l } })
        EXPECT_EQ(values[std::size_t(v * 256 + u)], Raw(20 + u, 10 + v)) << u << "," << v;
    EXPECT_EQ(deep.GetBitsDepth(), 12);
    // The 8-bit view shows the frame: making it again from the values changes nothing.
    auto view = [&] {
        CGWLocker lock(deep, false);
        std::vector<std::uint8_t> shown;
        for (long v = 0; v < kImage.bottom; ++v) {
            const auto* row = reinterpret_cast<const std::uint8_t*>(deep.GetBaseAddress()) + v * deep.GetRowBytes();
            // Only the visible pixels of the row are kept, as the padding behind them is not part
            // of the picture.
            shown.insert(shown.end(), row, row + kImage.right);
        }
        return shown;
    };
    const std::vector<std::uint8_t> grabbed = view();
    deep.DeepBufferToGWorld();
    EXPECT_EQ(view(), grabbed);
    // A view of one single value would pass the comparison above without showing any frame.
    EXPECT_NE(std::count(grabbed.begin(), grabbed.end(), grabbed.front()), long(grabbed.size()));

    // The rows are 255 pixels wide, and a deep grab refuses an odd width.
    const Rect odd = { 0, 0, 16, 255 };
    CDeepGrayGWorld oddImage(&odd, 12, nullptr, 0);
    EXPECT_EQ(FailureOf([&] { grabber->CaptureFrame(&oddImage, nullptr, nullptr); }), gRB + 1);
    EXPECT_FALSE(grabber->IsCapturing());
    // The refused grab must leave nothing behind that blocks the next one.
    Grab(deep);
}

TEST_F(SnapperGrabberTest, TraceLinesComeOnlyInDebugModeAndBoardErrorsAlways)
{
    StartGrabber();
    CGWorld grey(&kImage, 8, GetCTable(40), 0);
    Grab(grey);
    simcamera::FailNext("DIG16_set_ROI", ASLError(kASLErrBadParameter), 1);
    // Without the reset the unchanged region would not be sent again, and the prepared error would
    // never be met.
    grabber->ResetROICache();
    EXPECT_EQ(FailureOf([&] { Grab(grey); }), kASLErrBadParameter);
    EXPECT_TRUE(LogLines(kSnapperTraceLevel).empty());
    ASSERT_EQ(LogLines(kSnapperErrorLevel).size(), 1u);
    EXPECT_EQ(LogLines(kSnapperErrorLevel)[0], "Snapper board library error 3 in DIG16_set_ROI: simulated board error");

    app->SetDebugMode(true);
    // The inverse table is already loaded, so without this the grab would skip it and its trace
    // line would be absent.
    grabber->ForceLUTUpdate();
    Grab(grey);
    const auto traces = LogLines(kSnapperTraceLevel);
    const std::string prefix = "Thread:" + std::to_string(CThread::GetCurrentThreadID()) + " / ";
    for (const char* text : { "Enter GrabOneFrame()", "Setting up for shallow grab", "Setting inverse LUT",
             "Capture complete", "Exit GrabOneFrame()" })
        EXPECT_NE(std::find(traces.begin(), traces.end(), prefix + text), traces.end()) << text;
    // A second grabber is made while debug mode is on, so that the board's description is logged;
    // these lines carry no thread prefix.
    TestGrabber second;
    const auto described = LogLines(kSnapperTraceLevel);
    EXPECT_NE(
        std::find(described.begin(), described.end(), "Snapper DIG-16 data mapper date: 2001-03-14"), described.end());
    EXPECT_NE(
        std::find(described.begin(), described.end(), "Snapper DIG-16 termination is set to RS422"), described.end());
    app->SetDebugMode(false);
}

TEST_F(SnapperGrabberTest, TheChosenCameraIsKeptInD16pAndChosenAgainOnRestore)
{
    StartGrabber();
    // No handle comes back because the choice is kept in the preferences file, in D16p 16500.
    EXPECT_EQ(grabber->SaveSettingsToHandle(), nullptr);
    const std::string record = quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(true), "D16p 16500 l40x");
    // The record holds the camera's id, not its input number.
    EXPECT_EQ(record, "7\n");
    grabber->SetInput(1);
    EXPECT_EQ(grabber->GetCurrentCamera(), nullptr);
    // Null is accepted here, as the choice is read from the preferences and not from a handle.
    grabber->RestoreSettingsFromHandle(nullptr);
    ASSERT_NE(grabber->GetCurrentCamera(), nullptr);
    EXPECT_EQ(grabber->GetCurrentCamera()->GetID(), kPlainModel);
    grabber->SetInput(2);
    grabber->SaveSettingsToHandle();
    // With no camera selected the record says -1.
    EXPECT_EQ(quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(true), "D16p 16500 l40x"), "-1\n");
}

TEST_F(SnapperGrabberTest, InputsOneAndTwoHaveNoCameraAndTheSameInputChangesNothing)
{
    StartGrabber();
    grabber->FinishCapture();
    grabber->SetInput(2);
    // Setting 2 reads back as 1. Without a camera the grabber offers control 9 alone, reports a
    // progress of -1 and does not begin snapping.
    EXPECT_EQ(grabber->GetInput(), 1);
    EXPECT_EQ(grabber->GetListOfControls(false), std::set<long> { 9 });
    EXPECT_EQ(grabber->GetProgress(), -1);
    grabber->StartSnapping();
    EXPECT_FALSE(grabber->IsSnapping());
    grabber->SetInput(3);
    EXPECT_EQ(grabber->GetCurrentCamera(), grabber->GetCameras().front().get());
    // The watcher is attached after input 3 was chosen, so it hears only what choosing it a second
    // time would send.
    quorvex_test::BroadcastWatcher watcher;
    watcher.DependUpon(grabber.get());
    grabber->SetInput(3);
    EXPECT_TRUE(watcher.heard.empty());
    watcher.CancelDependency(grabber.get());
    // Gives the FinishCapture in TearDown a running capture to end.
    grabber->StartCapture();
}

// The grabber makes every one of the nineteen models once, listed by name after the two inputs without a camera.
TEST_F(SnapperGrabberTest, EveryModelIsAnInputOnce)
{
    StartGrabber();
    std::set<long> ids;
    for (const auto& camera : grabber->GetCameras())
        ids.insert(camera->GetID());
    // A set drops duplicates, so equal sizes mean that no id occurs twice.
    EXPECT_EQ(ids.size(), grabber->GetCameras().size());
    EXPECT_EQ(ids, (std::set<long> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19 }));
    CStringTable inputs;
    grabber->GetInputList(&inputs, nullptr);
    CBetterString second("Hamamatsu C4880-9x (second head)");
    // The position must lie beyond the two inputs without a camera.
    EXPECT_GT(inputs.FindString(&second), 2);
}

// The plain models of camera types 3 to 5 are started and stopped through the board's control lines; the C4742
// through its own, timed by the board's exposure timer.
TEST_F(SnapperGrabberTest, CamerasStartAndStopThroughTheirControlLines)
{
    StartGrabber();
    grabber->FinishCapture();
    // The plain model has been started and stopped by now without any use of these lines.
    EXPECT_TRUE(simcamera::Arguments("DIG16_set_mplus_ctrl").empty()) << "camera type 7";
    const auto& cameras = grabber->GetCameras();
    auto input = [&](long id) {
        for (std::size_t i = 0; i < cameras.size(); ++i)
            if (cameras[i]->GetID() == id)
                return short(3 + i);
        // An id that is not found gives input 1, which has no camera.
        return short(1);
    };
    grabber->SetInput(input(4));
    grabber->StartCapture();
    grabber->FinishCapture();
    // The start word 9 stands between two 34s, the last of which comes from the stop.
    EXPECT_EQ(simcamera::Arguments("DIG16_set_mplus_ctrl"), (std::vector<std::vector<long>> { { 34 }, { 9 }, { 34 } }));

    grabber->SetInput(input(1));
    grabber->StartCapture();
    EXPECT_EQ(simcamera::Arguments("DIG16_set_C4742_ctrl").back(), std::vector<long> { 260 });
    EXPECT_TRUE(simcamera::Arguments("DIG16_set_timer").empty());
    // The start alone sent 260 and left the timer untouched. Setting the exposure to 40 ms loads
    // the timer with 40000 microseconds and changes the control word to 263.
    grabber->SetControlValue(6, 40);
    EXPECT_EQ(simcamera::Arguments("DIG16_set_timer").back(), (std::vector<long> { 2, 40000, 0 }));
    EXPECT_EQ(simcamera::Arguments("DIG16_set_C4742_ctrl").back(), std::vector<long> { 263 });
    // 40 ms of exposure plus 166 ms.
    EXPECT_EQ(grabber->GetCurrentCamera()->GetFrameTime(), 206);
    grabber->FinishCapture();
    EXPECT_EQ(simcamera::Arguments("DIG16_set_C4742_ctrl").back(), std::vector<long> { 256 });
    grabber->StartCapture();
}

TEST_F(SnapperGrabberTest, ABoardThatStaysBusyTimesOutAfterThreeAttemptsAndTheGrabberGoesOn)
{
    StartGrabber();
    CGWorld grey(&kImage, 8, GetCTable(40), 0);
    simcamera::SetHang("DIG16_capture_to_image", true);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(FailureOf([&] { Grab(grey); }), kASLErrTimeout);
    const auto waited = std::chrono::steady_clock::now() - started;
    // Three attempts in at least 15 s put each wait at about 5 s; the upper limit leaves room for
    // a slow machine.
    EXPECT_GE(waited, std::chrono::seconds(15));
    EXPECT_LT(waited, std::chrono::seconds(25));
    EXPECT_EQ(simcamera::CallCount("DIG16_capture_to_image"), 3);
    EXPECT_FALSE(grabber->IsCapturing());
    // The same grabber has to work again once the board answers, with no new set-up in between.
    simcamera::SetHang("DIG16_capture_to_image", false);
    Grab(grey);
}

TEST_F(SnapperGrabberTest, TheShiftTableMatchesItsReference)
{
    // Python works out the reference separately: each index shifted left by two and held at 4095.
    const std::string script = "python3 -c \"print(' '.join(str(min(i << 2, 4095)) for i in range(4096)))\"";
    std::istringstream reference(quorvex_test::CommandOutput(script));
    const auto normal = CSnapperDIG16FrameGrabber::MakeLUT(4096, 2, false);
    const auto inverse = CSnapperDIG16FrameGrabber::MakeLUT(4096, 2, true);
    for (std::size_t i = 0; i < 4096; ++i) {
        unsigned expected = 0;
        ASSERT_TRUE(reference >> expected) << i;
        ASSERT_EQ(normal[i], expected) << i;
        ASSERT_EQ(inverse[i], 4095 - expected) << i;
    }
    EXPECT_EQ(normal[1000], 4000);
    // 1100 times 4 is 4400, beyond 12 bits, so the entry is held at the top instead of wrapping.
    EXPECT_EQ(normal[1100], 4095);
    // A negative shift goes to the right. One of 40 is wider than a 32-bit value, which C++ leaves
    // undefined as a plain shift, so the table must give zeros by itself.
    EXPECT_EQ(CSnapperDIG16FrameGrabber::MakeLUT(16, -40, false), std::vector<std::uint16_t>(16, 0));
    // 7 shifted right by one is 3.
    EXPECT_EQ(CSnapperDIG16FrameGrabber::MakeLUT(8, -1, false)[7], 3);
}

TEST_F(SnapperGrabberTest, TheRegionIsSentOnlyWhenItChangesOrTheCacheWasReset)
{
    StartGrabber();
    CGWorld grey(&kImage, 8, GetCTable(40), 0);
    Grab(grey);
    // Counted after the first grab, so regions sent during the set-up do not matter.
    const std::size_t sent = simcamera::Arguments("DIG16_set_ROI").size();
    Grab(grey);
    EXPECT_EQ(simcamera::Arguments("DIG16_set_ROI").size(), sent);
    grabber->ResetROICache();
    Grab(grey);
    ASSERT_EQ(simcamera::Arguments("DIG16_set_ROI").size(), sent + 1);
    // A direct grab reads whole rows of the image, its padding included.
    const long rowPixels = grey.GetRowBytes() & 0x3FFF;
    // After the first value come left, top, width and height. The width is the image's whole row
    // and not the 256 pixels asked for.
    EXPECT_EQ(simcamera::Arguments("DIG16_set_ROI").back(), (std::vector<long> { 0x80000001, 20, 10, rowPixels, 128 }));
}

TEST_F(SnapperGrabberTest, TwoFailedWaitsAreTriedAgainAndNoErrorIsLoggedFromTheWaitingTask)
{
    StartGrabber();
    CGWorld grey(&kImage, 8, GetCTable(40), 0);
    // Two failed waits use up two of the three attempts. Each new attempt starts the capture
    // again, hence three calls and a good picture.
    simcamera::FailNext("DIG16_get_capture_status", ASLError(kASLErrTimeout), 2);
    Grab(grey);
    EXPECT_EQ(simcamera::CallCount("DIG16_capture_to_image"), 3);
    EXPECT_EQ(Byte(grey, 3, 4), (4095 - Raw(23, 14)) >> 4);
    EXPECT_TRUE(LogLines(kSnapperErrorLevel).empty());

    // A third failure leaves no attempt over, and the time-out reaches the caller.
    simcamera::FailNext("DIG16_get_capture_status", ASLError(kASLErrTimeout), 3);
    EXPECT_EQ(FailureOf([&] { Grab(grey); }), kASLErrTimeout);
    EXPECT_FALSE(grabber->IsCapturing());
    // On the grabber's own thread the library's errors are logged.
    simcamera::FailNext("DIG16_capture_to_image", ASLError(kASLErrBusy), 1);
    EXPECT_EQ(FailureOf([&] { Grab(grey); }), kASLErrBusy);
    // This one line is the busy error; the five failed waits before it added none.
    EXPECT_EQ(LogLines(kSnapperErrorLevel).size(), 1u);
    Grab(grey);
}

TEST_F(SnapperGrabberTest, AnAbortFromAnotherThreadEndsACaptureThatNeverCompletes)
{
    StartGrabber();
    CGWorld grey(&kImage, 8, GetCTable(40), 0);
    simcamera::SetHang("DIG16_capture_to_image", true);
    long failure = -1;
    OnceThread grab([&] { failure = FailureOf([&] { Grab(grey); }); });
    grab.Start();
    // The main thread yields until the other has begun its capture. The limit on turns lets a grab
    // that never begins fail the assertion below instead of hanging the test.
    for (int turn = 0; turn < 1000 && !grabber->IsCapturing(); ++turn)
        CThread::Yield(0);
    ASSERT_TRUE(grabber->IsCapturing());
    EXPECT_EQ(grabber->GetStatus(), 3);
    grabber->AbortCapture();
    // The result is read straight after AbortCapture, so that call must not return before the grab
    // in the other thread has ended.
    EXPECT_EQ(failure, kSnapperAborted);
    EXPECT_FALSE(grabber->IsCapturing());
    simcamera::SetHang("DIG16_capture_to_image", false);
    Grab(grey);
}

TEST_F(SnapperGrabberTest, AStreamBecomesTimedLayersEachAnnouncedToTheAcquisitionManager)
{
    simcamera::SnapperBoardModel board;
    // A board busy for 200 ms on each frame gives the time stamps a known spacing to be measured
    // against.
    board.busyMilliseconds = 200;
    StartGrabber(board);
    grabber->AddCamera(std::make_unique<StreamCamera>(grabber.get()));
    CBenchMainDocument document(nullptr, 64, 32, nullptr);
    CLayerManager* layers = document.GetLayerManager();
    const long before = layers->CountLayers();
    // The area starts at the frame's corner, so a layer's pixel and the board's pixel have the
    // same coordinates.
    Rect source = { 0, 0, 32, 64 }, destination = { 0, 0, 32, 64 };
    CBetterString name("Frame ");
    grabber->CaptureMultipleFrames(&source, &destination, layers, 5, 136, name, 5);
    ASSERT_EQ(layers->CountLayers(), before + 5);
    ASSERT_EQ(announced.size(), 5u);
    SInt64 first = 0;
    announced[0]->GetTimeStamp()->GetMicroseconds(&first);
    SInt64 second = 0;
    announced[1]->GetTimeStamp()->GetMicroseconds(&second);
    const SInt64 interval = second - first;
    // In microseconds, around the 200 ms the board is busy, with more room above for delays.
    EXPECT_GE(interval, 190000);
    EXPECT_LE(interval, 320000);
    for (std::size_t i = 0; i < announced.size(); ++i) {
        SInt64 stamp = 0;
        announced[i]->GetTimeStamp()->GetMicroseconds(&stamp);
        // The spacing is exact for all the layers: stamps are spread evenly over the stream, not
        // read from the clock for each frame.
        EXPECT_EQ(stamp - first, SInt64(i) * interval) << i;
        Str255 layerName;
        announced[i]->GetLayerName(layerName);
        // A Pascal string keeps its length in the first byte and its text after it. The five
        // layers are named Frame 5 to Frame 9.
        EXPECT_EQ(
            std::string(reinterpret_cast<const char*>(layerName + 1), layerName[0]), "Frame " + std::to_string(5 + i));
        CGWorld* image = announced[i]->GetImage();
        EXPECT_EQ(Byte(*image, 9, 7), (4095 - Raw(9, 7)) >> 4) << i;
    }
    EXPECT_EQ(simcamera::Arguments("DIG16_set_parameter").size() > 0, true);
    EXPECT_FALSE(grabber->IsCapturing());
}

TEST_F(SnapperGrabberTest, StreamCopiesKeepInsideTheStreamAndTheImage)
{
    const Rect stream = { 10, 10, 14, 18 };
    std::vector<std::uint8_t> frame(8 * 4);
    // The values run from 1 to 32, so a 0 in the image can only mean that nothing was copied
    // there.
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = std::uint8_t(i + 1);
    const Rect bounds = { 0, 0, 6, 6 };
    CGWorld image(&bounds, 8, GetCTable(40), 0);
    // A source reaching past the stream's frame and a destination past the image copy only what lies in both.
    const Rect source = { 12, 14, 20, 30 }, destination = { 3, 2, 11, 18 };
    CSnapperDIG16FrameGrabber::CopyRawBits8Bit(frame.data(), stream, source, destination, image);
    EXPECT_EQ(Byte(image, 2, 3), frame[2 * 8 + 4]);
    // One row and three columns further on is the stream's last pixel, index 31 with the value 32.
    EXPECT_EQ(Byte(image, 5, 4), frame[3 * 8 + 7]);
    EXPECT_EQ(Byte(image, 5, 5), 0) << "row 4 of the stream does not exist";
    EXPECT_EQ(Byte(image, 0, 0), 0);

    CDeepGrayGWorld deep(&bounds, 12, nullptr, 0);
    // The same values widened to 16 bits, so both copies can be checked at the same places.
    std::vector<std::uint16_t> deepFrame(frame.begin(), frame.end());
    CSnapperDIG16FrameGrabber::CopyRawBits16Bit(deepFrame.data(), stream, source, destination, deep);
    const auto values = camera_test::DeepValues(deep);
    EXPECT_EQ(values[3 * 6 + 2], deepFrame[2 * 8 + 4]);
    // Deep values count upwards to white, the reverse of the 8-bit image, where an untouched pixel
    // is 0.
    EXPECT_GE(values[5 * 6 + 5], 4095) << "white where nothing was copied";
}

} // namespace
