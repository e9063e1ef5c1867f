/*
 * Drives the DC300 grabber against a simulated camera: the scan-mode list, control units, retries
 * and aborts, pixel scaling, regions of interest, saved settings and the scan state's stream.
 * TestDC300 opens the protected record and status to the tests, and the fixture resets the
 * simulator around each test so that faults and call counts don't carry over. Pixels are checked
 * against a numpy model of the sensor, which needs each frame's number because the noise depends
 * on it.
 */
#include "CLeicaDC300FrameGrabber.h"
#include "CLeicaDCCamera.h"
#include "MLeicaDC300ScanState.h"
#include "cameras/SimulatedSensor.h"
#include "foundation/CRect.h"
#include "foundation/CThread.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "shared/cameras/tests/CameraTestSupport.h"
#include "support/FailureOf.h"
#include "support/NumpyScript.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using quorvex_test::ArrayOf;
using quorvex_test::FailureOf;
using quorvex_test::HaveNumpy;
using quorvex_test::NumpyOutput;

enum : long { kExposure = 6, kGain = 7, kDigitalGain = 9, kWhiteLevel = 12, kAssertionFailure = 1037 };
// Entries of the simulated camera's list: {mode, binning, components, bits}.
enum : long { kColour12Binned4 = 3, kGrey12 = 4, kGrey12Binned4 = 6 };

// The grabber with its inner state in view. Its failures are numbered from the plug-in's resource base. Only the
// tests of a camera that never answers shorten the frame time-out: on a loaded machine a real frame can take longer.
class TestDC300 : public CLeicaDC300FrameGrabber {
public:
    // The exposure still counts: the limit becomes the exposure plus 100 ms.
    void ShortenFrameTimeOut() { timeOutMargin = std::chrono::milliseconds(100); }
    const DFCParams& Params() const { return imageParams; }
    long Status() const { return status; }
    double Factor(int channel) const { return channel == 0 ? redFactor : channel == 1 ? greenFactor : blueFactor; }
};

using camera_test::OnceThread;

// The simulated sensor's rule in numpy. sample gives 14-bit values for channel c of frame n, top12
// puts their upper 12 bits at the top of 16, and lut12 brings them to 8 bits. With us at 100000
// the light is a tenth. A sample of 1024 gives 256 << 4 = 4096 in top12 and (256 * 65535 // 4095)
// >> 8 = 16 in lut12.
const char* const kSensorRule = R"(
def sample(w, h, c, n, us):
    u = np.arange(w)[None, :].astype(np.int64)
    v = np.arange(h)[:, None].astype(np.int64)
    pattern = ((u * (3 + c) + v * (5 + 2 * c)) & 255) * 32 + 1024
    hsh = ((u * 73856093) ^ (v * 19349663) ^ ((n * 83492791) & 0xFFFFFFFF)) & 0xFFFFFFFF
    return np.minimum(16383, (pattern + ((hsh >> 7) & 63)) * [10, 8, 6][c] * us // 1000000)
def top12(s):
    return (s >> 2) << 4
def lut12(s):
    v = s >> 2
    return np.where(v >= 4095, 255, np.clip((v * 65535 // 4095) >> 8, 0, 255))
us = 1000 * 100
)";

using camera_test::DeepValues;
using camera_test::Words;

class DC300GrabberTest : public ::testing::Test {
protected:
    void SetUp() override { simcamera::Reset(); }
    void TearDown() override { simcamera::Reset(); }
};

TEST_F(DC300GrabberTest, ScanModesComeFromTheCameraWithBinningOneAdded)
{
    TestDC300 grabber;
    std::ostringstream list;
    for (const auto& entry : grabber.GetScanModes())
        list << entry.mode << "," << entry.binning << "," << entry.components << "," << entry.bitsPerComponent << " ";
    // Mode 6 is never offered; the camera's binning list (2, 4) lacks 1.
    EXPECT_EQ(list.str(), "1,1,3,12 1,2,3,12 1,4,3,12 1,1,1,12 1,2,1,12 1,4,1,12 2,1,3,12 2,2,3,12 2,4,3,12 ");
    EXPECT_EQ(grabber.GetScanModeIndex(), 1);
    EXPECT_EQ(grabber.GetBestDepth(), 32);
    Rect frame;
    grabber.GetFrameRect(&frame);
    EXPECT_EQ(frame.right, 1392);
    // An index before the list becomes 1, and one past its nine entries becomes 9.
    for (const auto& [asked, chosen] : { std::pair { 0L, 1L }, { -3L, 1L }, { 99L, 9L }, { 6L, 6L } }) {
        grabber.SetScanMode(asked);
        EXPECT_EQ(grabber.GetScanModeIndex(), chosen) << asked;
    }
    // The loop ends on entry 6, grey with 12 bits and binning 4: the depth is 128 plus the bits,
    // and the frame is 1392 / 4 = 348 wide.
    EXPECT_EQ(grabber.GetBestDepth(), 128 + 12);
    grabber.GetFrameRect(&frame);
    EXPECT_EQ(frame.right, 348);
    // The levels stay within the mode's depth.
    EXPECT_EQ(grabber.GetControlValue(kWhiteLevel), 4095);
}

TEST_F(DC300GrabberTest, GainShowsAndTakesTheValueAboveTheCamerasLeast)
{
    TestDC300 grabber;
    // The simulated camera's least gain is 10, so a control value of 30 is stored as 40.
    EXPECT_EQ(grabber.Params().gain, 10);
    EXPECT_EQ(grabber.GetControlValue(kGain), 0);
    grabber.SetControlValue(kGain, 30);
    EXPECT_EQ(grabber.Params().gain, 40);
    EXPECT_EQ(grabber.GetControlValue(kGain), 30);
    // The control takes milliseconds while the library's record counts tenths of them, so 250
    // becomes 2500.
    grabber.SetControlValue(kExposure, 250);
    EXPECT_EQ(grabber.Params().exposure, 2500u);
    EXPECT_EQ(grabber.GetControlValue(kExposure), 250);
}

TEST_F(DC300GrabberTest, AFailedFrameIsTriedOnceMoreAnAbortNever)
{
    TestDC300 grabber;
    // The hanging case waits out the limit twice, and that must fit into the three seconds allowed
    // below.
    grabber.ShortenFrameTimeOut();
    grabber.SetScanMode(kGrey12Binned4);
    CRect whole(348, 260);
    CDeepGrayGWorld image(&whole, 12, nullptr, 0);
    // attempts counts the acquisitions started. One failure is made good by the second attempt,
    // two use both up. Positive statuses come back with gRB added, negative ones unchanged. An
    // oversized frame trips the size assertion before an acquisition starts, hence 0.
    const struct {
        const char* what;
        std::function<void()> fault;
        long error;
        long attempts;
    } cases[] = {
        { "one failure", [] { simcamera::FailNext("DFCAcquireDone", 7); }, 0, 2 },
        { "two failures", [] { simcamera::FailNext("DFCAcquireDone", 7, 2); }, gRB + 7, 2 },
        { "negative status", [] { simcamera::FailNext("DFCAcquireAsync", -5, 2); }, -5, 2 },
        { "hang", [] { simcamera::SetHang("DFCAcquireDone", true); }, gRB + kDC300TimedOut, 2 },
        { "oversized frame", [] { simcamera::SetOversizedFrame(true); }, kAssertionFailure, 0 },
    };
    for (const auto& c : cases) {
        simcamera::Reset();
        c.fault();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(FailureOf([&] { grabber.CaptureFrame(&image, nullptr, nullptr); }), c.error) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << c.what;
        EXPECT_EQ(simcamera::CallCount("DFCAcquireAsync"), c.attempts) << c.what;
        // A failed frame must leave the grabber idle and without a buffer pointer; otherwise the
        // next capture would wait for ever.
        EXPECT_EQ(grabber.Status(), 1) << c.what;
        EXPECT_EQ(grabber.Params().imageData, nullptr) << c.what;
    }
    // An abort while the frame is polled stops it without a second attempt.
    simcamera::Reset();
    // The hang keeps the frame polling, and the yields between polls let the aborter thread run.
    simcamera::SetHang("DFCAcquireDone", true);
    OnceThread aborter([&] { grabber.Abort(); });
    aborter.Start();
    EXPECT_EQ(FailureOf([&] { grabber.CaptureFrame(&image, nullptr, nullptr); }), gRB + kDC300Aborted);
    EXPECT_EQ(simcamera::CallCount("DFCAcquireAsync"), 1);
    EXPECT_EQ(simcamera::CallCount("DFCAcquireAbort"), 1);
    // Lets the aborter finish, since it holds a reference to the grabber; the limit of 100 turns
    // keeps the test from hanging here.
    for (int turn = 0; turn < 100 && aborter.GetThreadID() != kNoThreadID; ++turn)
        CThread::Yield(0);
    // A request made before a frame starts is forgotten by it.
    simcamera::Reset();
    EXPECT_EQ(FailureOf([&] { grabber.CaptureFrame(&image, nullptr, nullptr); }), 0);
}

TEST_F(DC300GrabberTest, FramesScaleToTheModesDepthAsNumpyComputesThem)
{
    if (!HaveNumpy())
        GTEST_SKIP() << "python3-numpy is not installed";
    TestDC300 grabber;
    grabber.SetScanMode(kGrey12Binned4);
    CRect whole(348, 260);
    CDeepGrayGWorld grey(&whole, 12, nullptr, 0);
    grabber.CaptureFrame(&grey, nullptr, nullptr);
    // Noted for each capture, because the model's noise changes with the frame number.
    const unsigned long greyFrame = simcamera::LastFrame();
    // A digital gain past the depth saturates.
    grabber.SetControlValue(kDigitalGain, 5);
    // The shift is 12 + 5 - 16 = 1 to the left, so samples from 2048 up are cut to 4095.
    CDeepGrayGWorld bright(&whole, 12, nullptr, 0);
    grabber.CaptureFrame(&bright, nullptr, nullptr);
    const unsigned long brightFrame = simcamera::LastFrame();
    // Put back to 0, since the digital gain also enters the scaling of colour frames.
    grabber.SetControlValue(kDigitalGain, 0);
    grabber.SetScanMode(kColour12Binned4);
    CGWorld colour(&whole, 32, nullptr, 0);
    grabber.CaptureFrame(&colour, nullptr, nullptr);
    const unsigned long colourFrame = simcamera::LastFrame();
    // Comes after the colour frame, which the model expects with all factors still at 1.
    grabber.DoWhiteBalance();
    const unsigned long balanceFrame = simcamera::LastFrame();

    std::string script = kSensorRule;
    script += "print((grey == (sample(348, 260, 0, " + std::to_string(greyFrame) + ", us) >> 2).ravel()).all())\n";
    script += "print((bright == np.minimum(4095, top12(sample(348, 260, 0, " + std::to_string(brightFrame)
        + ", us)) << 1).ravel()).all())\n";
    script += "ok = True\nfor c, f in ((0, red), (1, green), (2, blue)):\n"
              "    ok &= (f(rgb) == lut12(sample(348, 260, c, "
        + std::to_string(colourFrame) + ", us)).ravel()).all()\nprint(ok)\n";
    // The model takes whole-number means of the 8-bit values; red keeps the factor 1, and green
    // and blue are brought to the red mean.
    script += "m = [int(lut12(sample(348, 260, c, " + std::to_string(balanceFrame)
        + ", us)).sum()) // (348 * 260) for c in range(3)]\n"
          "print('%.6f %.6f %.6f' % (1.0, m[0] / m[1], m[0] / m[2]))\n";
    char factors[64];
    std::snprintf(factors, sizeof factors, "%.6f %.6f %.6f\n", grabber.Factor(0), grabber.Factor(1), grabber.Factor(2));
    EXPECT_EQ(NumpyOutput(script,
                  { ArrayOf("grey", "uint16", DeepValues(grey)), ArrayOf("bright", "uint16", DeepValues(bright)),
                      ArrayOf("rgb", "uint32", Words(colour)) }),
        std::string("True\nTrue\nTrue\n") + factors);
}

TEST_F(DC300GrabberTest, TheRegionOfInterestIsValidatedWhenItOrTheModeChanges)
{
    TestDC300 grabber;
    grabber.SetScanMode(kColour12Binned4);
    const long before = simcamera::CallCount("DFCValidateROI");
    grabber.SetSAR(CRect(5, 3, 101, 51));
    EXPECT_EQ(simcamera::CallCount("DFCValidateROI"), before + 1);
    const DFCRect roi = grabber.Params().roi;
    // Colour edges move outwards to even numbers, so the region covers the area asked for and one
    // pixel more on each side.
    EXPECT_EQ(roi.left, 4);
    EXPECT_EQ(roi.top, 2);
    EXPECT_EQ(roi.right, 102);
    EXPECT_EQ(roi.bottom, 52);
    EXPECT_TRUE(grabber.Params().flags & kDFCPartialROI);
    grabber.SetSAR(CRect(5, 3, 101, 51));
    EXPECT_EQ(simcamera::CallCount("DFCValidateROI"), before + 2); // the stored region was made even
    // This area equals the stored even region, so there is nothing to validate.
    grabber.SetSAR(CRect(4, 2, 102, 52));
    EXPECT_EQ(simcamera::CallCount("DFCValidateROI"), before + 2);
    // After a change of mode the same area is validated again; grey keeps odd edges.
    grabber.SetScanMode(kGrey12Binned4);
    grabber.SetSAR(CRect(5, 3, 101, 51));
    EXPECT_EQ(simcamera::CallCount("DFCValidateROI"), before + 3);
    EXPECT_EQ(grabber.Params().roi.left, 5);
    grabber.SetSAR(CRect(0, 0, 348, 260));
    EXPECT_FALSE(grabber.Params().flags & kDFCPartialROI);
}

// A library before version 5 takes the region in unbinned sensor pixels: the grabber maps the frame's area onto
// the scan and back, and the capture of an area is the same as from a newer library.
TEST_F(DC300GrabberTest, AnOlderLibraryGetsTheAreaInSensorPixels)
{
    CRect area(10, 20, 110, 120);
    CRect whole(100, 100);
    std::vector<UInt16> captured[2];
    for (long version : { 5, 4 }) {
        simcamera::SetLibraryVersion(version);
        // Without noise the frames of both runs are alike, so their samples can be compared one by
        // one.
        simcamera::SetNoise(false);
        TestDC300 grabber;
        grabber.SetScanMode(kGrey12Binned4);
        grabber.SetSAR(area);
        const DFCRect roi = grabber.Params().roi;
        // Binning by 4 makes 348 frame pixels out of 1392 sensor pixels, so left edge 10 is stored
        // as 40 for version 4.
        const short scale = version < 5 ? 4 : 1;
        EXPECT_EQ(roi.left, 10 * scale) << version;
        EXPECT_EQ(roi.top, 20 * scale) << version;
        EXPECT_EQ(roi.right, 110 * scale) << version;
        EXPECT_EQ(roi.bottom, 120 * scale) << version;
        EXPECT_TRUE(grabber.GetSAR().Equal(area)) << version;
        CDeepGrayGWorld image(&whole, 12, nullptr, 0);
        grabber.CaptureFrame(&image, &area, &whole);
        captured[version - 4] = DeepValues(image);
    }
    EXPECT_EQ(captured[0], captured[1]);
    // Makes sure that the match above isn't just between two uniform images.
    EXPECT_NE(captured[0][0], captured[0][1]);
}

TEST_F(DC300GrabberTest, SettingsTravelInTheMachinesOrder)
{
    TestDC300 grabber;
    grabber.SetScanMode(kGrey12);
    grabber.SetControlValue(kExposure, 40);
    grabber.SetControlValue(kGain, 5);
    grabber.SetControlValue(kDigitalGain, -1);
    Handle settings = grabber.SaveSettingsToHandle();
    ASSERT_EQ(GetHandleSize(settings), 148);
    if (HaveNumpy()) {
        std::vector<UInt8> bytes(*settings, *settings + 148);
        // The fields take 20 + 24 + 16 + 8 = 68 bytes, and the remaining 80 of the 148 are
        // skipped. The equals sign means native order without padding, as in the packed record.
        // Gain 5 is stored as 15, the camera's least gain included.
        EXPECT_EQ(NumpyOutput("import struct\n"
                              "f = struct.unpack('=5i3d4id80x', bytes(h))\n"
                              "print(f[0] == int.from_bytes(b'L500', 'big'), f[1:5], f[8:12], f[12])\n",
                      { ArrayOf("h", "uint8", bytes) }),
            "True (4, 40, 0, -1) (15, 0, 4095, 0) 1.0\n");
    }
    TestDC300 other;
    other.RestoreSettingsFromHandle(settings);
    EXPECT_EQ(other.GetScanModeIndex(), kGrey12);
    EXPECT_EQ(other.GetControlValue(kExposure), 40);
    EXPECT_EQ(other.GetControlValue(kGain), 5);
    EXPECT_EQ(other.GetControlValue(kDigitalGain), -1);
    // With a different magic the handle is ignored, so the new grabber stays at the first entry.
    SInt32 magic = 'JC14';
    std::memcpy(*settings, &magic, 4);
    TestDC300 untouched;
    untouched.RestoreSettingsFromHandle(settings);
    EXPECT_EQ(untouched.GetScanModeIndex(), 1);
    DisposeHandle(settings);
}

// A scan state read back from its stream is the state written: the entry, its description, the reserved words.
TEST_F(DC300GrabberTest, AScanStateTravelsThroughItsStream)
{
    // Written field by field and not with PutTo, so that a change of layout made in PutTo and
    // GetFrom together would still be noticed.
    Handle written = camera_test::Written([](CStream& stream) {
        CBetterString("Binned").PutPsz(stream);
        stream << SInt32(kGrey12Binned4);
        CBetterString("Binned: Grey 12-bit, 4 x 4 binning").PutPsz(stream);
        for (int word = 0; word < 8; ++word)
            stream << SInt32(0);
    });
    MLeicaDC300ScanState state;
    camera_test::ReadBack(written, [&state](CStream& stream) { state.GetFrom(stream); });
    EXPECT_EQ(state.GetName(), CBetterString("Binned"));
    EXPECT_EQ(state.GetScanModeIndex(), kGrey12Binned4);
    EXPECT_EQ(state.GetStateDescription(), CBetterString("Binned: Grey 12-bit, 4 x 4 binning"));
    Handle again = camera_test::Written([&state](CStream& stream) { state.PutTo(stream); });
    EXPECT_TRUE(camera_test::SameBytes(again, written));
    DisposeHandle(again);
    DisposeHandle(written);
}

} // namespace
