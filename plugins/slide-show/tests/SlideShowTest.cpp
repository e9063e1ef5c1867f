// The slide show's engine over documents of the tests' own: the play orders, the selected layers only, the
// rates in ticks and of the palette's slider against a Python reference of the fixed-point quotients, the hand
// advance and the options record.

#include "CFullScreenProjector.h"
#include "CPlaybackEngine.h"
#include "CPresModule.h"
#include "CPresPalette.h"
#include "CRateTextPane.h"

#include "controls/CDocker.h"
#include "controls/CPaletteDock.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/tests/LayerTestSupport.h"
#include "plugin-host/CPlugIn.h"
#include "shared/entry/tests/PlugInTestSupport.h"
#include "support/CompiledResources.h"
#include "support/ExternalTools.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/X11Display.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Menus.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr short kBase = 8900;

// Notes the engine's changes.
class Recorder : public CCollaborator {
public:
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
    bool IsInputDown() override { return down; }
    bool down = false;
};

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
        CloseResFile(resources);
        CloseResFile(framework);
    }

    void SetUp() override
    {
        ASSERT_NE(resources, kResFileNotOpened);
        UseResFile(resources);
        ClearPreferences();
        document = std::make_unique<layer_test::Document>();
        for (int n = 0; n < 3; ++n)
            layers.push_back(document->Add(new CLayer(document->Manager(), kImageLayer, 32)));
        recorder.DependUpon(&engine);
        engine.SetRate(0);
    }
    void TearDown() override
    {
        engine.SetState(CPlaybackEngine::kStopped);
        engine.SetCurLM(nullptr);
        document.reset();
        ClearPreferences();
    }
    // The positions shown by that many steps of a show from the start.
    std::vector<short> Play(short mode, int steps)
    {
        engine.SetCurLM(document->Manager());
        engine.SetMode(mode);
        engine.SetState(CPlaybackEngine::kPlaying);
        for (int n = 0; n < steps; ++n)
            engine.Do();
        return recorder.shown;
    }

    static inline ResFileRefNum framework = kResFileNotOpened;
    static inline ResFileRefNum resources = kResFileNotOpened;
    std::unique_ptr<layer_test::Document> document;
    std::vector<CLayer*> layers;
    CPlaybackEngine engine;
    Recorder recorder;
};

TEST_F(SlideShowTest, BackAndForthTurnsAtTheEndsWithoutShowingThemTwice)
{
    EXPECT_EQ(Play(CPlaybackEngine::kBackAndForth, 7), (std::vector<short> { 0, 1, 2, 1, 0, 1, 2 }));
}

TEST_F(SlideShowTest, LoopStartsAgainAndOnceStopsWithItsEnd)
{
    EXPECT_EQ(Play(CPlaybackEngine::kLoop, 6), (std::vector<short> { 0, 1, 2, 0, 1, 2 }));
    recorder.shown.clear();
    engine.SetState(CPlaybackEngine::kStopped);
    EXPECT_EQ(Play(CPlaybackEngine::kOnce, 6), (std::vector<short> { 0, 1, 2 }));
    EXPECT_EQ(recorder.ended, 1);
    EXPECT_EQ(engine.GetState(), CPlaybackEngine::kStopped);
}

TEST_F(SlideShowTest, SelectedOnlyWithNoneSelectedShowsNothingAndCountsMinusOne)
{
    engine.SetSelectedOnly(true);
    engine.SetCurLM(document->Manager());
    engine.ProviderChanged(nullptr, 'Lay+', nullptr);
    EXPECT_EQ(recorder.highest, (std::vector<short> { -1, -1 }));
    EXPECT_TRUE(Play(CPlaybackEngine::kLoop, 4).empty());
    layers[2]->Select();
    layers[0]->Select();
    EXPECT_EQ(engine.CountLayersToDisplay(), 1);
}

TEST_F(SlideShowTest, TheLayerDueNextIsReadFromItsFileAsSoonAsTheOneBeforeIsShown)
{
    auto* file = new layer_test::StandInImageFile(8);
    layer_test::Document deferred(file);
    CLayer* first = deferred.Add(new CLayer(deferred.Manager(), kImageLayer, 8));
    deferred.Add(new CLayer(deferred.Manager(), kImageLayer, 7, 0, 1));
    engine.SetCurLM(deferred.Manager());
    engine.SetState(CPlaybackEngine::kPlaying);
    engine.Do();
    EXPECT_NE(engine.GetCurrentLayer(), first);
    EXPECT_EQ(file->reads, 1);
    EXPECT_EQ(file->lastParam1, 7u);
    engine.SetState(CPlaybackEngine::kStopped);
    engine.SetCurLM(nullptr);
}

TEST_F(SlideShowTest, RatesBecomeTicksToTheNearestTick)
{
    EXPECT_EQ(CPlaybackEngine::RateTicks(0x8000), 30u);
    EXPECT_EQ(CPlaybackEngine::RateTicks(0x148), 0u);
    EXPECT_EQ(CPlaybackEngine::RateTicks(Fixed(1000) << 16), 60000u);
    EXPECT_EQ(CPlaybackEngine::RateTicks(Fixed(5000) << 16), 300000u);
}

TEST_F(SlideShowTest, HandAdvanceWaitsForTheReleaseOverSeveralSteps)
{
    HandEngine hand;
    hand.SetHandAdvance(true);
    hand.SetFullScreen(true);
    EXPECT_FALSE(hand.IsTimeForNextLayer());
    hand.down = true;
    // Held: each step answers at once, so that the other threads go on.
    for (int n = 0; n < 3; ++n)
        EXPECT_FALSE(hand.IsTimeForNextLayer());
    hand.down = false;
    EXPECT_TRUE(hand.IsTimeForNextLayer());
    EXPECT_FALSE(hand.IsTimeForNextLayer());
}

class PresModuleTest : public SlideShowTest {
protected:
    void SetUp() override
    {
        SlideShowTest::SetUp();
        record = plugin_test::DescribedPlugIn(CPresModule::kSignature, resources, kBase);
        ASSERT_NE(record, nullptr);
        module = std::make_unique<CPresModule>(record.get());
    }
    void TearDown() override
    {
        module.reset();
        record.reset();
        SlideShowTest::TearDown();
    }
    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<CPresModule> module;
};

TEST_F(PresModuleTest, TheRateTableIsTheFixedPointQuotientsAndTheSliderRunsFromSlowToFast)
{
    std::ostringstream words;
    for (short n = 0; n < CPresModule::kRates; ++n)
        words << CPresModule::Rate(n) << (n + 1 < CPresModule::kRates ? "," : "\n");
    if (quorvex_test::HaveTool("python3")) {
        EXPECT_EQ(quorvex_test::CommandOutput("python3 -c \"print(','.join(str(round(65536 * s)) for s in "
                                              "[1/5000, 1/2000, 1/1000, 1/500, 1/200, 1/100, 1/50, 1/20, 1/10, 1/5, "
                                              "1/2, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000]))\""),
            words.str());
    }
    for (auto [value, rate] :
        { std::pair<short, Fixed> { 0, Fixed(5000) << 16 }, { 11, 0x10000 }, { 12, 0x8000 }, { 22, 0xD } }) {
        module->RateControlHandler(value);
        EXPECT_EQ(module->Engine().GetRate(), rate) << value;
    }
}

TEST_F(PresModuleTest, AShortOptionsRecordIsResizedAndTheOptionsComeBack)
{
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
    module->RateControlHandler(12);
    module->SavePrefs();
    Handle saved = GetPrefResource(CPresModule::kPrefsRecord, CPresModule::kPrefsID, kUserPrefLevel);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(GetHandleSize(saved), CPresModule::kPrefsSize);
    EXPECT_EQ(UInt8((*saved)[16]), 0x80) << "1/2 s as 16.16";
    DisposeHandle(saved);
}

TEST_F(PresModuleTest, ADeactivationDuringFullScreenChangesNothingAndASwitchOfDocumentLeavesIt)
{
    CApplication::DocumentChange front { document->document.get(), nullptr };
    module->ProviderChanged(nullptr, CBenchMainDocument::kDocumentActivated, &front);
    EXPECT_EQ(module->Engine().GetLayerManager(), document->Manager());
    module->DoCommand(CPresModule::kToggleFullScreen);
    EXPECT_TRUE(module->Engine().IsFullScreen());
    module->ProviderChanged(nullptr, CBenchMainDocument::kDocumentDeactivated, &front);
    EXPECT_TRUE(module->Engine().IsFullScreen());
    EXPECT_EQ(module->Engine().GetLayerManager(), document->Manager());
    layer_test::Document other;
    CApplication::DocumentChange next { other.document.get(), nullptr };
    module->ProviderChanged(nullptr, CBenchMainDocument::kDocumentActivated, &next);
    EXPECT_FALSE(module->Engine().IsFullScreen());
    EXPECT_FALSE(module->IsFullScreenOn());
    EXPECT_EQ(module->Engine().GetLayerManager(), other.Manager());
    module->ProviderChanged(nullptr, CBenchMainDocument::kDocumentDeactivated, &next);
    EXPECT_EQ(module->Engine().GetLayerManager(), nullptr);
}

TEST_F(PresModuleTest, ThePaletteShowsTheRateAndItsTransportBarStepsTheShow)
{
    CApplication application(0, 1000, 500, 200);
    auto* docker = new CDocker(&application, 2, 130);
    CPaletteDock* dock = docker->GetDockFromPool();
    ASSERT_NE(dock, nullptr);
    auto* palette = new CPresPalette(dock, module.get());
    dock->AddPalette(palette);
    module->RateControlHandler(12);
    EXPECT_EQ(palette->GetRateDisplay()->GetRate(), 0x8000);
    EXPECT_EQ(CRateTextPane::RateText(0x8000), "1/2s");
    EXPECT_EQ(CRateTextPane::RateText(0x148), "1/200s");
    EXPECT_EQ(CRateTextPane::RateText(Fixed(5) << 16), "5s");
    CApplication::DocumentChange front { document->document.get(), nullptr };
    module->ProviderChanged(nullptr, CBenchMainDocument::kDocumentActivated, &front);
    module->Engine().ProviderChanged(nullptr, 'Lay+', nullptr);
    palette->DoCommand(CPresPalette::kForwardCommand);
    EXPECT_EQ(palette->GetShownPosition(), 1);
    EXPECT_EQ(document->Manager()->GetTopLayer(), layers[1]);
    palette->DoCommand(CPresPalette::kPlayCommand);
    EXPECT_EQ(module->Engine().GetState(), CPlaybackEngine::kPlaying);
    palette->DoCommand(CPresPalette::kPlayCommand);
    module->ProviderChanged(nullptr, CBenchMainDocument::kDocumentDeactivated, &front);
    delete docker;
}

TEST_F(PresModuleTest, FullScreenOnAMonitorThatIsNotThereUsesTheFirstAndHidesTheMenuBar)
{
    // A palette on the screen: the full-screen window covers it.
    const Rect paletteBounds { 100, 100, 200, 300 };
    WindowRef palette = nullptr;
    ASSERT_EQ(CreateNewWindow(kFloatingWindowClass, kWindowNoAttributes, &paletteBounds, &palette), noErr);
    ScopeGuard disposePalette([palette] { DisposeWindow(palette); });
    ShowWindow(palette);
    module->Engine().SetMonitor(7);
    EXPECT_EQ(CPlaybackEngine::UsableMonitor(7), 0);
    module->DoCommand(CPresModule::kToggleFullScreen);
    ASSERT_TRUE(module->Engine().IsFullScreen());
    const Rect first = (**GetDeviceList()).gdRect;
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
    EXPECT_EQ(hit, module->Engine().GetProjector()->GetMacWindow());
    // Hiding 2: the menu bar shows while the pointer is in its strip, and hides again outside it.
    toolbox::OwnedRegion mouseRgn;
    CFullScreenProjector* projector = module->Engine().GetProjector();
    projector->AdjustCursor(Point { short(first.top + 2), short(first.left + 100) }, mouseRgn.get());
    EXPECT_TRUE(IsMenuBarVisible());
    EXPECT_TRUE(PtInRgn(Point { short(first.top + 3), short(first.right - 5) }, mouseRgn.get()));
    EXPECT_FALSE(PtInRgn(Point { short(first.top + 300), short(first.left + 100) }, mouseRgn.get()));
    projector->AdjustCursor(Point { short(first.top + 300), short(first.left + 100) }, mouseRgn.get());
    EXPECT_FALSE(IsMenuBarVisible());
    EXPECT_TRUE(PtInRgn(Point { short(first.top + 301), short(first.left + 100) }, mouseRgn.get()));
    module->DoCommand(CPresModule::kToggleFullScreen);
    EXPECT_FALSE(toolbox::X11Display::IsFullScreen());
    EXPECT_TRUE(IsMenuBarVisible());
    // With the menu bar kept, it stays.
    module->Engine().SetMBarHiding(0);
    module->DoCommand(CPresModule::kToggleFullScreen);
    EXPECT_TRUE(IsMenuBarVisible());
    module->DoCommand(CPresModule::kToggleFullScreen);
}

TEST_F(PresModuleTest, WaitingForTheHandTheCursorChangesEveryHalfSecond)
{
    toolbox::UseVirtualClock(true);
    ScopeGuard realClock([] { toolbox::UseVirtualClock(false); });
    module->Engine().SetHandAdvance(true);
    module->DoCommand(CPresModule::kToggleFullScreen);
    ASSERT_TRUE(module->Engine().IsFullScreen());
    auto shown = [] { return toolbox::CurrentCursor().custom.data[7]; };
    std::vector<UInt16> seen;
    for (int step = 0; step < 4; ++step) {
        EXPECT_FALSE(module->Engine().IsTimeForNextLayer());
        seen.push_back(shown());
        toolbox::AdvanceClock(UInt64(CPlaybackEngine::kBlinkTicks) * 1000000 / 60 + 1000);
    }
    // The filled hand and the outlined one, in turn.
    CursHandle filled = GetCursor(CPlaybackEngine::kCursorBase);
    CursHandle outlined = GetCursor(CPlaybackEngine::kCursorBase + 1);
    ASSERT_TRUE(filled && outlined);
    const UInt16 one = (**filled).data[7], other = (**outlined).data[7];
    EXPECT_NE(one, other);
    EXPECT_EQ(seen, (std::vector<UInt16> { one, other, one, other }));
    module->DoCommand(CPresModule::kToggleFullScreen);
}

} // namespace
