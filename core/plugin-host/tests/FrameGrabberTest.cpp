/*
 * Tests the common base of frame grabbers through a small simulated one: nesting of captures,
 * change of the selected grabber, subsampling, control names, centred rectangles, colour bands and
 * captures into layers. SimpleGrabber supplies a frame of 64 by 48 and can be told to fail, and
 * ChangeRecorder, made dependent on it, notes what it broadcasts. Control names come from string
 * lists compiled once for the suite. The layer tests add a document on top of the same fixture.
 */
#include "documents/CBenchMainDocument.h"
#include "foundation/CTimeStamp.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "plugin-host/CFrameGrabber.h"
#include "plugin-host/CGrabberStateSaver.h"
#include "support/CompiledResources.h"
#include "support/FailureOf.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using quorvex_test::FailureOf;

// A name's place in its list is its control number: "Exposure" is the sixth string and so control
// 6. The second list serves the numbers from 0x10001 on, so 0x10002 is "Readout".
const char* const kControlNames = R"(
resource 'STR#' (10920) { "Brightness"; "Contrast"; "Hue"; "Saturation"; "Sharpness"; "Exposure"; "Gain"; "Offset";
    "Digital gain"; "Levels"; "Black"; "White"; "Reference"; "Red"; "Green"; "Blue"; "Binning"; "Binning x";
    "Binning y"; "Temperature"; "Zoom"; "White balance"; };
resource 'STR#' (10921) { "Gamma"; "Readout"; };
)";

// Hears a grabber's change codes with the first word of their data.
class ChangeRecorder : public CCollaborator {
public:
    // Takes the reason apart byte by byte, highest first, which turns a four-character code back
    // into its text. The data is read only for control changes, the one code whose type is known
    // here, and is copied so that it outlives the broadcast.
    void ProviderChanged(CCollaborator*, long reason, void* info) override
    {
        std::string code;
        for (int shift = 24; shift >= 0; shift -= 8)
            code += char((reason >> shift) & 0xFF);
        codes.push_back(code);
        if (reason == kGrabberControlChanged)
            changes.push_back(*static_cast<TGrabberControlChange*>(info));
    }
    std::vector<std::string> codes;
    std::vector<TGrabberControlChange> changes;
};

// A grabber with a frame, three controls and a capture that can be made to fail.
class SimpleGrabber : public CFrameGrabber {
public:
    // Called here because a virtual call from the base constructor would not reach this class's
    // version.
    SimpleGrabber() { CalcRects(); }
    void CalcRects() override
    {
        // SetRect takes left, top, right, bottom, so the frame is 64 wide and 48 high; a subsample
        // of 2 makes it 32 by 24.
        SetRect(&frameRect, 0, 0, short(64 / subSample), short(48 / subSample));
        maxRect = frameRect;
        ++rectCalculations;
    }
    // Given out of order on purpose of no effect: the set sorts them to 6, 7, 0x10001.
    std::set<long> GetListOfControls(bool) override { return { 7, 6, 0x10001 }; }
    // A value that follows from the number, so a test can tell which control was asked: 6 gives 9
    // and 7 gives 10.5.
    double GetControlValue(long id) override { return id * 1.5; }
    void CaptureFrame(CGWorld* image, Rect*, Rect*) override
    {
        // Fails before the count goes up, so captures counts only the frames that succeeded.
        if (failCapture)
            Failure(ioErr, 0);
        ++captures;
        image->Clear();
    }
    void SetupPreview() override
    {
        if (failPreview)
            Failure(ioErr, 0);
        CFrameGrabber::SetupPreview();
    }
    int rectCalculations = 0;
    int captures = 0;
    bool failCapture = false;
    bool failPreview = false;
};

class FrameGrabberTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("grabber"), "grabber", kControlNames);
    }
    static void TearDownTestSuite() { CloseResFile(resources); }
    void SetUp() override
    {
        // Makes the suite's file current again, so that the name lists are looked up there.
        UseResFile(resources);
        recorder.DependUpon(&grabber);
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
    SimpleGrabber grabber;
    ChangeRecorder recorder;
};

TEST_F(FrameGrabberTest, CaptureNestingNeverFallsBelowZero)
{
    grabber.StartCapture();
    grabber.StartCapture();
    grabber.FinishCapture();
    EXPECT_EQ(grabber.GetCaptureLockCount(), 1);
    grabber.FinishCapture();
    // One finish more than there were starts; the count must stay at 0.
    grabber.FinishCapture();
    EXPECT_EQ(grabber.GetCaptureLockCount(), 0);
    for (int n = 0; n < 3; ++n)
        grabber.StartCapture();
    grabber.TerminateAllCaptures();
    EXPECT_EQ(grabber.GetCaptureLockCount(), 0);
}

TEST_F(FrameGrabberTest, SelectionCarriesCapturesAndPreviewToTheNextGrabber)
{
    SimpleGrabber next;
    recorder.DependUpon(&next);
    grabber.SetupPreview();
    grabber.StartCapture();
    grabber.StartCapture();
    short lockCount = 0;
    bool previewWasRunning = false;
    // Deselecting stops the grabber and hands its state out through the two variables. Selecting
    // the next one reads the same variables and takes up both captures and the preview.
    grabber.Select(false, &lockCount, &previewWasRunning);
    EXPECT_EQ(lockCount, 2);
    EXPECT_TRUE(previewWasRunning);
    EXPECT_FALSE(grabber.IsPreviewRunning());
    EXPECT_EQ(grabber.GetCaptureLockCount(), 0);
    EXPECT_FALSE(grabber.IsSelected());
    next.Select(true, &lockCount, &previewWasRunning);
    EXPECT_EQ(next.GetCaptureLockCount(), 2);
    EXPECT_TRUE(next.IsPreviewRunning());
    EXPECT_TRUE(next.IsSelected());
    // The recorder listens to both grabbers, so the two codes are one from each selection call,
    // with none from the captures or the preview.
    EXPECT_EQ(recorder.codes, (std::vector<std::string> { "GRBS", "GRBR" }));
}

TEST_F(FrameGrabberTest, SubSamplingNeedsItsFlagAndKeepsThePreviewRunning)
{
    grabber.SetupPreview();
    grabber.StartCapture();
    // Refused, since the grabber's flags do not allow a subsample of 2 yet.
    grabber.SetSubSample(2);
    EXPECT_EQ(grabber.GetSubSample(), 1) << "flag 0x1 missing";
    EXPECT_TRUE(recorder.codes.empty()) << "the size already set changes nothing";

    grabber.SetFlags(kSubSampleBy2);
    // The flag allows 2 and nothing else, so 4 leaves the size at 1.
    grabber.SetSubSample(4);
    EXPECT_EQ(grabber.GetSubSample(), 1);
    grabber.SetSubSample(2);
    EXPECT_EQ(grabber.GetSubSample(), 2);
    Rect frame;
    grabber.GetFrameRect(&frame);
    EXPECT_EQ(frame.right, 32) << "the rectangles were recomputed";
    EXPECT_TRUE(grabber.IsPreviewRunning());
    EXPECT_EQ(grabber.GetCaptureLockCount(), 1);
    // One code for three calls: the refused sizes broadcast nothing.
    EXPECT_EQ(recorder.codes, (std::vector<std::string> { "GRBV" }));
}

TEST_F(FrameGrabberTest, TheStateGuardBringsThePreviewBackAlsoWhenTheChangeFails)
{
    grabber.SetupPreview();
    grabber.StartCapture();
    // The guard stops preview and captures when made and restores both when the failure unwinds
    // past it. The checks inside the block see the stopped state, those after it the restored one.
    EXPECT_EQ(FailureOf([&] {
        CGrabberStateSaver guard(&grabber);
        EXPECT_FALSE(grabber.IsPreviewRunning());
        EXPECT_EQ(grabber.GetCaptureLockCount(), 0);
        Failure(ioErr, 0);
    }),
        ioErr);
    EXPECT_TRUE(grabber.IsPreviewRunning());
    EXPECT_EQ(grabber.GetCaptureLockCount(), 1);
    EXPECT_EQ(FailureOf([] { CGrabberStateSaver guard(nullptr); }), memFullErr);

    // A preview that cannot come back leaves the grabber stopped, without a failure out of the guard.
    grabber.failPreview = true;
    // The failure arises while the guard's destructor runs, and a 0 here shows that it was held
    // back there.
    EXPECT_EQ(FailureOf([&] { CGrabberStateSaver guard(&grabber); }), 0);
    EXPECT_FALSE(grabber.IsPreviewRunning());
}

TEST_F(FrameGrabberTest, ControlsAreNamedByTheirNumbersAndChangesAreBroadcast)
{
    const struct {
        long id;
        // The last three numbers lie just outside the lists, before the first name or after the
        // last, and give an empty name.
        const char* name;
    } cases[] = { { 6, "Exposure" }, { 22, "White balance" }, { 0x10002, "Readout" }, { 0, "" }, { 23, "" },
        { 0x10003, "" } };
    for (const auto& c : cases)
        EXPECT_EQ(grabber.GetControlName(c.id), c.name) << c.id;

    grabber.SetControlValue(8, 12.5);
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes[0].id, 8);
    EXPECT_EQ(recorder.changes[0].value, 12.5);
    // The qualified call goes past the override above, which would answer 12 for control 8.
    EXPECT_EQ(grabber.CFrameGrabber::GetControlValue(8), 0.0) << "the base stores nothing";
    EXPECT_EQ(grabber.CFrameGrabber::GetControlValue(kControlOwnColourTable), 0.0);
}

TEST_F(FrameGrabberTest, TargetRectanglesAreCentredOnTheFrame)
{
    Rect requested = { 0, 0, 24, 32 };
    Rect frameOut, requestedOut;
    // The smaller rectangle is centred: (48 - 24) / 2 = 12 from the top and (64 - 32) / 2 = 16
    // from the left. The second output keeps the requested width of 32.
    grabber.MakeTargetRects(&requested, &frameOut, &requestedOut);
    EXPECT_EQ((std::vector<short> { frameOut.top, frameOut.left, frameOut.bottom, frameOut.right }),
        (std::vector<short> { 12, 16, 36, 48 }));
    EXPECT_EQ(requestedOut.right, 32);
}

TEST_F(FrameGrabberTest, SaturationBandsOverlapWithTheLastColourWrittenWinning)
{
    // ColorTable already contains one entry, so seven more make eight. ctSize holds the last
    // index, 7, and not the count.
    CTabHandle table = reinterpret_cast<CTabHandle>(NewHandleClear(sizeof(ColorTable) + 7 * sizeof(ColorSpec)));
    (**table).ctSize = 7;
    RGBColor red = { 65535, 0, 0 };
    RGBColor blue = { 0, 0, 65535 };
    grabber.MakeSaturationBandColourTable(table, 8, &red, &blue);
    // Bands as wide as the whole table overlap everywhere. Entries 0 to 3 end without red and 4 to
    // 7 with full red.
    for (long k = 0; k <= 7; ++k)
        EXPECT_EQ((**table).ctTable[k].rgb.red, k <= 7 - k ? 0 : 65535) << "entry " << k;
    // With a band of 0 entries the colours may be null; the call must simply return.
    grabber.MakeSaturationBandColourTable(table, 0, nullptr, nullptr);
    EXPECT_EQ(FailureOf([&] { grabber.MakeSaturationBandColourTable(nullptr, 2, &red, &blue); }), memFullErr);
    DisposeHandle(reinterpret_cast<Handle>(table));
}

class GrabberLayerTest : public FrameGrabberTest {
protected:
    void SetUp() override
    {
        FrameGrabberTest::SetUp();
        // Runs before the document is made, so that time stamps are ready for anything it creates.
        CTimeStamp::InitTimeStamps();
        document = std::make_unique<CBenchMainDocument>(nullptr, 16, 12, nullptr);
    }
    CLayerManager* Layers() const { return document->GetLayerManager(); }
    std::unique_ptr<CBenchMainDocument> document;
};

TEST_F(GrabberLayerTest, UserDataNamesEachControlInAscendingOrder)
{
    CLayer* layer = Layers()->AddNewLayer(1, 8, reinterpret_cast<ConstStr255Param>("\x01L"), false);
    ASSERT_NE(layer, nullptr);
    grabber.AddUserData(*layer);
    // The expected values are SimpleGrabber's 1.5 times the control number, found under the names
    // from the string lists.
    for (auto [name, value] : { std::pair { "Exposure", 9.0 }, { "Gain", 10.5 }, { "Gamma", 0x10001 * 1.5 } }) {
        CVariable* variable = layer->GetUserDataByName(CBetterString(name));
        ASSERT_NE(variable, nullptr) << name;
        EXPECT_EQ(variable->GetAsDouble(), value) << name;
    }
}

TEST_F(GrabberLayerTest, AFramesLayerGoesWhenItCannotBeCompleted)
{
    CBetterString base("Frame ");
    const long before = Layers()->CountLayers();
    // Without the acquisition manager the frame cannot be handed round: -108, and the layer is gone again.
    EXPECT_EQ(FailureOf([&] { grabber.CaptureMultipleFrames(nullptr, nullptr, Layers(), 2, 8, base, 5); }), memFullErr);
    EXPECT_EQ(Layers()->CountLayers(), before);
    // One capture of the two asked for: the failure came after the first frame was taken, so its
    // layer already existed and had to be removed.
    EXPECT_EQ(grabber.captures, 1);
    // Now the capture itself fails. The caller gets that failure's own code, and the layer count
    // is again unchanged.
    grabber.failCapture = true;
    EXPECT_EQ(FailureOf([&] { grabber.CaptureMultipleFrames(nullptr, nullptr, Layers(), 2, 8, base, 5); }), ioErr);
    EXPECT_EQ(Layers()->CountLayers(), before);
    EXPECT_TRUE(grabber.GetAsync());

    grabber.SetAsync(false);
    // Zero frames end without a failure even though there is no acquisition manager.
    grabber.CaptureMultipleFrames(nullptr, nullptr, Layers(), 0, 8, base, 5);
    EXPECT_FALSE(grabber.GetAsync()) << "nothing to capture: the mode is restored";
}

} // namespace
