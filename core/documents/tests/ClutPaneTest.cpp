/*
 * Checks a pane that paints a colour table as a row of equal upright bands, and the rules for who
 * disposes of the table. MakePane builds the pane in the fixture's window and draws it at once, so
 * a test can read pixels back through PanePixel straight away. ColoursOf turns a table into a list
 * of 24-bit colours, which makes a rotated or copied table easy to compare. A ChangeRecorder
 * attached to the pane counts what it broadcasts, and has to be detached before it goes out of
 * scope.
 */
#include "../../controls/tests/TableFixture.h"

#include "documents/CClutPane.h"
#include "support/ColourTableOf.h"
#include "support/CoreResources.h"
#include "support/FailureOf.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

namespace {

constexpr short kLeft = 8, kTop = 8;

// Keeps the high byte of each 16-bit channel, so { 0xFFFF, 0, 0 } becomes 0xFF0000, the layout
// PanePixel returns.
UInt32 RGB24(const RGBColor& c)
{
    return UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 | UInt32(c.blue >> 8);
}

using quorvex_test::ColourTableOf;

std::vector<UInt32> ColoursOf(CTabHandle table)
{
    std::vector<UInt32> colours;
    // ctSize holds the index of the last entry, not the count: a table of four colours has ctSize
    // 3, hence the <=.
    for (int i = 0; i <= (**table).ctSize; ++i)
        colours.push_back(RGB24((**table).ctTable[i].rgb));
    return colours;
}

class ClutPaneTest : public tabletest::TableFixture {
protected:
    CClutPane* MakePane(short width, short height, CTabHandle table, bool owns)
    {
        auto* pane
            = new CClutPane(window, director, width, height, kLeft, kTop, sizFIXEDLEFT, sizFIXEDTOP, table, owns);
        pane->Refresh();
        Redraw();
        return pane;
    }
    // Takes coordinates relative to the pane and drops the top byte, which RGB24 leaves at zero.
    UInt32 PanePixel(short h, short v) const { return Pixel(short(kLeft + h), short(kTop + v)) & 0xFFFFFF; }
};

constexpr RGBColor kRed { 0xFFFF, 0, 0 }, kGreen { 0, 0xFFFF, 0 }, kBlue { 0, 0, 0xFFFF },
    kWhite { 0xFFFF, 0xFFFF, 0xFFFF };

TEST_F(ClutPaneTest, EachEntryIsABandOfEqualWidth)
{
    CTabHandle grey = GetCTable(40);
    ASSERT_NE(grey, nullptr);
    // 512 pixels over 256 entries makes bands two pixels wide: entry 77 covers columns 154 and
    // 155, and both are checked.
    CClutPane* pane = MakePane(512, 20, grey, true);
    for (short entry : { 0, 1, 77, 128, 190 }) {
        UInt32 expected = RGB24((**grey).ctTable[entry].rgb);
        EXPECT_EQ(PanePixel(short(2 * entry), 5), expected) << entry;
        EXPECT_EQ(PanePixel(short(2 * entry + 1), 19), expected) << entry;
    }
    EXPECT_EQ(pane->GetColourTable(), grey);
}

TEST_F(ClutPaneTest, ShiftingRotatesTheEntries)
{
    CClutPane* pane = MakePane(64, 10, ColourTableOf({ kRed, kGreen, kBlue, kWhite }), true);
    tabletest::ChangeRecorder recorder;
    pane->AddDependent(&recorder);
    // One step towards the start takes red off the front and puts it at the end.
    pane->ShiftCTable(CClutPane::kShiftTowardsStart, 1);
    EXPECT_EQ(ColoursOf(pane->GetColourTable()),
        (std::vector<UInt32> { RGB24(kGreen), RGB24(kBlue), RGB24(kWhite), RGB24(kRed) }));
    // Two steps the other way bring the last two entries, white and red, round to the front.
    pane->ShiftCTable(CClutPane::kShiftTowardsEnd, 2);
    EXPECT_EQ(ColoursOf(pane->GetColourTable()),
        (std::vector<UInt32> { RGB24(kWhite), RGB24(kRed), RGB24(kGreen), RGB24(kBlue) }));
    // One broadcast per call, however many steps it shifts: three steps in two calls count as 2.
    EXPECT_EQ(recorder.Count('ctsh'), 2);
    pane->RemoveDependent(&recorder);

    pane->SetCTable(ColourTableOf({ kBlue }), false);
    CTabHandle single = pane->GetColourTable();
    pane->ShiftCTable(CClutPane::kShiftTowardsEnd, 3);
    EXPECT_EQ(ColoursOf(single), (std::vector<UInt32> { RGB24(kBlue) }));
    // The pane gives up the table before the test disposes of it, so it is not left holding a dead
    // handle.
    pane->SetCTable(nullptr, false);
    DisposeCTable(single);
}

TEST_F(ClutPaneTest, CopiesAndStandardTablesBelongToThePane)
{
    CTabHandle mine = ColourTableOf({ kRed, kGreen });
    CClutPane* pane = MakePane(64, 10, nullptr, false);
    // With true the pane takes a copy, so recolouring the caller's table afterwards does not reach
    // it.
    pane->SetCTable(mine, true);
    ASSERT_NE(pane->GetColourTable(), mine);
    (**mine).ctTable[0].rgb = kBlue;
    EXPECT_EQ(ColoursOf(pane->GetColourTable())[0], RGB24(kRed));
    CTabHandle copy = pane->GetColourTableCopy();
    EXPECT_EQ(ColoursOf(copy), ColoursOf(pane->GetColourTable()));
    DisposeCTable(copy);
    DisposeCTable(mine);

    pane->SetStandardCTableForDepth(12, true);
    CTabHandle ramp = GetCTable(40);
    EXPECT_EQ(ColoursOf(pane->GetColourTable()), ColoursOf(ramp));
    DisposeCTable(ramp);
    pane->SetStandardCTableForDepth(4, true);
    EXPECT_EQ((**pane->GetColourTable()).ctSize, 15);
    // A depth without a standard table fails before anything is replaced: the 16 entries from
    // depth 4 are still there.
    EXPECT_EQ(quorvex_test::FailureOf([&] { pane->SetStandardCTableForDepth(3, false); }), paramErr);
    EXPECT_EQ((**pane->GetColourTable()).ctSize, 15);
}

// Told there is no table, the pane shows its placeholder picture, and a click does nothing.
TEST_F(ClutPaneTest, NoTableShowsThePlaceholderAndIgnoresClicks)
{
    CoreResources resources("ClutPane");
    ASSERT_TRUE(resources.IsOpen());

    CClutPane* pane = MakePane(64, 16, ColourTableOf({ kRed, kGreen }), true);
    tabletest::ChangeRecorder recorder;
    pane->AddDependent(&recorder);
    // The handle -1 is a marker and must not be dereferenced; the pane reports it as nullptr.
    pane->SetCTable(reinterpret_cast<CTabHandle>(-1), false);
    EXPECT_TRUE(pane->ShowsPlaceholder());
    EXPECT_EQ(pane->GetColourTable(), nullptr);
    pane->Refresh();
    Redraw();
    // Two entries over 64 pixels would make columns 0 and 2 both red, so a difference between them
    // means the bands are gone.
    EXPECT_NE(PanePixel(0, 0), PanePixel(2, 0));
    EXPECT_NE(PanePixel(0, 0), RGB24(kRed));
    Drag({ Point { short(kTop + 4), short(kLeft + 10) }, Point { short(kTop + 4), short(kLeft + 40) } });
    EXPECT_TRUE(recorder.reasons.empty());
    pane->RemoveDependent(&recorder);
}

} // namespace
