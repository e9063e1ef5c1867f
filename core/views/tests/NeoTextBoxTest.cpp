// Multi-line text boxes on pixels: lines broken at the box's width, aligned or fully justified, clipped to the
// box; the erasing variant through its off-screen world, measuring only, and giving up on an empty clip.

#include "views/NeoTextBox.h"

#include "support/QuickDrawTestSupport.h"
#include "toolbox/quickdraw/QuickDrawText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using qdtest::MakeRect;
using qdtest::World;

// Each test fills the fixture's world with a plain colour, draws through NeoTextBox or
// NeoNeoTextBox, and reads the pixels back to see where ink landed. Expected positions are worked
// out from TextWidth and the font's metrics, so they follow whatever font is set. Every call
// overwrites the fixture's endBaseline and lineHeight, so a test that compares two calls must copy
// the earlier value first, and must refill the world or the old ink is counted again.
constexpr UInt32 kWhite = 0x00FFFFFF;
// A background that differs from the white left by erasing, so that erased and untouched pixels
// can be told apart.
constexpr UInt32 kRed = 0x00FF0000;

// The value -1 stands for no ink, which works because the world's columns start at 0.
struct Extent {
    int left = -1;
    int right = -1; // the last column with ink
    bool Any() const { return left >= 0; }
};

// The columns with ink (not white) between rows top and bottom.
Extent InkColumns(const World& world, int top, int bottom, UInt32 paper = kWhite)
{
    Extent extent;
    Rect bounds = world.Bounds();
    for (int h = bounds.left; h < bounds.right; ++h) {
        for (int v = top; v < bottom; ++v) {
            // The top byte of the pixel is masked off, so only the colour is compared. One inked
            // pixel settles a column; left is set once while right moves on, so ink in columns 22,
            // 23 and 30 gives 22 and 30, with the gap unreported.
            if ((world.Pixel(h, v) & 0x00FFFFFF) != paper) {
                if (!extent.Any())
                    extent.left = h;
                extent.right = h;
                break;
            }
        }
    }
    return extent;
}

// Whether any pixel outside r differs from paper.
bool InkOutside(const World& world, const Rect& r, UInt32 paper = kWhite)
{
    Rect bounds = world.Bounds();
    for (int v = bounds.top; v < bounds.bottom; ++v) {
        for (int h = bounds.left; h < bounds.right; ++h) {
            // Right and bottom are exclusive: for a box ending at 220, column 219 is inside and
            // 220 is not. An empty rectangle has no inside, so passing one checks the whole world.
            bool inside = h >= r.left && h < r.right && v >= r.top && v < r.bottom;
            if (!inside && (world.Pixel(h, v) & 0x00FFFFFF) != paper)
                return true;
        }
    }
    return false;
}

void Fill(const World& world, UInt32 value)
{
    Rect bounds = world.Bounds();
    for (int v = bounds.top; v < bounds.bottom; ++v)
        for (int h = bounds.left; h < bounds.right; ++h)
            world.SetPixel(h, v, value);
}

class NeoTextBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Fill(world, kWhite);
        TextFont(0);
        TextSize(12);
        // Must follow the font and size calls, since it reports the metrics of the text settings
        // in force at that moment.
        GetFontInfo(&info);
    }

    // Returns the number of lines. A code of 0 takes the line height from the font, and a positive
    // one sets it.
    short Draw(const std::string& text, const Rect& box, short just, short code = 0)
    {
        return NeoTextBox(text.data(), long(text.size()), &box, just, code, &endBaseline, &lineHeight);
    }

    World world { 32, MakeRect(0, 0, 240, 120) };
    FontInfo info {};
    short endBaseline = 0;
    short lineHeight = 0;
};

TEST_F(NeoTextBoxTest, OneLineIsAlignedAsAsked)
{
    const Rect box = MakeRect(20, 10, 220, 40);
    const std::string text = "Hi there";
    short width = TextWidth(text.data(), 0, short(text.size()));
    struct Case {
        const char* name;
        short just;
        int left; // where the text starts
    };
    // The box is 200 wide, so a text 50 wide would start at 170 when right aligned and at 20 + 75
    // = 95 when centred.
    const Case cases[] = {
        { "left", kNeoJustLeft, box.left },
        { "system", kNeoJustSystem, box.left },
        { "right", kNeoJustRight, box.right - width },
        { "centre", kNeoJustCentre, box.left + (box.right - box.left - width) / 2 },
        { "full, one line of its paragraph", kNeoJustFull, box.left },
    };
    for (const Case& c : cases) {
        Fill(world, kWhite);
        EXPECT_EQ(Draw(text, box, c.just), 1) << c.name;
        Extent ink = InkColumns(world, box.top, box.bottom);
        ASSERT_TRUE(ink.Any()) << c.name;
        // A glyph's first inked column need not fall exactly on the pen position, hence the two
        // pixels of tolerance.
        EXPECT_NEAR(ink.left, c.left, 2) << c.name;
        EXPECT_LE(ink.right, c.left + width) << c.name;
        EXPECT_EQ(lineHeight, info.ascent + info.descent + info.leading) << c.name;
        EXPECT_EQ(endBaseline, box.top + info.ascent + info.leading) << c.name;
    }
}

TEST_F(NeoTextBoxTest, LinesBreakAtTheBoxWidthAndStayInsideTheBox)
{
    const Rect box = MakeRect(20, 10, 80, 40); // room for two lines
    const std::string text = "one two three four five six";
    short lines = Draw(text, box, kNeoJustLeft);
    // The count covers every line the text breaks into, including those clipped away below the
    // box.
    EXPECT_GT(lines, 2);
    // The end baseline is likewise that of the last line, drawn or not: the first baseline plus
    // one line height for each further line.
    EXPECT_EQ(endBaseline, box.top + info.ascent + info.leading + (lines - 1) * lineHeight);
    EXPECT_FALSE(InkOutside(world, box)) << "lines below the box are clipped";
    EXPECT_TRUE(InkColumns(world, box.top + lineHeight, box.bottom).Any()) << "a second line is drawn";

    // A return starts a new line; a positive code is the line height.
    Fill(world, kWhite);
    EXPECT_EQ(Draw("a\rb", MakeRect(20, 10, 220, 110), kNeoJustLeft, 20), 2);
    EXPECT_EQ(lineHeight, 20);
    // With a given height, that height takes the place of the ascent in the first baseline: 10 +
    // 20 + leading, then 20 more for the second line.
    EXPECT_EQ(endBaseline, 10 + 20 + info.leading + 20);
}

TEST_F(NeoTextBoxTest, FullJustificationSpreadsAllButTheParagraphsLastLine)
{
    const Rect box = MakeRect(10, 10, 130, 110);
    const std::string text = "aa bb cc dd ee ff gg hh ii jj kk ll mm nn";
    short lines = Draw(text, box, kNeoJustLeft);
    // With a single line, the first would also be the paragraph's last and nothing would be
    // spread.
    ASSERT_GE(lines, 2);
    auto lineInk = [&](int line) {
        int top = box.top + line * lineHeight;
        return InkColumns(world, top, top + lineHeight);
    };
    Extent firstLeft = lineInk(0);
    Extent lastLeft = lineInk(lines - 1);

    Fill(world, kWhite);
    EXPECT_EQ(Draw(text, box, kNeoJustFull), lines);
    Extent first = lineInk(0);
    EXPECT_EQ(first.left, firstLeft.left);
    EXPECT_GT(first.right, firstLeft.right);
    EXPECT_GE(first.right, box.right - 3) << "the first line reaches the right edge";
    Extent last = lineInk(lines - 1);
    EXPECT_EQ(last.left, lastLeft.left) << "the last line is left as it is";
    EXPECT_EQ(last.right, lastLeft.right) << "the last line is left as it is";
}

TEST_F(NeoTextBoxTest, TheErasingBoxErasesMeasuresOnlyOrGivesUpOnAnEmptyClip)
{
    const Rect box = MakeRect(20, 10, 200, 60);
    const std::string text = "Erase me";
    // The plain box supplies the line count and end baseline that the erasing one has to match.
    short measured = Draw(text, box, kNeoJustLeft);
    short measuredEnd = endBaseline;

    Fill(world, kRed);
    short lines
        = NeoNeoTextBox(text.data(), long(text.size()), &box, kNeoJustLeft, 0, &endBaseline, &lineHeight, true, true);
    EXPECT_EQ(lines, measured);
    EXPECT_EQ(endBaseline, measuredEnd);
    EXPECT_EQ(world.Pixel(box.right - 1, box.bottom - 1) & 0x00FFFFFF, kWhite) << "the box is erased";
    EXPECT_TRUE(InkColumns(world, box.top, box.bottom, kWhite).Any()) << "and the text drawn";
    EXPECT_FALSE(InkOutside(world, box, kRed)) << "nothing outside the box changes";

    Fill(world, kRed);
    // The first of the two flags is now false: the same count and baseline come back, but the
    // world stays entirely red.
    EXPECT_EQ(
        NeoNeoTextBox(text.data(), long(text.size()), &box, kNeoJustLeft, 0, &endBaseline, &lineHeight, false, true),
        measured);
    EXPECT_EQ(endBaseline, measuredEnd);
    EXPECT_FALSE(InkOutside(world, Rect {}, kRed)) << "measuring draws nothing";

    // This clip starts at column 210 and row 80, while the box ends at 200 and 60, so the two
    // share no pixel and the call returns 0 lines instead of the measured count.
    Rect elsewhere = MakeRect(210, 80, 240, 120);
    ClipRect(&elsewhere);
    EXPECT_EQ(
        NeoNeoTextBox(text.data(), long(text.size()), &box, kNeoJustLeft, 0, &endBaseline, &lineHeight, true, true), 0);
    EXPECT_FALSE(InkOutside(world, Rect {}, kRed));
    Rect all = world.Bounds();
    ClipRect(&all);
}

} // namespace
