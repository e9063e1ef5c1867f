// The slide show's engine over documents of the tests' own: the play orders, the selected layers only, the
// rates in ticks and of the palette's slider against a Python reference of the fixed-point quotients, the hand
// advance and the options record.

#include "CFullScreenProjector.h"
#include "CPlaybackEngine.h"
#include "CPresModule.h"
#include "CPresPalette.h"
#include "CQTController.h"
#include "CRateTextPane.h"
#include "FSMonitorChooser.h"

#include "controls/CAnalogueClock.h"
#include "controls/CDocker.h"
#include "controls/CPaletteDock.h"
#include "controls/CQuorvexDLOGDirector.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/ColourPreference.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/tests/LayerTestSupport.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/PlugInInterface.h"
#include "shared/entry/tests/PlugInTestSupport.h"
#include "shared/widgets/CNewIconButton.h"
#include "support/CompiledResources.h"
#include "support/ExternalTools.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/events/X11Display.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Menus.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"
#include "views/CDesktop.h"
#include "views/CPane.h"
#include "views/CWindow.h"
#include "views/DialogUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The plug-in record is made with this number, the options dialog is opened by it, and the monitor
// chooser by the next one.
constexpr short kBase = 8900;
// The height of a pop-up row: dragging from the third item to the first goes up by two of these,
// 36 pixels.
constexpr short kMenuItemHeight = 18;

// Takes the horizontal part first, while a Point stores the vertical one first.
Point At(int h, int v)
{
    return Point { short(v), short(h) };
}

// Notes the engine's changes.
class Recorder : public CCollaborator {
public:
    // For both position notices info points to a short. The end of playback is just counted, and
    // other reasons are ignored, so rate or state changes leave no trace.
    void ProviderChanged(CCollaborator*, long reason, void* info) override
    {
        if (reason == CPlaybackEngine::kShownPosition)
            shown.push_back(*static_cast<short*>(info));
        else if (reason == CPlaybackEngine::kHighestPosition)
            highest.push_back(*static_cast<short*>(info));
        else if (reason == CPlaybackEngine::kPlaybackEnded)
            ++ended;
    }
    std::vector<short> shown, highest;
    int ended = 0;
};

// An engine whose key and button state the test sets.
class HandEngine : public CPlaybackEngine {
public:
    // Replaces the real keys and mouse button, so that a test can hold an input down over several
    // steps and let it go.
    bool IsInputDown() override { return down; }
    bool down = false;
};

// The common ground of the tests: a document of three image layers, whose positions 0 to 2 follow
// the order of adding, an engine of the fixture's own and a recorder listening to it. The compiled
// resource files are opened once for the suite, while document and preferences are fresh for each
// test.
class SlideShowTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        framework = plugin_test::OpenFrameworkResources("slide-framework");
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("slide-resources"), "slide-resources",
            plugin_test::FileText("../SlideShow.r"), quorvex_test::TestDataPath(".."));
    }
    static void TearDownTestSuite()
    {
        // Closed in the reverse order of opening.
        CloseResFile(resources);
        CloseResFile(framework);
    }

    void SetUp() override
    {
        // A suite whose resources failed to compile stops here at each test, before anything is
        // built on them.
        ASSERT_NE(resources, kResFileNotOpened);
        UseResFile(resources);
        // Options stored by an earlier test would otherwise reach this one.
        ClearPreferences();
        document = std::make_unique<layer_test::Document>();
        for (int n = 0; n < 3; ++n)
            layers.push_back(document->Add(new CLayer(document->Manager(), kImageLayer, 32)));
        recorder.DependUpon(&engine);
        // At rate 0 a step is due at once, so Play gets a position from one Do after another with
        // no wait between them.
        engine.SetRate(0);
    }
    void TearDown() override
    {
        // The engine is a member and outlives the document, so it must stop and let go of the
        // layer manager before the document is destroyed.
        engine.SetState(CPlaybackEngine::kStopped);
        engine.SetCurLM(nullptr);
        document.reset();
        ClearPreferences();
    }
    // The positions shown by that many steps of a show from the start.
    std::vector<short> Play(short mode, int steps)
    {
        // The answer is everything the recorder has noted so far; a test that plays twice clears
        // recorder.shown in between.
        engine.SetCurLM(document->Manager());
        engine.SetMode(mode);
        engine.SetState(CPlaybackEngine::kPlaying);
        for (int n = 0; n < steps; ++n)
            engine.Do();
        return recorder.shown;
    }

    // Both start as not opened, so a suite setup that never got to open them is caught by the
    // check in SetUp.
    static inline ResFileRefNum framework = kResFileNotOpened;
    static inline ResFileRefNum resources = kResFileNotOpened;
    std::unique_ptr<layer_test::Document> document;
    std::vector<CLayer*> layers;
    CPlaybackEngine engine;
    Recorder recorder;
};

TEST_F(SlideShowTest, BackAndForthTurnsAtTheEndsWithoutShowingThemTwice)
{
    // Seven steps pass both turning points. If an end were shown twice, the list would run 0, 1,
    // 2, 2, 1 instead.
    EXPECT_EQ(Play(CPlaybackEngine::kBackAndForth, 7), (std::vector<short> { 0, 1, 2, 1, 0, 1, 2 }));
}

TEST_F(SlideShowTest, LoopStartsAgainAndOnceStopsWithItsEnd)
{
    EXPECT_EQ(Play(CPlaybackEngine::kLoop, 6), (std::vector<short> { 0, 1, 2, 0, 1, 2 }));
    // Only the positions are cleared. The count of ends keeps running, so the single end expected
    // below also proves that neither the loop nor stopping it by hand announced one.
    recorder.shown.clear();
    engine.SetState(CPlaybackEngine::kStopped);
    // Six steps are asked for but three positions come: the steps after the end show nothing, and
    // the engine has stopped itself.
    EXPECT_EQ(Play(CPlaybackEngine::kOnce, 6), (std::vector<short> { 0, 1, 2 }));
    EXPECT_EQ(recorder.ended, 1);
    EXPECT_EQ(engine.GetState(), CPlaybackEngine::kStopped);
}

TEST_F(SlideShowTest, SelectedOnlyWithNoneSelectedShowsNothingAndCountsMinusOne)
{
    engine.SetSelectedOnly(true);
    engine.SetCurLM(document->Manager());
    engine.ProviderChanged(nullptr, 'Lay+', nullptr);
    // The calls above give exactly two announcements. The highest position is the number of
    // playable layers less one, so none selected gives -1, where all three layers would give 2.
    EXPECT_EQ(recorder.highest, (std::vector<short> { -1, -1 }));
    EXPECT_TRUE(Play(CPlaybackEngine::kLoop, 4).empty());
    layers[2]->Select();
    layers[0]->Select();
    // Two Select calls in a row leave one layer to play, not two.
    EXPECT_EQ(engine.CountLayersToDisplay(), 1);
}

// A live video layer above the images is not played: it has no position, and the transport bar's positions are
// those of the images alone.
TEST_F(SlideShowTest, ALayerTheShowPassesOverHasNoPosition)
{
    // This document belongs to the test and dies before the fixture's engine, hence the guard
    // below, which is declared after it and so detaches the engine first.
    layer_test::Document withVideo;
    withVideo.Add(new CLayer(withVideo.Manager(), kVideoLayer, 32));
    CLayer* first = withVideo.Add(new CLayer(withVideo.Manager(), kImageLayer, 32));
    CLayer* second = withVideo.Add(new CLayer(withVideo.Manager(), kImageLayer, 32));
    engine.SetCurLM(withVideo.Manager());
    ScopeGuard forget([this] { engine.SetCurLM(nullptr); });
    // Three layers but two images, so the highest position is 1 and not 2.
    EXPECT_EQ(recorder.highest.back(), 1);
    for (auto [position, layer] : { std::pair<short, CLayer*> { 1, second }, { 0, first } }) {
        // The notice carries the position wanted, by pointer. The second round goes from 1 back to
        // 0, so the step forward notice can move either way.
        short asked = position;
        engine.ProviderChanged(nullptr, CPlaybackEngine::kStepForward, &asked);
        EXPECT_EQ(engine.GetCurrentLayer(), layer) << position;
        EXPECT_EQ(recorder.shown.back(), position);
    }
}

TEST_F(SlideShowTest, TheLayerDueNextIsReadFromItsFileAsSoonAsTheOneBeforeIsShown)
{
    auto* file = new layer_test::StandInImageFile(8);
    layer_test::Document deferred(file);
    CLayer* first = deferred.Add(new CLayer(deferred.Manager(), kImageLayer, 8));
    // The 7 given here is what the file must report as its last parameter, which tells a read for
    // this layer from one for the first.
    deferred.Add(new CLayer(deferred.Manager(), kImageLayer, 7, 0, 1));
    engine.SetCurLM(deferred.Manager());
    engine.SetState(CPlaybackEngine::kPlaying);
    engine.Do();
    // After one step the current layer is already the one due next, and the single read has been
    // made for it, before any second step.
    EXPECT_NE(engine.GetCurrentLayer(), first);
    EXPECT_EQ(file->reads, 1);
    EXPECT_EQ(file->lastParam1, 7u);
    engine.SetState(CPlaybackEngine::kStopped);
    // The engine has to let go before the local document goes out of scope.
    engine.SetCurLM(nullptr);
}

// The document window shows each layer as the show reaches it, with the layer manager's notices on and off.
TEST_F(SlideShowTest, TheDocumentWindowShowsEachLayerAsTheShowReachesIt)
{
    // The image window's resources are not in the slide show's own file, so they are compiled into
    // one that is open for this test alone.
    const ResFileRefNum window = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("slide-window"),
        "slide-window", plugin_test::FileText("../../../core/resources/ImageWindow.r"),
        quorvex_test::TestDataPath("../../../core/resources/pictures"));
    ASSERT_NE(window, kResFileNotOpened);
    ScopeGuard close([window] { CloseResFile(window); });
    const RGBColor colours[] = { { 0xFFFF, 0, 0 }, { 0, 0xFFFF, 0 }, { 0, 0, 0xFFFF } };
    // The same three colours as screen pixels, with red, green and blue in one byte each.
    const UInt32 words[] = { 0xFF0000, 0x00FF00, 0x0000FF };
    // A new document and window for each setting, so that pixels from the first round cannot
    // satisfy the second.
    for (bool quiet : { false, true }) {
        layer_test::Document shown(nullptr, 1000, 800);
        shown.document->MakeWindow(nullptr);
        for (const RGBColor& colour : colours) {
            CLayer* layer = shown.Add(new CLayer(shown.Manager(), kImageLayer, 32));
            // Each layer is filled whole with its own colour, so one pixel is enough to tell which
            // layer is showing.
            ASSERT_TRUE(layer->PrepareToDrawToImage());
            Rect bounds;
            layer->GetLayerBounds(&bounds);
            RGBForeColor(&colour);
            PaintRect(&bounds);
            layer->FinishDrawing();
        }
        CWindow* frame = shown.document->GetWindow();
        ASSERT_NE(frame, nullptr);
        frame->Show();
        frame->Select();
        // The window gets its first drawing here; from now on a change of the sampled pixel comes
        // from the show's steps.
        frame->Update();
        LongRect aperture;
        shown.Panorama()->GetFrame(&aperture);
        Rect local;
        // The sampled point is found in stages: the panorama's visible frame, then window
        // coordinates, then the screen by adding the content's origin. Going 20 pixels in keeps it
        // off the edge.
        shown.Panorama()->FrameToWindR(&aperture, &local);
        Rect content;
        GetWindowBounds(frame->GetMacWindow(), kWindowContentRgn, &content);
        const short h = short(content.left + local.left + 20), v = short(content.top + local.top + 20);
        engine.SetQuiet(quiet);
        engine.SetCurLM(shown.Manager());
        engine.SetMode(CPlaybackEngine::kLoop);
        engine.SetState(CPlaybackEngine::kPlaying);
        for (int step = 0; step < 5; ++step) {
            engine.Do();
            // The screen is read straight after the step with no update in between. Five steps
            // over three layers wrap round, so steps 3 and 4 expect red and green again.
            EXPECT_EQ(toolbox::ScreenPixel(h, v), words[step % 3]) << "quiet " << quiet << ", step " << step;
        }
        // The document of this round ends with the loop's body, so the engine stops and detaches
        // first.
        engine.SetState(CPlaybackEngine::kStopped);
        engine.SetCurLM(nullptr);
        frame->Hide();
    }
}

TEST_F(SlideShowTest, RatesBecomeTicksToTheNearestTick)
{
    // A tick is a sixtieth of a second. 0x8000 is half a second and gives 30 ticks.
    EXPECT_EQ(CPlaybackEngine::RateTicks(0x8000), 30u);
    // 0x148 is 328 / 65536, about 0.005 seconds or 0.3 ticks, which rounds to 0.
    EXPECT_EQ(CPlaybackEngine::RateTicks(0x148), 0u);
    EXPECT_EQ(CPlaybackEngine::RateTicks(Fixed(1000) << 16), 60000u);
    // 5000 seconds in 16.16 times 60 is about 19.7 thousand million, beyond 32 bits, so this value
    // shows that the product is formed in a wider type.
    EXPECT_EQ(CPlaybackEngine::RateTicks(Fixed(5000) << 16), 300000u);
}

TEST_F(SlideShowTest, HandAdvanceWaitsForTheReleaseOverSeveralSteps)
{
    HandEngine hand;
    hand.SetHandAdvance(true);
    hand.SetFullScreen(true);
    // In full screen with hand advance, no input means no next layer, however often it is asked.
    EXPECT_FALSE(hand.IsTimeForNextLayer());
    hand.down = true;
    // Held: each step answers at once, so that the other threads go on.
    for (int n = 0; n < 3; ++n)
        EXPECT_FALSE(hand.IsTimeForNextLayer());
    // The release is what counts: the first question after it answers yes, and the next one no, so
    // one press moves on by one layer.
    hand.down = false;
    EXPECT_TRUE(hand.IsTimeForNextLayer());
    EXPECT_FALSE(hand.IsTimeForNextLayer());
    // A press that full screen ended during (its window closed by the key) is not taken for one in the next.
    hand.down = true;
    // This question lets the engine see the press while full screen is on. Leaving full screen
    // must drop it, or the release would count as an advance when full screen starts again.
    EXPECT_FALSE(hand.IsTimeForNextLayer());
    hand.SetFullScreen(false);
    hand.down = false;
    hand.SetFullScreen(true);
    EXPECT_FALSE(hand.IsTimeForNextLayer());
}

// Adds the module under test, with an engine of its own besides the fixture's; these tests reach
// it through module->Engine().
class PresModuleTest : public SlideShowTest {
protected:
    void SetUp() override
    {
        SlideShowTest::SetUp();
        // Made in SetUp and not in a constructor, so that the override of a derived fixture is the
        // one called.
        record = MakeRecord();
        ASSERT_NE(record, nullptr);
        module = std::make_unique<CPresModule>(record.get());
    }
    void TearDown() override
    {
        // The module was built on the record's raw pointer, so it goes first. The base fixture
        // then takes down the document.
        module.reset();
        record.reset();
        SlideShowTest::TearDown();
    }
    virtual std::unique_ptr<CPlugIn> MakeRecord()
    {
        return plugin_test::DescribedPlugIn(CPresModule::kSignature, resources, kBase);
    }
    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<CPresModule> module;
};

TEST_F(PresModuleTest, TheRateTableIsTheFixedPointQuotientsAndTheSliderRunsFromSlowToFast)
{
    // Commas between and a newline after the last value give the exact form of what Python prints,
    // so the two texts can be compared whole.
    std::ostringstream words;
    for (short n = 0; n < CPresModule::kRates; ++n)
        words << CPresModule::Rate(n) << (n + 1 < CPresModule::kRates ? "," : "\n");
    // Without python3 on the machine this comparison is skipped, and the slider values below still
    // check four entries of the table.
    if (quorvex_test::HaveTool("python3")) {
        EXPECT_EQ(quorvex_test::CommandOutput("python3 -c \"print(','.join(str(round(65536 * s)) for s in "
                                              "[1/5000, 1/2000, 1/1000, 1/500, 1/200, 1/100, 1/50, 1/20, 1/10, 1/5, "
                                              "1/2, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000]))\""),
            words.str());
    }
    // The table runs from the shortest time to the longest and the slider the other way: value v
    // takes entry 22 - v. Value 0 gives 5000 seconds, 11 gives 1 second, 12 gives 1/2, and 22
    // gives 1/5000, where 65536 / 5000 = 13.1 becomes 0xD.
    for (auto [value, rate] :
        { std::pair<short, Fixed> { 0, Fixed(5000) << 16 }, { 11, 0x10000 }, { 12, 0x8000 }, { 22, 0xD } }) {
        module->RateControlHandler(value);
        EXPECT_EQ(module->Engine().GetRate(), rate) << value;
    }
}

TEST_F(PresModuleTest, AShortOptionsRecordIsResizedAndTheOptionsComeBack)
{
    // Twelve cleared bytes, shorter than the full record. Bytes 1, 5 and 11 carry the play mode,
    // the monitor and the menu bar's hiding, as the checks after RestorePrefs show.
    Handle record = NewHandleClear(12);
    (*record)[1] = CPlaybackEngine::kLoop;
    (*record)[5] = 3;
    (*record)[11] = 0;
    ASSERT_EQ(UpdateOrAddPrefResource(CPresModule::kPrefsRecord, CPresModule::kPrefsID, record, kUserPrefLevel), 0);
    module->RestorePrefs();
    EXPECT_EQ(module->Engine().GetMode(), CPlaybackEngine::kLoop);
    EXPECT_EQ(module->Engine().GetMonitor(), 3);
    EXPECT_EQ(module->Engine().GetMBarHiding(), 0);
    EXPECT_EQ(module->Engine().GetRate(), 0) << "the missing bytes read as zero";
    // Sets a rate other than zero, so that the saved record can prove that the part missing before
    // is now written.
    module->RateControlHandler(12);
    module->SavePrefs();
    Handle saved = GetPrefResource(CPresModule::kPrefsRecord, CPresModule::kPrefsID, kUserPrefLevel);
    ASSERT_NE(saved, nullptr);
    // Saving writes the full length even though the stored record was short.
    EXPECT_EQ(GetHandleSize(saved), CPresModule::kPrefsSize);
    // 1/2 second is 0x00008000. Stored high byte first from byte 14, its third byte, 0x80, falls
    // on byte 16.
    EXPECT_EQ(UInt8((*saved)[16]), 0x80) << "1/2 s as 16.16";
    // The handle answered by GetPrefResource is the test's to dispose of.
    DisposeHandle(saved);
}

TEST_F(PresModuleTest, ADeactivationDuringFullScreenChangesNothingAndASwitchOfDocumentLeavesIt)
{
    CApplication::DocumentChange front { document->document.get(), nullptr };
    // The module takes up a document through this notice, just as it would from the application,
    // and the engine then holds that document's layer manager.
    module->ProviderChanged(nullptr, CBenchMainDocument::kDocumentActivated, &front);
    EXPECT_EQ(module->Engine().GetLayerManager(), document->Manager());
    module->DoCommand(CPresModule::kToggleFullScreen);
    EXPECT_TRUE(module->Engine().IsFullScreen());
    // The same notice that detaches the engine at the end of this test has to be ignored while
    // full screen is on: the state and the layer manager both stay.
    module->ProviderChanged(nullptr, CBenchMainDocument::kDocumentDeactivated, &front);
    EXPECT_TRUE(module->Engine().IsFullScreen());
    EXPECT_EQ(module->Engine().GetLayerManager(), document->Manager());
    layer_test::Document other;
    CApplication::DocumentChange next { other.document.get(), nullptr };
    // Another document coming to the front does end full screen, and the engine moves to the new
    // layer manager in the same notice.
    module->ProviderChanged(nullptr, CBenchMainDocument::kDocumentActivated, &next);
    EXPECT_FALSE(module->Engine().IsFullScreen());
    EXPECT_FALSE(module->IsFullScreenOn());
    EXPECT_EQ(module->Engine().GetLayerManager(), other.Manager());
    // Outside full screen the deactivation takes effect. It also detaches the engine before the
    // local document is destroyed.
    module->ProviderChanged(nullptr, CBenchMainDocument::kDocumentDeactivated, &next);
    EXPECT_EQ(module->Engine().GetLayerManager(), nullptr);
}

// A palette in a dock of an application of the test's own, following the test's document.
class PresPaletteTest : public PresModuleTest {
protected:
    void SetUp() override
    {
        PresModuleTest::SetUp();
        // Time stands still unless a test advances it, which makes the delays of the held buttons
        // exact.
        toolbox::UseVirtualClock(true);
        application = std::make_unique<CApplication>(0, 1000, 500, 200);
        docker = new CDocker(application.get(), 2, 130);
        CPaletteDock* dock = docker->GetDockFromPool();
        ASSERT_NE(dock, nullptr);
        palette = new CPresPalette(dock, module.get());
        dock->AddPalette(palette);
        bar = palette->GetTransportBar();
        front = CApplication::DocumentChange { document->document.get(), nullptr };
        // Sent once palette and bar exist, so that they hear of the document and take its three
        // positions.
        module->ProviderChanged(nullptr, CBenchMainDocument::kDocumentActivated, &front);
    }
    void TearDown() override
    {
        // The order matters: first the module lets go of the document, then the docker goes, while
        // the application it was built on still exists, and the module itself goes last in the
        // base fixture.
        module->ProviderChanged(nullptr, CBenchMainDocument::kDocumentDeactivated, &front);
        delete docker;
        application.reset();
        toolbox::UseVirtualClock(false);
        PresModuleTest::TearDown();
    }
    // A step button's press, hold and release as the button announces them.
    void Press(CNewIconButton* button, long phase) { bar->ProviderChanged(button, phase, nullptr); }
    // Turns ticks into microseconds. The division rounds down, 10 ticks to 166666 instead of
    // 166666.7, so the extra 1000 makes sure that the last tick has passed.
    static void Wait(int ticks) { toolbox::AdvanceClock(UInt64(ticks) * 1000000 / 60 + 1000); }

    std::unique_ptr<CApplication> application;
    CDocker* docker = nullptr;
    CPresPalette* palette = nullptr;
    CQTController* bar = nullptr;
    CApplication::DocumentChange front {};
};

TEST_F(PresPaletteTest, TheRateDisplayAndTheTransportBarFollowTheShow)
{
    module->RateControlHandler(12);
    // Nothing here calls the display directly; the new rate reaches it through the module's change
    // notice.
    EXPECT_EQ(palette->GetRateDisplay()->GetRate(), 0x8000);
    EXPECT_EQ(CRateTextPane::RateText(0x8000), "1/2s");
    // 0x3333 is 13107, and 65536 / 13107 = 5.00008, so the rounding gives a clean 5.
    EXPECT_EQ(CRateTextPane::RateText(0x3333), "1/5s");
    EXPECT_EQ(CRateTextPane::RateText(0x21), "1/1986s");
    EXPECT_EQ(CRateTextPane::RateText(Fixed(5) << 16), "5s");
    EXPECT_EQ(CRateTextPane::RateText(Fixed(5000) << 16), "5000s");
    // Three layers: positions 0 to 2, the clock on the layers' times from the first.
    EXPECT_EQ(bar->GetMaxValue(), 2);
    EXPECT_TRUE(bar->IsEnabled());
    EXPECT_EQ(palette->GetClock()->GetMode(), CDigitalClock::kElapsedTime);
    bar->DoCommand(CQTController::kPlayCommand);
    EXPECT_EQ(module->Engine().GetState(), CPlaybackEngine::kPlaying);
    // The same command starts and stops the show, depending on the engine's state.
    bar->DoCommand(CQTController::kPlayCommand);
    EXPECT_EQ(module->Engine().GetState(), CPlaybackEngine::kStopped);
    // A selection made in the document moves the bar, so the link works in both directions.
    document->Manager()->SelectLayer(layers[2]);
    EXPECT_EQ(bar->GetValue(), 2);
    // Leaving the document: no positions, the play button off, the clock on the time of day.
    bar->GetPlayButton()->SetValue(1);
    // The play button was set to pressed just before, so finding it at 0 afterwards shows that
    // leaving the document resets it.
    module->ProviderChanged(nullptr, CBenchMainDocument::kDocumentDeactivated, &front);
    EXPECT_EQ(bar->GetMaxValue(), 0);
    EXPECT_FALSE(bar->IsEnabled());
    EXPECT_EQ(bar->GetPlayButton()->GetValue(), 0);
    EXPECT_EQ(palette->GetClock()->GetMode(), CDigitalClock::kTimeOfDayWithMark);
}

// A document that takes its time to show a layer: 20 ticks go by for each step.
class SlowShow : public CCollaborator {
public:
    // Being told of a step costs 20 ticks, more than the 15 a held button waits. A delay counted
    // from the press would then be over before the button is reported again.
    void ProviderChanged(CCollaborator*, long reason, void*) override
    {
        if (reason == CQTController::kForwardID || reason == CQTController::kBackID)
            toolbox::AdvanceClock(UInt64(20) * 1000000 / 60);
    }
};

TEST_F(PresPaletteTest, AHeldStepButtonStepsOnceThenAfterAQuarterOfASecondOnEveryReport)
{
    EXPECT_EQ(bar->GetValue(), 0);
    SlowShow slow;
    // From here until CancelDependency, each step moves the clock on by 20 ticks while the bar is
    // still announcing it.
    slow.DependUpon(bar);
    // The press itself steps at once, from 0 to 1, with no delay.
    Press(bar->GetForwardButton(), 'trk+');
    EXPECT_EQ(bar->GetValue(), 1);
    Press(bar->GetForwardButton(), 'trkk');
    // The clock has moved 20 ticks since the press but none since the step was done, so this
    // report must not step again.
    EXPECT_EQ(bar->GetValue(), 1) << "the quarter second counts from the step shown";
    slow.CancelDependency(bar);
    EXPECT_EQ(document->Manager()->GetTopLayer(), layers[1]) << "the engine shows the position";
    Press(bar->GetForwardButton(), 'trkk');
    // Ten ticks are under the 15 of a quarter second, so the next report changes nothing. The six
    // after it make 16, and the report then steps to 2.
    Wait(10);
    Press(bar->GetForwardButton(), 'trkk');
    EXPECT_EQ(bar->GetValue(), 1) << "not before 15 ticks";
    Wait(6);
    Press(bar->GetForwardButton(), 'trkk');
    EXPECT_EQ(bar->GetValue(), 2);
    EXPECT_EQ(document->Manager()->GetTopLayer(), layers[2]);
    Press(bar->GetForwardButton(), 'trkk');
    // Position 2 is the last of the three layers, and a button still held does not wrap round to
    // the first.
    EXPECT_EQ(bar->GetValue(), 2) << "held at the end";
    Press(bar->GetForwardButton(), 'trk-');
    Press(bar->GetBackButton(), 'trk+');
    // The back button has a delay of its own: its press goes from 2 to 1, and a report straight
    // after does not go on to 0.
    Press(bar->GetBackButton(), 'trkk');
    EXPECT_EQ(bar->GetValue(), 1);
    EXPECT_EQ(document->Manager()->GetTopLayer(), layers[1]);
}

// An iconised palette leaves the bar no room: nothing fails, and the bar is made again at its next real size.
TEST_F(PresPaletteTest, ABarShrunkToNothingByAnIconisedPaletteComesBackAtItsSize)
{
    short width = 0, height = 0;
    bar->GetLengths(&width, &height);
    // ChangeSize takes the changes of the edges, not a new size, so the negated lengths bring the
    // bar down to 0 by 0.
    const Rect shrink { 0, 0, short(-height), short(-width) };
    EXPECT_NO_THROW(bar->ChangeSize(&shrink, false));
    // Growing from nothing by width + 20 leaves the bar 20 pixels wider than it was, a size it has
    // not had before.
    const Rect grow { 0, 0, height, short(width + 20) };
    EXPECT_NO_THROW(bar->ChangeSize(&grow, false));
    Rect thumb;
    bar->CalcThumbRect(&thumb);
    // A thumb of full width shows that the bar was laid out again and did not keep anything from
    // its empty state.
    EXPECT_EQ(thumb.right - thumb.left, CQTController::kThumbWidth);
}

TEST_F(PresPaletteTest, TheThumbDragsThePositionClampedToTheEndsAndAnEmptyBarIgnoresClicks)
{
    LongRect frame;
    bar->GetFrame(&frame);
    Rect global, box;
    // The frame is needed twice: in global coordinates for the posted mouse events, and in the
    // port's coordinates for the point handed to DoClick.
    bar->FrameToGlobalR(&frame, &global);
    bar->Prepare(true);
    bar->FrameToQDR(&frame, &box);
    short width = 0, height = 0;
    bar->GetLengths(&width, &height);
    // A press at dh from the bar's left, dragged to h (global), let go there.
    auto drag = [&](int dh, int h) {
        toolbox::PostMouseDown(At(global.left + dh, global.top + 8));
        EventRecord press;
        // The press is taken out of the queue again because DoClick gets it as an argument; the
        // move and the release stay there for it to follow.
        GetNextEvent(mDownMask, &press);
        toolbox::PostMouseMove(At(h, global.top + 8));
        toolbox::PostMouseUp(At(h, global.top + 8));
        bar->DoClick(Point { short(box.top + 8), short(box.left + dh) }, 0, 0);
        // Nothing a drag left unread may reach the next one.
        toolbox::ResetEvents();
    };
    Rect thumb;
    bar->CalcThumbRect(&thumb);
    EXPECT_EQ(thumb.left - box.left, 14) << "the first position";
    EXPECT_EQ(thumb.right - thumb.left, CQTController::kThumbWidth);
    // The press lands 3 pixels inside the thumb, and the release far beyond the bar's right end,
    // so the position must stop at 2.
    drag(14 + 3, global.left + 2 * width);
    EXPECT_EQ(bar->GetValue(), 2);
    EXPECT_EQ(document->Manager()->GetTopLayer(), layers[2]);
    bar->CalcThumbRect(&thumb);
    // The track begins at 14 and is width - 42 long. The thumb's right edge reaches its end at the
    // last position.
    EXPECT_EQ(thumb.right - box.left, 14 + width - 42) << "the last position ends the track";
    drag(thumb.left - box.left + 3, global.left - width);
    EXPECT_EQ(bar->GetValue(), 0);
    EXPECT_EQ(document->Manager()->GetTopLayer(), layers[0]);
    // Half way along the track: the middle position.
    drag(14 + 3, global.left + 14 + 3 + (width - 52) / 2);
    EXPECT_EQ(bar->GetValue(), 1);
    // No positions: a click changes nothing.
    bar->SetMaxValue(0);
    drag(14 + 3, global.left + 2 * width);
    EXPECT_EQ(bar->GetValue(), 0);
    EXPECT_FALSE(bar->GetWantsClicks());
}

TEST_F(PresModuleTest, FullScreenOnAMonitorThatIsNotThereUsesTheFirstAndHidesTheMenuBar)
{
    // A palette on the screen: the full-screen window covers it.
    const Rect paletteBounds { 100, 100, 200, 300 };
    // Its bounds take in the point 150, 150, which is looked up again once the full-screen window
    // is open.
    WindowRef palette = nullptr;
    ASSERT_EQ(CreateNewWindow(kFloatingWindowClass, kWindowNoAttributes, &paletteBounds, &palette), noErr);
    ScopeGuard disposePalette([palette] { DisposeWindow(palette); });
    ShowWindow(palette);
    module->Engine().SetMonitor(7);
    // An index beyond the list of devices falls back to the first monitor, so a stored choice
    // outlives the removal of a monitor.
    EXPECT_EQ(CPlaybackEngine::UsableMonitor(7), 0);
    module->DoCommand(CPresModule::kToggleFullScreen);
    ASSERT_TRUE(module->Engine().IsFullScreen());
    const Rect first = (**GetDeviceList()).gdRect;
    // The bounds are compared with the first device's own rectangle, and the projector's screen
    // below by size alone.
    const Rect& bounds = module->Engine().GetFullScreenBounds();
    EXPECT_TRUE(bounds.left == first.left && bounds.top == first.top && bounds.right == first.right
        && bounds.bottom == first.bottom);
    EXPECT_TRUE(toolbox::X11Display::IsFullScreen());
    EXPECT_FALSE(IsMenuBarVisible());
    ASSERT_NE(module->Engine().GetProjector(), nullptr);
    const Rect& screen = module->Engine().GetProjector()->GetScreenRect();
    EXPECT_EQ(screen.right - screen.left, first.right - first.left);
    EXPECT_EQ(screen.bottom - screen.top, first.bottom - first.top);
    WindowRef hit = nullptr;
    FindWindow(Point { 150, 150 }, &hit);
    // FindWindow answers the frontmost window at the point, so this shows that the full-screen
    // window lies above even a floating one.
    EXPECT_EQ(hit, module->Engine().GetProjector()->GetMacWindow());
    // No grow box in the bottom-right corner: the image reaches the corner.
    EXPECT_EQ(FindWindow(Point { short(first.bottom - 3), short(first.right - 3) }, &hit), inContent);
    // Hiding 2: the menu bar shows while the pointer is in its strip, and hides again outside it.
    toolbox::OwnedRegion mouseRgn;
    CFullScreenProjector* projector = module->Engine().GetProjector();
    // The pointer is 2 pixels below the top, inside the menu bar's strip. The region filled in
    // covers the strip across to the right edge but not the screen below, so moving out of the
    // strip calls for a new adjustment.
    projector->AdjustCursor(Point { short(first.top + 2), short(first.left + 100) }, mouseRgn.get());
    EXPECT_TRUE(IsMenuBarVisible());
    EXPECT_TRUE(PtInRgn(Point { short(first.top + 3), short(first.right - 5) }, mouseRgn.get()));
    EXPECT_FALSE(PtInRgn(Point { short(first.top + 300), short(first.left + 100) }, mouseRgn.get()));
    projector->AdjustCursor(Point { short(first.top + 300), short(first.left + 100) }, mouseRgn.get());
    EXPECT_FALSE(IsMenuBarVisible());
    // Outside the strip the region is the area below, where the menu bar stays hidden.
    EXPECT_TRUE(PtInRgn(Point { short(first.top + 301), short(first.left + 100) }, mouseRgn.get()));
    module->DoCommand(CPresModule::kToggleFullScreen);
    EXPECT_FALSE(toolbox::X11Display::IsFullScreen());
    EXPECT_TRUE(IsMenuBarVisible());
    // With the menu bar kept, it stays.
    module->Engine().SetMBarHiding(0);
    module->DoCommand(CPresModule::kToggleFullScreen);
    EXPECT_TRUE(IsMenuBarVisible());
    // Leaves full screen, so that the fixture is taken down with the ordinary screen.
    module->DoCommand(CPresModule::kToggleFullScreen);
}

// A layer of its own document, of that size, painted in one colour.
std::unique_ptr<layer_test::Document> PaintedDocument(short width, short height, const RGBColor& colour)
{
    // If the layer cannot be prepared for drawing, the document comes back unpainted, and the
    // colour checks of the caller then fail.
    auto document = std::make_unique<layer_test::Document>(nullptr, width, height);
    CLayer* layer = document->Add(new CLayer(document->Manager(), kImageLayer, 32));
    if (layer->PrepareToDrawToImage()) {
        Rect bounds;
        layer->GetLayerBounds(&bounds);
        RGBForeColor(&colour);
        PaintRect(&bounds);
        layer->FinishDrawing();
    }
    return document;
}

TEST_F(PresModuleTest, ALayerSmallerThanTheScreenIsFramedInBlackWithAShadowOnTheGround)
{
    module->DoCommand(CPresModule::kToggleFullScreen);
    CFullScreenProjector* projector = module->Engine().GetProjector();
    ASSERT_NE(projector, nullptr);
    const RGBColor red { 0xFFFF, 0, 0 }, green { 0, 0xFFFF, 0 };
    // The larger layer is shown first, so that its frame and shadow lie outside the smaller one's
    // and must be painted over.
    auto large = PaintedDocument(200, 150, green);
    auto small = PaintedDocument(64, 48, red);
    projector->SetDisplayLayer(large->Manager()->GetFirstLayer());
    const Rect old = projector->GetDisplayRect();
    projector->SetDisplayLayer(small->Manager()->GetFirstLayer());
    const Rect d = projector->GetDisplayRect();
    ASSERT_EQ(d.right - d.left, 64);
    ASSERT_EQ(d.bottom - d.top, 48);
    // The window lies at the screen's top left: its coordinates are the screen's.
    auto at = [](int h, int v) { return toolbox::ScreenPixel(short(h), short(v)); };
    // The ground repeats every 8 pixels from the window's corner: a pixel of the frame or shadow is black where
    // the same pixel of the ground far from the image is not, and a pixel just outside them is the ground's.
    auto far = [&](int h, int v) { return at(h % 8 + 16, v % 8 + 400); };
    // Compares a pixel with one of the same place in the 8 by 8 repeat, taken from the area at 16,
    // 400. A pixel at 330 across has 330 % 8 = 2 and is compared with column 18.
    auto ground = [&](int h, int v) { return at(h, v) == far(h, v); };
    EXPECT_EQ(at(d.left, d.top), 0xFF0000u);
    EXPECT_EQ(at(d.right - 1, d.bottom - 1), 0xFF0000u);
    struct Case {
        const char* what;
        int h, v;
        bool black;
    };
    // The frame is one pixel wide, just outside the image. A Rect leaves out its right and bottom
    // edges, so d.right and d.bottom already name the first pixels beyond it, while left and top
    // need the - 1.
    const int left = d.left - 1, top = d.top - 1, right = d.right, bottom = d.bottom;
    for (const Case& c : std::initializer_list<Case> { { "frame top left", left, top, true },
             { "frame top right", right, top, true }, { "frame bottom left", left, bottom, true },
             { "frame bottom right", right, bottom, true }, { "frame left side", left, d.top + 20, true },
             { "shadow's first pixel at the bottom", left + 2, bottom + 1, true },
             { "shadow under the frame's middle", d.left + 30, bottom + 1, true },
             { "shadow's corner", right + 1, bottom + 1, true },
             { "shadow's first pixel at the right", right + 1, top + 2, true },
             { "shadow beside the frame's middle", right + 1, d.top + 20, true },
             { "before the bottom shadow", left + 1, bottom + 1, false },
             { "above the right shadow", right + 1, top + 1, false },
             { "left of the frame", left - 1, d.top + 20, false }, { "above the frame", d.left + 30, top - 1, false },
             { "under the shadow", d.left + 30, bottom + 2, false },
             { "right of the shadow", right + 2, d.top + 20, false } }) {
        // A black pixel proves something only where the ground itself would not be black, so the
        // ground is checked there too. The shadow is one pixel further out and starts 2 pixels
        // along from the frame's corner.
        if (c.black) {
            EXPECT_EQ(at(c.h, c.v), 0u) << c.what;
            EXPECT_NE(far(c.h, c.v), 0u) << c.what << ": the ground there";
        } else {
            EXPECT_TRUE(ground(c.h, c.v)) << c.what;
        }
    }
    // The larger layer's frame and shadow went under the ground.
    EXPECT_TRUE(ground(old.left - 1, old.top - 1));
    // One pixel beyond the old right and bottom edges was the corner of the larger layer's shadow.
    EXPECT_TRUE(ground(old.right + 1, old.bottom + 1));
    // A layer as large as the screen fills it: no frame.
    const Rect& screen = projector->GetScreenRect();
    // Ten pixels more than the screen each way, so the image reaches past all its edges and leaves
    // no room for a frame.
    auto whole = PaintedDocument(short(screen.right + 10), short(screen.bottom + 10), green);
    projector->SetDisplayLayer(whole->Manager()->GetFirstLayer());
    EXPECT_EQ(at(0, 0), 0x00FF00u);
    EXPECT_EQ(at(screen.right - 1, screen.bottom - 1), 0x00FF00u);
    module->DoCommand(CPresModule::kToggleFullScreen);
}

// A colour record whose background names no pattern of the image windows' list: the ground is the system's
// pattern 23, black dots in the fore colour on the back colour white.
TEST_F(PresModuleTest, WithoutTheImageWindowsPatternTheGroundIsASystemPattern)
{
    // Where the record holds the number of its background pattern, in bytes from its start.
    enum : long { kBackPatternOffset = 26 };
    // The colour record's descriptor, from the preference panels' resources, in a file of its own above the others.
    std::string panels = plugin_test::FileText("../../../core/resources/PreferencePanels.r");
    // Cuts the one line with the descriptor out of the panels' source, up to and including its
    // newline, so that the rest need not be compiled.
    panels = panels.substr(panels.find("resource 'pDSC' (129"));
    panels = panels.substr(0, panels.find('\n') + 1);
    ResFileRefNum descriptors
        = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("slide-descriptors"), "slide-descriptors", panels);
    ASSERT_NE(descriptors, kResFileNotOpened);
    // Declared before the guard that forgets the colours, so it runs after it, and it makes the
    // slide show's file current again.
    ScopeGuard closeDescriptors([descriptors] {
        CloseResFile(descriptors);
        UseResFile(resources);
    });
    Handle record = DefaultColourRecord();
    ASSERT_NE(record, nullptr);
    // 99 is in no list of the image windows, which forces the fallback. It is stored in the host's
    // byte order, two bytes wide.
    toolbox::StoreHost16(*record + kBackPatternOffset, 99);
    ASSERT_EQ(UpdateOrAddPrefResource('KVPP', 128, record, kUserPrefLevel), 0);
    // The colours may have been read already. Forgetting them makes the next use read the record
    // just stored, and the guard does the same for the tests that follow.
    ForgetColourPref();
    ScopeGuard forget([] { ForgetColourPref(); });
    // The projector picks its ground when it opens, so the record has to be in place before this
    // command.
    module->DoCommand(CPresModule::kToggleFullScreen);
    ASSERT_NE(module->Engine().GetProjector(), nullptr);
    // Rows 0 and 1 of the pattern hold columns 0 and 1, rows 4 and 5 columns 4 and 5.
    for (auto [h, v, black] : { std::tuple { 16, 400, true }, { 17, 401, true }, { 18, 400, false }, { 16, 402, false },
             { 20, 404, true }, { 21, 405, true }, { 20, 406, false }, { 22, 404, false } })
        EXPECT_EQ(toolbox::ScreenPixel(short(h), short(v)), black ? 0u : 0xFFFFFFu) << h << ", " << v;
    module->DoCommand(CPresModule::kToggleFullScreen);
}

TEST_F(PresModuleTest, ClosingTheFullScreenWindowLeavesFullScreenAndUnticksTheBox)
{
    module->DoCommand(CPresModule::kToggleFullScreen);
    CFullScreenProjector* projector = module->Engine().GetProjector();
    ASSERT_NE(projector, nullptr);
    // The projector is gone after this call, so the engine is asked again instead of using the
    // pointer.
    module->CloseWindow(projector);
    EXPECT_FALSE(module->Engine().IsFullScreen());
    EXPECT_EQ(module->Engine().GetProjector(), nullptr);
    EXPECT_FALSE(module->IsFullScreenOn());
    EXPECT_FALSE(toolbox::X11Display::IsFullScreen());
    EXPECT_TRUE(IsMenuBarVisible());
}

// A plug-in record that hands a window's close to the module under test, as the plug-in's entry does.
class RoutedRecord : public CPlugIn {
public:
    using CPlugIn::CPlugIn;
    // Only the close message is routed, and only while a module exists; the rest goes to the base
    // class. It lets a projector that closes itself reach the module in a test.
    short CallPlugInQuietly(short message, void* data) override
    {
        if (message != kPlugMsgCloseWindow || !gModule)
            return CPlugIn::CallPlugInQuietly(message, data);
        gModule->CloseWindow(static_cast<CWindow*>(data));
        return noErr;
    }
};

class RoutedPresModuleTest : public PresModuleTest {
protected:
    // Puts the routing record in place of the plain one; the rest of the setup is inherited.
    std::unique_ptr<CPlugIn> MakeRecord() override
    {
        return plugin_test::DescribedPlugIn<RoutedRecord>(CPresModule::kSignature, resources, kBase);
    }
};

// Escape ends full screen, and so does a click unless the show advances by hand, where the click is the next layer.
TEST_F(RoutedPresModuleTest, EscapeOrAClickEndsFullScreenUnlessClicksAdvanceByHand)
{
    struct Case {
        const char* what;
        bool handAdvance;
        bool click;
        // Whether full screen is expected to be still on after the input.
        bool stays;
    };
    for (const Case& c : std::initializer_list<Case> { { "Escape", false, false, false },
             { "Escape with hand advance", true, false, false }, { "a click", false, true, false },
             { "a click with hand advance", true, true, true } }) {
        // Set before entering full screen, and for each case anew, since the module is shared by
        // all four.
        module->Engine().SetHandAdvance(c.handAdvance);
        module->DoCommand(CPresModule::kToggleFullScreen);
        CFullScreenProjector* projector = module->Engine().GetProjector();
        ASSERT_NE(projector, nullptr) << c.what;
        // Coming to the front, the window keeps the keys.
        projector->Deactivate();
        // Deactivating and activating again must leave gGopher on the projector, or Escape would
        // go elsewhere.
        projector->Activate();
        EXPECT_EQ(gGopher, projector) << c.what;
        EventRecord event {};
        event.where = Point { 300, 300 };
        if (c.click) {
            event.what = mouseDown;
            projector->DispatchClick(&event);
        } else {
            event.what = keyDown;
            // A key event carries the key code in the second byte and the character in the lowest,
            // here 0x351B for Escape.
            event.message = 0x35 << 8 | 0x1B;
            projector->DoKeyDown(0x1B, 0x35, &event);
        }
        // After a case that ends full screen the projector is gone, so the checks ask the module
        // and the display instead.
        EXPECT_EQ(module->Engine().IsFullScreen(), c.stays) << c.what;
        EXPECT_EQ(module->IsFullScreenOn(), c.stays) << c.what;
        EXPECT_EQ(toolbox::X11Display::IsFullScreen(), c.stays) << c.what;
        // The command toggles. The one case that stays must leave here, or the next command would
        // end full screen instead of starting it.
        if (c.stays)
            module->DoCommand(CPresModule::kToggleFullScreen);
    }
    // Other keys leave the show as it is.
    module->DoCommand(CPresModule::kToggleFullScreen);
    EventRecord key {};
    key.what = keyDown;
    key.message = 0x00 << 8 | 'a';
    module->Engine().GetProjector()->DoKeyDown('a', 0x00, &key);
    // Any key closing the window would also make this test's last case fail: 'a' has neither
    // Escape's character nor its key code.
    EXPECT_TRUE(module->Engine().IsFullScreen());
    module->DoCommand(CPresModule::kToggleFullScreen);
}

TEST_F(PresModuleTest, WaitingForTheHandTheCursorChangesEveryHalfSecond)
{
    // The blink is timed by ticks, so the test moves the clock itself; the guard gives the real
    // one back even if a check stops the test.
    toolbox::UseVirtualClock(true);
    ScopeGuard realClock([] { toolbox::UseVirtualClock(false); });
    module->Engine().SetHandAdvance(true);
    module->DoCommand(CPresModule::kToggleFullScreen);
    ASSERT_TRUE(module->Engine().IsFullScreen());
    // One row of the cursor's picture, sixteen pixels, is enough to tell the two hands apart,
    // which is checked below before the order is.
    auto shown = [] { return toolbox::CurrentCursor().custom.data[7]; };
    std::vector<UInt16> seen;
    for (int step = 0; step < 4; ++step) {
        // Asking is what changes the cursor: each call answers no and shows the hand that is due.
        // The clock then moves one blink further, so four calls give two full turns.
        EXPECT_FALSE(module->Engine().IsTimeForNextLayer());
        seen.push_back(shown());
        toolbox::AdvanceClock(UInt64(CPlaybackEngine::kBlinkTicks) * 1000000 / 60 + 1000);
    }
    // The filled hand and the outlined one, in turn.
    CursHandle filled = GetCursor(CPlaybackEngine::kCursorBase);
    CursHandle outlined = GetCursor(CPlaybackEngine::kCursorBase + 1);
    ASSERT_TRUE(filled && outlined);
    const UInt16 one = (**filled).data[7], other = (**outlined).data[7];
    // If both rows were equal, the alternation below would hold without any blinking.
    EXPECT_NE(one, other);
    EXPECT_EQ(seen, (std::vector<UInt16> { one, other, one, other }));
    module->DoCommand(CPresModule::kToggleFullScreen);
}

} // namespace

namespace {

// The options dialog and the monitor chooser, driven by clicks and keys as a user would.
class SlideShowDialogTest : public PresModuleTest {
protected:
    void SetUp() override
    {
        PresModuleTest::SetUp();
        toolbox::UseVirtualClock(true);
        // Windows or events left by other tests would take the posted clicks or end a dialog
        // early.
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        gDesktop = new CDesktop();
    }
    void TearDown() override
    {
        // The globals are cleared by hand because they may still point to views that are gone, and
        // the next test reads them.
        delete gDesktop;
        gDesktop = nullptr;
        gGopher = nullptr;
        gLastViewHit = nullptr;
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
        PresModuleTest::TearDown();
    }
    // Where the options dialog's items show: a dialog of the same resource opens in the same place.
    struct OptionsPlaces {
        std::vector<Point> item;
        bool monitorEnabled = false;
        std::vector<short> values;
    };
    // Opens the dialog for a moment without running it, lets the module fill it in as for the
    // user, and reads places and values. The answers stay good for the real dialog after this one
    // has closed.
    OptionsPlaces LookAtOptions()
    {
        OptionsPlaces places;
        CQuorvexDLOGDirector probe(kBase, nullptr, record.get(), nullptr);
        module->SetUpOptions(probe);
        Rect content;
        GetWindowBounds(probe.GetWindow()->GetMacWindow(), kWindowContentRgn, &content);
        places.item.push_back(At(-1, -1));
        for (short item = 1; item <= CPresModule::kMonitorItem; ++item) {
            auto* pane = dynamic_cast<CPane*>(probe.FindViewByID(item));
            LongRect frame;
            Rect box {};
            if (pane) {
                pane->GetFrame(&frame);
                pane->FrameToWindR(&frame, &box);
            }
            // A point a little inside the item's top left, 6 across and 8 down, in screen
            // coordinates for the posted clicks. An item that is not a pane has an empty box and
            // gives the content's corner.
            places.item.push_back(At(content.left + box.left + 6, content.top + box.top + 8));
            // Items that are not read as controls, 9 and 10 among them, are entered as 0 so that
            // the positions in the list still match.
            const bool control = item >= CPresModule::kSelectedOnlyItem && item != 9 && item != 10;
            places.values.push_back(control ? probe.GetControlValue(item) : 0);
        }
        places.monitorEnabled = probe.GetControlState(CPresModule::kMonitorItem);
        return places;
    }
};

TEST_F(SlideShowDialogTest, TheOptionsDialogShowsTheOptionsTakesThemOnOKAndNoneOnCancel)
{
    // Hides the fixture's engine of the same name: the options belong to the module's.
    CPlaybackEngine& engine = module->Engine();
    engine.SetMBarHiding(2);
    OptionsPlaces places = LookAtOptions();
    // All layers, the time from the first layer, nothing ticked, the menu bar shown in its strip.
    EXPECT_EQ(places.values, (std::vector<short> { 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 3, 0, 0, 0 }));
    EXPECT_FALSE(places.monitorEnabled) << "one monitor: nothing to choose";
    for (short item : { CPresModule::kSelectedOnlyItem, CPresModule::kOwnTimeItem, CPresModule::kQuietItem,
             CPresModule::kChimeItem, CPresModule::kFastItem, CPresModule::kHandItem })
        toolbox::PostClick(places.item[size_t(item)]);
    // The pop-up opens with its third item over the button: the first lies two rows above.
    const Point popup = places.item[CPresModule::kMenuBarItem];
    toolbox::PostMouseMove(popup);
    // Two rows up from the third entry is the first, so the release picks the hiding value 0,
    // checked after the dialog.
    toolbox::PostDrag({ popup, At(popup.h, popup.v - 2 * kMenuItemHeight) });
    toolbox::PostKey(kVKReturn);
    module->DoCommand(CPresModule::kOptions);
    EXPECT_TRUE(engine.GetSelectedOnly());
    EXPECT_EQ(engine.GetTimeOption(), 1);
    EXPECT_TRUE(engine.GetQuiet());
    EXPECT_TRUE(module->GetChime());
    EXPECT_EQ(engine.GetMBarHiding(), 0);
    EXPECT_EQ(engine.GetFastRender(), 1);
    EXPECT_TRUE(engine.GetHandAdvance());
    // Opened again, the dialog shows what was taken: items 3 and 5 instead of 4 and 6, the four
    // boxes ticked, and the pop-up on its first entry.
    EXPECT_EQ(LookAtOptions().values, (std::vector<short> { 0, 0, 1, 0, 1, 0, 1, 1, 0, 0, 1, 1, 1, 0 }));
    toolbox::PostClick(places.item[CPresModule::kAllLayersItem]);
    toolbox::PostClick(places.item[CPresModule::kQuietItem]);
    // Escape after two more clicks cancels the dialog, so the selected layers and the quiet
    // setting remain as OK left them.
    toolbox::PostKey(kVKEscape);
    module->DoCommand(CPresModule::kOptions);
    EXPECT_TRUE(engine.GetSelectedOnly());
    EXPECT_TRUE(engine.GetQuiet());
    // A stored value above 2 hides the menu bar, and shows so.
    engine.SetMBarHiding(5);
    // 5 has no entry in the pop-up and is shown as the second one.
    EXPECT_EQ(LookAtOptions().values[CPresModule::kMenuBarItem - 1], 2);
}

TEST_F(SlideShowDialogTest, TheMonitorChooserSelectsTheMonitorClickedAndAnswersTheLastSelection)
{
    // Where the chooser shows its monitors: its resource gives its place.
    DialogRef probe = GetNewDialog(kBase + 1, nullptr, WindowRef(-1));
    ASSERT_NE(probe, nullptr);
    Rect content;
    GetWindowBounds(GetDialogWindow(probe), kWindowContentRgn, &content);
    // The item's box is in the dialog's coordinates, so the content's origin is added below to get
    // points on the screen.
    const Rect box = DialogItemBox(probe, kChooserLayoutItem);
    DisposeDialog(probe);
    // The desktop's picture is centred in the item, so with one monitor the middle of the item
    // falls on it.
    const Point middle = At(content.left + (box.left + box.right) / 2, content.top + (box.top + box.bottom) / 2);
    // Two pixels in is within the margin of 6 round the picture and so on no monitor.
    const Point corner = At(content.left + box.left + 2, content.top + box.top + 2);
    EXPECT_EQ(CountMonitors(), 1);
    // A monitor that does not exist here, to show that the chooser keeps a choice it cannot
    // display.
    module->Engine().SetMonitor(3);
    // A click beside the monitors changes nothing; OK answers the selection as it was.
    toolbox::PostClick(corner);
    toolbox::PostKey(kVKReturn);
    module->DoCommand(CPresModule::kChooseMonitor);
    EXPECT_EQ(module->Engine().GetMonitor(), 3);
    toolbox::PostClick(middle);
    toolbox::PostKey(kVKReturn);
    module->DoCommand(CPresModule::kChooseMonitor);
    // The click in the middle selects the first monitor, counted from 0.
    EXPECT_EQ(module->Engine().GetMonitor(), 0);
    EXPECT_EQ(FrontWindow(), nullptr) << "the chooser is gone";
    EXPECT_EQ(module->ChooseFullScreenMonitor(1234, 5), 5) << "no such dialog";
}

} // namespace
