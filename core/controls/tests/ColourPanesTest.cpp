/*
 * Builds colour panes in the fixture's window, then checks them by their accessors, by pixels read
 * back after a redraw, and by what they broadcast or send as commands. A pane is made with the
 * window as its enclosure and the director as its supervisor, so a menu choice can be read from
 * the director's command list. A change log has to be attached before the step whose broadcast is
 * to be counted. The last test needs no window: it compares a generated 256-entry table with
 * figures printed by a Python script.
 */
#include "WidgetTestSupport.h"

#include "controls/CColourIconPane.h"
#include "controls/CColourPane.h"
#include "controls/CColourPickerPane.h"
#include "controls/CColourTextPane.h"
#include "foundation/Failure.h"
#include "support/ColourTableOf.h"
#include "support/ExternalTools.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "views/ColourPopUp.h"

#include <sstream>

namespace {

using namespace widgettest;

// Compares the three 16-bit components exactly, with no tolerance, because the Toolbox structure
// is plain C and has no equality operator.
bool SameColour(const RGBColor& a, const RGBColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

using quorvex_test::ColourTableOf;

constexpr RGBColor kBlack { 0, 0, 0 };
constexpr RGBColor kRed { 0xFFFF, 0, 0 };
constexpr RGBColor kWhite { 0xFFFF, 0xFFFF, 0xFFFF };
constexpr RGBColor kBlue { 0, 0, 0xFFFF };
constexpr RGBColor kGreen { 0, 0xFFFF, 0 };

using ColourPanesTest = Fixture;

TEST_F(ColourPanesTest, APlainPaneShowsTheThemeBackgroundUntilAColourIsSet)
{
    // The pane covers 10 to 49 both ways, so (30, 30) lies inside it and (100, 100) outside.
    // Reading the background from the outside point spares the test from knowing the theme's
    // colour.
    auto* pane = new CColourPane(window, director, 40, 40, 10, 10, sizFIXEDLEFT, sizFIXEDTOP, false);
    Redraw();
    UInt32 background = RGBOf(Pixel(100, 100));
    EXPECT_EQ(RGBOf(Pixel(30, 30)), background);
    pane->SetColour(0, 0, 0);
    pane->Refresh();
    Redraw();
    EXPECT_EQ(RGBOf(Pixel(30, 30)), 0x000000u);
    EXPECT_EQ(RGBOf(Pixel(100, 100)), background) << "only the pane's own area";
}

TEST_F(ColourPanesTest, ATruncatedTextIsCutToTheBoxAndKeptShort)
{
    auto* pane = new CColourTextPane(window, director, 60, 16, 10, 10, sizFIXEDLEFT, sizFIXEDTOP, false);
    const CBetterString longText("A status line far too long for its pane");
    pane->SetText(longText, kNoTruncation, true);
    EXPECT_EQ(pane->GetText().View(), longText.View()) << "without truncation the text stays whole";

    pane->SetIndent(2, 1);
    pane->SetText(longText, kTruncateAtEnd, true);
    // This is a view and not a copy, so it is fetched again after the next SetText.
    std::string_view shown = pane->GetText().View();
    ASSERT_LT(shown.size(), longText.View().size());
    // 0xC9 is the ellipsis in Mac Roman, a single byte, so looking at the last char is enough.
    EXPECT_EQ(shown.back(), '\xC9') << "an ellipsis at the end";
    EXPECT_EQ(shown.substr(0, 4), "A st");

    // The long text is given again because GetText now returns the shortened one.
    pane->SetText(longText, 2, true);
    shown = pane->GetText().View();
    ASSERT_LT(shown.size(), longText.View().size());
    EXPECT_NE(shown.find('\xC9'), std::string_view::npos);
    EXPECT_NE(shown.back(), '\xC9') << "cut in the middle";
}

TEST_F(ColourPanesTest, AnIconPaneTakesItsIconsSize)
{
    // The icon file stays open until the pane has been built and drawn, since the icon comes from
    // it.
    ResFileRefNum icons = OpenWidgetIcons();
    ASSERT_NE(icons, kResFileNotOpened);
    auto* pane = new CColourIconPane(window, director, 10, 10, sizFIXEDLEFT, sizFIXEDTOP, kRedIcon);
    pane->Refresh();
    short w, h;
    pane->GetLengths(&w, &h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 24);
    Redraw();
    // This point is at offset (8, 20) in the pane, a row that an icon only 16 pixels high would
    // not reach, so it also proves the height of 24.
    EXPECT_EQ(RGBOf(Pixel(18, 30)), 0xFF0000u);
    // An icon id with no resource makes the constructor throw. FailureOf turns the exception into
    // its error code.
    EXPECT_EQ(
        FailureOf([&] { new CColourIconPane(window, director, 40, 10, sizFIXEDLEFT, sizFIXEDTOP, 999); }), memFullErr);
    CloseResFile(icons);
}

TEST_F(ColourPanesTest, ThePickerMatchesColoursToItsTable)
{
    auto* picker = new CColourPickerPane(window, director, 60, 20, 10, 10, sizFIXEDLEFT, sizFIXEDTOP);
    ChangeLog log;
    // The log is attached before the table is set, so that the broadcast caused by the table
    // itself is counted below.
    log.DependUpon(picker);
    CTabHandle table = ColourTableOf({ kBlack, kRed, kWhite, kBlue });
    picker->SetColourTable(table);
    // The caller's table goes away here, yet matching goes on working below, so the picker must
    // not depend on this handle.
    DisposeCTable(table);
    // Selections count from 1 and table entries from 0: white is ctTable[2], hence 3.
    EXPECT_EQ(picker->GetSelection(), 3) << "the white a picker starts with is entry 2";
    EXPECT_EQ(log.changes.size(), 1u);

    struct Case {
        RGBColor asked;
        RGBColor matched;
        short selection;
    };
    // The asked colours need not be in the table. 0xF000, 0x1000, 0x0800 is off red by at most
    // 0x1000 in a component, but off white by 0xEFFF in green, so it becomes red. The first case
    // asks for the white that is already selected and still expects one broadcast.
    for (Case c : { Case { kWhite, kWhite, 3 }, Case { { 0xF000, 0x1000, 0x0800 }, kRed, 2 },
             Case { { 0x1000, 0x2000, 0xD000 }, kBlue, 4 }, Case { { 0x0800, 0x0800, 0x0800 }, kBlack, 1 } }) {
        log.changes.clear();
        picker->SetColour(&c.asked);
        RGBColor now;
        picker->GetColour(&now);
        EXPECT_TRUE(SameColour(now, c.matched)) << c.selection;
        EXPECT_EQ(picker->GetSelection(), c.selection);
        EXPECT_EQ(log.changes, (std::vector<Change> { { 'cOLR', 0 } }));
    }

    // Changed colours give the table a new seed, and the matching follows them.
    (**picker->GetColourTable()).ctTable[1].rgb = kGreen;
    // GetColourTable gives the table the picker really matches against, so writing to it takes
    // effect. The new seed has to come after the write, as it marks the contents as changed.
    CTabChanged(picker->GetColourTable());
    RGBColor nearGreen { 0x1000, 0xF000, 0x1000 };
    picker->SetColour(&nearGreen);
    // Entry 1 was red and is now green, so the near green lands on selection 2.
    EXPECT_EQ(picker->GetSelection(), 2);
    RGBColor now;
    picker->GetColour(&now);
    EXPECT_TRUE(SameColour(now, kGreen));

    // Without a table of its own the picker matches against the colour table resource of its id.
    auto* plain = new CColourPickerPane(window, director, 60, 20, 10, 40, sizFIXEDLEFT, sizFIXEDTOP);
    plain->SetCTabID(36);
    RGBColor grey { 0x7000, 0x7000, 0x7000 };
    plain->SetColour(&grey);
    plain->GetColour(&now);
    EXPECT_EQ(now.red, now.green);
    EXPECT_GT(plain->GetSelection(), 1);
    plain->SetCTabID(4321);
    plain->SetColour(&grey);
    plain->GetColour(&now);
    EXPECT_TRUE(SameColour(now, grey)) << "a missing table leaves the colour as it is";
}

TEST_F(ColourPanesTest, ChoosingFromThePopUpSetsTheColourAndSendsTheMenuCommand)
{
    auto* picker = new CColourPickerPane(window, director, 60, 20, 10, 10, sizFIXEDLEFT, sizFIXEDTOP);
    CTabHandle table = ColourTableOf({ kBlack, kRed, kGreen, kBlue });
    picker->SetColourTable(table);
    DisposeCTable(table);
    // Attached after the table is set, unlike in the test before, so only the choice from the
    // pop-up is logged.
    ChangeLog log;
    log.DependUpon(picker);
    Redraw();

    // The grid opens below the swatch, one pixel right of its left edge: cells of 16 pixels, 2 inside the edge.
    Point third { short(30 + 2 + 7), short(10 + 1 + 2 + 2 * 16 + 7) };
    // The points are vertical first. The third cell spans 45 to 60 across, as 10 + 1 + 2 + 32 =
    // 45, so 52 is near its middle. The press is on the swatch and the release on the cell, whose
    // entry 2 is green.
    Drag({ Point { 20, 20 }, third, third });
    EXPECT_EQ(picker->GetSelection(), 3);
    RGBColor now;
    picker->GetColour(&now);
    EXPECT_TRUE(SameColour(now, kGreen));
    EXPECT_EQ(log.changes, (std::vector<Change> { { 'cOLR', 0 } }));
    // The command is the negated pair of menu id in the high word and item in the low word. The id
    // is widened to long before it is multiplied.
    EXPECT_EQ(director->commands, std::vector<long> { -(long(kColourPopUpMenuID) * 65536 + 3) });

    director->commands.clear();
    // Releasing far from the grid must leave the selection alone and send no command.
    Drag({ Point { 20, 20 }, Point { 250, 300 }, Point { 250, 300 } });
    EXPECT_EQ(picker->GetSelection(), 3) << "nothing chosen";
    EXPECT_TRUE(director->commands.empty());
}

TEST_F(ColourPanesTest, ThePickerTemplateShowsTheColourOfItsItem)
{
    char bytes[26] = {};
    // Template words are big-endian whatever the host is, so they go in through StoreBE16 and not
    // by a cast.
    auto word = [&](int offset, SInt16 value) { toolbox::StoreBE16(bytes + offset, UInt16(value)); };
    word(0, 1);
    word(4, 1);
    word(6, 60);
    word(8, 20);
    word(10, 10);
    word(12, 10);
    word(22, 8);
    word(24, 5);
    _TCLForceReferenceCColourPickerPane();
    auto* picker = new CColourPickerPane;
    picker->IViewTemp(window, director, bytes);
    // The word at offset 24 is the selection, again counted from 1, so the colour must equal
    // ctTable[4].
    EXPECT_EQ(picker->GetSelection(), 5);
    ASSERT_NE(picker->GetColourTable(), nullptr);
    RGBColor now;
    picker->GetColour(&now);
    EXPECT_TRUE(SameColour(now, (**picker->GetColourTable()).ctTable[4].rgb));
}

// The cool table's hues and lightnesses, converted by Python's own HLS conversion.
TEST(ColourPickerCoolTable, AgreesWithPythonsHLSConversion)
{
    if (!quorvex_test::HaveTool("python3"))
        GTEST_SKIP() << "python3 is not available";
    // The low four bits of an entry pick the hue and the high four the lightness. Entry 33 has r =
    // 1 and k = 2, so hue 4095 and lightness 61166 - 7610 = 53556, of 65535. The last row holds
    // greys from 65535 down to 4110. The script is passed to the shell in single quotes and so
    // must not contain one.
    std::string script = "import colorsys\n"
                         "for e in range(256):\n"
                         "    r, k = e % 16, e // 16\n"
                         "    if k == 15:\n"
                         "        g = 65535 - r * 4095; print(g, g, g)\n"
                         "    else:\n"
                         "        c = colorsys.hls_to_rgb(r * 4095 / 65535, (0xEEEE - k * 3805) / 65535, 1.0)\n"
                         "        print(*[round(x * 65535) for x in c])\n";
    std::istringstream expected(quorvex_test::CommandOutput("python3 -c '" + script + "'"));
    CTabHandle table = CColourPickerPane::MakeCoolCTable();
    ASSERT_NE(table, nullptr);
    // ctSize holds the entry count less one.
    EXPECT_EQ((**table).ctSize, 255);
    for (int entry = 0; entry < 256; ++entry) {
        long r, g, b;
        // Reading stops the test at the first entry with no numbers, so a failed or short script
        // run cannot pass.
        ASSERT_TRUE(expected >> r >> g >> b) << entry;
        const ColorSpec& spec = (**table).ctTable[entry];
        EXPECT_EQ(spec.value, entry);
        // One unit of difference is allowed because the two sides may round differently.
        EXPECT_NEAR(spec.rgb.red, r, 1) << entry;
        EXPECT_NEAR(spec.rgb.green, g, 1) << entry;
        EXPECT_NEAR(spec.rgb.blue, b, 1) << entry;
    }
    DisposeCTable(table);
}

} // namespace
