// Pane buffers on the headless desktop: drawing goes off screen while a buffer lives and only its area reaches
// the window at its end; the window keeps one image for them while its size holds.

#include "foundation/CException.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/ui/Windows.h"
#include "views/CPane.h"
#include "views/CPaneBuffer.h"
#include "views/CWindow.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr UInt32 kWhite = 0xFFFFFF;
constexpr UInt32 kBlack = 0;

class PaneBufferTest : public ::testing::Test {
protected:
    // The window is 300 wide and 200 high, as a Rect lists top, left, bottom, right. Its content
    // bounds are read after Show, because Shown adds them to each pixel position it looks up.
    void SetUp() override
    {
        toolbox::DisposeAllWindows();
        window = std::make_unique<CWindow>(kDocumentWindowClass, Rect { 100, 100, 300, 400 }, nullptr, nullptr);
        window->Show();
        GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, &content);
        pane = new CPane(window.get(), window.get(), 100, 60, 20, 30);
    }
    void TearDown() override
    {
        // The CWindow goes while its Mac window still exists; the other order would leave it
        // holding a window already disposed of.
        window.reset();
        toolbox::DisposeAllWindows();
    }

    // A pixel of the pane's frame as the screen shows it.
    UInt32 Shown(short h, short v) const
    {
        // The 20 and 30 repeat the pane's offset given in SetUp and must change with it. This
        // reads the screen itself, so paint in an off-screen image does not show here.
        return toolbox::ScreenPixel(short(content.left + 20 + h), short(content.top + 30 + v));
    }
    CGrafPtr WindowPort() const { return GetWindowPort(window->GetMacWindow()); }

    std::unique_ptr<CWindow> window;
    CPane* pane = nullptr;
    Rect content {};
};

TEST_F(PaneBufferTest, DrawingStaysOffScreenUntilTheBufferGoesAndOnlyItsAreaIsCopied)
{
    Rect area { 0, 0, 20, 40 };
    {
        CPaneBuffer buffer(pane, &area);
        ASSERT_TRUE(buffer.IsBuffering());
        EXPECT_NE(window->GetMacPort(), WindowPort());
        EXPECT_TRUE(IsPortOffscreen(window->GetMacPort()));
        GrafPtr current;
        GetPort(&current);
        EXPECT_EQ(current, window->GetMacPort());
        // Covers the whole 100 by 60 pane, more than the 40 by 20 area, so that paint left behind
        // can be told from paint copied.
        Rect all { 0, 0, 60, 100 };
        ForeColor(blackColor);
        PaintRect(&all);
        EXPECT_EQ(Shown(5, 5), kWhite);
    }
    EXPECT_EQ(window->GetMacPort(), WindowPort());
    EXPECT_EQ(Shown(5, 5), kBlack);
    // The area ends at 40 across and 20 down, both excluded, which makes (39, 19) its last copied
    // pixel; the two points below lie right of it and under it.
    EXPECT_EQ(Shown(39, 19), kBlack);
    // Drawn off screen outside the area: never copied.
    EXPECT_EQ(Shown(50, 5), kWhite);
    EXPECT_EQ(Shown(5, 25), kWhite);
    GrafPtr current;
    GetPort(&current);
    EXPECT_EQ(current, WindowPort());
}

TEST_F(PaneBufferTest, TheWindowKeepsOneImageWhileItsSizeHolds)
{
    Rect area { 0, 0, 10, 10 };
    auto capturedPort = [&] {
        CPaneBuffer buffer(pane, &area);
        // The port is fetched while the buffer still lives. Afterwards it is compared as an
        // address and not drawn into; a null makes the caller's assertion fail.
        return buffer.IsBuffering() ? window->GetMacPort() : nullptr;
    };
    CGrafPtr first = capturedPort();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(capturedPort(), first);

    window->ChangeSize(200, 150);
    CPaneBuffer buffer(pane, &area);
    ASSERT_TRUE(buffer.IsBuffering());
    Rect bounds;
    // The bounds are compared instead of the port, since a new image could happen to sit at the
    // old one's address.
    GetPortBounds(window->GetMacPort(), &bounds);
    EXPECT_EQ(bounds.right - bounds.left, 200);
    EXPECT_EQ(bounds.bottom - bounds.top, 150);
}

TEST_F(PaneBufferTest, NestedBuffersDrawIntoTheOuterImageAndRestoreThePortsInReverseOrder)
{
    Rect outerArea { 0, 0, 30, 30 };
    Rect innerArea { 0, 0, 10, 10 };
    {
        CPaneBuffer outer(pane, &outerArea);
        CGrafPtr image = window->GetMacPort();
        {
            // The window already draws off screen: the inner buffer makes no image of its own.
            CPaneBuffer inner(pane, &innerArea);
            EXPECT_FALSE(inner.IsBuffering());
            EXPECT_EQ(window->GetMacPort(), image);
            ForeColor(blackColor);
            PaintRect(&innerArea);
        }
        EXPECT_EQ(window->GetMacPort(), image);
        EXPECT_EQ(Shown(5, 5), kWhite);
    }
    EXPECT_EQ(window->GetMacPort(), WindowPort());
    EXPECT_EQ(Shown(5, 5), kBlack);
    // Inside the outer area but never painted: the copy brings the white background along.
    EXPECT_EQ(Shown(20, 20), kWhite);
}

class PrintingPane : public CPane {
public:
    using CPane::CPane;
    Boolean IsPrinting() override { return true; }
};

TEST_F(PaneBufferTest, APrintingPaneDrawsDirectlyAndAMissingArgumentFails)
{
    auto* printed = new PrintingPane(window.get(), window.get(), 50, 50, 150, 30);
    Rect area { 0, 0, 10, 10 };
    {
        CPaneBuffer direct(printed, &area);
        EXPECT_FALSE(direct.IsBuffering());
        EXPECT_EQ(window->GetMacPort(), WindowPort());
    }

    // ADD_FAILURE lets the loop go on to the second pair, where FAIL would leave the test. An
    // exception of another type is not caught here and fails the test as well.
    for (auto [p, a] : { std::pair<CPane*, Rect*> { nullptr, &area }, { pane, nullptr } }) {
        try {
            CPaneBuffer failing(p, a);
            ADD_FAILURE() << "made without " << (p ? "an area" : "a pane");
        } catch (const CException& e) {
            EXPECT_EQ(e.error, -108);
        }
    }
}

} // namespace
