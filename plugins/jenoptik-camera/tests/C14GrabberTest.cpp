/*
 * Runs the grabber against a simulated camera library and checks modes, scan areas, captures,
 * previews, faults, white balance, settings, traces and saved states. A test first sets up the
 * simulated camera through simcamera, then drives a TestGrabber and compares its state, the
 * library's call counts or the pixels with what is expected. The simulated camera is shared by the
 * whole process, so the fixture resets it around each test, and the camera kind must be chosen
 * before the grabber that is to see it is built. Pixel and settings checks hand their data to
 * numpy and are left out where it is missing.
 */
#include "CJenoptikC14FrameGrabber.h"
#include "MJenoptikC14ResState.h"
#include "app/CDoranthApp.h"
#include "app/CSessionLog.h"
#include "app/CTimeStampMsg.h"
#include "cameras/SimulatedSensor.h"
#include "foundation/CRect.h"
#include "foundation/ScopeGuard.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "shared/cameras/tests/CameraTestSupport.h"
#include "support/FailureOf.h"
#include "support/NumpyScript.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"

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

// Control numbers as GetControlValue takes them; both also appear in the control lists that
// ScanModesTheCameraRefuses expects.
enum : long { kExposure = 6, kGain = 9 };
// The error FailureOf reports when an assertion fails in the grabber, here for an overrun and for
// a white balance asked of a monochrome camera.
enum : long { kAssertionFailure = 1037 };

// The grabber with its inner state in view. Only the tests of a camera that never answers shorten the frame
// time-out: on a loaded machine a real frame can take longer than the short one.
class TestGrabber : public CJenoptikC14FrameGrabber {
public:
    // Call it before the capture it is meant for. The fault test expects even a hanging
    // acquisition to be given up in under 3 seconds.
    void ShortenFrameTimeOut() { timeOutMargin = std::chrono::milliseconds(100); }
    using CC14BaseFrameGrabber::Callback;
    const meImageParams& Params() const { return imageParams; }
    long Status() const { return status; }
    long Progress() const { return progress; }
    bool HasBlackReference() const { return imageParams.blackReference != 0; }
    // Channels count as in the sensor rule: 0 is red, 1 is green, and any other number gives blue.
    double Factor(int channel) const { return channel == 0 ? redFactor : channel == 1 ? greenFactor : blueFactor; }
};

// The sensor's frame as numpy computes it from the pattern's rule: rows v0.., columns u0.., channel c, frame n.
const char* const kSensorRule = R"(
def sample(u0, v0, w, h, c, n, us, noise=True):
    u = (np.arange(w) + u0)[None, :].astype(np.int64)
    v = (np.arange(h) + v0)[:, None].astype(np.int64)
    pattern = ((u * (3 + c) + v * (5 + 2 * c)) & 255) * 32 + 1024
    hsh = ((u * 73856093) ^ (v * 19349663) ^ ((n * 83492791) & 0xFFFFFFFF)) & 0xFFFFFFFF
    jitter = ((hsh >> 7) & 63) if noise else 0
    return np.minimum(16383, (pattern + jitter) * [10, 8, 6][c] * us // 1000000)
def lut(s):
    return np.clip((s * 65535 // 16383) >> 8, 0, 255)
)";

using camera_test::DeepValues;
using camera_test::Words;

class C14GrabberTest : public ::testing::Test {
protected:
    // Faults, hangs, call counts and the camera kind live outside the grabber, so without a reset
    // on both sides one test's hang or grey camera would reach the next. After a reset the camera
    // is a colour one, which is why many tests never set the kind.
    void SetUp() override { simcamera::Reset(); }
    void TearDown() override { simcamera::Reset(); }
};

TEST_F(C14GrabberTest, OpensTheCameraInOrderAndStartsInTheKindsDefaultMode)
{
    {
        TestGrabber colour;
        EXPECT_EQ(colour.GetScanMode(), 2);
        EXPECT_TRUE(colour.IsColor());
        EXPECT_EQ(colour.GetBestDepth(), 32);
        // 100 ms is 649 units of 154 µs and reads back as 100.
        EXPECT_EQ(colour.Params().exposure, 649u);
        EXPECT_EQ(colour.GetControlValue(kExposure), 100);
        Rect frame;
        colour.GetFrameRect(&frame);
        EXPECT_EQ(frame.right, 1300);
        EXPECT_EQ(frame.bottom, 1030);
        EXPECT_EQ(simcamera::CallCount("meEnableEqualizer"), 1);
    }
    // Leaving the block destroyed the colour grabber, and this is the one meClose its destructor
    // made. The count has to be taken before another grabber comes and goes.
    EXPECT_EQ(simcamera::CallCount("meClose"), 1);
    // The default mode is picked while the grabber is being built, so the kind has to change
    // before the next constructor runs: colour starts in mode 2, grey in mode 4.
    simcamera::SetCameraKind(0);
    TestGrabber grey;
    EXPECT_EQ(grey.GetScanMode(), 4);
    EXPECT_EQ(grey.GetBestDepth(), 142);
    // A camera that answers its first call with an error makes no grabber.
    simcamera::FailNext("meInit", 9);
    // Library statuses are reported as 17300 plus the status, so 9 becomes 17309. The failure
    // leaves the constructor, and no object comes into being.
    EXPECT_EQ(FailureOf([] { TestGrabber refused; }), 17309);
}

TEST_F(C14GrabberTest, ScanModesTheCameraRefuses)
{
    TestGrabber grabber;
    long broadcasts = 0;
    // Counts the broadcasts that the grabber sends to its dependents.
    struct Listener : CCollaborator {
        long* count;
        explicit Listener(long* c)
            : count(c)
        {
        }
        void ProviderChanged(CCollaborator*, long, void*) override { ++*count; }
    } listener(&broadcasts);
    listener.DependUpon(&grabber);
    // Mode 2 is already the current one, so setting it again must not make the dependents react.
    grabber.SetScanMode(2);
    EXPECT_EQ(broadcasts, 0);
    // A refused mode is turned down before anything changes; the old mode 2 is still in force
    // afterwards.
    EXPECT_EQ(FailureOf([&] { grabber.SetScanMode(0); }), kC14ModeNotAllowed);
    EXPECT_EQ(grabber.GetScanMode(), 2);
    // Menu item 5 is a separator: it stands for no mode.
    EXPECT_EQ(FailureOf([&] { grabber.SetControlValue(kC14ScanModeControl, 5); }), kC14ModeNotAllowed);
    EXPECT_EQ(FailureOf([&] { grabber.SetScanMode(18); }), kC14ModeNotAllowed);
    // The control speaks in menu items and SetScanMode in modes, and the two numberings differ:
    // item 12 stands for mode 9 and reads back as 12.
    grabber.SetControlValue(kC14ScanModeControl, 12);
    EXPECT_EQ(grabber.GetScanMode(), 9);
    EXPECT_EQ(grabber.GetControlValue(kC14ScanModeControl), 12);
    // The flag decides whether 'JC15' is listed; the other controls appear either way. 0x10001 is
    // the gamma, as the settings test shows.
    EXPECT_EQ(grabber.GetListOfControls(false), (std::set<long> { 6, 9, 11, 12, 0x10001, 'JC14', 'JC15' }));
    EXPECT_EQ(grabber.GetListOfControls(true), (std::set<long> { 6, 9, 11, 12, 0x10001, 'JC14' }));
}

// The dimmed scan modes of the pop-up say why they are dimmed.
TEST_F(C14GrabberTest, ModesTheCameraCannotTakeSayWhichCameraTakesThem)
{
    const ResFileRefNum file = camera_test::OpenBundleResources(BUNDLE_RESOURCES);
    ASSERT_NE(file, 0);
    // Set up only after the file is known to be open, and it closes the file however the test
    // ends.
    ScopeGuard close([&] { CloseResFile(file); });
    auto text
        = [](const TestGrabber& grabber, long mode) { return std::string(grabber.ScanModeItemText(mode).View()); };
    {
        TestGrabber colour;
        EXPECT_EQ(text(colour, 3), "650 x 514 colour");
        EXPECT_EQ(text(colour, 5), "650 x 514 grey") << "both kinds take it";
        EXPECT_EQ(text(colour, 4), "1300 x 1030 grey (monochrome cameras only)");
        EXPECT_EQ(text(colour, 17), "3900 x 3090, 18 shots (monochrome cameras only)");
    }
    simcamera::SetCameraKind(0);
    TestGrabber grey;
    EXPECT_EQ(text(grey, 4), "1300 x 1030 grey");
    EXPECT_EQ(text(grey, 1), "1300 x 1030 colour (colour cameras only)");
}

TEST_F(C14GrabberTest, ScanAreaRoundsToEvenSensorPixels)
{
    TestGrabber grabber;
    grabber.SetScanMode(3); // 650 x 514: two sensor pixels a frame pixel
    // Edges widen outwards to even frame pixels and are then doubled: left 5 becomes 4 and then 8,
    // top 3 becomes 2 and then 4, right 101 becomes 102 and then 204, bottom 51 becomes 52 and
    // then 104. The requested area is thus always inside the result.
    grabber.SetSAR(CRect(5, 3, 101, 51)); // left, top, right, bottom
    const meRect sar = grabber.Params().SAR;
    EXPECT_EQ(sar.left, 8);
    EXPECT_EQ(sar.top, 4);
    EXPECT_EQ(sar.right, 204);
    EXPECT_EQ(sar.bottom, 104);
    // Outside the sensor is cut off.
    grabber.SetSAR(CRect(-10, -10, 700, 600));
    EXPECT_EQ(grabber.Params().SAR.right, 1300);
    // The limit is the sensor's own height: 600 doubles to 1200 and is cut to 1030, not to the
    // 1028 that twice the frame's 514 rows would give.
    EXPECT_EQ(grabber.Params().SAR.bottom, 1030);
    EXPECT_EQ(grabber.Params().SAR.left, 0);
}

TEST_F(C14GrabberTest, CapturesEqualTheSensorsFrame)
{
    if (!HaveNumpy())
        GTEST_SKIP() << "python3-numpy is not installed";
    simcamera::SetCameraKind(0);
    TestGrabber grey;
    grey.SetScanMode(10); // 260 x 206 grey
    CRect whole(260, 206);
    CDeepGrayGWorld deep(&whole, 14, nullptr, 0);
    grey.CaptureFrame(&deep, nullptr, nullptr);
    // The sensor's jitter depends on the frame number, so the number has to be noted before the
    // next capture moves it on.
    const unsigned long greyFrame = simcamera::LastFrame();
    // A part of the frame into a part of an image: the rest of the image stays as it was.
    CRect part(10, 20, 110, 70);
    CRect at(0, 0, 100, 50);
    CDeepGrayGWorld small(&at, 14, nullptr, 0);
    grey.CaptureFrame(&small, &part, &at);
    const unsigned long partFrame = simcamera::LastFrame();
    EXPECT_EQ(grey.Status(), 1);
    // The parameters must not keep pointing at the caller's image, which may be gone by the next
    // capture.
    EXPECT_EQ(grey.Params().image, nullptr);

    simcamera::SetCameraKind(1);
    TestGrabber colour;
    colour.SetScanMode(9); // 260 x 206 colour
    CGWorld rgb(&whole, 32, nullptr, 0);
    colour.CaptureFrame(&rgb, nullptr, nullptr);
    const unsigned long colourFrame = simcamera::LastFrame();

    std::string script = kSensorRule;
    // The default exposure of 649 units of 154 µs is 99946 µs. With it the darkest red sample is
    // 1024 * 10 * 99946 // 1000000 = 1023 and the brightest (9184 + 63) * 10 * 99946 // 1000000 =
    // 9242, so nothing reaches the limit of 16383 and every pixel really tests the pattern.
    script += "us = 649 * 154\n"
              "print((grey == sample(0, 0, 260, 206, 0, "
        + std::to_string(greyFrame)
        + ", us).ravel()).all())\n"
          "print((part == sample(10, 20, 100, 50, 0, "
        + std::to_string(partFrame)
        + ", us).ravel()).all())\n"
          "ok = True\n"
          "for c, f in ((0, red), (1, green), (2, blue)):\n"
          "    ok &= (f(rgb) == lut(sample(0, 0, 260, 206, c, "
        + std::to_string(colourFrame)
        + ", us)).ravel()).all()\n"
          "print(ok)\n";
    // Grey images are compared as raw 14-bit samples. The colour image holds 8 bits a channel, so
    // its expected values go through lut first, where 16383 becomes 65535 and then 255.
    EXPECT_EQ(NumpyOutput(script,
                  { ArrayOf("grey", "uint16", DeepValues(deep)), ArrayOf("part", "uint16", DeepValues(small)),
                      ArrayOf("rgb", "uint32", Words(rgb)) }),
        "True\nTrue\nTrue\n");
}

TEST_F(C14GrabberTest, LibraryFaultsFailTheCaptureAndLeaveTheGrabberIdle)
{
    TestGrabber grabber;
    grabber.ShortenFrameTimeOut();
    grabber.SetScanMode(9);
    CRect whole(260, 206);
    CGWorld image(&whole, 32, nullptr, 0);
    // Small statuses are added to 17300, negative ones too: 12 gives 17312 and -3 gives 17297. A
    // status of 4000 is not added but gets an error of its own.
    const struct {
        const char* what;
        std::function<void()> fault;
        long error;
    } cases[] = {
        { "status", [] { simcamera::FailNext("meAcquisition", 12); }, 17312 },
        { "large status", [] { simcamera::FailNext("meAcquisition", 4000); }, kC14StatusTooLarge },
        { "negative status", [] { simcamera::FailNext("meAcquisition", -3); }, 17297 },
        { "overrun", [] { simcamera::SetOverrun(true); }, kAssertionFailure },
        { "hang", [] { simcamera::SetHang("meAcquisition", true); }, kC14TimedOut },
    };
    for (const auto& c : cases) {
        // Clears the fault of the previous case before the next one is set; the same grabber goes
        // through all cases, so each also shows that it recovered from the one before.
        simcamera::Reset();
        c.fault();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(FailureOf([&] { grabber.CaptureFrame(&image, nullptr, nullptr); }), c.error) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << c.what;
        // Status 1 is the idle state that a successful capture also ends in. A grabber stuck in
        // another state, or still holding the image, would carry the failure over into later
        // captures.
        EXPECT_EQ(grabber.Status(), 1) << c.what;
        EXPECT_EQ(grabber.Params().image, nullptr) << c.what;
    }
    // The last case left the acquisition hanging, so only after this reset can the closing capture
    // succeed; 0 means that no failure was raised.
    simcamera::Reset();
    EXPECT_EQ(FailureOf([&] { grabber.CaptureFrame(&image, nullptr, nullptr); }), 0);
}

TEST_F(C14GrabberTest, FastPreviewKeepsItsBufferUntilTheAreaOrASettingChanges)
{
    TestGrabber grabber;
    grabber.SetScanMode(9);
    grabber.SetupPreview();
    // A plain Rect lists top, left, bottom, right, so this is the full 260 x 206 frame, while
    // CRect takes left and top first.
    Rect requested = { 0, 0, 206, 260 };
    CGWorld* preview = grabber.CapturePreview(&requested);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetDepth(), 32);
    EXPECT_TRUE(grabber.IsFastRunning());
    EXPECT_EQ(simcamera::CallCount("meStartFastAcquisition"), 1);
    // The same area again: the acquisition goes on.
    grabber.CapturePreview(&requested);
    grabber.SetSAR(grabber.GetSAR());
    EXPECT_TRUE(grabber.IsFastRunning());
    EXPECT_EQ(simcamera::CallCount("meStartFastAcquisition"), 1);
    // A request outside the frame gives the whole frame.
    Rect outside = { -5, -5, 100, 100 };
    preview = grabber.CapturePreview(&outside);
    Rect bounds;
    preview->GetSize(&bounds);
    EXPECT_EQ(bounds.right, 260);
    // The request fell back to the whole frame, which is the area already running, so no restart
    // was needed and the count stays at 1.
    EXPECT_EQ(simcamera::CallCount("meStartFastAcquisition"), 1);
    // Another area stops it; the next frame starts it again.
    Rect smaller = { 0, 0, 100, 100 };
    grabber.CapturePreview(&smaller);
    EXPECT_EQ(simcamera::CallCount("meStartFastAcquisition"), 2);
    // A setting changed stops the preview for the change and brings it back; the acquisition stays stopped.
    grabber.SetExposure(200);
    EXPECT_FALSE(grabber.IsFastRunning());
    EXPECT_TRUE(grabber.IsPreviewRunning());
    // A single acquisition stops a running fast one first.
    grabber.CapturePreview(&smaller);
    // The changed exposure had stopped the fast acquisition, so it must be seen running again
    // here, or the check after CaptureFrame would prove nothing.
    EXPECT_TRUE(grabber.IsFastRunning());
    CRect whole(260, 206);
    CGWorld image(&whole, 32, nullptr, 0);
    grabber.CaptureFrame(&image, nullptr, nullptr);
    EXPECT_FALSE(grabber.IsFastRunning());
    grabber.TearDownPreview();
}

TEST_F(C14GrabberTest, AFastFrameThatNeverComesIsGivenUp)
{
    TestGrabber grabber;
    grabber.ShortenFrameTimeOut();
    grabber.SetScanMode(9);
    grabber.SetupPreview();
    Rect requested = { 0, 0, 206, 260 };
    simcamera::SetHang("meIsFastAcquisitionReady", true);
    EXPECT_EQ(FailureOf([&] { grabber.CapturePreview(&requested); }), kC14TimedOut);
    // Giving up has to stop the acquisition as well; otherwise the next CapturePreview would take
    // it for running and wait on it again.
    EXPECT_FALSE(grabber.IsFastRunning());
    simcamera::SetHang("meIsFastAcquisitionReady", false);
    // The second way to fail: the camera answers, but with status 4, which is reported as 17304.
    // The preview that follows must start afresh and succeed.
    simcamera::FailNext("meIsFastAcquisitionReady", 4);
    EXPECT_EQ(FailureOf([&] { grabber.CapturePreview(&requested); }), 17304);
    EXPECT_FALSE(grabber.IsFastRunning());
    EXPECT_NE(grabber.CapturePreview(&requested), nullptr);
    grabber.TearDownPreview();
}

TEST_F(C14GrabberTest, ProgressOfAnEmptyTotalIsZero)
{
    TestGrabber grabber;
    // Progress is a percentage, 5 of 10 giving 50. A total of zero or less has no meaningful share
    // and would otherwise divide by zero or turn negative.
    grabber.Callback(5, 10, 0);
    EXPECT_EQ(grabber.Progress(), 50);
    grabber.Callback(5, 0, 0);
    EXPECT_EQ(grabber.Progress(), 0);
    grabber.Callback(5, -2, 0);
    EXPECT_EQ(grabber.Progress(), 0);
}

TEST_F(C14GrabberTest, WhiteBalanceWithoutLightKeepsTheFactors)
{
    TestGrabber grabber;
    grabber.SetScanMode(9);
    // Samples scale with the exposure time, so at 0 every channel is black and there is no ratio
    // to compute a factor from.
    grabber.SetExposure(0);
    EXPECT_EQ(FailureOf([&] { grabber.DoWhiteBalance(); }), kC14NoLight);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(grabber.Factor(c), 1.0);
    // With light the weaker channels are raised to the strongest (red: weights 10, 8, 6).
    grabber.SetExposure(5);
    grabber.DoWhiteBalance();
    EXPECT_EQ(grabber.Factor(0), 1.0);
    // By the weights alone green needs about 10 / 8 = 1.25 and blue 10 / 6 = 1.67. The checks are
    // looser, since pattern and jitter shift the averages.
    EXPECT_GT(grabber.Factor(1), 1.1);
    EXPECT_GT(grabber.Factor(2), grabber.Factor(1));
    simcamera::SetCameraKind(0);
    TestGrabber grey;
    EXPECT_EQ(FailureOf([&] { grey.DoWhiteBalance(); }), kAssertionFailure);
}

TEST_F(C14GrabberTest, SettingsTravelInTheMachinesOrder)
{
    TestGrabber grabber;
    grabber.SetScanMode(9);
    grabber.SetExposure(250);
    grabber.SetGain(2);
    grabber.SetGamma(0.5);
    grabber.SetBlackLevel(100);
    grabber.SetWhiteLevel(9000);
    Handle settings = grabber.SaveSettingsToHandle();
    // The record has no padding: five 4-byte integers, three doubles, two integers, one double and
    // 80 spare bytes make 20 + 24 + 8 + 8 + 80 = 140.
    ASSERT_EQ(GetHandleSize(settings), 140);
    if (HaveNumpy()) {
        std::vector<UInt8> bytes(*settings, *settings + 140);
        // The '=' reads the numbers in the machine's own byte order and without alignment gaps.
        // After the magic come mode 9, exposure 250, a zero and gain 2, then the three colour
        // factors, then white level, black level and gamma.
        EXPECT_EQ(NumpyOutput("import struct\n"
                              "f = struct.unpack('=5i3d2id80x', bytes(h))\n"
                              "print(f[0] == int.from_bytes(b'JC14', 'big'), f[1:5], f[5:8], f[8:11])\n",
                      { ArrayOf("h", "uint8", bytes) }),
            "True (9, 250, 0, 2) (1.0, 1.0, 1.0) (9000, 100, 0.5)\n");
    }
    TestGrabber other;
    other.RestoreSettingsFromHandle(settings);
    EXPECT_EQ(other.GetScanMode(), 9);
    EXPECT_EQ(other.GetControlValue(kExposure), 250);
    EXPECT_EQ(other.GetControlValue(kGain), 2);
    EXPECT_EQ(other.GetControlValue(0x10001), 0.5);
    // Another magic, or a short handle, changes nothing.
    TestGrabber untouched;
    // Here the size is right and only the magic is wrong, so the refusal can come from nothing
    // else.
    SInt32 magic = 'L500';
    std::memcpy(*settings, &magic, 4);
    untouched.RestoreSettingsFromHandle(settings);
    EXPECT_EQ(untouched.GetScanMode(), 2);
    // Now the magic is right again and only the length is short, which tests the size check by
    // itself. The mode stays at the default 2 instead of the stored 9.
    SetHandleSize(settings, 100);
    magic = 'JC14';
    std::memcpy(*settings, &magic, 4);
    untouched.RestoreSettingsFromHandle(settings);
    EXPECT_EQ(untouched.GetScanMode(), 2);
    DisposeHandle(settings);
    // A null handle is not passed over quietly like the two records above; it raises an error.
    EXPECT_EQ(FailureOf([&] { untouched.RestoreSettingsFromHandle(nullptr); }), -108);
}

// The grabber's trace lines reach the session log in debug mode only.
TEST_F(C14GrabberTest, TracesOnlyInDebugMode)
{
    // The application object needs the framework's resources, the camera's log line the plug-in's.
    const ResFileRefNum framework = camera_test::OpenBundleResources(QUORVEX_CORE_RESOURCES);
    ASSERT_NE(framework, 0);
    // Declared before the application object, so that the resources are closed only after it has
    // been destroyed.
    ScopeGuard closeFramework([framework] { CloseResFile(framework); });
    const ResFileRefNum bundle = camera_test::OpenBundleResources(BUNDLE_RESOURCES);
    ASSERT_NE(bundle, 0);
    ScopeGuard closeBundle([bundle] { CloseResFile(bundle); });
    CDoranthApp app;
    CSessionLog log;
    CSessionLog* savedLog = gSessionLog;
    gSessionLog = &log;
    const auto traces = [&log] {
        std::vector<std::string> lines;
        // Messages are numbered from 1, so the last one is at CountMessages itself.
        for (long index = 1; index <= log.CountMessages(); ++index) {
            const CTimeStampMsg* message = log.GetMessage(index);
            const std::string text = std::string(message->GetText().View());
            if (text.rfind("C14/DC500: ", 0) == 0) {
                EXPECT_EQ(message->GetLevel(), 16384);
                lines.push_back(text);
            }
        }
        return lines;
    };
    // A small area, so that the frame is never late on a loaded machine.
    CRect area(64, 48);
    CGWorld image(&area, 32, nullptr, 0);
    {
        // The block ends the grabber's life while the local log is still installed, so anything it
        // logs on the way out lands there too. Debug mode is off for its construction and first
        // capture, which makes the second capture's entry line the first trace.
        TestGrabber grabber;
        grabber.CaptureFrame(&image, &area, &area);
        EXPECT_TRUE(traces().empty());
        app.SetDebugMode(true);
        grabber.CaptureFrame(&image, &area, &area);
    }
    // Put back before the assertions, because a failed ASSERT returns at once and would leave the
    // global pointing at a destroyed log.
    gSessionLog = savedLog;
    const std::vector<std::string> lines = traces();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().rfind("C14/DC500: Enter capture frame (Thread ID=", 0), 0u) << lines.front();
    EXPECT_TRUE(lines.front().ends_with(", status=1)")) << lines.front();
}

// The black reference is taken only when the user goes on in its alert.
TEST_F(C14GrabberTest, ADeclinedBlackReferenceLeavesTheCameraAlone)
{
    enum : UInt16 { kKeyReturn = 36, kKeyEscape = 53 };
    const ResFileRefNum file = camera_test::OpenBundleResources(BUNDLE_RESOURCES);
    ASSERT_NE(file, 0);
    TestGrabber grabber;
    toolbox::ResetEvents();
    // The alert runs inside DoBlackRef, so its answer has to be waiting in the event queue before
    // the call.
    toolbox::PostKey(kKeyEscape);
    grabber.DoBlackRef();
    EXPECT_EQ(simcamera::CallCount("meGetBlackRef"), 0);
    EXPECT_FALSE(grabber.HasBlackReference());
    toolbox::PostKey(kKeyReturn);
    grabber.DoBlackRef();
    EXPECT_EQ(simcamera::CallCount("meGetBlackRef"), 1);
    EXPECT_TRUE(grabber.HasBlackReference());
    toolbox::ResetEvents();
    CloseResFile(file);
}

// A resolution state read back from its stream is the state written, the reserved words included.
TEST_F(C14GrabberTest, AResolutionStateTravelsThroughItsStream)
{
    // Builds the expected stream by hand: the name, the scan mode and eight zero words. Writing it
    // without PutTo means that an error shared by GetFrom and PutTo cannot cancel itself out.
    Handle written = camera_test::Written([](CStream& stream) {
        CBetterString("Fast").PutPsz(stream);
        stream << SInt32(9);
        for (int word = 0; word < 8; ++word)
            stream << SInt32(0);
    });
    MJenoptikC14ResState state;
    camera_test::ReadBack(written, [&state](CStream& stream) { state.GetFrom(stream); });
    EXPECT_EQ(state.GetName(), CBetterString("Fast"));
    EXPECT_EQ(state.GetScanMode(), 9);
    Handle again = camera_test::Written([&state](CStream& stream) { state.PutTo(stream); });
    EXPECT_TRUE(camera_test::SameBytes(again, written));
    DisposeHandle(again);
    DisposeHandle(written);
}

} // namespace
