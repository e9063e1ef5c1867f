/*
 * Tests the AxioCam grabber and its resolution state against a simulated camera library. The
 * simulator's samples can be computed again for a given frame and exposure, so images are compared
 * value by value. Tests that need another camera model set it before they construct the grabber;
 * others make a library entry hang or fail by its name and count the calls made to it. A capture
 * that would block runs on a cooperative thread of its own, while the test yields to it for a
 * limited number of turns.
 */
#include "CAxiocamCamera.h"
#include "CAxiocamFrameGrabber.h"
#include "MAxiocamResState.h"
#include "app/CSessionLog.h"
#include "cameras/SimulatedSensor.h"
#include "foundation/CRect.h"
#include "foundation/CThread.h"
#include "foundation/ScopeGuard.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWorld.h"
#include "shared/cameras/tests/AcquisitionManagerStandIn.h"
#include "shared/cameras/tests/CameraTestSupport.h"
#include "shared/entry/tests/PlugInTestSupport.h"
#include "support/ExternalTools.h"
#include "support/FailureOf.h"
#include "support/NumpyScript.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/ui/Windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using quorvex_test::FailureOf;
using simcamera::AxioCamModel;

constexpr short kResourceBase = 25800;
constexpr long kAssertionFailure = 1037;

// Gives the tests a reset simulator without noise, the bundle's open resources and a session log
// of their own, and puts the former log back afterwards. gRB has to be kResourceBase, because
// failures are expected as that base plus the module's error code.
class AxiocamGrabberTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        simcamera::Reset();
        simcamera::SetNoise(false);
        resources = camera_test::OpenBundleResources(BUNDLE_RESOURCES);
        ASSERT_NE(resources, 0);
        gRB = kResourceBase;
        savedLog = gSessionLog;
        gSessionLog = &log;
    }
    void TearDown() override
    {
        gSessionLog = savedLog;
        CloseResFile(resources);
        simcamera::Reset();
    }
    static AxioCamModel Monochrome()
    {
        AxioCamModel model;
        model.colourSensor = false;
        return model;
    }
    // Lists the grey samples of the rectangle row by row, as the simulator computes them for the
    // frame it delivered last. It must therefore be called after the capture it is compared with.
    // The exposure is in microseconds, while the grabber's SetExposure takes milliseconds: 3 there
    // is 3000 here.
    static std::vector<UInt16> Expected(const CRect& r, long exposureUs)
    {
        std::vector<UInt16> values;
        for (long v = r.top; v < r.bottom; ++v)
            for (long u = r.left; u < r.right; ++u)
                values.push_back(simcamera::Sample(u, v, simcamera::kGrey, simcamera::LastFrame(), exposureUs, false));
        return values;
    }

    ResFileRefNum resources = 0;
    CSessionLog log;
    CSessionLog* savedLog = nullptr;
};

TEST_F(AxiocamGrabberTest, TheCameraIsLoggedAndItsResolutionsEndBeforeAnUnknownScanMode)
{
    CAxiocamFrameGrabber grabber;
    EXPECT_EQ(camera_test::LogLines(log, 1024),
        (std::vector<std::string> { "AxioCam: colour camera, type 3, serial number 31415." }));
    EXPECT_EQ(grabber.ResolutionCount(), 3) << "the fourth has scan mode 6";
    EXPECT_EQ(grabber.GetBestDepth(), 32);
    // Control 24 takes a choice, not a depth: after 2 the best depth is 128 + 14, after 1 the
    // current depth is 42, which is three channels of 14 bits.
    grabber.SetControlValue(24, 2);
    EXPECT_EQ(grabber.GetBestDepth(), 128 + 14);
    grabber.SetControlValue(24, 1);
    EXPECT_EQ(grabber.CurrentDepth(), 42);
    grabber.SetControlValue(24, 7);
    EXPECT_EQ(grabber.CurrentDepth(), 14);
    // The third resolution offers colour only: the depth follows it.
    grabber.SetResolution(2);
    EXPECT_EQ(grabber.CurrentDepth(), 42);
    // SetResolution counts from 0 and control 23 from 1, so index 2 reads back as 3.
    EXPECT_EQ(grabber.GetControlValue(23), 3);
}

TEST_F(AxiocamGrabberTest, TheFrameIsHeldTo4080EvenPixelsAndTheMaximumIsNot)
{
    AxioCamModel model;
    model.resolutions = { { 5000, 4000, 0 } };
    simcamera::SetAxioCamModel(model);
    CAxiocamFrameGrabber grabber;
    Rect frame, maximum;
    grabber.GetFrameRect(&frame);
    grabber.GetMaxRect(&maximum);
    // The width of 5000 is cut to 4080, while the height of 4000 is under the limit and stays.
    EXPECT_TRUE(CRect(frame).Equal(CRect(4080, 4000)));
    EXPECT_TRUE(CRect(maximum).Equal(CRect(5000, 4000)));
    // The limit applies to the binned size: 5000 / 2 = 2500 is below 4080 and stays whole. Cutting
    // before binning would give 2040.
    grabber.SetBinning(2);
    grabber.GetFrameRect(&frame);
    EXPECT_TRUE(CRect(frame).Equal(CRect(2500, 2000)));
}

TEST_F(AxiocamGrabberTest, TheSubArrayIsAlignedToTheBinning)
{
    CRect requested;
    requested.left = 10, requested.right = 770, requested.top = 3, requested.bottom = 501;
    // The request is in a 1000 x 1000 frame and the result in sensor pixels, a factor of 1.3. Left
    // 10 becomes 13 and goes down to 8, right 770 becomes 1001 and goes up to 1008, both multiples
    // of 8. Top 3 becomes 3.9 and goes down to 0, bottom 501 becomes 651.3 and goes up to 652,
    // both multiples of 4.
    const McamRect aligned = CAxiocamFrameGrabber::AlignedSAR(requested, CRect(1000, 1000), 1300, 1300, 2);
    EXPECT_EQ(aligned.left, 8);
    EXPECT_EQ(aligned.right, 1008);
    EXPECT_EQ(aligned.top, 0);
    EXPECT_EQ(aligned.bottom, 652);
    // An edge beyond the sensor is pulled back one step.
    requested.right = 1000;
    // Right 1000 scales to 1302, which rounds up to 1304. That is outside the sensor, so one step
    // of 8 is taken off: 1296.
    EXPECT_EQ(CAxiocamFrameGrabber::AlignedSAR(requested, CRect(1000, 1000), 1302, 1300, 2).right, 1296);
}

TEST_F(AxiocamGrabberTest, FramesAreTheSensorsPatternInDeepGreyOr32BitColour)
{
    simcamera::SetAxioCamModel(Monochrome());
    {
        CAxiocamFrameGrabber grabber;
        grabber.SetExposure(3);
        // The area starts away from the origin, so a frame read from the sensor's corner instead
        // of from (8, 4) would not match.
        const CRect area(8, 4, 72, 36);
        CDeepGrayGWorld image(&area, 14, nullptr, 0);
        Rect source = area;
        grabber.CaptureFrame(&image, &source, &source);
        EXPECT_EQ(camera_test::DeepValues(image), Expected(area, 3000));
        // Status 1 means idle: the grabber must be free again once the frame is in.
        EXPECT_EQ(grabber.GetStatus(), 1);
    }
    simcamera::SetAxioCamModel(AxioCamModel());
    CAxiocamFrameGrabber grabber;
    grabber.SetExposure(2);
    const CRect area(16, 8);
    CGWorld image(&area, 32, nullptr, 0);
    Rect source = area;
    grabber.SetGain(1);
    grabber.CaptureFrame(&image, &source, &source);
    std::vector<UInt32> expected;
    for (long v = 0; v < 8; ++v)
        for (long u = 0; u < 16; ++u) {
            // A 14-bit channel is shifted by 42 / 3 - 1 - 8 = 5 bits, which leaves up to 9 bits.
            // Samples from 8192 up would give 256 or more and are therefore held at 255.
            UInt32 c[3];
            for (int channel = 0; channel < 3; ++channel)
                c[channel] = std::min<UInt32>(
                    simcamera::Sample(u, v, channel, simcamera::LastFrame(), 2000, false) >> (42 / 3 - 1 - 8), 255);
            expected.push_back(toolbox::Pixel32(c[0], c[1], c[2]));
        }
    EXPECT_EQ(camera_test::Words(image), expected);
}

TEST_F(AxiocamGrabberTest, CopyRawBits48BitEqualsTheNumpyReference)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not installed";
    const CRect buffer(6, 4);
    std::vector<UInt16> pixels(6 * 4 * 3);
    // The odd multiplier modulo 16384 spreads the 72 samples over the 14-bit range without a
    // repeat, so a pixel or channel taken from the wrong place changes the result. The values are
    // the same in each run.
    for (std::size_t n = 0; n < pixels.size(); ++n)
        pixels[n] = UInt16((n * 2654435761u) % 16384);
    // Both rectangles are 4 x 3 but begin at different places, (1, 1) in the buffer and (2, 0) in
    // the image, so mixing up the two offsets shows.
    const CRect source(1, 1, 5, 4), destination(2, 0, 6, 3);
    const CRect bounds(8, 5);
    // A shift of 6 brings 14 bits down to 8, while 4 leaves values that have to be clamped. The
    // negative shift goes to the left, and 40 is wider than a 32-bit value and must give black.
    for (int shift : { 6, 4, 7, -1, 40 }) {
        CGWorld image(&bounds, 32, nullptr, 0);
        CAxiocamFrameGrabber::CopyRawBits48Bit(
            pixels.data(), buffer, source, destination, image, shift, 1.5, 0.75, 1.0);
        const std::vector<UInt32> got = camera_test::Words(image);
        // The reference reads the buffer as blue, green, red and applies the gains as whole
        // 256ths: 1.5 is 384. A shifted sample of 100 gives 38400 / 256 = 150, while 200 gives
        // 76800, which is past 0xFFFF and becomes 255. Pixels outside the destination keep
        // 0xFFFFFFFF, so a copy that writes too far is caught as well.
        const std::string script = "shift = " + std::to_string(shift) + R"(
p = pixels.astype(np.int64).reshape(4, 6, 3)
gains = [int(1.5 * 256), int(0.75 * 256), int(1.0 * 256)]
out = np.full((5, 8), 0xFFFFFFFF, dtype=np.int64)
for y in range(3):
    for x in range(4):
        b, g, r = p[1 + y, 1 + x]
        def shown(v, gain):
            v = v >> min(shift, 31) if shift >= 0 else (0 if -shift >= 32 else v << -shift)
            prod = v * gain
            return prod // 256 if prod < 0x10000 else 255
        out[0 + y, 2 + x] = (shown(r, gains[0]) << 16) | (shown(g, gains[1]) << 8) | shown(b, gains[2])
print(' '.join(str(v) for v in out.flatten()))
)";
        std::istringstream reference(
            quorvex_test::NumpyOutput(script, { quorvex_test::ArrayOf("pixels", "uint16", pixels) }));
        std::vector<UInt32> expected;
        for (unsigned long v = 0; reference >> v;)
            expected.push_back(UInt32(v));
        EXPECT_EQ(got, expected) << "shift " << shift;
    }
}

TEST_F(AxiocamGrabberTest, FastAcquisitionFeedsPreviewsAtTheExposuresPace)
{
    simcamera::SetAxioCamModel(Monochrome());
    CAxiocamFrameGrabber grabber;
    grabber.SetExposure(40);
    grabber.SetupPreview();
    // A Rect is given as top, left, bottom, right, so this one is 64 wide and 32 high.
    Rect requested = { 0, 0, 32, 64 };
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < 4; ++n) {
        auto* preview = dynamic_cast<CDeepGrayGWorld*>(grabber.CapturePreview(&requested));
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(camera_test::DeepValues(*preview), Expected(CRect(requested), 40000)) << n;
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(grabber.IsFastRunning());
    // Four frames from one stream lie three exposures of 40 ms apart, so they need at least 120
    // ms. A shorter time would mean that a frame was handed out twice.
    EXPECT_GE(took, std::chrono::milliseconds(3 * 40));
    EXPECT_EQ(simcamera::CallCount("McamStartFastAcquisition"), 1) << "one stream for all four";
    grabber.TearDownPreview();
    EXPECT_FALSE(grabber.IsFastRunning());
    EXPECT_EQ(grabber.CapturePreview(&requested), nullptr) << "no preview while it is not running";
}

TEST_F(AxiocamGrabberTest, ASecondAcquisitionIsRefusedAndAnAbortEndsAHangingOne)
{
    simcamera::SetAxioCamModel(Monochrome());
    CAxiocamFrameGrabber grabber;
    simcamera::SetHang("McamAcquisition", true);
    const CRect area(16, 16);
    CDeepGrayGWorld image(&area, 14, nullptr, 0);
    Rect source = area;
    long failure = -1;
    bool done = false;
    // CaptureFrame does not return while the library hangs, so it needs its own thread; the test
    // has to call AcquireOne and Abort in the meantime.
    camera_test::OnceThread capture([&] {
        failure = FailureOf([&] { grabber.CaptureFrame(&image, &source, &source); });
        done = true;
    });
    capture.Start();
    // Waits until the capture has left the idle status. The limit on the turns makes a capture
    // that never starts fail the test instead of blocking it.
    for (int turn = 0; turn < 100 && grabber.GetStatus() == 1; ++turn)
        CThread::Yield(0);
    ASSERT_NE(grabber.GetStatus(), 1);
    const long calls = simcamera::CallCount("McamAcquisition");
    EXPECT_EQ(FailureOf([&] { grabber.AcquireOne(area, area, image); }), kErrGrabberCapture);
    EXPECT_EQ(simcamera::CallCount("McamAcquisition"), calls) << "the camera is not touched";
    grabber.Abort();
    // The threads are cooperative, so the capture can end with its failure only when the test
    // gives it turns after the Abort.
    for (int turn = 0; turn < 100 && !done; ++turn)
        CThread::Yield(0);
    ASSERT_TRUE(done);
    EXPECT_EQ(failure, kResourceBase + kAxioAborted);
    EXPECT_EQ(grabber.GetStatus(), 1);
    simcamera::SetHang("McamAcquisition", false);
    grabber.CaptureFrame(&image, &source, &source);
    // No exposure was set, so the grabber's default of 100 ms applies. The match also shows that
    // the grabber works again after an abort.
    EXPECT_EQ(camera_test::DeepValues(image), Expected(area, 100000));
}

// A library that never finishes a frame, single or fast, ends in the time-out failure, and the grabber is idle.
TEST_F(AxiocamGrabberTest, AHangingLibraryEndsInTheTimeOut)
{
    simcamera::SetAxioCamModel(Monochrome());
    toolbox::UseVirtualClock(true);
    // The guard brings the real clock back even when an ASSERT leaves the test early; later tests
    // measure real time.
    ScopeGuard realClock([] { toolbox::UseVirtualClock(false); });
    CAxiocamFrameGrabber grabber;
    grabber.SetExposure(1);
    grabber.SetupPreview();
    const CRect area(16, 16);
    // The first entry hangs the single acquisition behind CaptureFrame, the second the fast one
    // behind CapturePreview. Both must end in the same failure.
    for (const char* entry : { "McamAcquisition", "McamIsFastAcquisitionReady" }) {
        simcamera::SetHang(entry, true);
        CDeepGrayGWorld image(&area, 14, nullptr, 0);
        Rect source = area;
        long failure = -1;
        bool done = false;
        camera_test::OnceThread capture([&] {
            failure = FailureOf([&] {
                if (std::string(entry) == "McamAcquisition")
                    grabber.CaptureFrame(&image, &source, &source);
                else
                    grabber.CapturePreview(&source);
            });
            done = true;
        });
        capture.Start();
        for (int turn = 0; turn < 2000 && !done; ++turn) {
            // Moving the clock before the yield lets the waiting capture see time pass, so the
            // time-out comes without a real wait.
            toolbox::AdvanceClock(100000);
            CThread::Yield(0);
        }
        ASSERT_TRUE(done) << entry;
        EXPECT_EQ(failure, kResourceBase + kAxioTimedOut) << entry;
        EXPECT_EQ(grabber.GetStatus(), 1);
        EXPECT_FALSE(grabber.IsFastRunning());
        // The hang is lifted before the next round, so that each round tests one entry.
        simcamera::SetHang(entry, false);
    }
    grabber.TearDownPreview();
}

TEST_F(AxiocamGrabberTest, TheSettingsRecordDecodesWithStructAndRoundTrips)
{
    Handle record = nullptr;
    {
        CAxiocamFrameGrabber grabber;
        grabber.SetResolution(1);
        grabber.SetDepth(14);
        grabber.SetBinning(2);
        grabber.SetExposure(250);
        grabber.SetGain(2);
        grabber.SetSharpen(true);
        grabber.SetControlValue(10, 3);
        record = grabber.SaveSettingsToHandle();
    }
    ASSERT_EQ(GetHandleSize(record), kAxioSize);
    const std::string path = quorvex_test::TestHome().MakeFolder("axio") + "/record";
    std::ofstream(path, std::ios::binary).write(*record, GetHandleSize(record));
    // The format is big-endian without padding: 4 bytes of magic, six 4-byte integers, three
    // doubles and one more integer make 4 + 24 + 24 + 4 = 56 bytes. The set of the other 80 bytes
    // prints as {0} only if they are all zero.
    const std::string decoded = quorvex_test::CommandOutput("/usr/bin/python3 -c \"import struct; d = open('" + path
        + "', 'rb').read(); print(len(d), struct.unpack('>4siiiiiidddi', d[:56]), set(d[56:]))\"");
    EXPECT_EQ(decoded, "136 (b'Axio', 1, 14, 2, 250, 3, 2, 1.0, 1.0, 1.0, 1) {0}\n");
    CAxiocamFrameGrabber other;
    other.RestoreSettingsFromHandle(record);
    Handle again = other.SaveSettingsToHandle();
    EXPECT_TRUE(camera_test::SameBytes(record, again));
    DisposeHandle(again);
    // Another magic, or a record too short for its fields, restores nothing.
    CAxiocamFrameGrabber fresh;
    // One byte less than the 56 that the fields take, so the last field is incomplete.
    SetHandleSize(record, 55);
    fresh.RestoreSettingsFromHandle(record);
    EXPECT_EQ(fresh.GetControlValue(6), 100);
    // With the full size back, the wrong magic is the only reason left to refuse the record. Its
    // resolution index of 1 must not reach the grabber, which stays at 0.
    SetHandleSize(record, kAxioSize);
    (*record)[0] = 'X';
    fresh.RestoreSettingsFromHandle(record);
    EXPECT_EQ(fresh.CurrentResolution(), 0);
    EXPECT_EQ(FailureOf([&] { fresh.RestoreSettingsFromHandle(nullptr); }), memFullErr);
    DisposeHandle(record);
}

// The resolution state through the acquisition manager's current grabber, and its stream: the value, width and
// height and eight zero longs.
TEST_F(AxiocamGrabberTest, TheResolutionStateSavesRestoresAndStreams)
{
    const ResFileRefNum framework = plugin_test::OpenFrameworkResources("axio-state");
    ASSERT_NE(framework, 0);
    gSessionLog = new CSessionLog;
    {
        camera_test::StandInApp app(resources);
        CAxiocamFrameGrabber grabber;
        app.hub->current = &grabber;
        grabber.SetResolution(1);
        MAxiocamResState state(CBetterString("Res"));
        state.SaveState(nullptr);
        EXPECT_EQ(state.GetValue(), 2);
        EXPECT_EQ(state.GetStateDescription(), "Res: 2600 x 2060 (fast)");
        // Moves away from the saved resolution first; otherwise RestoreState could do nothing and
        // still pass.
        grabber.SetResolution(0);
        state.RestoreState(false, nullptr);
        EXPECT_EQ(grabber.CurrentResolution(), 1);
        Handle stream = camera_test::Written([&](CStream& s) { state.PutTo(s); });
        const long size = GetHandleSize(stream);
        // The state's own part is counted from the end, because the base class writes its data
        // first: 8 bytes of value, 4 + 4 of size and 8 x 4 reserved make 48.
        ASSERT_GE(size, 48);
        const auto* tail = reinterpret_cast<const UInt8*>(*stream) + size - 48;
        EXPECT_EQ(std::vector<UInt8>(tail + 16, tail + 48), std::vector<UInt8>(32, 0));
        // Big-endian 0x0A28 is the width 2600 and 0x080C the height 2060.
        EXPECT_EQ(std::vector<UInt8>(tail + 8, tail + 16), (std::vector<UInt8> { 0, 0, 0x0A, 0x28, 0, 0, 0x08, 0x0C }));
        MAxiocamResState back;
        camera_test::ReadBack(stream, [&](CStream& s) { back.GetFrom(s); });
        DisposeHandle(stream);
        EXPECT_EQ(back.GetValue(), 2);
        EXPECT_EQ(back.GetStateDescription(), "Res: 2600 x 2060");
    }
    CloseResFile(framework);
}

// The black reference is computed only when its alert is answered with Compute, and then switched on; a library
// error becomes the module's failure and leaves it off; the progress window goes in every case.
TEST_F(AxiocamGrabberTest, TheBlackReferenceIsComputedOnlyWhenTheAlertIsAnswered)
{
    const ResFileRefNum framework = plugin_test::OpenFrameworkResources("axiocam-black-reference");
    ASSERT_NE(framework, 0);
    ScopeGuard closeFramework([framework] { CloseResFile(framework); });
    // The application deletes the session log it finds when it goes.
    gSessionLog = new CSessionLog;
    camera_test::StandInApp app(resources);
    UseResFile(resources);
    CAxiocamFrameGrabber grabber;
    const WindowRef front = FrontWindow();
    // The key is queued before the command, because the alert runs inside the call and takes its
    // answer from the event queue. Escape must leave the library untouched.
    toolbox::PostKey(kVKEscape);
    EXPECT_TRUE(grabber.DoSetupDialogCommand(gRB + 2));
    EXPECT_EQ(simcamera::CallCount("McamCalculateBlackRef"), 0);
    EXPECT_EQ(simcamera::CallCount("McamSetBlackRef"), 0);
    toolbox::PostKey(kVKReturn);
    EXPECT_TRUE(grabber.DoSetupDialogCommand(gRB + 2));
    EXPECT_EQ(simcamera::CallCount("McamCalculateBlackRef"), 1);
    EXPECT_EQ(simcamera::CallCount("McamSetBlackRef"), 1);
    EXPECT_EQ(FrontWindow(), front) << "the progress window is gone";
    // Makes one computation fail. The count of McamSetBlackRef must then stay at 1, from the
    // successful run before.
    simcamera::FailNext("McamCalculateBlackRef", kMcamBadValue);
    toolbox::PostKey(kVKReturn);
    EXPECT_EQ(FailureOf([&] { grabber.DoBlackRef(); }), kResourceBase + kMcamBadValue);
    EXPECT_EQ(simcamera::CallCount("McamSetBlackRef"), 1);
    EXPECT_EQ(FrontWindow(), front);
}

} // namespace
