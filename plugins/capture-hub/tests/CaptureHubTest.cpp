/*
 * Drives the capture module from start-up to shutdown: which grabbers it registers, how a capture
 * becomes a layer, and how the palette, menu, log and saved settings follow the current grabber.
 * The tests share the hub, document and grabbers of HubFixture, and reach the hub by direct calls
 * and through DispatchPlugMessage. FailureOf turns a thrown failure into its code, so refusals are
 * compared as numbers. SpyNotes hands over the broadcasts heard since its last call, so a test
 * calls it once before the step it checks. StopHub followed by StartHub plays a restart.
 */
#include "CVideoPanPane.h"
#include "HubFixture.h"
#include "controls/CToolBarPane.h"
#include "controls/ToolSets.h"
#include "documents/C3DWindowFrame.h"
#include "documents/CLayerPanorama.h"
#include "files/CFileFilterManager.h"
#include "foundation/CException.h"
#include "foundation/ScopeGuard.h"
#include "support/MenuRecorder.h"
#include "views/CDesktop.h"

namespace {

using CaptureHubTest = HubFixture;

// A grabber whose frame is whatever the test sets.
class FrameGrabber : public CFrameGrabber {
public:
    // Both rectangles are set here and CalcRects does nothing, so a recalculation cannot replace
    // the frame the test passed in.
    explicit FrameGrabber(Rect frame) { frameRect = maxRect = frame; }
    void CalcRects() override { }
};

// A grabber whose board is not in the machine is no failure: one line says it is not present.
TEST_F(CaptureHubTest, RegistersItsTestGrabberFirstAndSkipsAnEntryThatFailsOrIsNotPresent)
{
    // Items count from 1, and an entry that drops out leaves no gap: with Spy Two refused, Spy
    // Three is item 3, behind the test grabber and Spy One.
    CGrabberRegistry* registry = hub->GetRegistry();
    ASSERT_EQ(registry->GetNumItems(), 3);
    EXPECT_NE(dynamic_cast<CTestFrameGrabber*>(Grabber(1)), nullptr);
    EXPECT_EQ(Grabber(1)->GetName(), "Test Grabber");
    EXPECT_EQ(Grabber(2)->GetName(), "Spy One");
    EXPECT_EQ(Grabber(3)->GetName(), "Spy Three");
    EXPECT_EQ(Grabber(3)->GetManufacturer(), 'SPY ');
    EXPECT_EQ(Grabber(3)->GetCardID(), 3u);
    EXPECT_EQ(Grabber(3)->GetFlags(), 1);
    const std::vector<std::string> failures = LogLines(512);
    ASSERT_EQ(failures.size(), 1u);
    // Searching backwards from position 0 can match only at the very beginning, so this checks the
    // prefix and leaves the text after the colon open.
    EXPECT_EQ(failures[0].rfind("The frame grabber Spy Two could not be registered (error -43): ", 0), 0u)
        << failures[0];
    const std::vector<std::string> info = LogLines(1024);
    EXPECT_EQ(info.size(), 5u) << "three grabbers, the one not present and the configuration";
    EXPECT_NE(std::find(info.begin(), info.end(), "The frame grabber Spy Four is not present."), info.end());
    EXPECT_EQ(hub->GetCurrentGrabber(), nullptr) << "no settings were saved yet";
}

TEST_F(CaptureHubTest, ACaptureMakesANamedLayerWithTheGrabbersSettingsBetweenTheBroadcasts)
{
    hub->SetCurrentGrabber(Grabber(1));
    // Reading the notes also empties them, so the comparison further down sees just what the
    // capture itself broadcasts.
    SpyNotes();
    // Read before capturing, because a capture without a name takes the next layer ID as its
    // number: if that ID is 4, the layer is called "Capture 4".
    const long number = Layers()->GetNextLayerID();
    CLayer* layer = Capture();
    ASSERT_NE(layer, nullptr);
    const std::string name = "Capture " + std::to_string(number);
    CBetterString layerName;
    layer->GetLayerName(layerName);
    EXPECT_EQ(layerName, name.c_str());
    EXPECT_EQ(SpyNotes(), (Notes { "start", "frame " + name, "finish" }));
    // The grabber's settings travel with the layer as user data filed under the control's name, so
    // renaming a control also changes the key under which its value is found.
    for (const char* control : { "Exposure", "Gain", "Offset", "Digital gain", "Levels", "Binning" })
        EXPECT_NE(layer->GetUserDataByName(CBetterString(control)), nullptr) << control;
    EXPECT_EQ(layer->GetUserDataByName(CBetterString("Exposure"))->GetAsDouble(), 60000);

    // The frame itself: the deep grey layer shows the test card at the default exposure.
    auto* image = dynamic_cast<CDeepGrayGWorld*>(layer->GetImage());
    ASSERT_NE(image, nullptr);
    CGWLocker lock(image, false);
    EXPECT_GT(image->FindBiggestPixelValue(), 0);

    CLayer* named = Capture("Dapi", 8);
    layer->GetLayerName(layerName);
    named->GetLayerName(layerName);
    EXPECT_EQ(layerName, "Dapi") << "a caller's name is kept";
    // The depth argument decides the kind of layer too: a capture at depth 1 comes back as a
    // marker layer.
    EXPECT_EQ(Capture("Marker", 1)->GetLayerType(), kMarkerLayer);
}

TEST_F(CaptureHubTest, NestedCapturesAreOneBracketAndAnUnbalancedStopSendsNothing)
{
    hub->SetCurrentGrabber(Grabber(1));
    SpyNotes();
    // The count of open brackets goes 1 here, 2 and back to 1 inside Capture, and 0 at the stop.
    // Both starts are broadcast, but a finish is sent only when the count reaches 0, so the inner
    // capture does not tell listeners that the outer one is over.
    hub->SendStartMessage();
    Capture("inner");
    hub->SendStopMessage();
    EXPECT_EQ(SpyNotes(), (Notes { "start", "start", "frame inner", "finish" }));
    // With the count already at 0 this stop has no start to close. It fails as an assertion,
    // leaves the count at 0 instead of -1, and broadcasts no finish.
    EXPECT_EQ(FailureOf([&] { hub->SendStopMessage(); }), kAssertionFailure);
    EXPECT_EQ(hub->GetStartStopMessageCount(), 0);
    EXPECT_EQ(SpyNotes(), Notes {});
}

TEST_F(CaptureHubTest, WithoutAGrabberNoLayerIsMadeAndNoFrameIsAnnounced)
{
    SpyNotes();
    const long layers = Layers()->CountLayers();
    EXPECT_EQ(FailureOf([&] { Capture("empty"); }), gRB + 16);
    EXPECT_EQ(Layers()->CountLayers(), layers);
    // The bracket is opened before the missing grabber is noticed and closed again on the way out,
    // so listeners that prepare on start can still clean up on finish.
    EXPECT_EQ(SpyNotes(), (Notes { "start", "finish" }));
    // A rectangle of four ones is already empty, so EmptyRect alone would pass even if the hub
    // wrote nothing. The check that right is 0 proves that it was filled in.
    Rect frame = { 1, 1, 1, 1 };
    EXPECT_EQ(hub->DispatchPlugMessage(kCaptureMsgGetFrameRect, &frame), noErr);
    EXPECT_TRUE(EmptyRect(&frame) && frame.right == 0);
    const Rect small = { 0, 0, 4, 4 };
    CGWorld image(&small, 8, nullptr, 0);
    EXPECT_EQ(FailureOf([&] { hub->CaptureFrame(image, nullptr, nullptr); }), gRB + 16);
    // With no place to put the answer the request fails with memFullErr, not with the code for a
    // missing grabber.
    EXPECT_EQ(FailureOf([&] { hub->DispatchPlugMessage(kCaptureMsgGetCurrentGrabber, nullptr); }), memFullErr);
}

// The document is 96 x 64. A capture holds only pixels the camera took: the centred part of a larger frame, moved
// by the video offset while it stays inside the frame; a frame smaller than the document, or an offset that moves
// the part past the frame's edge, is refused before any layer is made.
TEST_F(CaptureHubTest, ACaptureIsTheShownPartOfTheFrameAndIsRefusedWhenTheFrameDoesNotFillTheDocument)
{
    FrameGrabber exact(Rect { 0, 0, 64, 96 });
    // A Point lists v before h. The test grabber's frame is 768 x 512, so centring 96 x 64 leaves
    // (512 - 64) / 2 = 224 rows and (768 - 96) / 2 = 336 columns on each side. Offsets of -224 and
    // 336 just reach the edge; -225 and 337 pass it by one. The exact frame leaves no margin, so
    // an offset of 1 is already refused.
    const struct {
        CFrameGrabber* grabber;
        Point offset;
        short failure;
    } cases[] = { { Grabber(1), { 0, 0 }, 0 }, { Grabber(1), { -224, 336 }, 0 }, { &exact, { 0, 0 }, 0 },
        { Grabber(1), { 0, 337 }, short(gRB + 23) }, { Grabber(1), { -225, 0 }, short(gRB + 23) },
        { Grabber(2), { 0, 0 }, short(gRB + 23) }, { &exact, { 1, 0 }, short(gRB + 23) } };
    for (const auto& c : cases) {
        hub->SetCurrentGrabber(c.grabber);
        hub->SetVideoOffset(c.offset);
        SpyNotes();
        const long layers = Layers()->CountLayers();
        CLayer* layer = nullptr;
        EXPECT_EQ(FailureOf([&] { layer = Capture("frame"); }), c.failure) << c.offset.h << " " << c.offset.v;
        EXPECT_EQ(Layers()->CountLayers(), layers + (c.failure ? 0 : 1));
        // A refused capture sends the same bracket as a good one and lacks just the frame note
        // between.
        EXPECT_EQ(SpyNotes(), c.failure ? (Notes { "start", "finish" }) : (Notes { "start", "frame frame", "finish" }));
        if (layer) {
            Rect bounds;
            layer->GetImage()->GetSize(&bounds);
            EXPECT_EQ(bounds.right - bounds.left, 96);
            EXPECT_EQ(bounds.bottom - bounds.top, 64);
        }
    }
    // The last case left the hub pointing at exact, which ends with this test while the hub lives
    // on in the fixture, so the hub has to let go of it first.
    hub->SetCurrentGrabber(nullptr);
    hub->SetVideoOffset({ 0, 0 });
}

TEST_F(CaptureHubTest, SelectingAnotherGrabberCarriesCapturesAndPreviewOver)
{
    hub->SetCurrentGrabber(Grabber(2));
    Grabber(2)->SetupPreview();
    // Two locks instead of one, so the test shows that the count itself is carried over and not
    // merely the fact that a capture is running.
    Grabber(2)->StartCapture();
    Grabber(2)->StartCapture();
    EXPECT_EQ(hub->DispatchPlugMessage(kCaptureMsgSetCurrentGrabber, Grabber(3)), noErr);
    CFrameGrabber* current = nullptr;
    hub->DispatchPlugMessage(kCaptureMsgGetCurrentGrabber, &current);
    EXPECT_EQ(current, Grabber(3));
    EXPECT_EQ(Grabber(3)->GetCaptureLockCount(), 2);
    EXPECT_TRUE(Grabber(3)->IsPreviewRunning());
    // The old grabber must give up what the new one took over. Later stops go to the current
    // grabber, so locks left here would have nobody to release them.
    EXPECT_EQ(Grabber(2)->GetCaptureLockCount(), 0);
    EXPECT_FALSE(Grabber(2)->IsPreviewRunning());
}

TEST_F(CaptureHubTest, TheSavedSettingsMakeTheLastGrabberCurrentAtTheNextStart)
{
    hub->SetCurrentGrabber(Grabber(3));
    Grabber(3)->SetFlags(kSubSampleBy2);
    // No grabber is selected after this point, so the choice can reach the new hub only through
    // the saved settings.
    StopHub();
    StartHub();
    ASSERT_NE(hub->GetCurrentGrabber(), nullptr);
    EXPECT_EQ(hub->GetCurrentGrabber()->GetName(), "Spy Three");
    EXPECT_EQ(hub->GetCurrentGrabber(), Grabber(3));
}

TEST_F(CaptureHubTest, AfterARestartWithSavedSettingsNewDocumentsStillGetTheLiveLayer)
{
    // Spy grabbers, like cameras without an open camera, save no settings and refuse a null handle.
    hub->SetCurrentGrabber(Grabber(3));
    StopHub();
    StartHub();
    EXPECT_EQ(hub->GetCurrentGrabber(), Grabber(3));
    // Sent after the restart, so the live layer appears only if the new hub has registered as a
    // listener again. The filter 0x800 limits the count to the live layer.
    app->BroadcastChange(kDocumentMade, document.get());
    EXPECT_EQ(Layers()->CountLayers(0x800), 1) << "the module hears the new document";
}

// More palettes than the docks the docker was made with: the module's palette, started again after the other
// palettes took every dock, shows in a new dock of its own, and the module, the docks and the screen still go
// cleanly in the order the program ends in.
TEST_F(CaptureHubTest, ARestartAfterTheDocksAreTakenShowsThePaletteInANewDock)
{
    UseDesktop();
    CDocker* docker = app->GetDocker();
    ASSERT_EQ(docker->CountDocks(), 2);
    // The module's palette already sits in one of the two docks, and this one takes the other.
    ASSERT_NE(docker->MakeNewSafePalette(0), nullptr);
    StopHub();
    ASSERT_NE(docker->MakeNewSafePalette(0), nullptr) << "the dock the module left";
    // Both docks are now held by other palettes, so the returning module can show its palette only
    // if the docker makes a third.
    StartHub();
    CPaletteDock* dock = hub->GetControlPalette()->GetDock();
    EXPECT_EQ(docker->CountDocks(), 3);
    EXPECT_EQ(dock->dockID, 3);
    EXPECT_EQ(dock->GetPaletteCount(), 1);
    EXPECT_FALSE(dock->hidden);
    EXPECT_GT(gDesktop->GetWindowIndex(dock->GetWindow()), 0) << "on the screen with the others";
    hub->SetCurrentGrabber(Grabber(1));
    EXPECT_NE(hub->GetControlPalette()->GetControlPaneByID(6), nullptr) << "the camera's controls in the new dock";
}

TEST_F(CaptureHubTest, AGrabberThatRefusesItsSavedStateLeavesTheOthersTheirs)
{
    // Version 1, two entries: Spy One with settings it refuses, then Spy Three, chosen, without settings.
    const unsigned char bytes[] = { 1, 0, 2, //
        'S', 'P', 'Y', ' ', 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 'F', 'A', 'I', 'L', //
        'S', 'P', 'Y', ' ', 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF };
    Handle record = NewHandle(sizeof bytes);
    // Disposes of the record even if the test is left early by an exception.
    ScopeGuard dispose([&] { DisposeHandle(record); });
    std::memcpy(*record, bytes, sizeof bytes);
    CGrabberRegistry* registry = hub->GetRegistry();
    // No error here means that Spy One's refusal is handled inside the restore. It does not stop
    // the reading either: Spy Three comes later in the record and still becomes current, and both
    // entries stay in the list.
    EXPECT_EQ(FailureOf([&] { registry->RestoreGrabberSettings(record); }), noErr);
    EXPECT_EQ(registry->GetEntries().size(), 2u);
    EXPECT_EQ(hub->GetCurrentGrabber(), Grabber(3));
}

TEST_F(CaptureHubTest, DamagedOrNewerSettingsRecordsAreReadAsFarAsTheyGo)
{
    CGrabberRegistry* registry = hub->GetRegistry();
    // The caller owns the handle that saving returns, hence the disposal at the end.
    Handle saved = registry->SaveGrabberSettings();
    ASSERT_EQ(registry->GetEntries().size(), 3u);
    // Version 2: ignored.
    Handle newer = saved;
    // HandToHand replaces the handle in newer with one to a copy. Without it the version change
    // below would also alter saved, which is needed intact for the next step.
    HandToHand(&newer);
    (*newer)[0] = 2;
    registry->RestoreGrabberSettings(newer);
    // An ignored record leaves the entries of the earlier save in place; it does not clear them.
    EXPECT_EQ(registry->GetEntries().size(), 3u);
    // Cut inside the second entry: one entry read.
    SetHandleSize(saved, 1 + 2 + 19 + 10);
    registry->RestoreGrabberSettings(saved);
    EXPECT_EQ(registry->GetEntries().size(), 1u);
    // Having no record at all must be accepted too; the test asks only that the call returns
    // normally.
    registry->RestoreGrabberSettings(nullptr);
    DisposeHandle(newer);
    DisposeHandle(saved);
}

TEST_F(CaptureHubTest, DepthChoicesGiveTheirDepthCodes)
{
    hub->SetCurrentGrabber(Grabber(1));
    // Each pair is a choice and its depth code; choices 1, 2, 5 and 14 give 0. The automation
    // tasks number their depths differently: 3 means 8 here, while TargetDepthToBitDepth turns 3
    // into 32, so the two numberings must not be mixed.
    const std::pair<long, short> cases[] = { { 3, 8 }, { 4, 32 }, { 6, 1 }, { 7, 0x82 }, { 8, 0x84 }, { 9, 4 },
        { 10, 0x88 }, { 11, 8 }, { 12, 15 }, { 13, 32 }, { 15, 0x90 }, { 1, 0 }, { 2, 0 }, { 5, 0 }, { 14, 0 } };
    for (auto [choice, depth] : cases) {
        hub->SetNewLayerDepthChoice(choice);
        EXPECT_EQ(hub->GetNewLayerDepth(), depth) << choice;
    }
}

TEST_F(CaptureHubTest, SettingUpADocumentAddsTheLiveLayerOnceWithoutMarkingItChanged)
{
    // Cleared first, so that a set flag afterwards could come only from adding the live layer.
    document->SetChanged(false);
    hub->SetupImageDoc(document.get());
    EXPECT_EQ(Layers()->CountLayers(0x800), 1);
    EXPECT_FALSE(document->GetChanged());
    // A document may be set up more than once, so the second call has to recognise the live layer
    // and the pan pane that are already there.
    hub->SetupImageDoc(document.get());
    EXPECT_EQ(Layers()->CountLayers(0x800), 1);
    CLayerPanorama* panorama = document->GetPanorama();
    long panPanes = 0;
    // Subviews count from 1. The panes are counted separately because a second one would not show
    // in the number of layers.
    for (long n = 1; n <= panorama->CountSubviews(); ++n)
        panPanes += dynamic_cast<CVideoPanPane*>(panorama->GetNthSubview(n)) != nullptr;
    EXPECT_EQ(panPanes, 1);
}

TEST_F(CaptureHubTest, TheVideoRectangleIsCentredAndMovedByTheOffset)
{
    hub->SetCurrentGrabber(Grabber(1));
    // The second rectangle goes in with the size of the part wanted and comes back unchanged; the
    // first receives its place in the frame. Centring 384 x 256 in 768 x 512 gives top 128 and
    // left 192. The offset of 5 down and 7 to the left makes that 133 and 185, and adding the size
    // gives 389 and 569.
    Rect frames[2] = { { 0, 0, 0, 0 }, { 0, 0, 256, 384 } };
    hub->SetVideoOffset({ 5, -7 });
    EXPECT_EQ(hub->DispatchPlugMessage(kCaptureMsgGetFrameAndVideoRects, frames), noErr);
    EXPECT_EQ((std::vector<short> { frames[0].top, frames[0].left, frames[0].bottom, frames[0].right }),
        (std::vector<short> { 133, 185, 389, 569 }));
    EXPECT_EQ((std::vector<short> { frames[1].top, frames[1].left, frames[1].bottom, frames[1].right }),
        (std::vector<short> { 0, 0, 256, 384 }));
}

TEST_F(CaptureHubTest, TheAcquisitionCommandsGoAtTheEndOfTheHostsMenu)
{
    // Resource lookups begin at the current resource file, so the fixture's file is made current
    // before the menus are built.
    UseResFile(resources);
    quorvex_test::MenuRecorder<CCaptureHub> menus(record.get());
    menus.MakeMenus();
    // A note holds the menu, the position, the text and the command. Position -1 puts the item at
    // the end, so the order of the calls is the order in the menu. The separator has command 0,
    // and \xC9 is the ellipsis in Mac Roman.
    EXPECT_EQ(menus.items,
        (Notes { "130 -1 Video Set-up\xC9 10900", "130 -1 - 0", "130 -1 Time-lapse Capture\xC9 10901",
            "130 -1 Z-stack Acquisition\xC9 10902", "130 -1 Multi-channel Z-stack Acquisition\xC9 10903",
            "130 -1 Multi-channel Time-lapse Acquisition\xC9 10904" }));
    // Points the global at the fixture's hub again once the recorder has made its menus.
    gCaptureHub = hub;
}

TEST_F(CaptureHubTest, ChoosingAGrabberEnablesTheCaptureButtonOfAnOpenImageWindowAtOnce)
{
    UseDesktop();
    try {
        // The title is a Pascal string: \5 is the length byte for the five letters of "probe".
        document->MakeWindow(reinterpret_cast<ConstStr255Param>("\5probe"));
    } catch (const CException& e) {
        FAIL() << e.error;
    }
    hub->SetupImageDoc(document.get());
    ASSERT_NE(document->GetWindowFrame(), nullptr);
    CToolBarPane* toolBar = document->GetWindowFrame()->GetToolBar();
    // Looks the button up afresh at each call. A missing button counts as disabled, which is why
    // its presence is asserted before the first check that expects false.
    auto enabled = [&] {
        button** capture = toolBar->GetCmdButton(kCmdCaptureOne);
        return capture && ((**capture).flags & kButtonEnabled) != 0;
    };
    ASSERT_NE(toolBar->GetCmdButton(kCmdCaptureOne), nullptr);
    EXPECT_FALSE(enabled()) << "no grabber yet";
    hub->SetCurrentGrabber(Grabber(1));
    // The window is neither reopened nor told to update between the choice and this check, so
    // choosing a grabber must by itself reach tool bars that are already open.
    EXPECT_TRUE(enabled());
    hub->SetCurrentGrabber(nullptr);
    EXPECT_FALSE(enabled());
}

TEST_F(CaptureHubTest, TheGrabberConfigurationIsLoggedAtStartAndOnRequest)
{
    // The configuration line is the last one logged at start, and it is written even when no
    // grabber is chosen.
    EXPECT_EQ(LogLines(1024).back(), "No frame grabber is chosen for capturing.");
    hub->SetCurrentGrabber(Grabber(1));
    hub->ReportGrabberConfig();
    EXPECT_EQ(LogLines(1024).back(), "Capturing with the frame grabber Test Grabber, input unknown.");
    EXPECT_NE(MStateSaverManager::sStateSaver, nullptr) << "the application keeps the saved-state registry";
}

TEST_F(CaptureHubTest, TheSelectedAreaIsTheFrameMadeEvenInWidth)
{
    CRegion area;
    EXPECT_EQ(FailureOf([&] { hub->DispatchPlugMessage(kCaptureMsgGetSelectionArea, (RgnHandle)area); }), gRB + 16);
    EXPECT_TRUE(area.Empty());
    // Both the region and a grabber are missing here. The assertion code instead of gRB + 16 shows
    // that the region is checked first.
    EXPECT_EQ(FailureOf([&] { hub->DispatchPlugMessage(kCaptureMsgGetSelectionArea, nullptr); }), kAssertionFailure);

    // Without an image document in front the whole frame counts; an odd width loses its last column, and a
    // frame one pixel wide is widened to two.
    const std::pair<Rect, Rect> cases[] = { { { 0, 0, 512, 768 }, { 0, 0, 512, 768 } },
        { { 2, 3, 10, 8 }, { 2, 3, 10, 7 } }, { { 0, 4, 6, 5 }, { 0, 4, 6, 5 } } };
    for (const auto& [frame, expected] : cases) {
        FrameGrabber grabber(frame);
        hub->SetCurrentGrabber(&grabber);
        // One region serves all the cases, so each answer has to replace the one before. The
        // second frame runs from column 3 to 8, 5 wide, and becomes 3 to 7, not a union with the
        // 768 columns of the first.
        hub->DispatchPlugMessage(kCaptureMsgGetSelectionArea, (RgnHandle)area);
        Rect bounds;
        area.GetBounds(&bounds);
        EXPECT_TRUE(EqualRect(&bounds, &expected)) << frame.left << " " << frame.right;
        // The grabber lives for one pass of the loop, so the hub must drop it before the pass
        // ends.
        hub->SetCurrentGrabber(nullptr);
    }
}

TEST_F(CaptureHubTest, ACroppedLiveLayerKeepsShowingTheSamePartOfTheFrame)
{
    hub->SetCurrentGrabber(Grabber(1));
    hub->SetVideoOffset({ 0, 0 });
    // The live layer first shows the whole 768 x 512 frame; cropped to its part from (100, 50), it still shows
    // frame columns 100-767 and rows 50-511.
    hub->LayerSizeChanged(CRect(0, 0, 768, 512), CRect(100, 50, 768, 512));
    Rect rects[2] = { { 0, 0, 0, 0 }, { 0, 0, 462, 668 } };
    hub->DispatchPlugMessage(kCaptureMsgGetFrameAndVideoRects, rects);
    EXPECT_EQ((std::vector<short> { rects[0].top, rects[0].left, rects[0].bottom, rects[0].right }),
        (std::vector<short> { 50, 100, 512, 768 }));
    hub->SetVideoOffset({ 0, 0 });
}

} // namespace
