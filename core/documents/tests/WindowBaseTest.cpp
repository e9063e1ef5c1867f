// The window base on the headless 1280 x 854 desktop: the best size and the ideal-size zoom for a few image sizes,
// the regions of a hidden window, the image window's updates, and the scroll pane that keeps its panorama in bounds.

#include "controls/CBetterScrollPane.h"
#include "documents/CBetterWindow.h"
#include "documents/CImageWindow.h"
#include "support/CompiledResources.h"
#include "support/FailureOf.h"
#include "support/TemporaryHome.h"
#include "toolbox/quickdraw/Screen.h"
#include "views/CPanorama.h"
#include "views/tests/WindowWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

enum : short { kDocumentWindow = 128 };

// An image of a given size as the window's content sees it: its best size is the image's; it fills the window and
// follows its size both ways.
class ImagePane : public CPane {
public:
    ImagePane(CView* enclosure, short width, short height)
        : CPane(enclosure, nullptr, 100, 100, 0, 0, sizELASTIC, sizELASTIC)
        , best { 0, 0, height, width }
    {
        FitToEnclosure(true, true);
    }
    void BestDataSize(Rect* size) override { *size = best; }
    void AdjustToEnclosure(const Rect* delta) override
    {
        ++adjustments;
        CPane::AdjustToEnclosure(delta);
    }
    Rect best;
    int adjustments = 0;
};

class WindowDirector : public CDirector {
public:
    using CDirector::CDirector;
    template <class Window> Window* Make()
    {
        auto* window = new Window(kDocumentWindow, false, this);
        itsWindow = window;
        return window;
    }
};

// Records where it is scrolled to.
class CountingPanorama : public CPanorama {
public:
    using CPanorama::CPanorama;
    void ScrollTo(LongPt* position, Boolean redraw) override
    {
        scrolls.push_back(*position);
        CPanorama::ScrollTo(position, redraw);
    }
    std::vector<LongPt> scrolls;
};

class WindowBaseTest : public WindowWorld {
protected:
    static void SetUpTestSuite()
    {
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("window-base"), "windows",
            "resource 'WIND' (128) { {60, 40, 260, 340}, zoomDocProc, invisible, goAway, 0, \"Image\" };\n");
    }
    static void TearDownTestSuite()
    {
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
    }
    void SetUp() override
    {
        ASSERT_NE(resources, kResFileNotOpened);
        ASSERT_EQ(toolbox::ScreenSize().h, 1280);
        ASSERT_EQ(toolbox::ScreenSize().v, 854);
        UseResFile(resources);
        WindowWorld::SetUp();
        director = new WindowDirector(application.get());
    }

    static Rect Content(CWindow* window)
    {
        Rect content;
        window->GetBounds(&content);
        return content;
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
    WindowDirector* director = nullptr;
};

void ExpectRect(const Rect& actual, const Rect& expected)
{
    EXPECT_EQ(actual.top, expected.top);
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.bottom, expected.bottom);
    EXPECT_EQ(actual.right, expected.right);
}

// The window's content starts at (40, 60). The screen leaves windows 22..854 below the menu bar; a document
// window has a 22-pixel title bar and 1-pixel borders, so content fits in {44, 1, 853, 1279}.
TEST_F(WindowBaseTest, ZoomBoxZoomsToTheImagesIdealSizeOnTheScreen)
{
    struct Case {
        short width, height;
        Rect content;
    } const cases[] = {
        { 300, 200, { 60, 40, 260, 340 } }, // the window's own size: nothing moves
        { 512, 384, { 60, 40, 444, 552 } }, { 1000, 800, { 53, 40, 853, 1040 } }, // moved up to fit the height
        { 1278, 809, { 44, 1, 853, 1279 } }, // exactly the screen
        { 4096, 4096, { 44, 1, 853, 1279 } }, // more than the screen: the whole screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        auto* window = director->Make<CBetterWindow>();
        auto* image = new ImagePane(window, c.width, c.height);
        Rect best;
        window->BestDataSize(&best);
        ExpectRect(best, Rect { 0, 0, c.height, c.width });
        // Whatever part the click gives, an image window zooms out to its ideal size.
        window->Zoom(inZoomIn);
        ExpectRect(Content(window), c.content);
        LongRect frame;
        image->GetFrame(&frame);
        EXPECT_EQ(frame.right - frame.left, c.content.right - c.content.left);
        EXPECT_EQ(frame.bottom - frame.top, c.content.bottom - c.content.top);
        delete window;
    }
}

TEST_F(WindowBaseTest, BestSizeIsTheUnionOfTheSubviewsOrTheWholeScreen)
{
    auto* window = director->Make<CBetterWindow>();
    Rect best;
    window->BestDataSize(&best);
    ExpectRect(best, Rect { 0, 0, 10000, 10000 });
    auto* empty = new ImagePane(window, 0, 0);
    window->BestDataSize(&best);
    ExpectRect(best, Rect { 0, 0, 10000, 10000 });
    new ImagePane(window, 400, 90);
    empty->best = Rect { 0, 0, 120, 30 };
    window->BestDataSize(&best);
    ExpectRect(best, Rect { 0, 0, 120, 400 });
}

TEST_F(WindowBaseTest, ZoomThatKeepsTheSizeAdjustsAndInvalidatesNothing)
{
    auto* window = director->Make<CBetterWindow>();
    auto* image = new ImagePane(window, 300, 200);
    window->Show();
    window->Update();
    window->Zoom(inZoomOut);
    EXPECT_EQ(image->adjustments, 0);
    RgnHandle update = NewRgn();
    GetWindowRegion(window->GetMacWindow(), kWindowUpdateRgn, update);
    EXPECT_TRUE(EmptyRgn(update));
    image->best = Rect { 0, 0, 300, 300 };
    window->Zoom(inZoomOut);
    EXPECT_EQ(image->adjustments, 1);
    GetWindowRegion(window->GetMacWindow(), kWindowUpdateRgn, update);
    EXPECT_FALSE(EmptyRgn(update));
    DisposeRgn(update);
}

TEST_F(WindowBaseTest, HiddenWindowAnswersItsRegionsWhereItStands)
{
    auto* window = director->Make<CBetterWindow>();
    window->Zoom(inZoomOut);
    Rect user;
    GetWindowUserState(window->GetMacWindow(), &user);
    RgnHandle hiddenContent = NewRgn();
    RgnHandle hiddenStructure = NewRgn();
    window->GetContentRegion(hiddenContent);
    window->GetStructureRegion(hiddenStructure);
    EXPECT_FALSE(window->IsVisible());
    ExpectRect(Content(window), Rect { 44, 1, 853, 1279 });
    Rect after;
    GetWindowUserState(window->GetMacWindow(), &after);
    ExpectRect(after, user);

    window->Show();
    RgnHandle shown = NewRgn();
    window->GetContentRegion(shown);
    EXPECT_TRUE(EqualRgn(shown, hiddenContent));
    window->GetStructureRegion(shown);
    EXPECT_TRUE(EqualRgn(shown, hiddenStructure));
    Rect structure;
    GetRegionBounds(hiddenStructure, &structure);
    ExpectRect(structure, Rect { 22, 0, 854, 1280 });

    Rect thicknesses;
    window->GetBorderThicknesses(&thicknesses);
    ExpectRect(thicknesses, Rect { 22, 1, 1, 1 });
    EXPECT_EQ(window->GetTitleBarHeight(), 22);
    short h = 0;
    short v = 0;
    window->GetGlobalPosition(&h, &v);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(v, 44);

    EXPECT_EQ(quorvex_test::FailureOf([window] { window->GetContentRegion(nullptr); }), memFullErr);
    DisposeRgn(shown);
    DisposeRgn(hiddenContent);
    DisposeRgn(hiddenStructure);
}

TEST_F(WindowBaseTest, ImageWindowDoesNotEraseItsUpdates)
{
    EXPECT_TRUE(director->Make<CBetterWindow>()->eraseOnUpdate);
    delete director->GetWindow();
    EXPECT_FALSE(director->Make<CImageWindow>()->eraseOnUpdate);
}

// A 200-pixel scroll pane whose panorama shows 20-pixel units of a 30 x 30 unit (600 pixel) picture.
class BetterScrollPaneTest : public WindowBaseTest {
protected:
    void SetUp() override
    {
        WindowBaseTest::SetUp();
        window = director->Make<CBetterWindow>();
        scrollPane = new CBetterScrollPane(
            window, window, 200, 200, 0, 0, sizFIXEDSTICKY, sizFIXEDSTICKY, false, false, false);
        panorama = new CountingPanorama(scrollPane, scrollPane, 200, 200, 0, 0, sizELASTIC, sizELASTIC);
        scrollPane->InstallPanorama(panorama);
        panorama->SetScales(20, 20);
        LongRect bounds { 0, 0, 30, 30 };
        panorama->SetBounds(&bounds);
    }
    void ScrollTo(SInt32 h, SInt32 v)
    {
        LongPt position { v, h };
        panorama->ScrollTo(&position, false);
        panorama->scrolls.clear();
    }
    LongPt Position()
    {
        LongPt position;
        panorama->GetPosition(&position);
        return position;
    }
    void Grow(short width, short height)
    {
        Rect delta { 0, 0, height, width };
        scrollPane->ChangeSize(&delta, false);
    }

    CBetterWindow* window = nullptr;
    CBetterScrollPane* scrollPane = nullptr;
    CountingPanorama* panorama = nullptr;
};

TEST_F(BetterScrollPaneTest, ResizeKeepsTheFrameInsideTheBounds)
{
    // Scrolled to the far corner, a wider and taller pane would show past the bounds: it moves back.
    ScrollTo(20, 20);
    Grow(100, 40);
    ASSERT_EQ(panorama->scrolls.size(), 1u);
    EXPECT_EQ(Position().h, 15); // 600 - 300 pixels, in 20-pixel units
    EXPECT_EQ(Position().v, 18); // 600 - 240
    // Shrinking leaves the position where it is.
    Grow(-100, -40);
    EXPECT_EQ(panorama->scrolls.size(), 1u);
    EXPECT_EQ(Position().h, 15);
    // Wider than the whole panorama: its left edge is pinned to the pane's left.
    Grow(500, 0);
    EXPECT_EQ(Position().h, 0);
    EXPECT_EQ(Position().v, 18);
}

TEST_F(BetterScrollPaneTest, ResizeThatNeedsNoClampingDoesNotScroll)
{
    ScrollTo(5, 5);
    Grow(40, 40);
    Grow(-60, -60);
    EXPECT_TRUE(panorama->scrolls.empty());
    EXPECT_EQ(Position().h, 5);
    EXPECT_EQ(Position().v, 5);
}

TEST_F(BetterScrollPaneTest, IsMadeByClassName)
{
    _TCLForceReferenceCBetterScrollPane();
    std::unique_ptr<CBetterScrollPane> made(static_cast<CBetterScrollPane*>(_TCLNewCBetterScrollPane()));
    EXPECT_EQ(made->GetPanorama(), nullptr);
}

} // namespace
