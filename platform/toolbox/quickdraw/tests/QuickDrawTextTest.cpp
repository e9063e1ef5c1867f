/*
 * Draws text into offscreen worlds of several depths and compares pixels, pen positions and
 * measured widths with the font's own figures or with a second drawing. The QuickDraw calls act on
 * the current port, so a test first makes a World, then sets font and colours, places the pen and
 * draws. Sample keeps one such drawing as a reference, InkBounds reduces a drawing to the box
 * around its marks, and FontFolder swaps the font files for a while. The later tests build on this
 * to check replaced drawing procedures, scaling, wrapped text boxes and truncation with an
 * ellipsis.
 */
#include "toolbox/quickdraw/QuickDraw.h"

#include "support/QuickDrawTestSupport.h"
#include "support/TemporaryHome.h"
#include "toolbox/quickdraw/OutlineFonts.h"
#include "toolbox/ui/TextEdit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using qdtest::MakeRect;
using qdtest::World;

// Pixels of a 32-bit world as 0x00RRGGBB. The top byte is not part of the colour, so the
// comparisons with these mask the pixel with 0xFFFFFF.
constexpr UInt32 kWhite = 0x00FFFFFF;
constexpr UInt32 kBlack = 0x00000000;
constexpr UInt32 kRed = 0x00FF0000;

// Builds a Pascal string: a length byte, then the characters, with no zero at the end. One byte
// holds the length, so the text may have 255 characters at most; \"ab\" becomes 2, 'a', 'b'.
std::vector<UInt8> Pascal(const std::string& text)
{
    std::vector<UInt8> s(text.size() + 1);
    s[0] = UInt8(text.size());
    std::memcpy(s.data() + 1, text.data(), text.size());
    return s;
}

// Goes by the length byte alone, so the buffer must hold at least that many bytes after it.
std::string Text(const UInt8* pascal)
{
    return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
}

// Changes the current port, so it has to come after the World it is meant for and be repeated for
// each new one.
void SetText(short font, short size, Style face, short mode = srcOr)
{
    TextFont(font);
    TextSize(size);
    TextFace(face);
    TextMode(mode);
}

// The bounding box of the pixels in r that are not the paper's.
Rect InkBounds(const World& world, const Rect& r, UInt32 paper = kWhite)
{
    // The box starts inside out so that the first pixel found sets all four sides. One pixel at
    // (5, 7) gives left 5, top 7, right 6, bottom 8. Without ink, right stays -32768, which is
    // what the tests look for to see that nothing was drawn.
    Rect box = { 32767, 32767, -32768, -32768 };
    for (int v = r.top; v < r.bottom; ++v) {
        for (int h = r.left; h < r.right; ++h) {
            if ((world.Pixel(h, v) & 0xFFFFFF) == paper)
                continue;
            box.top = std::min<SInt16>(box.top, SInt16(v));
            box.left = std::min<SInt16>(box.left, SInt16(h));
            box.bottom = std::max<SInt16>(box.bottom, SInt16(v + 1));
            box.right = std::max<SInt16>(box.right, SInt16(h + 1));
        }
    }
    return box;
}

// Text drawn once in black on white at pen (30, 4) in a 32-bit world of its own, for reference.
class Sample {
public:
    Sample(const std::string& text, short font, short size, Style face, int depth = 32)
        : mWorld(depth, MakeRect(0, 0, 320, 44))
    {
        // White is 0xFFFFFF in 32 bits, but index 0 in the 8-bit world that is the other depth
        // used. Coverage() reads the low byte as a grey level and so has a meaning for 32-bit
        // samples only.
        mWorld.Fill(depth == 32 ? kWhite : 0);
        SetText(font, size, face);
        ForeColor(blackColor);
        BackColor(whiteColor);
        // A Point is written v first, so the baseline is at row 30 and the text starts at column
        // 4.
        mWorld.Get()->pnLoc = { 30, 4 };
        DrawString(Pascal(text).data());
        // The pen has moved by the width of the text, so its column less the starting 4 is the
        // advance.
        mAdvance = mWorld.Get()->pnLoc.h - 4;
    }

    const World& Get() const { return mWorld; }
    int Advance() const { return mAdvance; }
    // 0 (white) to 255 (black).
    int Coverage(int h, int v) const { return 255 - int(mWorld.Pixel(h, v) & 0xFF); }
    // Compares raw pixels over the whole 320 by 44 area, so both samples must have been made with
    // the same depth.
    bool SamePixels(const Sample& other) const
    {
        for (int v = 0; v < 44; ++v) {
            for (int h = 0; h < 320; ++h) {
                if (mWorld.Pixel(h, v) != other.mWorld.Pixel(h, v))
                    return false;
            }
        }
        return true;
    }

private:
    World mWorld;
    int mAdvance = 0;
};

// Points the fonts at another folder while it lives.
class FontFolder {
public:
    // Shared() is one set of fonts for the whole process, so anything measured or drawn during
    // this object's life uses the folder, whichever port is current.
    explicit FontFolder(const std::string& folder) { toolbox::OutlineFonts::Shared().UseFolder(folder); }
    ~FontFolder() { toolbox::OutlineFonts::Shared().UseFolder(""); }
    // A copy's destructor would switch the folder back while the first object is still in use.
    FontFolder(const FontFolder&) = delete;
    FontFolder& operator=(const FontFolder&) = delete;
};

TEST(Fonts, NamesAndNumbers)
{
    struct Case {
        const char* name;
        short number;
    } cases[] = { { "Geneva", kFontIDGeneva }, { "monaco", kFontIDMonaco }, { "Times", kFontIDTimes },
        { "Helvetica", kFontIDHelvetica }, { "Courier", kFontIDCourier }, { "New York", kFontIDNewYork } };
    // Goes from name to number and back. \"monaco\" in small letters must find the font as well,
    // which is why the name that returns is compared without regard to case.
    for (const Case& c : cases) {
        short number = -1;
        GetFNum(Pascal(c.name).data(), &number);
        EXPECT_EQ(number, c.number) << c.name;
        Str255 name;
        GetFontName(number, name);
        EXPECT_STRCASEEQ(Text(name).c_str(), c.name);
    }
    short number = -1;
    GetFNum(Pascal("No Such Font").data(), &number);
    EXPECT_EQ(number, 0);
    // Starts with a length of 5, so the 0 expected below shows that the call emptied the name for
    // an unknown number.
    Str255 name = { 5, 'x' };
    GetFontName(999, name);
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(GetAppFont(), kFontIDGeneva);
    EXPECT_EQ(GetDefFontSize(), 12);
    // Outlines can be drawn at any size, so 13 is as real as 9; a size of 0 and a font that does
    // not exist are not.
    EXPECT_TRUE(RealFont(kFontIDGeneva, 9));
    EXPECT_TRUE(RealFont(kFontIDGeneva, 13));
    EXPECT_FALSE(RealFont(kFontIDGeneva, 0));
    EXPECT_FALSE(RealFont(999, 12));
}

// DejaVu's ascender, descender and line height (1901, 483 and 2384 of 2048 units) at whole pixels.
TEST(Fonts, MetricsAreTheFacesAtTheSize)
{
    // The metrics are read from the current port's font settings, so a port is needed although
    // nothing is drawn.
    World world(32, MakeRect(0, 0, 8, 8));
    struct Case {
        short font;
        short size;
        FontInfo info; // widMax checked apart
    } cases[] = {
        { kFontIDGeneva, 9, { 9, 3, 0, 0 } },
        { kFontIDGeneva, 12, { 12, 3, 0, 0 } },
        { kFontIDGeneva, 0, { 12, 3, 0, 0 } },
        { kFontIDGeneva, 24, { 23, 6, 0, 0 } },
        { kFontIDMonaco, 10, { 10, 3, 0, 0 } },
    };
    // Ascent and descent are rounded up: at 12, 1901 * 12 / 2048 = 11.14 gives 12 and 483 * 12 /
    // 2048 = 2.83 gives 3. The line height is just the sum of the two, 2384, so no leading is
    // left. Size 0 has to give the same figures as size 12.
    for (const Case& c : cases) {
        SetText(c.font, c.size, normal);
        FontInfo info;
        GetFontInfo(&info);
        EXPECT_EQ(info.ascent, c.info.ascent) << c.size;
        EXPECT_EQ(info.descent, c.info.descent) << c.size;
        EXPECT_EQ(info.leading, c.info.leading) << c.size;
        // widMax has no fixed number in the table; it must equal the widest of the 256 character
        // codes as CharWidth reports them.
        short widest = 0;
        for (int ch = 0; ch < 256; ++ch)
            widest = std::max(widest, CharWidth(short(ch)));
        EXPECT_EQ(info.widMax, widest) << c.size;
    }
}

// Advances are DejaVu's own (unhinted, rounded to whole pixels), plus what the made-up styles add.
TEST(Fonts, WidthsAreTheFacesAdvances)
{
    World world(32, MakeRect(0, 0, 8, 8));
    struct Case {
        short font;
        short size;
        Style face;
        char character;
        short width;
    } cases[] = {
        { kFontIDGeneva, 12, normal, 'm', 12 }, // 11.69
        { kFontIDGeneva, 12, normal, 'i', 3 }, // 3.33
        { kFontIDGeneva, 9, normal, 'i', 3 }, // 2.50
        { kFontIDGeneva, 10, normal, 'e', 6 }, // 6.15
        { kFontIDGeneva, 24, normal, 'W', 24 }, // 23.73
        { kFontIDGeneva, 12, bold, 'm', 13 }, // DejaVu Sans Bold: 12.50
        { kFontIDGeneva, 12, bold, 'i', 4 }, // 4.11
        { kFontIDGeneva, 12, italic, 'm', 12 }, { kFontIDGeneva, 12, outline, 'm', 13 },
        { kFontIDGeneva, 12, shadow, 'm', 14 }, { kFontIDGeneva, 12, condense, 'm', 11 },
        { kFontIDGeneva, 12, extend, 'm', 13 }, { kFontIDMonaco, 12, normal, 'i', 7 }, // DejaVu Sans Mono: 7.22
        { kFontIDMonaco, 12, normal, 'm', 7 }, { kFontIDCourier, 24, normal, '.', 14 }, // 14.45
    };
    // The numbers beside the rows are the exact advances, so 11.69 becomes 12 and 3.33 becomes 3.
    // Against the plain 12 of 'm', outline and extend add one pixel, shadow adds two, condense
    // takes one away and italic changes nothing.
    for (const Case& c : cases) {
        SetText(c.font, c.size, c.face);
        EXPECT_EQ(CharWidth(UInt8(c.character)), c.width)
            << c.font << "/" << c.size << "/" << int(c.face) << " '" << c.character << "'";
    }

    SetText(kFontIDGeneva, 9, normal);
    std::string text = "Width: 12 \x8E\xB5m";
    short sum = 0;
    // The loop variable is unsigned so that the bytes 0x8E and 0xB5 reach CharWidth as codes above
    // 127 and not as negative numbers. Each character is rounded by itself, so a string's width is
    // exactly this sum.
    for (unsigned char c : text)
        sum += CharWidth(c);
    EXPECT_EQ(StringWidth(Pascal(text).data()), sum);
    // Offset 7 is the '1' in the text and the count of 2 takes in the '2' after it. A count of 0
    // or a null text measures 0.
    EXPECT_EQ(TextWidth(text.data(), 7, 2), CharWidth('1') + CharWidth('2'));
    EXPECT_EQ(TextWidth(text.data(), 0, 0), 0);
    EXPECT_EQ(TextWidth(nullptr, 0, 3), 0);

    // One entry more than there are characters: entry i is the distance from the start to
    // character i, and the last is the full width. The -1 shows up any entry left unwritten.
    std::vector<short> locations(text.size() + 1, -1);
    MeasureText(short(text.size()), text.data(), locations.data());
    EXPECT_EQ(locations[0], 0);
    EXPECT_EQ(locations[1], CharWidth('W'));
    EXPECT_EQ(locations.back(), sum);
}

TEST(Fonts, FamiliesMapToDejaVuSansAndSansMono)
{
    const std::string text = "Hamburgefonts 1.5";
    // These two fonts are looked up by name, while the others in the list below have constants.
    short charcoal = -1;
    short lucida = -1;
    GetFNum(Pascal("Charcoal").data(), &charcoal);
    GetFNum(Pascal("Lucida Grande").data(), &lucida);
    Sample sans(text, kFontIDGeneva, 12, normal);
    for (short font : { short(systemFont), short(applFont), short(kFontIDHelvetica), short(kFontIDTimes),
             short(kFontIDNewYork), short(kFontIDSymbol), charcoal, lucida }) {
        EXPECT_TRUE(Sample(text, font, 12, normal).SamePixels(sans)) << font;
    }

    Sample mono(text, kFontIDMonaco, 12, normal);
    EXPECT_TRUE(Sample(text, kFontIDCourier, 12, normal).SamePixels(mono));
    EXPECT_FALSE(mono.SamePixels(sans));
    // Each character of the fixed-width face advances 7 pixels at size 12, so the 17 characters
    // take 119.
    EXPECT_EQ(mono.Advance(), 7 * int(text.size()));

    Sample heavy(text, kFontIDGeneva, 12, bold);
    // Ink is the sum of the coverage over the whole sample, so a darker grey edge counts as well
    // as a black pixel. Bold must have more than a quarter more of it than plain.
    int plainInk = 0;
    int boldInk = 0;
    for (int v = 0; v < 44; ++v) {
        for (int h = 0; h < 320; ++h) {
            plainInk += sans.Coverage(h, v);
            boldInk += heavy.Coverage(h, v);
        }
    }
    EXPECT_GT(boldInk, plainInk * 5 / 4) << "bold draws the heavier face";
    EXPECT_GT(heavy.Advance(), sans.Advance());
}

TEST(Fonts, ItalicLeansAndKeepsTheAdvance)
{
    Sample upright("l", kFontIDGeneva, 24, normal);
    Sample leaning("l", kFontIDGeneva, 24, italic);
    EXPECT_EQ(leaning.Advance(), upright.Advance());
    // Finds the first column in a row that is more than half covered, which passes over the faint
    // smoothed edge of the stem; -1 means the row has none.
    auto leftmost = [](const Sample& sample, int v) {
        for (int h = 0; h < 320; ++h) {
            if (sample.Coverage(h, v) > 128)
                return h;
        }
        return -1;
    };
    // The baseline is at row 30, so row 29 is the foot of the letter and row 14 is 15 rows higher.
    // An upright stem starts in the same column in both.
    EXPECT_EQ(leftmost(upright, 14), leftmost(upright, 29));
    EXPECT_GE(leftmost(leaning, 14) - leftmost(leaning, 29), 2) << "the top of the stem leans right";
}

// Without the Bold and Oblique files bold thickens the upright face (and widens it a pixel at 12) and
// italic leans it.
TEST(Fonts, MissingStyleFacesAreMadeFromTheUprightOne)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("upright-only");
    // Links only the upright file into the new folder, so the bold and italic faces cannot be
    // found there and have to be made from it.
    std::filesystem::create_symlink("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", folder + "/DejaVuSans.ttf");
    FontFolder uprightOnly(folder);
    Sample plain("Hamburgefonts", kFontIDGeneva, 12, normal);
    Sample heavy("Hamburgefonts", kFontIDGeneva, 12, bold);
    // Thirteen letters, each one pixel wider than in the plain face.
    EXPECT_EQ(heavy.Advance(), plain.Advance() + 13);
    int plainInk = 0;
    int boldInk = 0;
    for (int v = 0; v < 44; ++v) {
        for (int h = 0; h < 320; ++h) {
            plainInk += plain.Coverage(h, v);
            boldInk += heavy.Coverage(h, v);
        }
    }
    EXPECT_GT(boldInk, plainInk * 5 / 4);

    Sample leaning("l", kFontIDGeneva, 24, italic);
    auto leftmost = [&](int v) {
        for (int h = 0; h < 320; ++h) {
            if (leaning.Coverage(h, v) > 128)
                return h;
        }
        return -1;
    };
    EXPECT_GE(leftmost(14) - leftmost(29), 2);
}

// ---- Drawing ------------------------------------------------------------------------------------------

TEST(Text, SmoothOnDeepPortsPlainOnShallowOnes)
{
    struct Case {
        int depth;
        // White and black are pixel values as stored. The 16-bit port has five bits to a colour,
        // so white is 0x7FFF; the indexed depths have white at 0 and black at their highest index,
        // 0xFF, 0xF or 1.
        UInt32 white;
        UInt32 black;
        bool smooth;
    } cases[] = { { 32, 0xFFFFFF, 0, true }, { 16, 0x7FFF, 0, true }, { 8, 0, 0xFF, false }, { 4, 0, 0xF, false },
        { 1, 0, 1, false } };
    for (const Case& c : cases) {
        World world(c.depth, MakeRect(0, 0, 90, 40));
        world.Fill(c.white);
        SetText(kFontIDGeneva, 24, normal);
        ForeColor(blackColor);
        BackColor(whiteColor);
        world.Get()->pnLoc = { 30, 2 };
        DrawString(Pascal("Sog").data());
        int black = 0;
        int grey = 0;
        for (int v = 0; v < 40; ++v) {
            for (int h = 0; h < 90; ++h) {
                // Only a 32-bit pixel has an unused top byte to drop; the mask of 0xFFFF keeps a
                // whole pixel of the other depths.
                UInt32 pixel = world.Pixel(h, v) & (c.depth == 32 ? 0xFFFFFF : 0xFFFF);
                if (pixel == c.black)
                    ++black;
                else if (pixel != c.white)
                    ++grey;
                // Black on white must smooth to equal amounts of red, green and blue; a difference
                // would show as coloured fringes.
                if (c.depth == 32) {
                    UInt32 r = pixel >> 16, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
                    ASSERT_TRUE(r == g && g == b) << "neutral grey at " << h << ", " << v;
                }
            }
        }
        EXPECT_GT(black, 40) << c.depth;
        if (c.smooth)
            EXPECT_GT(grey, 40) << c.depth << ": grey levels at the letters' edges";
        else
            EXPECT_EQ(grey, 0) << c.depth;
    }
}

TEST(Text, SmoothTextBlendsTheForeColourOverTheDestination)
{
    // Made before the world below, because a new World becomes the current port and the drawing
    // that follows must go there. Its black on white pixels tell how far the letter covers each
    // place.
    Sample reference("e", kFontIDGeneva, 24, normal);
    World world(32, MakeRect(0, 0, 320, 44));
    world.Fill(0x0000FF);
    SetText(kFontIDGeneva, 24, normal);
    RGBColor red = { 0xFFFF, 0, 0 };
    RGBForeColor(&red);
    world.Get()->pnLoc = { 30, 4 };
    DrawChar('e');
    int partial = 0;
    for (int v = 0; v < 44; ++v) {
        for (int h = 0; h < 320; ++h) {
            // Red laid over blue gives red equal to the coverage and blue equal to the rest: a
            // coverage of 100 should give 100 and 155. The tolerance of 1 allows for rounding.
            int coverage = reference.Coverage(h, v);
            UInt32 pixel = world.Pixel(h, v);
            ASSERT_NEAR(int(pixel >> 16 & 0xFF), coverage, 1) << h << ", " << v;
            ASSERT_EQ(int(pixel >> 8 & 0xFF), 0) << h << ", " << v;
            ASSERT_NEAR(int(pixel & 0xFF), 255 - coverage, 1) << h << ", " << v;
            // Counts the partly covered pixels, so the test cannot pass on solid pixels alone,
            // where no blending takes place.
            partial += coverage > 0 && coverage < 255;
        }
    }
    EXPECT_GT(partial, 10);
}

TEST(Text, WidthsMatchWhatIsDrawn)
{
    const std::string text = "Quorvex: 1.5 \xB5m, \x8E";
    for (short font : { short(kFontIDGeneva), short(kFontIDMonaco) }) {
        for (short size : { 9, 12, 24 }) {
            for (Style face : { Style(normal), Style(bold), Style(italic) }) {
                SetText(font, size, face);
                short width = StringWidth(Pascal(text).data());
                std::vector<short> locations(text.size() + 1);
                MeasureText(short(text.size()), text.data(), locations.data());

                // Whole, and a character at a time at the measured places: the same pixels.
                Sample whole(text, font, size, face, 8);
                EXPECT_EQ(whole.Advance(), width);
                // Both drawings are 8 bits deep, where letters have no grey edges. Neighbouring
                // letters therefore cannot blend twice, and the pixels can be compared exactly.
                World pieces(8, MakeRect(0, 0, 320, 44));
                pieces.Fill(0);
                // The new world has text settings of its own, so font, size and face are set
                // again.
                SetText(font, size, face);
                for (size_t i = 0; i < text.size(); ++i) {
                    // Places each character by the measured locations instead of letting the pen
                    // run on. The check after the drawing then shows that its own advance leads to
                    // the next location.
                    pieces.Get()->pnLoc = { 30, SInt16(4 + locations[i]) };
                    DrawChar(UInt8(text[i]));
                    EXPECT_EQ(pieces.Get()->pnLoc.h, 4 + locations[i + 1]);
                }
                bool same = true;
                for (int v = 0; v < 44 && same; ++v) {
                    for (int h = 0; h < 320 && same; ++h)
                        same = pieces.Pixel(h, v) == whole.Get().Pixel(h, v);
                }
                EXPECT_TRUE(same) << font << "/" << size << "/" << int(face);

                // The ink stays within the advance (give or take a pixel, and the lean of italics).
                Sample smooth(text, font, size, face);
                Rect ink = InkBounds(smooth.Get(), MakeRect(0, 0, 320, 44));
                // An italic letter may reach past its advance by a quarter of the size: 6 pixels
                // at 24, 3 at 12, 2 at 9.
                int lean = (face & italic) ? size / 4 : 0;
                EXPECT_GE(ink.left, 4 - 1 - lean) << font << "/" << size << "/" << int(face);
                EXPECT_LE(ink.right, 4 + width + 1 + lean) << font << "/" << size << "/" << int(face);
                // Guards against text much narrower than measured: the ink has to come within a
                // third of the size of the end of the advance.
                EXPECT_GE(ink.right, 4 + width - size / 3) << font << "/" << size << "/" << int(face);
            }
        }
    }
}

TEST(Text, DrawCharAndDrawTextAgreeWithDrawString)
{
    World first(8, MakeRect(0, 0, 40, 14));
    first.Fill(0);
    SetText(kFontIDGeneva, 9, normal);
    first.Get()->pnLoc = { 11, 1 };
    DrawString(Pascal("Ab").data());

    World second(8, MakeRect(0, 0, 40, 14));
    second.Fill(0);
    SetText(kFontIDGeneva, 9, normal);
    second.Get()->pnLoc = { 11, 1 };
    DrawChar('A');
    // Offset 1 and count 1 pick the 'b' between the two x's. It is drawn where DrawChar left the
    // pen, so the pair must match the string drawn in one go.
    DrawText("xbx", 1, 1);
    for (int v = 0; v < 14; ++v) {
        for (int h = 0; h < 40; ++h)
            ASSERT_EQ(first.Pixel(h, v), second.Pixel(h, v)) << h << ", " << v;
    }
}

TEST(Text, TransferModesAndColours)
{
    Sample reference("H", kFontIDGeneva, 24, normal);
    World world(32, MakeRect(0, 0, 320, 44));
    GrafPtr port = world.Get();
    RGBColor red = { 0xFFFF, 0, 0 };
    FontInfo info;
    SetText(kFontIDGeneva, 24, normal, srcCopy);
    GetFontInfo(&info);
    int advance = CharWidth('H');

    // srcCopy: the letter's cell takes the back colour, the letter the fore colour over it.
    world.Fill(kBlack | 0x00FF00);
    ForeColor(blackColor);
    RGBBackColor(&red);
    port->pnLoc = { 30, 4 };
    DrawChar('H');
    for (int v = 0; v < 44; ++v) {
        for (int h = 0; h < 320; ++h) {
            // The cell runs from the ascent above the baseline at 30 to the descent below it, and
            // over the advance from column 4. With 23 and 6 at this size these are rows 7 to 35;
            // outside them the green must be untouched.
            bool inCell = v >= 30 - info.ascent && v < 30 + info.descent && h >= 4 && h < 4 + advance;
            int coverage = reference.Coverage(h, v);
            // Inside the cell, black over red leaves a red level of 255 less the coverage.
            UInt32 pixel = world.Pixel(h, v) & 0xFFFFFF;
            if (!inCell)
                ASSERT_EQ(pixel, 0x00FF00u) << h << ", " << v;
            else
                ASSERT_NEAR(int(pixel >> 16), 255 - coverage, 1) << h << ", " << v;
        }
    }

    // srcXor draws plain letters, so twice leaves the pixels as they were.
    BackColor(whiteColor);
    world.Fill(kRed);
    TextMode(srcXor);
    port->pnLoc = { 30, 4 };
    DrawChar('H');
    EXPECT_NE(InkBounds(world, MakeRect(0, 0, 320, 44)).right, -32768);
    port->pnLoc = { 30, 4 };
    DrawChar('H');
    for (int v = 0; v < 44; ++v) {
        for (int h = 0; h < 320; ++h)
            ASSERT_EQ(world.Pixel(h, v) & 0xFFFFFF, kRed) << h << ", " << v;
    }

    // srcBic paints the letter in the back colour.
    world.Fill(kBlack);
    // The back colour is white again and the world black, so the letter appears as its coverage
    // directly, the reverse of the reference sample.
    TextMode(srcBic);
    port->pnLoc = { 30, 4 };
    DrawChar('H');
    for (int v = 0; v < 44; ++v) {
        for (int h = 0; h < 320; ++h)
            ASSERT_NEAR(int(world.Pixel(h, v) & 0xFF), reference.Coverage(h, v), 1) << h << ", " << v;
    }
}

TEST(Text, ClippedAndHiddenText)
{
    World world(32, MakeRect(0, 0, 30, 14));
    world.Fill(kWhite);
    SetText(kFontIDGeneva, 9, normal);
    // Clips to the first five columns. The ink must end exactly at column 5, yet the pen has to
    // move on by the full width of both letters, as clipping affects pixels and not measuring.
    Rect clip = MakeRect(0, 0, 5, 14);
    ClipRect(&clip);
    world.Get()->pnLoc = { 11, 1 };
    DrawString(Pascal("HH").data());
    EXPECT_EQ(InkBounds(world, MakeRect(0, 0, 30, 14)).right, 5);
    EXPECT_EQ(world.Get()->pnLoc.h, 1 + 2 * CharWidth('H'));

    world.Fill(kWhite);
    // Opens the clip again, so that when nothing shows in the next step the hidden pen is the
    // cause and not the clip.
    Rect all = MakeRect(-100, -100, 100, 100);
    ClipRect(&all);
    world.Get()->pnVis = -1;
    DrawString(Pascal("HH").data());
    world.Get()->pnVis = 0;
    EXPECT_EQ(InkBounds(world, MakeRect(0, 0, 30, 14)).right, -32768) << "a hidden pen draws no text";
}

TEST(Text, VeryLongTextAtTheLargestSize)
{
    World world(32, MakeRect(0, 0, 64, 200));
    world.Fill(kWhite);
    SetText(kFontIDGeneva, 127, bold | outline);
    // 32767 is the largest count a short can pass. The letters are far wider than one pixel at
    // this size, so the true width is beyond a short, and both pen and measured width must stop at
    // 32767 and not wrap to a negative number.
    std::string text(32767, 'm');
    world.Get()->pnLoc = { 150, 0 };
    DrawText(text.data(), 0, short(text.size()));
    EXPECT_EQ(world.Get()->pnLoc.h, 32767) << "the pen stops at the coordinate limit";
    EXPECT_NE(InkBounds(world, MakeRect(0, 0, 64, 200)).right, -32768);
    EXPECT_EQ(TextWidth(text.data(), 0, short(text.size())), 32767);
}

TEST(Text, UnderlineOutlineAndShadow)
{
    World world(32, MakeRect(0, 0, 40, 16));
    world.Fill(kWhite);
    SetText(kFontIDGeneva, 9, underline);
    world.Get()->pnLoc = { 10, 2 };
    DrawString(Pascal("a a").data());
    // The line lies in row 11, one below the baseline row of 10. It must run through the space
    // between the letters and stop exactly at the pen, so the column after it is still white.
    int width = world.Get()->pnLoc.h - 2;
    for (int h = 2; h < 2 + width; ++h)
        EXPECT_EQ(world.Pixel(h, 11) & 0xFFFFFF, kBlack) << h;
    EXPECT_EQ(world.Pixel(2 + width, 11) & 0xFFFFFF, kWhite);

    // Outline leaves the inside of a stem as it was and draws around it; shadow reaches further.
    Sample plain("l", kFontIDGeneva, 24, normal);
    Sample hollow("l", kFontIDGeneva, 24, outline);
    Sample shadowed("l", kFontIDGeneva, 24, shadow);
    Rect stem = InkBounds(plain.Get(), MakeRect(0, 0, 320, 44));
    Rect around = InkBounds(hollow.Get(), MakeRect(0, 0, 320, 44));
    Rect further = InkBounds(shadowed.Get(), MakeRect(0, 0, 320, 44));
    // The outline is a ring one pixel wide around the plain letter; the shadow goes one pixel
    // further to the right and down, which makes two.
    EXPECT_EQ(around.left, stem.left - 1);
    EXPECT_EQ(around.right, stem.right + 1);
    EXPECT_EQ(further.right, stem.right + 2);
    EXPECT_EQ(further.bottom, stem.bottom + 2);
    // Checks the row halfway down the stem, and there only columns the plain letter covers fully,
    // since a smoothed edge column may belong partly to the ring.
    int middle = (stem.top + stem.bottom) / 2;
    for (int h = stem.left; h < stem.right; ++h) {
        if (plain.Coverage(h, middle) == 255) {
            EXPECT_EQ(hollow.Coverage(h, middle), 0) << h;
        }
    }
}

TEST(Text, MissingFontFilesDrawBoxes)
{
    FontFolder missing("/nonexistent/fonts");
    World world(32, MakeRect(0, 0, 60, 30));
    world.Fill(kWhite);
    SetText(kFontIDGeneva, 12, normal);
    world.Get()->pnLoc = { 20, 2 };
    DrawString(Pascal("Hi").data());
    // The boxes share one width, so the 'i' moves the pen as far as the 'H' does.
    EXPECT_EQ(world.Get()->pnLoc.h, 2 + 2 * CharWidth('H'));
    EXPECT_GT(CharWidth('H'), 3);
    Rect ink = InkBounds(world, MakeRect(0, 0, 60, 30));
    // With the pen at column 2 the first box begins one column further in. Its bottom is 20
    // because InkBounds gives the row after the last ink, so the box stands on the baseline.
    EXPECT_EQ(ink.left, 3) << "the first box";
    EXPECT_EQ(ink.bottom, 20) << "on the baseline";
    EXPECT_EQ(world.Pixel(3 + 2, 17) & 0xFFFFFF, kWhite) << "a hollow box";
    FontInfo info;
    GetFontInfo(&info);
    EXPECT_GT(info.ascent, 0);
}

// Written by the two procedures below. It is global because they are plain functions and the port
// passes them nothing of the test's own.
struct BottleneckLog {
    std::string drawn;
    int measured = 0;
};
BottleneckLog gLog;

// Only records the bytes: it neither draws nor moves the pen, so the world must still be blank at
// the end of the test.
void LoggingText(short byteCount, const void* text, Point, Point)
{
    gLog.drawn.append(static_cast<const char*>(text), size_t(byteCount));
}

// Answers 100 pixels a byte, a width no real font here would give, so a caller that measured some
// other way is noticed.
short LoggingMeasure(short byteCount, const void*, Point*, Point*, FontInfo*)
{
    ++gLog.measured;
    return short(100 * byteCount);
}

TEST(Text, GoesThroughThePortsBottlenecks)
{
    World world(32, MakeRect(0, 0, 20, 14));
    world.Fill(kWhite);
    CQDProcs procs;
    // Fills in the standard procedures first; the test then replaces just the two for text, and
    // the rest stay usable.
    SetStdCProcs(&procs);
    procs.textProc = LoggingText;
    procs.txMeasProc = LoggingMeasure;
    SetPortGrafProcs(world.Get(), &procs);
    gLog = {};
    DrawString(Pascal("ab").data());
    DrawChar('c');
    EXPECT_EQ(gLog.drawn, "abc");
    EXPECT_EQ(StringWidth(Pascal("abcd").data()), 400);
    EXPECT_EQ(CharWidth('x'), 100);
    // Two widths were asked for, so exactly two calls are expected; the drawing before them must
    // not have measured.
    EXPECT_EQ(gLog.measured, 2);
    EXPECT_EQ(InkBounds(world, MakeRect(0, 0, 20, 14)).right, -32768);
    // The port points at procs, which is a local declared after the world and so goes away before
    // it. The port has to let go of it first.
    SetPortGrafProcs(world.Get(), nullptr);
}

// Scaled text is plain: compared with plain text at its own size on an 8-bit port.
TEST(Text, StdTextScalesByNumerAndDenom)
{
    World world(8, MakeRect(0, 0, 60, 60));
    world.Fill(0);
    SetText(kFontIDGeneva, 9, normal);
    world.Get()->pnLoc = { 20, 0 };
    StdText(1, "l", Point { 1, 1 }, Point { 1, 1 });
    Rect plain = InkBounds(world, MakeRect(0, 0, 60, 60), 0);
    world.Fill(0);
    world.Get()->pnLoc = { 20, 0 };
    // Points are v first here too, so { 2, 3 } over { 1, 1 } makes the letter twice as tall and
    // three times as wide, and the pen moves three times the plain width.
    StdText(1, "l", Point { 2, 3 }, Point { 1, 1 });
    EXPECT_EQ(world.Get()->pnLoc.h, 3 * CharWidth('l'));
    Rect ink = InkBounds(world, MakeRect(0, 0, 60, 60), 0);
    EXPECT_EQ(ink.right - ink.left, 3 * (plain.right - plain.left));
    EXPECT_EQ(ink.bottom - ink.top, 2 * (plain.bottom - plain.top));
}

// ---- Text boxes --------------------------------------------------------------------------------------

class TextBox : public testing::Test {
protected:
    // Gives every test a white world with Geneva 9 in black on white. The line height comes from
    // the port's own metrics, 9 + 3 + 0 = 12, and is what LineInk uses to find a line.
    TextBox()
        : mWorld(32, MakeRect(0, 0, 120, 80))
    {
        mWorld.Fill(kWhite);
        SetText(kFontIDGeneva, 9, normal);
        ForeColor(blackColor);
        BackColor(whiteColor);
        FontInfo info;
        GetFontInfo(&info);
        mLineHeight = info.ascent + info.descent + info.leading;
    }

    void Draw(const std::string& text, const Rect& box, short just)
    {
        TETextBox(text.data(), long(text.size()), &box, just);
    }

    Rect LineInk(const Rect& box, int line)
    {
        int top = box.top + line * mLineHeight;
        return InkBounds(mWorld, MakeRect(0, top, 120, top + mLineHeight));
    }

    short Width(const std::string& text) { return TextWidth(text.data(), 0, short(text.size())); }

    // The columns the text's ink covers when drawn alone from pen position h: its left and right.
    std::pair<int, int> InkFrom(int h, const std::string& text)
    {
        // Letters do not fill their advance exactly, so the expected columns are taken from a real
        // drawing in a world of its own and not from widths.
        World scratch(32, MakeRect(0, 0, 120, 30));
        scratch.Fill(kWhite);
        SetText(kFontIDGeneva, 9, normal);
        scratch.Get()->pnLoc = { 20, SInt16(h) };
        DrawString(Pascal(text).data());
        Rect ink = InkBounds(scratch, MakeRect(0, 0, 120, 30));
        // The scratch world took over as the current port. Without this the next Draw or Width
        // would go to a port that is about to be destroyed.
        mWorld.MakeCurrent();
        return { ink.left, ink.right };
    }

    World mWorld;
    int mLineHeight = 0;
};

TEST_F(TextBox, WrapsAtWordsAndJustifies)
{
    // Three pixels more than the first line needs: too little for another word, but enough to tell
    // the three alignments apart.
    Rect box = MakeRect(10, 5, 10 + Width("one two") + 3, 75);
    struct Case {
        short just;
        const char* name;
    } cases[] = { { teFlushLeft, "left" }, { teCenter, "centre" }, { teFlushRight, "right" } };
    for (const Case& c : cases) {
        mWorld.Fill(kWhite);
        Draw("one two three four", box, c.just);
        const char* lines[] = { "one two", "three", "four" };
        for (int line = 0; line < 3; ++line) {
            short width = Width(lines[line]);
            // The room left over decides the start of a line. On the first line it is 3, so the
            // text starts at 10 flush left, 10 + 3 / 2 = 11 centred and 13 flush right.
            int room = box.right - box.left - width;
            int left = c.just == teFlushLeft ? box.left : c.just == teCenter ? box.left + room / 2 : box.left + room;
            Rect ink = LineInk(box, line);
            auto expected = InkFrom(left, lines[line]);
            EXPECT_EQ(ink.left, expected.first) << c.name << " line " << line;
            EXPECT_EQ(ink.right, expected.second) << c.name << " line " << line;
        }
        EXPECT_EQ(LineInk(box, 3).right, -32768) << c.name;
    }
}

TEST_F(TextBox, BreaksLongWordsAndReturns)
{
    // Exactly three letters wide, so a line that just fits must not be broken early. The seven m's
    // fall into lines of 3, 3 and 1, and the return puts \"ab\" on the fourth.
    Rect box = MakeRect(10, 5, 10 + Width("mmm"), 75);
    Draw("mmmmmmm\rab", box, teFlushLeft);
    EXPECT_EQ(LineInk(box, 0).right, InkFrom(10, "mmm").second);
    EXPECT_EQ(LineInk(box, 1).right, InkFrom(10, "mmm").second);
    EXPECT_EQ(LineInk(box, 2).right, InkFrom(10, "m").second);
    EXPECT_EQ(LineInk(box, 3).right, InkFrom(10, "ab").second);
}

TEST_F(TextBox, ErasesTheBoxAndClipsToIt)
{
    mWorld.Fill(kRed);
    // High enough for one line and 4 pixels of the next, so the text has to be cut off both at the
    // bottom and after the lines that fit.
    Rect box = MakeRect(10, 10, 40, 10 + mLineHeight + 4);
    Draw("lots of words that do not fit in the box at all", box, teFlushLeft);
    for (int v = 0; v < 80; ++v) {
        for (int h = 0; h < 120; ++h) {
            bool inside = h >= box.left && h < box.right && v >= box.top && v < box.bottom;
            UInt32 pixel = mWorld.Pixel(h, v) & 0xFFFFFF;
            // Black text on white never produces pure red, so red inside the box would be a place
            // that was not erased, and any other colour outside it a place where drawing escaped.
            if (!inside)
                ASSERT_EQ(pixel, kRed) << h << ", " << v;
            else
                ASSERT_NE(pixel, kRed) << h << ", " << v;
        }
    }
    EXPECT_EQ(mWorld.Get()->pnLoc.h, 0) << "the pen stays";
    RgnHandle clip = NewRgn();
    GetClip(clip);
    Rect bounds;
    GetRegionBounds(clip, &bounds);
    EXPECT_LT(bounds.top, -1000) << "the clip comes back";
    DisposeRgn(clip);
    // An empty text, a null text with a length and a null box: the calls only have to return
    // without harm, so nothing is checked after them.
    Draw("", box, teFlushLeft);
    TETextBox(nullptr, 5, &box, teFlushLeft);
    TETextBox("x", 1, nullptr, teFlushLeft);
}

// ---- Truncation --------------------------------------------------------------------------------------

TEST(Truncation, EndAndMiddleWithTheEllipsis)
{
    World world(32, MakeRect(0, 0, 8, 8));
    SetText(kFontIDGeneva, 9, normal);
    const std::string text = "abcdefgh";
    short full = StringWidth(Pascal(text).data());
    // Code 0xC9 is the ellipsis character that truncation puts in; its width has to fit together
    // with the letters that are kept.
    short ellipsis = CharWidth(0xC9);
    struct Case {
        short width;
        TruncCode where;
        short result;
        std::string expected;
    } cases[] = {
        { full, smTruncEnd, notTruncated, text },
        { short(full - 1), smTruncEnd, truncated, "abcdef\xC9" },
        { short(TextWidth("abc", 0, 3) + ellipsis), smTruncEnd, truncated, "abc\xC9" },
        { short(TextWidth("abc", 0, 3) + ellipsis - 1), smTruncEnd, truncated, "ab\xC9" },
        { short(TextWidth("abgh", 0, 4) + ellipsis), smTruncMiddle, truncated, "ab\xC9gh" },
        { short(TextWidth("abh", 0, 3) + ellipsis), smTruncMiddle, truncated, "ab\xC9h" },
        { ellipsis, smTruncEnd, truncated, "\xC9" },
        { short(ellipsis - 1), smTruncMiddle, truncated, "" },
    };
    // A width that fits exactly is enough: \"abc\" plus the ellipsis keeps three letters, and one
    // pixel less drops the c. In the middle form the front keeps the odd letter, as in \"ab\" and
    // \"h\". If even the ellipsis is too wide the string becomes empty and still counts as
    // truncated.
    for (const Case& c : cases) {
        std::vector<UInt8> s = Pascal(text);
        // The string is changed in place, so it gets the full 256 bytes a Pascal string can take.
        s.resize(256);
        EXPECT_EQ(TruncString(c.width, s.data(), c.where), c.result) << c.width << "/" << c.where;
        EXPECT_EQ(Text(s.data()), c.expected) << c.width << "/" << c.where;
        EXPECT_LE(StringWidth(s.data()), std::max<short>(c.width, 0));
    }
    char buffer[] = "abcdefgh";
    short length = 8;
    // TruncText has no length byte; it shortens the count through the pointer. The buffer is then
    // read by that count, since the old letters may still follow it.
    EXPECT_EQ(TruncText(short(ellipsis + CharWidth('a')), buffer, &length, smTruncEnd), truncated);
    EXPECT_EQ(std::string(buffer, size_t(length)), "a\xC9");
    // A null text, length or string is answered with truncErr, which differs from both results a
    // truncation can have.
    EXPECT_EQ(TruncText(10, nullptr, &length, smTruncEnd), truncErr);
    EXPECT_EQ(TruncText(10, buffer, nullptr, smTruncEnd), truncErr);
    EXPECT_EQ(TruncString(10, nullptr, smTruncEnd), truncErr);
}

} // namespace
