#include "CPhotometricsFrameGrabber.h"
#include "CPvcamCamera.h"
#include "app/CSessionLog.h"
#include "cameras/SimulatedSensor.h"
#include "controls/CStaticText.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CRect.h"
#include "foundation/CStringTable.h"
#include "foundation/CThread.h"
#include "foundation/CTimeStamp.h"
#include "foundation/CVariable.h"
#include "foundation/MFileSpec.h"
#include "foundation/ScopeGuard.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/MStateSaverManager.h"
#include "plugin-host/ModuleDescriptor.h"
#include "shared/cameras/tests/AcquisitionManagerStandIn.h"
#include "shared/cameras/tests/CameraTestSupport.h"
#include "shared/entry/tests/PlugInTestSupport.h"
#include "support/ExternalTools.h"
#include "support/FailureOf.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/EventLoopTimers.h"
#include "toolbox/events/Events.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Windows.h"
#include "views/CDirector.h"
#include "views/CPane.h"
#include "views/CWindow.h"
#include <memory>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using quorvex_test::FailureOf;
using simcamera::PVCamModel;

// The grabber's own errors are expected as this base plus a kPV code, while errors of the library
// arrive with their own numbers.
constexpr short kResourceBase = 25600;
constexpr long kAssertionFailure = 1037;

class PhotometricsGrabberTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        simcamera::Reset();
        // Noise has to be off because frames are compared sample by sample with computed values.
        simcamera::SetNoise(false);
        resources = camera_test::OpenBundleResources(BUNDLE_RESOURCES);
        ASSERT_NE(resources, 0);
        gRB = kResourceBase;
        savedLog = gSessionLog;
        gSessionLog = &log;
    }
    void TearDown() override
    {
        // Done here as well as in the test that turns it on, since a failed ASSERT leaves a test
        // before its own clean-up while TearDown still runs.
        toolbox::UseVirtualClock(false);
        gSessionLog = savedLog;
        CloseResFile(resources);
        simcamera::Reset();
    }
    // The tests read level 0x400 for what the grabber reports about library and camera, and level
    // 512 for its errors.
    std::vector<std::string> Lines(short level) const { return camera_test::LogLines(log, level); }
    // The simulated frame of a rectangle of binned pixels, as the grabber's region asks it.
    static std::vector<UInt16> Expected(
        const CRect& r, long hbin, long vbin, unsigned long frame, long exposureMs, int gain = 1, bool mosaic = false)
    {
        // The values go row by row, the order in which the tests compare them with an image.
        // Coordinates count binned pixels and are multiplied back to sensor positions: with hbin
        // 2, column 20 starts at sensor column 40. Milliseconds become the microseconds that
        // BinnedSample takes.
        std::vector<UInt16> values;
        for (long y = r.top; y < r.bottom; ++y)
            for (long x = r.left; x < r.right; ++x)
                values.push_back(simcamera::BinnedSample(
                    x * hbin, y * vbin, hbin, vbin, mosaic, frame, std::uint64_t(exposureMs) * 1000, gain, false));
        return values;
    }

    ResFileRefNum resources = 0;
    CSessionLog log;
    CSessionLog* savedLog = nullptr;
};

TEST_F(PhotometricsGrabberTest, TheLibraryIsLoggedAndItsCamerasFollowTheSeparator)
{
    // Inputs count from 1: "No camera", then the separator, then the cameras, so the single
    // simulated camera is input 3. Until it is opened the temperature reads 1000 and there are no
    // settings to save, which shows as a null handle.
    CPhotometricsFrameGrabber grabber;
    EXPECT_EQ(Lines(0x400), (std::vector<std::string> { "PVCAM library 2.7.1, 1 camera(s) found." }));
    CStringTable inputs;
    unsigned long enabled = 0;
    grabber.GetInputList(&inputs, &enabled);
    ASSERT_EQ(inputs.GetNumItems(), 3);
    EXPECT_EQ(*inputs.NthItem(1), "No camera");
    EXPECT_EQ(*inputs.NthItem(3), "PVSim0");
    EXPECT_EQ(enabled, ~0ul);
    EXPECT_FALSE(grabber.CameraOpen());
    EXPECT_EQ(grabber.GetTemperature(), 1000);
    EXPECT_EQ(grabber.SaveSettingsToHandle(), nullptr);

    grabber.SetInput(3);
    ASSERT_TRUE(grabber.CameraOpen());
    Rect frame;
    grabber.GetFrameRect(&frame);
    EXPECT_TRUE(CRect(frame).Equal(CRect(1392, 1040)));
    ASSERT_EQ(Lines(0x400).size(), 2u);
    EXPECT_EQ(Lines(0x400)[1],
        "PVCAM: PVSim0: device driver 2.0.3, camera firmware 1.5, chip SimChip 1392, interface firmware 12, serial "
        "number 4711, head A0815.");
    // Inputs beyond the cameras are the last camera; the second entry opens none.
    grabber.SetInput(9);
    EXPECT_EQ(grabber.GetInput(), 3);
    grabber.SetInput(2);
    EXPECT_FALSE(grabber.CameraOpen());
}

TEST_F(PhotometricsGrabberTest, ACameraThatWillNotOpenIsTriedThreeTimes)
{
    CPhotometricsFrameGrabber grabber;
    // As many failures are armed as tries are expected. The call count proves that the grabber
    // stops after the third, and the library's own error 3333, not one based on the resource base,
    // must reach the caller.
    simcamera::FailNext("pl_cam_open", 3333, 3);
    EXPECT_EQ(FailureOf([&] { grabber.SetInput(3); }), 3333);
    EXPECT_EQ(simcamera::CallCount("pl_cam_open"), 3);
    EXPECT_FALSE(grabber.CameraOpen());
    ASSERT_FALSE(Lines(512).empty());
    EXPECT_NE(Lines(512).back().find("(simulated PVCAM error 3333) [3333]"), std::string::npos);
}

TEST_F(PhotometricsGrabberTest, SettingsAreHeldToWhatTheCameraOffers)
{
    PVCamModel model;
    // This value makes a camera on which MPP cannot be switched on, so SetMPP(true) further down
    // has to leave it off. The set points are in hundredths of a degree, which limits the target
    // to between -30 and -5 degrees.
    model.mpp = 2;
    model.highestSetpoint = -500;
    model.lowestSetpoint = -3000;
    simcamera::SetPVCamModel(model);
    CPhotometricsFrameGrabber grabber;
    grabber.SetInput(3);
    // Speeds count from 0 and gains from 1, so with three speeds 9 becomes 2, while gain 0 becomes
    // 1. Numbers out of range are moved to the nearest valid one without an error.
    grabber.SetSpeedNum(9);
    EXPECT_EQ(grabber.GetSpeedNum(), 2);
    EXPECT_EQ(grabber.GetBitDepth(), 16);
    grabber.SetGainNum(0);
    EXPECT_EQ(grabber.GetGainNum(), 1);
    grabber.SetGainNum(9);
    EXPECT_EQ(grabber.GetGainNum(), 2) << "the largest gain of the third speed";
    grabber.SetTempSet(-6000);
    EXPECT_EQ(grabber.GetTempSet(), -3000);
    grabber.SetTempSet(2000);
    EXPECT_EQ(grabber.GetTempSet(), -500);
    grabber.SetMPP(true);
    EXPECT_FALSE(grabber.GetMPP());
    CStringTable speeds;
    grabber.GetSpeedNames(&speeds);
    ASSERT_EQ(speeds.GetNumItems(), 3);
    EXPECT_EQ(*speeds.NthItem(1), "12 bits, 10.0 MHz");
    EXPECT_EQ(*speeds.NthItem(2), "16 bits, 20.0 MHz");
    EXPECT_EQ(*speeds.NthItem(3), "16 bits, 500.0 kHz");
    EXPECT_EQ(grabber.GetSpeedNum(), 2) << "the stored speed is selected again";
    // Modes are not held to a range as speeds and gains are: a value that names no mode raises an
    // assertion, because no neighbouring mode would be a sensible substitute.
    EXPECT_EQ(FailureOf([&] { grabber.SetShutterMode(2); }), kAssertionFailure);
    EXPECT_EQ(FailureOf([&] { grabber.SetClearMode(5); }), kAssertionFailure);
}

TEST_F(PhotometricsGrabberTest, BinningWithColourModeChangesTheFormat)
{
    CPhotometricsFrameGrabber grabber;
    grabber.SetInput(3);
    // This comes before the recorder is attached, so the recorded codes belong to the binning
    // calls alone.
    grabber.SetColourMode(true);
    EXPECT_EQ(grabber.GetBestDepth(), 32);
    std::vector<long> codes;
    struct Recorder : CCollaborator {
        std::vector<long>* codes;
        void ProviderChanged(CCollaborator*, long reason, void*) override
        {
            // Other reasons are dropped, so the lists below compare just the two kinds of change
            // that matter here.
            if (reason == kGrabberFormatChanged || reason == kGrabberControlChanged)
                codes->push_back(reason);
        }
    } recorder;
    recorder.codes = &codes;
    recorder.DependUpon(&grabber);
    // Binning mixes the colours of the mosaic, so the first binned axis takes the output from
    // 32-bit colour to deep gray, whose depth code is 128 plus the bits, such as 140 for 12 bits.
    // The second axis changes no format and is reported as a control change.
    grabber.SetHBin(2);
    EXPECT_EQ(codes, (std::vector<long> { kGrabberFormatChanged }));
    EXPECT_EQ(grabber.GetBestDepth(), 128 + grabber.GetBitDepth());
    codes.clear();
    grabber.SetVBin(2);
    EXPECT_EQ(codes, (std::vector<long> { kGrabberControlChanged }));
    Rect frame;
    grabber.GetFrameRect(&frame);
    EXPECT_TRUE(CRect(frame).Equal(CRect(696, 520)));
    // Control 14 carries the red balance, and 0 in it stands for a neutral balance: the balance
    // reads 1.0 while the control still reads 0.
    grabber.SetControlValue(14, 0);
    EXPECT_EQ(grabber.GetRedBalance(), 1.0);
    EXPECT_EQ(grabber.GetControlValue(14), 0);
}

TEST_F(PhotometricsGrabberTest, FramesAreTheSensorsPatternAndTheSequenceIsSetUpOnlyWhenItChanges)
{
    CPhotometricsFrameGrabber grabber;
    grabber.SetInput(3);
    grabber.SetExposure(2);
    grabber.SetHBin(2);
    grabber.SetupPreview();
    // Counted after SetupPreview, so the differences below belong to the captures: one set-up for
    // the first, none for the repeat and one more once the exposure changes.
    const long setUps = simcamera::CallCount("pl_exp_setup_seq");
    // The order is top, left, bottom, right, so this asks for 40 by 30 binned pixels. The expected
    // samples must be computed after the capture, since LastFrame names the frame just taken.
    Rect requested = { 10, 20, 40, 60 };
    CGWorld* preview = grabber.CapturePreview(&requested);
    ASSERT_NE(preview, nullptr);
    auto* deep = dynamic_cast<CDeepGrayGWorld*>(preview);
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(camera_test::DeepValues(*deep), Expected(CRect(requested), 2, 1, simcamera::LastFrame(), 2));
    ASSERT_NE(grabber.CapturePreview(&requested), nullptr);
    EXPECT_EQ(simcamera::CallCount("pl_exp_setup_seq"), setUps + 1) << "the same settings are not set up again";
    grabber.SetExposure(3);
    deep = dynamic_cast<CDeepGrayGWorld*>(grabber.CapturePreview(&requested));
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(simcamera::CallCount("pl_exp_setup_seq"), setUps + 2);
    EXPECT_EQ(camera_test::DeepValues(*deep), Expected(CRect(requested), 2, 1, simcamera::LastFrame(), 3));
    // A rectangle that reaches outside the frame previews the whole frame.
    Rect outside = { -5, 0, 40, 60 };
    // The top of -5 lies outside, so the request is replaced by the full frame and not clipped to
    // it. Its size is 696 by 1040, as only the horizontal axis is binned.
    preview = grabber.CapturePreview(&outside);
    Rect bounds;
    preview->GetSize(&bounds);
    EXPECT_TRUE(CRect(bounds).Equal(CRect(696, 1040)));
    grabber.TearDownPreview();
}

TEST_F(PhotometricsGrabberTest, FrameTransferWithoutExposureTakesTheSecondOfTwoFrames)
{
    CPhotometricsFrameGrabber grabber;
    grabber.SetInput(3);
    // Shutter mode 3 together with an exposure of 0 is what makes GetFrameTransfer true here; the
    // sequence then has to hold two frames, although a single image is delivered.
    grabber.SetShutterMode(3);
    grabber.SetExposure(0);
    ASSERT_TRUE(grabber.GetFrameTransfer());
    const CRect area(8, 4);
    CDeepGrayGWorld image(&area, 16, nullptr, 0);
    Rect source = area;
    grabber.StartCapture();
    grabber.CaptureFrame(&image, &source, &source);
    grabber.FinishCapture();
    EXPECT_EQ(grabber.GetLastSetup().frames, 2);
    std::vector<UInt16> second;
    // Computed here and not through Expected, because the samples answer to 50000 microseconds
    // although the exposure is set to 0. LastFrame is the second of the two frames, so an image
    // made from the first would not match.
    for (long y = 0; y < 4; ++y)
        for (long x = 0; x < 8; ++x)
            second.push_back(simcamera::BinnedSample(x, y, 1, 1, false, simcamera::LastFrame(), 50000, 1, false));
    EXPECT_EQ(camera_test::DeepValues(image), second);
}

TEST_F(PhotometricsGrabberTest, ASequenceTimesOutAfterItsFramesItsBufferAndFiveSeconds)
{
    // In milliseconds: 10 times 100 is 1000, the 2097152 bytes of the buffer add one for every 100
    // of them, 20971 with the fraction dropped, and a fixed 5000 comes on top, which makes 26971.
    EXPECT_EQ(CPhotometricsFrameGrabber::SequenceTimeOut(10, 100, 2 * 1024 * 1024), 1000u + 20971u + 5000u);
}

TEST_F(PhotometricsGrabberTest, AHangingCameraEndsInTheTimeOutAndAnAbortStopsIt)
{
    // With a virtual clock the time-out of more than five seconds passes as fast as the loop below
    // advances it, so the test need not wait.
    toolbox::UseVirtualClock(true);
    CPhotometricsFrameGrabber grabber;
    grabber.SetInput(3);
    grabber.SetExposure(1);
    simcamera::SetHang("pl_exp_check_status", true);
    const CRect area(16, 16);
    for (bool abort : { false, true }) {
        CDeepGrayGWorld image(&area, 16, nullptr, 0);
        Rect source = area;
        long failure = -1;
        bool done = false;
        // The capture blocks until it fails, so it runs in a thread of its own while this one
        // moves the clock or aborts. The flag is set after the failure code is stored, so the code
        // may be read once the loop has seen it.
        camera_test::OnceThread capture([&] {
            failure = FailureOf([&] { grabber.CaptureFrame(&image, &source, &source); });
            done = true;
        });
        capture.Start();
        // The first pass just advances the clock until the time-out strikes. The second advances
        // it until the grabber reports busy and then aborts, as an abort before that would have no
        // sequence to stop. The limit on turns keeps a capture that never returns from hanging the
        // test.
        for (int turn = 0; turn < 1000 && !done; ++turn) {
            if (abort && grabber.IsBusy())
                grabber.AbortSequence();
            else
                toolbox::AdvanceClock(500000);
            CThread::Yield(0);
        }
        ASSERT_TRUE(done);
        EXPECT_EQ(failure, kResourceBase + (abort ? kPVAborted : kPVTimedOut));
        EXPECT_FALSE(grabber.IsBusy());
    }
    EXPECT_EQ(simcamera::CallCount("pl_exp_abort"), 2) << "the running exposure is aborted each time";
    EXPECT_EQ(simcamera::PVCamAbortState(), CCS_NO_CHANGE) << "the abort leaves the sensor as it is (0)";
    // The grabber is usable again.
    simcamera::SetHang("pl_exp_check_status", false);
    // The real clock has to be back before the last capture, since nothing would advance a virtual
    // one from here on.
    toolbox::UseVirtualClock(false);
    CDeepGrayGWorld image(&area, 16, nullptr, 0);
    Rect source = area;
    grabber.CaptureFrame(&image, &source, &source);
    EXPECT_EQ(camera_test::DeepValues(image), Expected(area, 1, 1, simcamera::LastFrame(), 1));
}

TEST_F(PhotometricsGrabberTest, AFailedSequenceIsLoggedAndLeavesTheGrabberUsable)
{
    CPhotometricsFrameGrabber grabber;
    grabber.SetInput(3);
    grabber.SetExposure(1);
    const CRect area(16, 16);
    CDeepGrayGWorld image(&area, 16, nullptr, 0);
    Rect source = area;
    // A bad status while the frame is read out reaches the caller as the grabber's own sequence
    // error, and the number 3007 is found in the log only. A failure to set up the sequence, tried
    // next, passes the library's 3005 on unchanged. Each failure is armed for one call, so the
    // third capture goes through.
    simcamera::FailNext("pl_exp_check_status", READOUT_FAILED);
    EXPECT_EQ(FailureOf([&] { grabber.CaptureFrame(&image, &source, &source); }), kResourceBase + kPVSequenceFailed);
    ASSERT_FALSE(Lines(512).empty());
    EXPECT_NE(Lines(512).back().find("[3007]"), std::string::npos);
    simcamera::FailNext("pl_exp_setup_seq", 3005);
    EXPECT_EQ(FailureOf([&] { grabber.CaptureFrame(&image, &source, &source); }), 3005);
    grabber.CaptureFrame(&image, &source, &source);
    EXPECT_EQ(camera_test::DeepValues(image), Expected(area, 1, 1, simcamera::LastFrame(), 1));
}

// A sequence into layers: one layer a frame, named by its index, stamped at its share of the sequence's time and
// rebroadcast to the acquisition manager; a refused rebroadcast ends it with the layers made so far.
TEST_F(PhotometricsGrabberTest, ASequenceMakesOneNamedTimedLayerAFrame)
{
    CTimeStamp::InitTimeStamps();
    const ResFileRefNum framework = plugin_test::OpenFrameworkResources("pvcam-sequence");
    ASSERT_NE(framework, 0);
    // Declared before the application, the document and the grabber, so it runs after they are
    // destroyed and the resource file stays open as long as they may need it.
    ScopeGuard closeFramework([framework] { CloseResFile(framework); });
    // The application deletes the session log it finds when it goes.
    gSessionLog = new CSessionLog;
    camera_test::StandInApp app(resources);
    auto document = std::make_unique<CBenchMainDocument>(nullptr, 32, 16, nullptr);
    CLayerManager* layers = document->GetLayerManager();
    CPhotometricsFrameGrabber grabber;
    grabber.SetInput(3);
    grabber.SetExposure(20);
    Rect source = { 0, 0, 16, 32 };
    CBetterString base("Frame ");
    const long before = layers->CountLayers();
    const CTimeStamp start;
    // The depth code is 128 plus 12 bits, and the layers are named from index 7, so four frames
    // give "Frame 7" to "Frame 10".
    grabber.CaptureMultipleFrames(&source, &source, layers, 4, 128 + 12, base, 7);
    ASSERT_EQ(layers->CountLayers(), before + 4);
    ASSERT_EQ(app.hub->rebroadcast.size(), 4u);
    SInt64 first = 0, previous = 0;
    for (long i = 0; i < 4; ++i) {
        CLayer* layer = app.hub->rebroadcast[std::size_t(i)];
        Str255 name;
        layer->GetLayerName(name);
        EXPECT_EQ(CBetterString(name), CBetterString(("Frame " + std::to_string(7 + i)).c_str()));
        SInt64 at = 0;
        layer->GetTimeStamp()->GetMicroseconds(&at);
        // The first layer gives the origin. Every later gap must equal the average gap so far:
        // with stamps at 0, 20000, 40000 and 60000 the last gap is 20000, which is 60000 / 3. The
        // frames' samples are checked by counting back from LastFrame, the fourth frame, to the
        // first.
        if (i == 0)
            first = at;
        else
            EXPECT_EQ(at - previous, (at - first) / i) << "evenly spaced";
        previous = at;
        auto* deep = dynamic_cast<CDeepGrayGWorld*>(layer->GetImage());
        ASSERT_NE(deep, nullptr);
        EXPECT_EQ(
            camera_test::DeepValues(*deep), Expected(CRect(source), 1, 1, simcamera::LastFrame() - 3 + unsigned(i), 20))
            << i;
    }
    SInt64 started = 0;
    start.GetMicroseconds(&started);
    EXPECT_GE(first, started);
    // Three gaps of 20000 microseconds make 60000, and three quarters of that, 45000, is the least
    // accepted, which leaves room for timing that is not exact.
    EXPECT_GE(previous - first, 3 * 3 * 20000 / 4) << "three quarters of four 20 ms exposures";
    app.hub->rebroadcast.clear();
    // Any answer but 0 counts as a refusal. It must come out of CaptureMultipleFrames as its error
    // after the first of the three frames, and the grabber must not stay busy.
    app.hub->rebroadcastAnswer = -50;
    EXPECT_EQ(FailureOf([&] { grabber.CaptureMultipleFrames(&source, &source, layers, 3, 128 + 12, base, 1); }), -50);
    EXPECT_EQ(app.hub->rebroadcast.size(), 1u);
    EXPECT_FALSE(grabber.IsBusy());
}

// The module writes the current Photometrics grabber's gain onto a captured layer, and nothing for a null layer,
// another plug-in's grabber or none.
TEST_F(PhotometricsGrabberTest, ACapturedLayerCarriesTheGainAsUserData)
{
    CTimeStamp::InitTimeStamps();
    const ResFileRefNum framework = plugin_test::OpenFrameworkResources("pvcam-userdata");
    ASSERT_NE(framework, 0);
    ScopeGuard closeFramework([framework] { CloseResFile(framework); });
    gSessionLog = new CSessionLog;
    camera_test::StandInApp app(resources);
    ModuleDescriptor descriptor;
    // Get1Resource searches the current resource file alone, so the plug-in's file is made current
    // to read its descriptor and the framework's file is put back afterwards.
    UseResFile(resources);
    ASSERT_TRUE(ModuleDescriptor::Read(Get1Resource('MDIR', kResourceBase), &descriptor));
    UseResFile(framework);
    auto record = std::make_unique<CPlugIn>(descriptor.signature, resources);
    record->Describe(descriptor, MFileSpec(), kResourceBase, 0);
    std::unique_ptr<MStateSaverManager> states;
    // The state saver is global, so one is made only if none exists. The guard is declared after
    // the owner and therefore runs first, which clears the global pointer before the object behind
    // it is deleted.
    if (!MStateSaverManager::sStateSaver) {
        states = std::make_unique<MStateSaverManager>();
        MStateSaverManager::sStateSaver = states.get();
    }
    ScopeGuard forgetStates([&states] {
        if (states)
            MStateSaverManager::sStateSaver = nullptr;
    });
    CPvcamCamera module(record.get());
    auto document = std::make_unique<CBenchMainDocument>(nullptr, 16, 8, nullptr);
    // The name is a Pascal string: the first byte is its length, 1, followed by the letter.
    CLayer* layer = document->GetLayerManager()->AddNewLayer(1, 8, reinterpret_cast<ConstStr255Param>("\x01L"), false);
    ASSERT_NE(layer, nullptr);
    // Not the frame grabbers' "Gain", which the layer's user data shows in per cent.
    const CBetterString name("Gain index");
    EXPECT_EQ(module.DispatchPlugMessage(10918, layer), 0);
    EXPECT_EQ(layer->GetUserDataByName(name), nullptr) << "no current grabber";
    EXPECT_EQ(module.DispatchPlugMessage(10918, nullptr), 0);
    CPhotometricsFrameGrabber grabber;
    grabber.SetInput(3);
    grabber.SetGainNum(2);
    // The application's hub outlives the grabber, which is destroyed first, so the pointer is
    // taken back at the end of the test.
    app.hub->current = &grabber;
    EXPECT_EQ(module.DispatchPlugMessage(10918, layer), 0);
    CVariable* gain = layer->GetUserDataByName(name);
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->GetAsCString(), "2 ");
    EXPECT_EQ(layer->GetUserDataByName(CBetterString("Gain")), nullptr);
    app.hub->current = nullptr;
}

// The set-up pane in a window: choosing the camera fills it, and its texts follow the settings.
TEST_F(PhotometricsGrabberTest, TheSetupPaneShowsTheCamerasSettings)
{
    const ResFileRefNum framework = plugin_test::OpenFrameworkResources("pvcam-pane");
    ASSERT_NE(framework, 0);
    ScopeGuard closeFramework([framework] { CloseResFile(framework); });
    gSessionLog = new CSessionLog;
    camera_test::StandInApp app(resources);
    auto* director = new CDirector(&app);
    auto* window = new CWindow(kDocumentWindowClass, Rect { 40, 40, 360, 340 }, nullptr, director);
    auto* pane = new CPane(window, window, 300, 300, 0, 0, sizFIXEDLEFT, sizFIXEDTOP);
    CPhotometricsFrameGrabber grabber;
    grabber.SetInput(3);
    grabber.SetupDialogPane(pane);
    grabber.SetTempSet(-1234);
    grabber.SetSpeedNum(1);
    // This command raises the set point by a tenth of a degree, from -1234 to -1224, and the next
    // one doubles the horizontal binning from 1 to 2. A command the grabber does not know must
    // return false so that others can handle it.
    EXPECT_TRUE(grabber.DoSetupDialogCommand(gRB + 7));
    EXPECT_EQ(grabber.GetTempSet(), -1224);
    EXPECT_TRUE(grabber.DoSetupDialogCommand(gRB + 3));
    EXPECT_EQ(grabber.GetHBin(), 2u);
    EXPECT_FALSE(grabber.DoSetupDialogCommand(gRB + 40));
    std::vector<std::string> texts;
    for (long n = 1; n <= pane->CountSubviews(); ++n)
        if (auto* text = dynamic_cast<CStaticText*>(pane->GetNthSubview(n))) {
            Handle shown = text->GetTextHandle();
            // The handle's size gives the length, as nothing here relies on a terminating zero.
            texts.emplace_back(*shown, std::size_t(GetHandleSize(shown)));
        }
    EXPECT_NE(std::find(texts.begin(), texts.end(), "x 2"), texts.end());
    // The set point of -1224 hundredths is shown to a tenth. The literal is split because C is a
    // hexadecimal digit and would otherwise be read as part of the escape for the degree sign in
    // Mac Roman.
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                  std::string("-12.2\xA1"
                              "C")),
        texts.end());
    // Every text has the room its words take, a cooled camera's temperature too.
    grabber.SetTempSet(-3000);
    for (long n = 1; n <= pane->CountSubviews(); ++n)
        if (auto* text = dynamic_cast<CStaticText*>(pane->GetNthSubview(n))) {
            Handle shown = text->GetTextHandle();
            const std::string words(*shown, std::size_t(GetHandleSize(shown)));
            // TextWidth measures with the font of the current port, so the text pane has to be
            // prepared first; otherwise the width would be that of whatever was drawn last.
            text->Prepare(true);
            short width = 0, height = 0;
            text->GetLengths(&width, &height);
            EXPECT_LE(TextWidth(words.data(), 0, short(words.size())), width) << words;
        }
    // The grabber gives up its controls while the pane still exists, because closing the director
    // takes the window and its panes away.
    grabber.TearDownDialogPane();
    director->Close(true);
}

// The information dialog shows what the camera tells of itself, each query that fails as "unknown" (an MPP answer
// outside the four known ones too), and the OK button ends it.
TEST_F(PhotometricsGrabberTest, TheInformationDialogShowsTheCameraAndUnknownForWhatItCannotTell)
{
    const ResFileRefNum framework = plugin_test::OpenFrameworkResources("pvcam-information");
    ASSERT_NE(framework, 0);
    ScopeGuard closeFramework([framework] { CloseResFile(framework); });
    gSessionLog = new CSessionLog;
    camera_test::StandInApp app(resources);
    const WindowRef front = FrontWindow();
    std::vector<std::string> shown;
    // Reads the dialog's value items while it is up, then presses Return.
    std::function<void()> look = [&] {
        // This runs from a timer while the dialog is in its own event loop, so the front window is
        // the dialog. Items 2 to 21 are the twenty values compared below. If no dialog is up,
        // nothing is collected and the comparison fails.
        DialogRef dialog = GetDialogFromWindow(FrontWindow());
        for (DialogItemIndex item = 2; dialog && item <= 21; ++item) {
            DialogItemType type = 0;
            Handle handle = nullptr;
            Rect box;
            GetDialogItem(dialog, item, &type, &handle, &box);
            // Starts as an empty Pascal string, so an item without a handle still adds an entry
            // and the later ones keep their places.
            Str255 text = { 0 };
            if (handle)
                GetDialogItemText(handle, text);
            shown.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
        }
        toolbox::PostKey(kVKReturn);
    };
    // A timer takes a plain function pointer, which only a lambda without captures can become, so
    // the function to run travels through the data pointer.
    auto fire = [](EventLoopTimerRef, void* data) { (*static_cast<std::function<void()>*>(data))(); };
    const struct {
        std::int16_t mpp;
        std::vector<const char*> failing;
        std::vector<std::string> expected;
    } cases[] = {
        { 3, {},
            { "SimChip 1392", "4711", "selectable", "yes", "2.7.1", "yes", "1.1.0", "18000", "2.0.3", "thermo-electric",
                "16", "1392", "8", "6450", "6450", "0", "1040", "0", "6450", "6450" } },
        { 7, { "pl_ccd_get_serial_num", "pl_dd_get_ver", "pl_ccd_get_postscan", "pl_ccd_get_cooling_mode" },
            { "SimChip 1392", "unknown", "unknown", "yes", "2.7.1", "yes", "1.1.0", "18000", "unknown", "unknown", "16",
                "1392", "unknown", "6450", "6450", "0", "1040", "0", "6450", "6450" } },
    };
    for (const auto& c : cases) {
        PVCamModel model;
        model.mpp = c.mpp;
        simcamera::SetPVCamModel(model);
        CPhotometricsFrameGrabber grabber;
        grabber.SetInput(3);
        // Armed only after the camera is open: opening it logs the driver version and serial
        // number, and those queries would use up the failures meant for the dialog.
        for (const char* entry : c.failing)
            simcamera::FailNext(entry, 1);
        shown.clear();
        EventLoopTimerRef timer = nullptr;
        // An interval of 0 makes the timer fire once. It must be installed before the command,
        // which does not return until the dialog is dismissed.
        ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.05, 0, fire, &look, &timer), noErr);
        EXPECT_TRUE(grabber.DoSetupDialogCommand(gRB + 2));
        RemoveEventLoopTimer(timer);
        EXPECT_EQ(shown, c.expected) << "MPP " << c.mpp;
        EXPECT_EQ(FrontWindow(), front) << "the dialog is gone";
    }
}

// The settings record as Python's struct reads it, and read back by another grabber.
TEST_F(PhotometricsGrabberTest, TheSettingsRecordDecodesWithStructAndRoundTrips)
{
    CPhotometricsFrameGrabber grabber;
    grabber.SetInput(3);
    grabber.SetSpeedNum(1);
    grabber.SetGainNum(3);
    grabber.SetTempSet(-1250);
    grabber.SetExposure(250);
    grabber.SetHBin(2);
    grabber.SetVBin(3);
    grabber.SetRedBalance(1.25);
    grabber.SetGreenBalance(0.5);
    grabber.SetBlueBalance(2.0);
    grabber.SetColourMode(true);
    grabber.SetClearMode(4);
    grabber.SetTriggerMode(5);
    grabber.SetShutterMode(3);
    grabber.SetAlternateReadout(true);
    grabber.SetControlValue(27, 300);
    Handle record = grabber.SaveSettingsToHandle();
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(GetHandleSize(record), kPMETSize);
    const std::string path = quorvex_test::TestHome().MakeFolder("pmet") + "/record";
    // The stream is a temporary, so it is closed and its data written out at the end of this
    // statement, before Python opens the file.
    std::ofstream(path, std::ios::binary).write(*record, GetHandleSize(record));
    // The format is big-endian without automatic padding, so the x codes stand for the filler
    // bytes. Its fields add up to 66 bytes: the shutter mode is at offset 6, the balances start at
    // 26, and the multiplication gain takes the last four.
    const std::string decoded = quorvex_test::CommandOutput("/usr/bin/python3 -c \"import struct; print(struct.unpack("
                                                            "'>4sBBhHHhIIIdddBxIIBxI', open('"
        + path + "', 'rb').read()))\"");
    EXPECT_EQ(decoded, "(b'PMET', 1, 1, 3, 1, 3, -1250, 250, 2, 3, 1.25, 0.5, 2.0, 1, 4, 5, 1, 300)\n");

    CPhotometricsFrameGrabber other;
    other.SetInput(3);
    other.RestoreSettingsFromHandle(record);
    Handle again = other.SaveSettingsToHandle();
    EXPECT_TRUE(camera_test::SameBytes(record, again));
    DisposeHandle(again);

    // 62 bytes: all but the multiplication gain; 51 to 61: neither the balances nor the modes; shorter: nothing.
    const struct {
        // Each row cuts the record to this size and names what must be found afterwards. At 61
        // bytes the exposure of 250 is still restored while balances and modes keep their
        // defaults; at 50 even the exposure stays at its default of 100.
        long size;
        double red;
        long clear;
        double multiplication;
        unsigned long exposure;
    } cases[] = { { 62, 1.25, 4, 1, 250 }, { 61, 1.0, 1, 1, 250 }, { 51, 1.0, 1, 1, 250 }, { 50, 1.0, 1, 1, 100 },
        { 4, 1.0, 1, 1, 100 } };
    for (const auto& c : cases) {
        CPhotometricsFrameGrabber fresh;
        fresh.SetInput(3);
        Handle cut = NewHandle(c.size);
        std::memcpy(*cut, *record, std::size_t(c.size));
        fresh.RestoreSettingsFromHandle(cut);
        // Disposed of before the settings are checked, so the grabber must not depend on the
        // handle after restoring from it.
        DisposeHandle(cut);
        EXPECT_EQ(fresh.GetRedBalance(), c.red) << c.size;
        EXPECT_EQ(fresh.GetClearMode(), c.clear) << c.size;
        // A multiplication gain of 1 means none, and the control shows that as 0.
        EXPECT_EQ(fresh.GetControlValue(27), c.multiplication == 1 ? 0 : c.multiplication) << c.size;
        EXPECT_EQ(fresh.GetExposure(), c.exposure) << c.size;
    }
    // Stored items that name no choice and gains that are no number are taken as the first item and 1.
    auto* bytes = reinterpret_cast<UInt8*>(*record);
    // The low byte of the big-endian shutter mode, which turns the stored 3 into 2, a mode that
    // does not exist. The eight bytes of 0xFF at offset 26 make the red balance a NaN.
    bytes[7] = 2;
    std::memset(bytes + 26, 0xFF, 8);
    CPhotometricsFrameGrabber strange;
    strange.SetInput(3);
    strange.RestoreSettingsFromHandle(record);
    EXPECT_EQ(strange.GetShutterMode(), 1);
    EXPECT_EQ(strange.GetRedBalance(), 1.0);
    DisposeHandle(record);
}

// A grabber whose frame for the white balance is one colour.
class FlatColourGrabber : public CPhotometricsFrameGrabber {
public:
    // Stands in for the camera when the grabber captures its balance frame. The rectangles are
    // ignored and the whole image is filled, which must be 32 bits deep as rows are written as
    // UInt32. The lock has to be held while the base address is in use.
    void CaptureFrame(CGWorld* image, Rect*, Rect*) override
    {
        Rect bounds;
        image->GetSize(&bounds);
        CGWLocker lock(*image, false);
        for (long y = 0; y < bounds.bottom - bounds.top; ++y) {
            auto* row = reinterpret_cast<UInt32*>(image->GetBaseAddress() + y * image->GetRowBytes());
            for (long x = 0; x < bounds.right - bounds.left; ++x)
                row[x] = toolbox::Pixel32(colour[0], colour[1], colour[2]);
        }
    }
    UInt32 colour[3] = { 100, 100, 50 };
};

TEST_F(PhotometricsGrabberTest, WhiteBalanceRaisesTheOthersToTheStrongestOrTheBlueAndRefusesNoLight)
{
    FlatColourGrabber grabber;
    grabber.SetInput(3);
    EXPECT_EQ(FailureOf([&] { grabber.AutoColourBalance(); }), paramErr) << "only with colour output";
    grabber.SetColourMode(true);
    const struct {
        UInt32 r, g, b;
        double red, green, blue;
    } cases[] = { { 100, 100, 50, 0.5, 0.5, 1.0 }, { 200, 100, 50, 1.0, 2.0, 4.0 }, { 50, 100, 25, 2.0, 1.0, 4.0 } };
    for (const auto& c : cases) {
        grabber.colour[0] = c.r, grabber.colour[1] = c.g, grabber.colour[2] = c.b;
        grabber.AutoColourBalance();
        EXPECT_EQ(grabber.GetRedBalance(), c.red) << c.r;
        EXPECT_EQ(grabber.GetGreenBalance(), c.green) << c.r;
        EXPECT_EQ(grabber.GetBlueBalance(), c.blue) << c.r;
    }
    // A colour with no light would mean dividing by zero, so it is refused with an error. The
    // green balance of 1.0 is the one the last row left, which shows that a refused run does not
    // change it.
    grabber.colour[1] = 0;
    EXPECT_EQ(FailureOf([&] { grabber.AutoColourBalance(); }), kResourceBase + kPVNoLight);
    EXPECT_EQ(grabber.GetGreenBalance(), 1.0);
}

} // namespace
