// The vertical text pane draws its text turned a quarter turn, centred on its height.

#include "shared/widgets/CVerticalTextPane.h"
#include "support/FailureOf.h"
#include "support/QuickDrawTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using quorvex_test::FailureOf;

namespace {

// The frame is tall and narrow, 24 wide and 120 high, so text that was not turned would have
// little room across.
class Title : public CVerticalTextPane {
public:
    Title()
    {
        const LongRect b { 0, 0, 120, 24 };
        frame = b;
    }
};

TEST(VerticalText, TextIsTurnedAndCentredOnTheHeight)
{
    Title pane;
    pane.SetText(CBetterString("Density value"), kNoTruncation, false);
    const Rect bounds { 0, 0, 120, 24 };
    qdtest::World world(32, bounds);
    EraseRect(&bounds);
    TextSize(10);
    EXPECT_EQ(FailureOf([&] { pane.Draw(&bounds); }), 0);
    // The rectangle starts inside out, so the first inked pixel sets all four sides. With no ink
    // at all, bottom stays at -1, which the assertion below catches before the sides are compared.
    Rect ink { 120, 24, -1, -1 };
    for (short v = 0; v < 120; ++v) {
        for (short h = 0; h < 24; ++h) {
            if ((world.Pixel(h, v) & 0xFFFFFF) != 0xFFFFFF) {
                ink.top = std::min(ink.top, v);
                ink.bottom = std::max(ink.bottom, v);
                ink.left = std::min(ink.left, h);
                ink.right = std::max(ink.right, h);
            }
        }
    }
    ASSERT_GE(ink.bottom, 0);
    EXPECT_GT(ink.bottom - ink.top, 3 * (ink.right - ink.left)); // taller than wide: turned
    // Half of the height of 120 is 60; the 4 pixels allow for ink that does not fill the text's
    // measured extent evenly.
    EXPECT_NEAR((ink.top + ink.bottom) / 2, 60, 4);
}

} // namespace
