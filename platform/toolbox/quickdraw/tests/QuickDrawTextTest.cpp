#include "toolbox/quickdraw/QuickDraw.h"

#include "support/QuickDrawTestSupport.h"
#include "toolbox/quickdraw/GlyphTable.h"
#include "toolbox/ui/TextEdit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using qdtest::MakeRect;
using qdtest::World;

constexpr UInt32 kWhite = 0x00FFFFFF;
constexpr UInt32 kBlack = 0x00000000;
constexpr UInt32 kRed = 0x00FF0000;

std::vector<UInt8> Pascal(const std::string& text)
{
    std::vector<UInt8> s(text.size() + 1);
    s[0] = UInt8(text.size());
    std::memcpy(s.data() + 1, text.data(), text.size());
    return s;
}

std::string Text(const UInt8* pascal)
{
    return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
}

void SetText(short font, short size, Style face, short mode = srcOr)
{
    TextFont(font);
    TextSize(size);
    TextFace(face);
    TextMode(mode);
}

// The pixels a plain or bold string should set, from the glyph table: glyph rows 0-8 above the
// baseline, each design pixel scale x scale, bold smeared one pixel to the right.
std::vector<std::vector<bool>> ExpectedInk(
    const std::string& text, int scale, int spacing, bool isBold, int width, int height, Point pen)
{
    std::vector<std::vector<bool>> ink(size_t(height), std::vector<bool>(size_t(width), false));
    int h = pen.h;
    for (unsigned char c : text) {
        const toolbox::Glyph& glyph = toolbox::GlyphOf(c);
        for (int y = 0; y < toolbox::kGlyphRows * scale; ++y) {
            for (int x = 0; x < glyph.width * scale; ++x) {
                if (!glyph.Pixel(x / scale, y / scale))
                    continue;
                int row = pen.v - toolbox::kGlyphAscent * scale + y;
                for (int smear = 0; smear <= (isBold ? 1 : 0); ++smear)
                    ink[size_t(row)][size_t(h + x + smear)] = true;
            }
        }
        h += glyph.width * scale + spacing + (isBold ? 1 : 0);
    }
    return ink;
}

void ExpectInk(const World& world, const std::vector<std::vector<bool>>& ink, UInt32 inkColor, UInt32 paper)
{
    int mismatches = 0;
    for (size_t v = 0; v < ink.size(); ++v) {
        for (size_t h = 0; h < ink[v].size(); ++h) {
            UInt32 expected = ink[v][h] ? inkColor : paper;
            if ((world.Pixel(int(h), int(v)) & 0xFFFFFF) != expected && ++mismatches < 5)
                ADD_FAILURE() << "pixel (" << h << ", " << v << ")";
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The bounding box of the pixels that are not white in r.
Rect InkBounds(const World& world, const Rect& r)
{
    Rect box = { 32767, 32767, -32768, -32768 };
    for (int v = r.top; v < r.bottom; ++v) {
        for (int h = r.left; h < r.right; ++h) {
            if ((world.Pixel(h, v) & 0xFFFFFF) == kWhite)
                continue;
            box.top = std::min<SInt16>(box.top, SInt16(v));
            box.left = std::min<SInt16>(box.left, SInt16(h));
            box.bottom = std::max<SInt16>(box.bottom, SInt16(v + 1));
            box.right = std::max<SInt16>(box.right, SInt16(h + 1));
        }
    }
    return box;
}

TEST(Fonts, NamesAndNumbers)
{
    struct Case {
        const char* name;
        short number;
    } cases[] = { { "Geneva", kFontIDGeneva }, { "monaco", kFontIDMonaco }, { "Times", kFontIDTimes },
        { "Helvetica", kFontIDHelvetica }, { "Courier", kFontIDCourier }, { "New York", kFontIDNewYork } };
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
    Str255 name = { 5, 'x' };
    GetFontName(999, name);
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(GetAppFont(), kFontIDGeneva);
    EXPECT_EQ(GetDefFontSize(), 12);
    EXPECT_TRUE(RealFont(kFontIDGeneva, 9));
    EXPECT_TRUE(RealFont(kFontIDGeneva, 24));
    EXPECT_FALSE(RealFont(kFontIDGeneva, 13));
    EXPECT_FALSE(RealFont(999, 12));
}

TEST(Fonts, MetricsBySize)
{
    World world(32, MakeRect(0, 0, 8, 8));
    struct Case {
        short size;
        FontInfo info;
    } cases[] = {
        { 9, { 9, 2, 8, 1 } },
        { 7, { 9, 2, 8, 1 } },
        { 10, { 10, 2, 8, 1 } },
        { 11, { 10, 3, 9, 1 } },
        { 12, { 11, 3, 9, 1 } },
        { 0, { 11, 3, 9, 1 } },
        { 24, { 22, 6, 18, 2 } },
        { 36, { 33, 9, 27, 3 } },
    };
    for (const Case& c : cases) {
        TextSize(c.size);
        FontInfo info;
        GetFontInfo(&info);
        EXPECT_EQ(info.ascent, c.info.ascent) << c.size;
        EXPECT_EQ(info.descent, c.info.descent) << c.size;
        EXPECT_EQ(info.widMax, c.info.widMax) << c.size;
        EXPECT_EQ(info.leading, c.info.leading) << c.size;
    }
}

TEST(Fonts, WidthsFollowTheGlyphsSizeFaceAndFamily)
{
    World world(32, MakeRect(0, 0, 8, 8));
    struct Case {
        short font;
        short size;
        Style face;
        char character;
        short width;
    } cases[] = {
        { kFontIDGeneva, 9, normal, 'i', 2 },
        { kFontIDGeneva, 9, normal, 'm', 6 },
        { kFontIDGeneva, 9, normal, ' ', 4 },
        { kFontIDGeneva, 9, bold, 'm', 7 },
        { kFontIDGeneva, 12, normal, 'm', 7 },
        { kFontIDGeneva, 24, normal, 'm', 14 },
        { kFontIDGeneva, 24, bold, 'i', 7 },
        { kFontIDGeneva, 9, outline, 'm', 7 },
        { kFontIDGeneva, 9, shadow, 'm', 8 },
        { kFontIDGeneva, 9, condense, 'm', 5 },
        { kFontIDMonaco, 9, normal, 'i', 6 },
        { kFontIDMonaco, 9, normal, 'm', 6 },
        { kFontIDCourier, 12, normal, '.', 7 },
    };
    for (const Case& c : cases) {
        SetText(c.font, c.size, c.face);
        EXPECT_EQ(CharWidth(UInt8(c.character)), c.width)
            << c.font << "/" << c.size << "/" << int(c.face) << " '" << c.character << "'";
    }

    SetText(kFontIDGeneva, 9, normal);
    std::string text = "Width: 12 \x8E\xB5m";
    short sum = 0;
    for (unsigned char c : text)
        sum += CharWidth(c);
    EXPECT_EQ(StringWidth(Pascal(text).data()), sum);
    EXPECT_EQ(TextWidth(text.data(), 7, 2), CharWidth('1') + CharWidth('2'));
    EXPECT_EQ(TextWidth(text.data(), 0, 0), 0);
    EXPECT_EQ(TextWidth(nullptr, 0, 3), 0);

    std::vector<short> locations(text.size() + 1, -1);
    MeasureText(short(text.size()), text.data(), locations.data());
    EXPECT_EQ(locations[0], 0);
    EXPECT_EQ(locations[1], CharWidth('W'));
    EXPECT_EQ(locations.back(), sum);
}

TEST(Fonts, AccentsAndUnknownCharactersHaveGlyphs)
{
    const toolbox::Glyph& e = toolbox::GlyphOf('e');
    const toolbox::Glyph& eAcute = toolbox::GlyphOf(0x8E);
    EXPECT_EQ(eAcute.width, e.width);
    for (int row = 3; row < toolbox::kGlyphRows; ++row)
        EXPECT_EQ(eAcute.rows[row], e.rows[row]) << row;
    EXPECT_NE(eAcute.rows[1] | eAcute.rows[2], 0) << "the accent sits above the letter";
    const toolbox::Glyph& box = toolbox::GlyphOf(0x01);
    EXPECT_EQ(box.rows[2], 0x1F);
    EXPECT_EQ(box.rows[8], 0x1F);
    EXPECT_EQ(box.rows[5], 0x11);
    EXPECT_EQ(toolbox::GlyphOf(0xDB).rows, box.rows) << "a character without a design";
}

TEST(Text, DrawStringPaintsTheGlyphsAndAdvancesThePen)
{
    struct Case {
        short size;
        Style face;
        int scale;
        int spacing;
    } cases[] = { { 9, normal, 1, 1 }, { 24, bold, 2, 4 } };
    for (const Case& c : cases) {
        World world(32, MakeRect(0, 0, 90, 40));
        world.Fill(kWhite);
        SetText(kFontIDGeneva, c.size, c.face);
        GrafPtr port = world.Get();
        port->pnLoc = { 30, 3 };
        std::string text = "Hi\x8A!";
        DrawString(Pascal(text).data());
        EXPECT_EQ(port->pnLoc.h, 3 + StringWidth(Pascal(text).data())) << c.size;
        EXPECT_EQ(port->pnLoc.v, 30);
        ExpectInk(world, ExpectedInk(text, c.scale, c.spacing, c.face & bold, 90, 40, { 30, 3 }), kBlack, kWhite);
    }
}

TEST(Text, DrawCharAndDrawTextAgreeWithDrawString)
{
    World first(32, MakeRect(0, 0, 40, 14));
    first.Fill(kWhite);
    SetText(kFontIDGeneva, 9, normal);
    first.Get()->pnLoc = { 11, 1 };
    DrawString(Pascal("Ab").data());

    World second(32, MakeRect(0, 0, 40, 14));
    second.Fill(kWhite);
    SetText(kFontIDGeneva, 9, normal);
    second.Get()->pnLoc = { 11, 1 };
    DrawChar('A');
    DrawText("xbx", 1, 1);
    for (int v = 0; v < 14; ++v) {
        for (int h = 0; h < 40; ++h)
            ASSERT_EQ(first.Pixel(h, v), second.Pixel(h, v)) << h << ", " << v;
    }
}

TEST(Text, TransferModesAndColours)
{
    World world(32, MakeRect(0, 0, 20, 14));
    GrafPtr port = world.Get();
    RGBColor red = { 0xFFFF, 0, 0 };
    auto ink = ExpectedInk("H", 1, 1, false, 20, 14, { 11, 2 });

    // srcOr in the fore colour: only the letter.
    world.Fill(kWhite);
    SetText(kFontIDGeneva, 9, normal, srcOr);
    RGBForeColor(&red);
    port->pnLoc = { 11, 2 };
    DrawChar('H');
    ExpectInk(world, ink, kRed, kWhite);

    // srcCopy: the letter's cell takes the back colour.
    world.Fill(kBlack);
    ForeColor(blackColor);
    RGBBackColor(&red);
    TextMode(srcCopy);
    port->pnLoc = { 11, 2 };
    DrawChar('H');
    int advance = CharWidth('H');
    EXPECT_EQ(world.Pixel(2, 5) & 0xFFFFFF, kBlack) << "letter";
    EXPECT_EQ(world.Pixel(3, 5) & 0xFFFFFF, kRed) << "inside the cell";
    EXPECT_EQ(world.Pixel(2 + advance - 1, 12) & 0xFFFFFF, kRed) << "descent of the cell";
    EXPECT_EQ(world.Pixel(2 + advance, 5) & 0xFFFFFF, kBlack) << "past the cell";
    EXPECT_EQ(world.Pixel(3, 1) & 0xFFFFFF, kBlack) << "above the ascent";

    // srcXor twice leaves the pixels as they were.
    BackColor(whiteColor);
    world.Fill(kRed);
    TextMode(srcXor);
    port->pnLoc = { 11, 2 };
    DrawChar('H');
    EXPECT_NE(world.Pixel(2, 5) & 0xFFFFFF, kRed);
    port->pnLoc = { 11, 2 };
    DrawChar('H');
    for (int v = 0; v < 14; ++v) {
        for (int h = 0; h < 20; ++h)
            ASSERT_EQ(world.Pixel(h, v) & 0xFFFFFF, kRed) << h << ", " << v;
    }

    // srcBic paints the letter in the back colour.
    world.Fill(kBlack);
    TextMode(srcBic);
    port->pnLoc = { 11, 2 };
    DrawChar('H');
    ExpectInk(world, ink, kWhite, kBlack);
}

TEST(Text, ClippedAndHiddenText)
{
    World world(32, MakeRect(0, 0, 30, 14));
    world.Fill(kWhite);
    SetText(kFontIDGeneva, 9, normal);
    Rect clip = MakeRect(0, 0, 5, 14);
    ClipRect(&clip);
    world.Get()->pnLoc = { 11, 1 };
    DrawString(Pascal("HH").data());
    EXPECT_EQ(InkBounds(world, MakeRect(0, 0, 30, 14)).right, 5);
    EXPECT_EQ(world.Get()->pnLoc.h, 1 + 2 * CharWidth('H'));

    world.Fill(kWhite);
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
    std::string text(32767, 'm');
    world.Get()->pnLoc = { 150, 0 };
    DrawText(text.data(), 0, short(text.size()));
    EXPECT_EQ(world.Get()->pnLoc.h, 32767) << "the pen stops at the coordinate limit";
    EXPECT_NE(InkBounds(world, MakeRect(0, 0, 64, 200)).right, -32768);
    EXPECT_EQ(TextWidth(text.data(), 0, short(text.size())), 32767);
}

TEST(Text, UnderlineAndItalic)
{
    World world(32, MakeRect(0, 0, 30, 16));
    world.Fill(kWhite);
    SetText(kFontIDGeneva, 9, underline);
    world.Get()->pnLoc = { 10, 2 };
    DrawString(Pascal("a a").data());
    int width = world.Get()->pnLoc.h - 2;
    for (int h = 2; h < 2 + width; ++h)
        EXPECT_EQ(world.Pixel(h, 11) & 0xFFFFFF, kBlack) << h;
    EXPECT_EQ(world.Pixel(2 + width, 11) & 0xFFFFFF, kWhite);

    world.Fill(kWhite);
    SetText(kFontIDGeneva, 9, italic);
    world.Get()->pnLoc = { 10, 0 };
    DrawChar('l');
    // The top of the stem (glyph row 2, 7 rows above the baseline) leans one pixel right; its foot stays.
    EXPECT_EQ(world.Pixel(1, 3) & 0xFFFFFF, kBlack);
    EXPECT_EQ(world.Pixel(0, 3) & 0xFFFFFF, kWhite);
    EXPECT_EQ(world.Pixel(0, 9) & 0xFFFFFF, kBlack);
    EXPECT_EQ(CharWidth('l'), 2) << "italic keeps the advance";
}

struct BottleneckLog {
    std::string drawn;
    int measured = 0;
};
BottleneckLog gLog;

void LoggingText(short byteCount, const void* text, Point, Point)
{
    gLog.drawn.append(static_cast<const char*>(text), size_t(byteCount));
}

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
    EXPECT_EQ(gLog.measured, 2);
    EXPECT_EQ(InkBounds(world, MakeRect(0, 0, 20, 14)).right, -32768);
    SetPortGrafProcs(world.Get(), nullptr);
}

TEST(Text, StdTextScalesByNumerAndDenom)
{
    World world(32, MakeRect(0, 0, 40, 40));
    world.Fill(kWhite);
    SetText(kFontIDGeneva, 9, normal);
    world.Get()->pnLoc = { 20, 0 };
    StdText(1, "l", Point { 2, 3 }, Point { 1, 1 });
    EXPECT_EQ(world.Get()->pnLoc.h, 3 * CharWidth('l'));
    Rect ink = InkBounds(world, MakeRect(0, 0, 40, 40));
    EXPECT_EQ(ink.right - ink.left, 3);
    EXPECT_EQ(ink.bottom - ink.top, 14);
}

// ---- Text boxes --------------------------------------------------------------------------------------

class TextBox : public testing::Test {
protected:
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

    World mWorld;
    int mLineHeight = 0;
};

TEST_F(TextBox, WrapsAtWordsAndJustifies)
{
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
            int room = box.right - box.left - width;
            int left = c.just == teFlushLeft ? box.left : c.just == teCenter ? box.left + room / 2 : box.left + room;
            Rect ink = LineInk(box, line);
            EXPECT_EQ(ink.left, left) << c.name << " line " << line;
            EXPECT_EQ(ink.right, left + width - 1) << c.name << " line " << line; // the last letter's spacing
        }
        EXPECT_EQ(LineInk(box, 3).right, -32768) << c.name;
    }
}

TEST_F(TextBox, BreaksLongWordsAndReturns)
{
    Rect box = MakeRect(10, 5, 10 + Width("mmm"), 75);
    Draw("mmmmmmm\rab", box, teFlushLeft);
    EXPECT_EQ(LineInk(box, 0).right, 10 + Width("mmm") - 1);
    EXPECT_EQ(LineInk(box, 1).right, 10 + Width("mmm") - 1);
    EXPECT_EQ(LineInk(box, 2).right, 10 + Width("m") - 1);
    EXPECT_EQ(LineInk(box, 3).right, 10 + Width("ab") - 1);
}

TEST_F(TextBox, ErasesTheBoxAndClipsToIt)
{
    mWorld.Fill(kRed);
    Rect box = MakeRect(10, 10, 40, 10 + mLineHeight + 4);
    Draw("lots of words that do not fit in the box at all", box, teFlushLeft);
    for (int v = 0; v < 80; ++v) {
        for (int h = 0; h < 120; ++h) {
            bool inside = h >= box.left && h < box.right && v >= box.top && v < box.bottom;
            UInt32 pixel = mWorld.Pixel(h, v) & 0xFFFFFF;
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
    for (const Case& c : cases) {
        std::vector<UInt8> s = Pascal(text);
        s.resize(256);
        EXPECT_EQ(TruncString(c.width, s.data(), c.where), c.result) << c.width << "/" << c.where;
        EXPECT_EQ(Text(s.data()), c.expected) << c.width << "/" << c.where;
        EXPECT_LE(StringWidth(s.data()), std::max<short>(c.width, 0));
    }
    char buffer[] = "abcdefgh";
    short length = 8;
    EXPECT_EQ(TruncText(short(ellipsis + CharWidth('a')), buffer, &length, smTruncEnd), truncated);
    EXPECT_EQ(std::string(buffer, size_t(length)), "a\xC9");
    EXPECT_EQ(TruncText(10, nullptr, &length, smTruncEnd), truncErr);
    EXPECT_EQ(TruncText(10, buffer, nullptr, smTruncEnd), truncErr);
    EXPECT_EQ(TruncString(10, nullptr, smTruncEnd), truncErr);
}

} // namespace
