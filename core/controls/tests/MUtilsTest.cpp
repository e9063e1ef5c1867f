// Theme text: truncation leaves the text given alone, measuring from a zero size, and text drawn at the pen
// following on from the text before it, with and without a CoreGraphics context.

#include "controls/MUtils.h"

#include "support/QuickDrawTestSupport.h"
#include "toolbox/quickdraw/QuickDrawText.h"

#include <gtest/gtest.h>

namespace {

using qdtest::MakeRect;
using qdtest::World;

TEST(MUtilsTest, TruncatedTextEndsInAnEllipsisAndTheTextGivenStays)
{
    // The measurements use the current port's font, so a port has to exist although nothing is
    // drawn in it.
    World world(32, MakeRect(0, 0, 10, 10));
    CBetterString text("A rather long label for a narrow column");
    short whole = MUtils::GetThemeTextWidth(text, kThemeCurrentPortFont, kThemeStateActive, false, 0);
    // This makes sure that the label really is too long for 60 pixels; otherwise there would be
    // nothing to truncate.
    EXPECT_GT(whole, 60);
    CBetterString shortened
        = MUtils::GetTruncatedThemeText(text, 60, truncEnd, kThemeCurrentPortFont, kThemeStateActive);
    EXPECT_LT(shortened.length(), text.length());
    // 0xC9 is the ellipsis in the Mac Roman character set. The cast is needed because a plain char
    // may be signed, and the byte would then compare as -55.
    EXPECT_EQ(UInt8(shortened.View().back()), 0xC9) << "the ellipsis";
    // The ellipsis counts towards the limit, so the shortened text is measured together with it.
    EXPECT_LE(MUtils::GetThemeTextWidth(shortened, kThemeCurrentPortFont, kThemeStateActive, false, 0), 60);
    EXPECT_EQ(text, "A rather long label for a narrow column");

    CRect size = MUtils::GetThemeTextSize(text, kThemeCurrentPortFont, kThemeStateActive, false, 0);
    EXPECT_EQ(size.left, 0);
    EXPECT_EQ(size.top, 0);
    EXPECT_EQ(size.Width(), whole);
    // The wrap flag and the width go together: the same text is measured here with wrapping at 60
    // pixels, and above without wrapping.
    EXPECT_GT(MUtils::GetThemeTextHeight(text, kThemeCurrentPortFont, kThemeStateActive, true, 60), size.Height())
        << "wrapped to 60 pixels it takes more lines";
}

TEST(MUtilsTest, TextDrawnAtThePenFollowsOnFromTheTextBefore)
{
    for (bool useCoreGraphics : { false, true }) {
        // A new world for each of the two ways of drawing keeps the ink of the first pass from
        // counting in the second.
        World world(32, MakeRect(0, 0, 200, 40));
        Rect all = world.Bounds();
        EraseRect(&all);
        CBetterString word("Word");
        short width = MUtils::GetThemeTextWidth(word, kThemeCurrentPortFont, kThemeStateActive, false, 0);
        MoveTo(10, 25);
        MUtils::DrawThemeText(word, kThemeStateActive, useCoreGraphics);
        Point pen;
        GetPortPenLocation(world.Get(), &pen);
        // Drawing has to move the pen by the measured width and leave it on the baseline. The
        // second word is drawn with no MoveTo in between, so it depends on this.
        EXPECT_EQ(pen.h, 10 + width) << useCoreGraphics;
        EXPECT_EQ(pen.v, 25) << useCoreGraphics;
        MUtils::DrawThemeText(word, kThemeStateActive, useCoreGraphics);
        GetPortPenLocation(world.Get(), &pen);
        EXPECT_EQ(pen.h, 10 + 2 * width) << useCoreGraphics;

        // Ink of both words, on the rows above the pen's baseline, and none below the descent.
        bool first = false, second = false, below = false;
        for (int v = 0; v < 40; ++v) {
            for (int h = 0; h < 200; ++h) {
                // White pixels are passed over; what is left is ink, whatever its shade, so
                // smoothed edges count as well.
                if ((world.Pixel(h, v) & 0x00FFFFFF) == 0x00FFFFFF)
                    continue;
                // The columns are half-open ranges that meet without overlapping: with a width of
                // 30, the first word has 10 to 39 and the second 40 to 69.
                first |= h >= 10 && h < 10 + width && v < 25;
                second |= h >= 10 + width && h < 10 + 2 * width && v < 25;
                // Six rows under the baseline are allowed for descenders, so ink counts as too low
                // from row 32 on.
                below |= v > 25 + 6;
            }
        }
        EXPECT_TRUE(first) << useCoreGraphics;
        EXPECT_TRUE(second) << useCoreGraphics;
        EXPECT_FALSE(below) << useCoreGraphics;
    }
}

} // namespace
