/*
 * Checks how the preview pane chooses which part of an image it shows, by mode changes, clicks and
 * drags, and how a view switcher stays in step with it. Each test starts with a pane of 200 by 150
 * pixels showing a 1000 by 800 image in fit mode. A recorder attached to the pane counts its
 * broadcasts, so the tests can also tell when nothing should have been announced.
 */
#include "../../controls/tests/TableFixture.h"

#include "support/CoreResources.h"
#include "documents/CGWorldPreviewPane.h"
#include "documents/CGWorldPreviewViewSwitcher.h"
#include "image/CGWorld.h"

namespace {

constexpr short kLeft = 10, kTop = 10, kWidth = 200, kHeight = 150;
constexpr UInt16 kOption = 0x0800;

bool Same(const Rect& a, const Rect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

class PreviewPaneTest : public tabletest::TableFixture {
protected:
    void SetUp() override
    {
        TableFixture::SetUp();
        Rect bounds { 0, 0, 800, 1000 };
        large = std::make_unique<CGWorld>(&bounds, 32, nullptr, 0);
        large->Clear();
        pane = new CGWorldPreviewPane(window, director, large.get(), CGWorldPreviewPane::kFit, -1, -1, kWidth, kHeight,
            kLeft, kTop, sizFIXEDLEFT, sizFIXEDTOP);
        pane->AddDependent(&recorder);
        Redraw();
    }
    void TearDown() override
    {
        // The recorder belongs to this fixture, so it is detached while the pane still exists,
        // before the base fixture is torn down.
        pane->RemoveDependent(&recorder);
        TableFixture::TearDown();
    }
    // Takes coordinates relative to the pane and masks off the top byte, so only the colour is
    // compared.
    UInt32 PanePixel(short h, short v) const { return Pixel(short(kLeft + h), short(kTop + v)) & 0xFFFFFF; }

    std::unique_ptr<CGWorld> large;
    CGWorldPreviewPane* pane = nullptr;
    tabletest::ChangeRecorder recorder;
};

TEST_F(PreviewPaneTest, AMagnifiedModeKeepsTheCentreOfTheVisiblePart)
{
    pane->SetMode(CGWorldPreviewPane::kDoubleSize);
    // Double size shows 100 by 75 image pixels around the centre (500, 400): 450 to 550 across,
    // and 362.5 rounded to 363, up to 438, down.
    EXPECT_TRUE(Same(pane->GetSourceRect(), Rect { 363, 450, 438, 550 }));
    EXPECT_EQ(recorder.Count('GWPm'), 1);
    // Setting the mode it already has must not broadcast again.
    pane->SetMode(CGWorldPreviewPane::kDoubleSize);
    EXPECT_EQ(recorder.Count('GWPm'), 1);

    // Near an edge, the visible part is moved back inside the image.
    pane->SetSourceRect(Rect { 700, 900, 800, 1000 });
    pane->SetMode(CGWorldPreviewPane::kActualSize);
    // Centred on (950, 750), the 200 by 150 part would reach 1050 across and 825 down, so it is
    // shifted back to end at 1000 and 800.
    EXPECT_TRUE(Same(pane->GetSourceRect(), Rect { 650, 800, 800, 1000 }));
}

// An image smaller than the visible area is shown whole in the middle, the rest erased.
TEST_F(PreviewPaneTest, ASmallImageIsCentredOnTheBackground)
{
    Rect bounds { 0, 0, 50, 50 };
    CGWorld small(&bounds, 32, nullptr, 0);
    for (unsigned long y = 0; y < 50; ++y)
        for (unsigned long x = 0; x < 50; ++x)
            small.SetColourValueOfPixel(x, y, RGBColor { 0xFFFF, 0, 0 });
    pane->SetGWorld(&small);
    pane->SetMode(CGWorldPreviewPane::kActualSize);
    Redraw();
    EXPECT_TRUE(Same(pane->GetSourceRect(), bounds));
    // The margins are (200 - 50) / 2 = 75 and (150 - 50) / 2 = 50, so the image covers columns 75
    // to 124 and rows 50 to 99. Column 74 is already background.
    EXPECT_EQ(PanePixel(75, 50), 0xFF0000u);
    EXPECT_EQ(PanePixel(124, 99), 0xFF0000u);
    EXPECT_EQ(PanePixel(74, 50), 0xFFFFFFu);
    EXPECT_EQ(PanePixel(2, 2), 0xFFFFFFu);
    // The small image is local to this test, so the pane is given the large one back before the
    // small one is destroyed.
    pane->SetGWorld(large.get());
}

TEST_F(PreviewPaneTest, OptionClicksSwitchBetweenFitAndActualSize)
{
    Click(short(kLeft + kWidth / 2), short(kTop + kHeight / 2));
    EXPECT_EQ(pane->GetMode(), CGWorldPreviewPane::kFit);
    Click(short(kLeft + kWidth / 2), short(kTop + kHeight / 2), kOption);
    EXPECT_EQ(pane->GetMode(), CGWorldPreviewPane::kActualSize);
    // At actual size the pane shows 200 by 150 image pixels, here around the image's centre.
    EXPECT_TRUE(Same(pane->GetSourceRect(), Rect { 325, 400, 475, 600 }));
    Click(short(kLeft + 5), short(kTop + 5), kOption);
    EXPECT_EQ(pane->GetMode(), CGWorldPreviewPane::kFit);
}

// The image follows the hand: a drag moves the visible part against the mouse by the movement over the
// magnification, and never out of the image.
TEST_F(PreviewPaneTest, DraggingPansTheVisiblePartInsideTheImage)
{
    pane->SetMode(CGWorldPreviewPane::kFourfold);
    Rect before = pane->GetSourceRect();
    // Points are vertical first: the mouse moves 10 right and 7 down. Divided by 4 and truncated,
    // that is 2 and 1, subtracted from the source position.
    Drag({ Point { 80, 100 }, Point { 80, 100 }, Point { 87, 110 } });
    Rect after = pane->GetSourceRect();
    EXPECT_EQ(after.left, before.left - 2);
    EXPECT_EQ(after.top, before.top - 1);
    EXPECT_EQ(recorder.Count('GWPd'), 1);

    Drag({ Point { 80, 100 }, Point { 5000 % 300, 2 }, Point { 290, 399 } });
    EXPECT_GE(pane->GetSourceRect().left, 0);
    EXPECT_LE(pane->GetSourceRect().right, 1000);
    EXPECT_GE(pane->GetSourceRect().top, 0);
    EXPECT_LE(pane->GetSourceRect().bottom, 800);

    // At fourfold the pane shows 50 by 37 pixels, here already in the top-left corner. Dragging
    // right and down asks for negative positions, so nothing moves and no drag is broadcast.
    pane->SetSourceRect(Rect { 0, 0, 37, 50 });
    long drags = recorder.Count('GWPd');
    Drag({ Point { 80, 100 }, Point { 90, 120 } });
    EXPECT_EQ(recorder.Count('GWPd'), drags);
}

TEST_F(PreviewPaneTest, TheSwitcherAndThePaneFollowEachOther)
{
    CoreResources resources("PreviewPane");
    ASSERT_TRUE(resources.IsOpen());
    auto* switcher
        = new CGWorldPreviewViewSwitcher(window, director, 120, 20, kLeft, short(kTop + kHeight + 10), nullptr);
    switcher->SetPreviewPane(pane);
    EXPECT_EQ(switcher->GetSelectedItem(), 1);
    switcher->NewMenuSelection(4);
    EXPECT_EQ(pane->GetMode(), CGWorldPreviewPane::kDoubleSize);
    // Item 3 does not stand for a mode, so the pane keeps double size.
    switcher->NewMenuSelection(3);
    EXPECT_EQ(pane->GetMode(), CGWorldPreviewPane::kDoubleSize);
    // Now the change starts in the pane, by click and then by SetMode, and the switcher's selected
    // item has to follow.
    Click(short(kLeft + 5), short(kTop + 5), kOption);
    EXPECT_EQ(pane->GetMode(), CGWorldPreviewPane::kFit);
    EXPECT_EQ(switcher->GetSelectedItem(), 1);
    pane->SetMode(CGWorldPreviewPane::kFourfold);
    EXPECT_EQ(switcher->GetSelectedItem(), 5);
}

} // namespace
