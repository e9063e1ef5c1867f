/*
 * Drives the SPOT grabber against a simulated camera and checks exposure limits, colour modes,
 * pixel values, the live stream, time-outs, the settings record and the saved states. The
 * simulator's state is global, so the fixture resets it before and after each test. A test that
 * needs another camera sets the model before it makes a grabber, because the constructor reads the
 * camera's information. Frames are compared with the simulator's own sample function, settings
 * with a decoder in Python.
 */
#include "CSPOTCamera.h"
#include "CSPOTFrameGrabber.h"
#include "MSpotColourState.h"
#include "MSpotRTFocusModeState.h"
#include "app/CSessionLog.h"
#include "cameras/SimulatedSensor.h"
#include "foundation/CRect.h"
#include "foundation/CThread.h"
#include "foundation/MFileSpec.h"
#include "foundation/ScopeGuard.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/MStateSaverManager.h"
#include "plugin-host/ModuleDescriptor.h"
#include "shared/cameras/tests/AcquisitionManagerStandIn.h"
#include "shared/cameras/tests/CameraTestSupport.h"
#include "shared/entry/tests/PlugInTestSupport.h"
#include "support/ExternalTools.h"
#include "support/FailureOf.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/PixelComponents.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using quorvex_test::FailureOf;
using simcamera::SpotModel;

// Module errors count from here: the time-out, gRB + 3, is 26003.
constexpr short kResourceBase = 26000;
// The failure number a failed QX_ASSERT raises.
constexpr long kAssertionFailure = 1037;

class SpotGrabberTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        simcamera::Reset();
        // Noise is off because frames are compared value for value.
        simcamera::SetNoise(false);
        resources = camera_test::OpenBundleResources(BUNDLE_RESOURCES);
        ASSERT_NE(resources, 0);
        gRB = kResourceBase;
        // The global log is swapped for the fixture's own, so that a test reads only its own
        // lines; TearDown must put it back before that log is destroyed.
        savedLog = gSessionLog;
        gSessionLog = &log;
    }
    void TearDown() override
    {
        gSessionLog = savedLog;
        CloseResFile(resources);
        simcamera::Reset();
    }
    // The default camera with the given attributes taken away: without kSpotAttrColour it is a
    // monochrome one.
    static SpotModel Without(std::uint32_t attributes)
    {
        SpotModel model;
        model.attributes &= ~attributes;
        return model;
    }

    ResFileRefNum resources = 0;
    CSessionLog log;
    CSessionLog* savedLog = nullptr;
};

TEST_F(SpotGrabberTest, TheCameraIsLoggedAndLiveExposureUnitsBecomeMilliseconds)
{
    // The expected minimum fits 2000 units to the millisecond with the fraction dropped: 10000
    // gives 5, 4000 gives 2, and 3000, which is 1.5, gives 1.
    const struct {
        std::uint32_t least;
        float ms;
    } cases[] = { { 3000, 1.0f }, { 10000, 5.0f }, { 4000, 2.0f } };
    for (const auto& c : cases) {
        SpotModel model;
        model.minExposure = c.least;
        simcamera::SetSpotModel(model);
        CSPOTFrameGrabber grabber;
        EXPECT_EQ(grabber.GetMinExposure(), c.ms) << c.least;
        EXPECT_GE(grabber.GetExposure(), long(c.ms));
    }
    EXPECT_EQ(camera_test::LogLines(log, 0x400).front(), "SPOT camera SPOT Flex (RT), serial 2718, firmware 3.1.");
    CSPOTFrameGrabber grabber;
    EXPECT_EQ(grabber.GetBitDepth(), 12);
    // Gains outside the range are brought to its ends: 0 becomes 1 and 9 becomes 3, whose value is
    // 4.
    grabber.SetGain(0);
    EXPECT_EQ(grabber.GetGain(), 1);
    grabber.SetGain(9);
    EXPECT_EQ(grabber.GetGain(), 3) << "the colour table's last gain";
    EXPECT_EQ(grabber.GetGainValue(), 4);
}

TEST_F(SpotGrabberTest, AMosaicCameraIsGreyWhenBinnedAndAMonochromeOneStaysMonochrome)
{
    SpotModel mosaic;
    mosaic.attributes = kSpotAttrColour | kSpotAttrMosaic;
    simcamera::SetSpotModel(mosaic);
    {
        CSPOTFrameGrabber grabber;
        EXPECT_EQ(grabber.GetColourMode(), CSPOTFrameGrabber::kMosaic);
        EXPECT_EQ(grabber.GetBestDepth(), 32);
        std::vector<long> codes;
        // Keeps only the format and control changes, so other messages of the grabber do not
        // disturb the comparison below.
        struct Recorder : CCollaborator {
            std::vector<long>* codes;
            void ProviderChanged(CCollaborator*, long reason, void*) override
            {
                if (reason == kGrabberFormatChanged || reason == kGrabberControlChanged)
                    codes->push_back(reason);
            }
        } recorder;
        recorder.codes = &codes;
        recorder.DependUpon(&grabber);
        // Binning by 2 turns the mosaic camera grey, so its best depth goes from 32 to 128 + 12 =
        // 140.
        grabber.SetBinning(2);
        EXPECT_EQ(grabber.GetBestDepth(), 128 + 12);
        grabber.SetBinning(1);
        // Each of the two SetBinning calls announces the control first and the format second.
        EXPECT_EQ(codes,
            (std::vector<long> {
                kGrabberControlChanged, kGrabberFormatChanged, kGrabberControlChanged, kGrabberFormatChanged }));
        // A record restored on a mosaic camera keeps its mode.
        Handle record = grabber.SaveSettingsToHandle();
        // Offset 4, right after the four bytes of 'SPOT', holds the colour mode; 0 would be
        // monochrome.
        toolbox::StoreBE32(*record + 4, 0);
        grabber.RestoreSettingsFromHandle(record);
        DisposeHandle(record);
        EXPECT_EQ(grabber.GetColourMode(), CSPOTFrameGrabber::kMosaic);
    }
    simcamera::SetSpotModel(Without(kSpotAttrColour));
    CSPOTFrameGrabber grabber;
    // Items 2, 4 and 6 ask for colour, red and blue, and a camera without colour must refuse them
    // all.
    for (double item : { 1.0, 2.0, 4.0, 6.0 }) {
        grabber.SetControlValue(23, item);
        EXPECT_EQ(grabber.GetColourMode(), CSPOTFrameGrabber::kMonochrome) << item;
    }
}

TEST_F(SpotGrabberTest, FramesAreTheSensorsPatternInDeepGreyOr32BitColour)
{
    // Without a live mode the exposure limits are taken in other units, hence the wide range given
    // here.
    SpotModel model = Without(kSpotAttrLive);
    model.minExposure = 1, model.maxExposure = 600000;
    simcamera::SetSpotModel(model);
    CSPOTFrameGrabber grabber;
    // Control 6 is the exposure in milliseconds; the 2 ms appear as 2000 in the calls of Sample
    // below.
    grabber.SetControlValue(6, 2);
    // The area does not begin at 0, so a mistake in the offsets between sensor and image would
    // show in the pixels.
    const CRect area(4, 2, 36, 18);
    CGWorld colour(&area, 32, nullptr, 0);
    Rect source = area;
    grabber.CaptureFrame(&colour, &source, &source);
    std::vector<UInt32> expected;
    for (long v = area.top; v < area.bottom; ++v)
        for (long u = area.left; u < area.right; ++u) {
            // Dropping 6 bits leaves the 8 of a colour component; the grey case below drops 2 and
            // leaves 12. The frame number is read after the capture because the pattern depends on
            // it.
            auto s
                = [&](int c) { return UInt32(simcamera::Sample(u, v, c, simcamera::LastFrame(), 2000, false) >> 6); };
            expected.push_back(toolbox::Pixel32(s(simcamera::kRed), s(simcamera::kGreen), s(simcamera::kBlue)));
        }
    EXPECT_EQ(camera_test::Words(colour), expected);
    // Item 1 is monochrome, which takes the same camera through the 16-bit path.
    grabber.SetControlValue(23, 1);
    ASSERT_FALSE(grabber.IsColour());
    CDeepGrayGWorld grey(&area, 12, nullptr, 0);
    grabber.CaptureFrame(&grey, &source, &source);
    std::vector<UInt16> values;
    for (long v = area.top; v < area.bottom; ++v)
        for (long u = area.left; u < area.right; ++u)
            values.push_back(
                UInt16(simcamera::Sample(u, v, simcamera::kGrey, simcamera::LastFrame(), 2000, false) >> 2));
    EXPECT_EQ(camera_test::DeepValues(grey), values);
    EXPECT_EQ(grabber.GetStatus(), 1);
}

// Live previews come from the stream of the live thread: the first frame after a start is skipped, later
// previews take the next frame of the same stream, a new rectangle restarts it.
TEST_F(SpotGrabberTest, LiveFramesArriveOnTheirOwnThreadAndTheFirstIsSkipped)
{
    CSPOTFrameGrabber grabber;
    grabber.SetControlValue(6, 5);
    grabber.SetControlValue(26, 1);
    ASSERT_TRUE(grabber.LiveModeOn());
    grabber.SetupPreview();
    Rect requested = { 0, 0, 24, 40 };
    // Noted before the preview, so the check below can demand two new frames: one skipped, one
    // delivered.
    const unsigned long before = simcamera::LastFrame();
    CGWorld* preview = grabber.CapturePreview(&requested);
    ASSERT_NE(preview, nullptr);
    CSPOTLiveThread& live = grabber.GetLiveThread();
    EXPECT_TRUE(live.IsRunning());
    EXPECT_GE(simcamera::LastFrame(), before + 2) << "the first frame does not satisfy the preview";
    // Callbacks must come from the streaming thread, not from the one that waits for the preview.
    EXPECT_NE(live.LastCallbackThread(), CThread::GetCurrentThreadID());
    EXPECT_NE(live.LastCallbackThread(), ThreadID(0));
    // The second preview may not reuse the frame of the first, so the count has to rise.
    const long seen = live.FramesSeen();
    ASSERT_NE(grabber.CapturePreview(&requested), nullptr);
    EXPECT_GT(live.FramesSeen(), seen);
    EXPECT_EQ(simcamera::CallCount("SpotGetLiveImages"), 1) << "the same rectangle keeps its stream";
    // A different rectangle makes SetSource end the stream and begin another, hence a second live
    // call.
    Rect other = { 0, 0, 20, 30 };
    ASSERT_NE(grabber.CapturePreview(&other), nullptr);
    EXPECT_EQ(simcamera::CallCount("SpotGetLiveImages"), 2);
    grabber.TearDownPreview();
    EXPECT_FALSE(live.IsRunning());
}

TEST_F(SpotGrabberTest, AStreamThatFailsGivesAClearedImage)
{
    CSPOTFrameGrabber grabber;
    grabber.SetControlValue(26, 1);
    grabber.SetupPreview();
    // The error is thrown on the live thread and swallowed there, so the waiting preview sees the
    // stream end and returns an image instead of failing.
    simcamera::FailNext("SpotGetLiveImages", 101);
    Rect requested = { 0, 0, 8, 8 };
    CGWorld* preview = grabber.CapturePreview(&requested);
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(grabber.GetLiveThread().IsRunning());
    grabber.TearDownPreview();
}

// A library that never finishes an image, or a stream that delivers none, ends in the time-out failure.
TEST_F(SpotGrabberTest, AHangingLibraryEndsInTheTimeOut)
{
    // With a virtual clock the time-out is reached by advancing time, not by waiting; the guard
    // restores the real clock even when an assertion leaves the test early.
    toolbox::UseVirtualClock(true);
    ScopeGuard realClock([] { toolbox::UseVirtualClock(false); });
    CSPOTFrameGrabber grabber;
    grabber.SetupPreview();
    const CRect area(16, 16);
    for (const char* entry : { "SpotGetImage", "SpotGetLiveImages" }) {
        simcamera::SetHang(entry, true);
        // Control 26 is 1 for the live entry and 0 for the single image, so each turn of the loop
        // tests a different time limit: that of WaitForFrame or that of GetImage.
        grabber.SetControlValue(26, std::string(entry) == "SpotGetLiveImages");
        CGWorld image(&area, 32, nullptr, 0);
        Rect source = area;
        long failure = -1;
        bool done = false;
        // The capture blocks, so it runs on a thread of its own while this one moves the clock.
        camera_test::OnceThread capture([&] {
            failure = FailureOf([&] {
                if (grabber.LiveModeOn())
                    grabber.CapturePreview(&source);
                else
                    grabber.CaptureFrame(&image, &source, &source);
            });
            done = true;
        });
        capture.Start();
        // A turn adds 0.1 s, so 2000 turns make 200 s, far beyond the 5 s margin; the limit keeps
        // a missing time-out from hanging the test.
        for (int turn = 0; turn < 2000 && !done; ++turn) {
            toolbox::AdvanceClock(100000);
            CThread::Yield(0);
        }
        ASSERT_TRUE(done) << entry;
        EXPECT_EQ(failure, kResourceBase + kSPOTTimedOut) << entry;
        // Status must be back at 1, or the next capture would be refused as busy.
        EXPECT_EQ(grabber.GetStatus(), 1);
        EXPECT_FALSE(grabber.GetLiveThread().IsRunning());
        simcamera::SetHang(entry, false);
    }
    grabber.TearDownPreview();
}

TEST_F(SpotGrabberTest, TheSettingsRecordDecodesWithStructAndRoundTrips)
{
    CSPOTFrameGrabber grabber;
    // The values differ from the defaults, so fields that were not saved or restored would be
    // noticed.
    grabber.SetControlValue(6, 120);
    grabber.SetControlValue(10, 2);
    grabber.SetImageType(2);
    grabber.SetGain(2);
    grabber.SetControlValue(26, 1);
    grabber.DoWhiteBalance();
    Handle record = grabber.SaveSettingsToHandle();
    ASSERT_EQ(GetHandleSize(record), kSPOTSize);
    const std::string path = quorvex_test::TestHome().MakeFolder("spot") + "/record";
    std::ofstream(path, std::ios::binary).write(*record, GetHandleSize(record));
    // The format is big-endian without padding: 4 + 4 * 4 + 3 * 4 + 2 + 3 * 4 = 46 bytes. The
    // other 80 of the 126 must be zero, which the set shows as {0}.
    const std::string decoded = quorvex_test::CommandOutput("/usr/bin/python3 -c \"import struct; d = open('" + path
        + "', 'rb').read(); print(len(d), struct.unpack('>4siiiifffhiii', d[:46]), set(d[46:]))\"");
    EXPECT_EQ(decoded, "126 (b'SPOT', 1, 2, 120, 0, 1.25, 1.0, 1.5, 1, 2, 2, 1) {0}\n");
    CSPOTFrameGrabber other;
    other.RestoreSettingsFromHandle(record);
    Handle again = other.SaveSettingsToHandle();
    // Saving again from a second grabber compares whole records, including the bytes no field
    // uses.
    EXPECT_TRUE(camera_test::SameBytes(record, again));
    DisposeHandle(again);
    // One byte below the least size of 46: the whole record is ignored and the image type stays at
    // its default 3, not the saved 2.
    SetHandleSize(record, 45);
    CSPOTFrameGrabber fresh;
    fresh.RestoreSettingsFromHandle(record);
    EXPECT_EQ(fresh.GetImageType(), 3) << "a record too short is another kind's";
    DisposeHandle(record);
}

// The module registers the SPOT states once, however often its grabber is made; their streams hold the value and
// eight zero longs.
TEST_F(SpotGrabberTest, TheStatesAreRegisteredOnceAndStream)
{
    ModuleDescriptor descriptor;
    ASSERT_TRUE(ModuleDescriptor::Read(Get1Resource('MDIR', kResourceBase), &descriptor));
    auto record = std::make_unique<CPlugIn>(descriptor.signature, resources);
    record->Describe(descriptor, MFileSpec(), kResourceBase, 0);
    std::unique_ptr<MStateSaverManager> states;
    // A manager is made only where none exists, and the global pointer is cleared at the end
    // because this one dies with the test.
    if (!MStateSaverManager::sStateSaver) {
        states = std::make_unique<MStateSaverManager>();
        MStateSaverManager::sStateSaver = states.get();
    }
    const long before = MStateSaverManager::sStateSaver->GetNumItems();
    {
        CSPOTCamera module(record.get());
        for (int n = 0; n < 3; ++n) {
            TGetGrabberInfo info = { 1, nullptr };
            // Each request makes a new grabber that the caller owns, and each could register the
            // states again.
            module.DispatchPlugMessage(kCaptureMsgGetGrabber, &info);
            ASSERT_NE(info.grabber, nullptr);
            delete info.grabber;
        }
        // Two more items after three grabbers: the colour mode and the live mode, once each.
        EXPECT_EQ(MStateSaverManager::sStateSaver->GetNumItems(), before + 2);
        MSpotRTFocusModeState live(CBetterString("Live"));
        Handle stream = camera_test::Written([&](CStream& s) { live.PutTo(s); });
        const long size = GetHandleSize(stream);
        ASSERT_GE(size, 40);
        // The last 40 bytes are the 8 of the value and the 32 of the reserved longs; whatever the
        // base class writes lies before them.
        const auto* tail = reinterpret_cast<const UInt8*>(*stream) + size - 40;
        EXPECT_EQ(std::vector<UInt8>(tail + 8, tail + 40), std::vector<UInt8>(32, 0));
        DisposeHandle(stream);
        // Nothing has been saved into this state, so its value is still 0 and reads as off.
        EXPECT_EQ(live.GetStateDescription(), "live focus off");
    }
    if (states)
        MStateSaverManager::sStateSaver = nullptr;
}

// A grabber whose controls all have one value.
class OneValueGrabber : public CFrameGrabber {
public:
    // Answers for whatever control is asked, so the test can feed the state a value without a
    // camera.
    double GetControlValue(long) override { return value; }
    double value = 0;
};

// The colour state is described by the framework's template with its name and the colour word of the colour mode it
// saved; the pop-up's separator (3) is no colour mode and fails the assertion.
TEST_F(SpotGrabberTest, TheColourStateIsDescribedByItsColourWord)
{
    // The description needs texts from outside the camera's bundle, so further resource files are
    // opened here and closed by the guards.
    const ResFileRefNum framework = plugin_test::OpenFrameworkResources("spot-colour-state");
    ASSERT_NE(framework, 0);
    ScopeGuard closeFramework([framework] { CloseResFile(framework); });
    // The application deletes the session log it finds when it goes.
    gSessionLog = new CSessionLog;
    camera_test::StandInApp app(resources);
    // The framework's texts of saved states, above the bundle's.
    const ResFileRefNum stateTexts = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("spot-state-texts"),
        "spot-state-texts", plugin_test::FileText("../../../core/resources/StateSaving.r"));
    ASSERT_NE(stateTexts, kResFileNotOpened);
    ScopeGuard closeStateTexts([stateTexts] { CloseResFile(stateTexts); });
    OneValueGrabber grabber;
    app.hub->current = &grabber;
    MSpotColourState state(CBetterString("Camera colour"));
    const struct {
        double value;
        const char* description;
    } cases[] = { { 1, "Camera colour Monochrome" }, { 2, "Camera colour Color" }, { 4, "Camera colour Red" },
        { 5, "Camera colour Green" }, { 6, "Camera colour Blue" } };
    for (const auto& c : cases) {
        grabber.value = c.value;
        // The description uses the saved value, not the grabber's present one, so each case must
        // be saved first.
        state.SaveState(nullptr);
        EXPECT_EQ(state.GetStateDescription(), c.description) << c.value;
    }
    grabber.value = 3;
    // Saving accepts the separator's value; only the description fails on it, with the assertion's
    // number 1037.
    state.SaveState(nullptr);
    EXPECT_EQ(FailureOf([&] { state.GetStateDescription(); }), kAssertionFailure);
}

} // namespace
