#include "DeconvolutionFixture.h"
#include "shared/widgets/CKRVLayerScalePane.h"

#include "support/ScreenPictures.h"
#include "views/CWindow.h"

#include <gtest/gtest.h>

#include <string>

using namespace decon_test;
using Shown = quorvex_test::Picture;

namespace {

constexpr short kScaleItem = 28;
// The pane's frame around an inner scale 30 pixels wide: wide enough that the end icons leave a column of the
// ticks uncovered.
constexpr short kFrameWidth = 34;

// The layer scale of the deconvolution dialog, as the screen shows it, with the inner frame's corner at (0, 0).
class LayerScaleDraw : public DeconvolutionFixture {
protected:
    void SetUp() override
    {
        DeconvolutionFixture::SetUp();
        if (HasFatalFailure())
            return;
        AddStack(3);
        Open();
        pane = dynamic_cast<CKRVLayerScalePane*>(dialog->FindViewByID(kScaleItem));
        ASSERT_NE(pane, nullptr);
        pane->GetWindow()->Show();
    }

    // The pane resized to that inner height, showing layer current (1-based) of count with its neighbours.
    Shown Drawn(short innerHeight, long count, long current, long above = 0, long below = 0)
    {
        Rect inner = pane->InnerFrame();
        const Rect delta = { 0, short(inner.right - inner.left - (kFrameWidth - 4)),
            short(innerHeight - (inner.bottom - inner.top)), 0 };
        pane->ChangeSize(&delta, false);
        pane->SetCount(count);
        pane->SetCurrent(current);
        pane->SetAbove(above);
        pane->SetBelow(below);
        pane->DrawNow();
        inner = pane->InnerFrame();
        EXPECT_EQ(inner.bottom - inner.top, innerHeight);
        EXPECT_EQ(inner.right - inner.left, kFrameWidth - 4);
        // The inner frame on the screen: the pane's frame in its window, inset as the scale is drawn.
        LongRect frame;
        pane->GetFrame(&frame);
        Rect shown;
        pane->FrameToWindR(&frame, &shown);
        Rect content;
        pane->GetWindow()->GetBounds(&content);
        OffsetRect(&shown, content.left, content.top);
        InsetRect(&shown, 2, 6);
        ++shown.bottom;
        ++shown.right;
        return quorvex_test::ScreenPicture(shown);
    }

    static bool Black(const Shown& picture, int h, int v)
    {
        const size_t at = (size_t(v) * size_t(picture.width) + size_t(h)) * 3;
        return picture.rgb[at] == 0 && picture.rgb[at + 1] == 0 && picture.rgb[at + 2] == 0;
    }
    // The rows of column h drawn black, as a string of '#' and '.' from the top end line to the bottom one.
    static std::string Column(const Shown& picture, int h)
    {
        std::string rows;
        for (int v = 0; v < picture.height; ++v)
            rows += Black(picture, h, v) ? '#' : '.';
        return rows;
    }
    // Black every step rows from the first, the rest not.
    static std::string Every(int height, int step)
    {
        std::string rows;
        for (int v = 0; v <= height; ++v)
            rows += v % step == 0 ? '#' : '.';
        return rows;
    }
    // The column right of the end icons, through the ticks; and the column through the marker and brackets.
    static constexpr int kTickColumn = 20;
    static constexpr int kBracketColumn = kFrameWidth - 4 - 1;
    static constexpr int kMarkerColumn = kFrameWidth - 4 - 2;

    CKRVLayerScalePane* pane = nullptr;
};

TEST_F(LayerScaleDraw, ElevenLayersTickEverySixPixelsAndFortyLayersGetARuler)
{
    // 11 layers in 60 pixels: a tick every 6 pixels, the top end line standing for layer 1; the marker's tip
    // at the top for layer 1.
    Shown eleven = Drawn(60, 11, 1);
    EXPECT_EQ(Column(eleven, kTickColumn), Every(60, 6));
    EXPECT_TRUE(Black(eleven, kMarkerColumn, 0));
    EXPECT_FALSE(Black(eleven, kMarkerColumn, 8));

    // 40 layers: a line every 2 pixels, whatever the current layer; the marker of layer 18 lies 60 x 17 / 39
    // pixels down, its tip 5 pixels left of the right edge and 4 pixels high each side at that edge.
    Shown forty = Drawn(60, 40, 18);
    EXPECT_EQ(Column(forty, kTickColumn), Every(60, 2));
    const int yc = 60 * 17 / 39;
    EXPECT_TRUE(Black(forty, kMarkerColumn, yc));
    EXPECT_FALSE(Black(forty, kMarkerColumn, yc - 6));
    EXPECT_FALSE(Black(forty, kMarkerColumn, yc + 6));
    EXPECT_FALSE(Black(forty, kFrameWidth - 4 - 6, yc));
}

TEST_F(LayerScaleDraw, BracketsReachTheNeighboursOnlyWhenBothSidesReachBeyondTheMarker)
{
    // Layer 5 of 9 with 2 neighbours each side in 80 pixels: the brackets run from 20 to 60 pixels down, through
    // the marker at 40, with their ends turned left.
    Shown both = Drawn(80, 9, 5, 2, 2);
    EXPECT_EQ(Column(both, kTickColumn), Every(80, 10));
    std::string bracket(81, '.');
    for (int v = 20; v <= 60; ++v)
        bracket[size_t(v)] = '#';
    EXPECT_EQ(Column(both, kBracketColumn), bracket);
    for (int h = kFrameWidth - 4 - 5; h < kBracketColumn; ++h) {
        EXPECT_TRUE(Black(both, h, 20)) << h;
        EXPECT_TRUE(Black(both, h, 60)) << h;
    }

    // Layer 1 of 10 with the same neighbours: nothing above it, so no bracket; only the marker's tip is black
    // in that column.
    Shown first = Drawn(80, 10, 1, 2, 2);
    EXPECT_EQ(Column(first, kBracketColumn).substr(6), std::string(75, '.'));
}

TEST_F(LayerScaleDraw, AStackOfOneLayerLeavesThePaneBlank)
{
    Shown one = Drawn(60, 1, 1);
    for (int v = 0; v < one.height; ++v)
        for (int h = 0; h < one.width; ++h)
            ASSERT_FALSE(Black(one, h, v)) << h << ", " << v;
}

} // namespace
