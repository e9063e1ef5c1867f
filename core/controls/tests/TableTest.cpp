// The cell grid on the headless desktop: geometry and hit testing, selection by posted clicks, drags and keys,
// drawing, and streams.

#include "TableFixture.h"

#include "controls/CTable.h"
#include "controls/CTableBorder.h"
#include "foundation/CException.h"
#include "support/ExternalTools.h"
#include "support/TemporaryHome.h"
#include "toolbox/quickdraw/Regions.h"
#include "views/CPrinter.h"
#include "views/CRunArray.h"
#include "views/CScrollPane.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace tabletest;

namespace {

constexpr short kLeft = 10; // the table's place in the window
constexpr short kTop = 10;
// Three columns of 50 and five rows of 20 cover 150 by 100 of the table's 200 by 150. All cells
// are visible, and a strip below them is left for clicks that hit the table but no cell.
constexpr short kColWidth = 50;
constexpr short kRowHeight = 20;

// Notes the cells it is asked to draw, with their rectangles.
class RecordingTable : public CTable {
public:
    using CTable::CTable;
    void DrawCell(Point cell, const Rect* rect) override
    {
        // Stores a copy of the rectangle, since the pointer belongs to the caller of this one
        // call.
        drawn.push_back({ cell, *rect });
        if (drawsText)
            CTable::DrawCell(cell, rect);
    }
    struct Drawn {
        Point cell;
        Rect rect;
    };
    std::vector<Drawn> drawn;
    // Off by default, so tests that sample pixels for grid lines or the selection meet no text.
    bool drawsText = false;
};

// Gives each test a drawn table of five rows and three columns at (10, 10) in the window, with a
// recorder listening to it.
class TableTest : public TableFixture {
protected:
    void SetUp() override
    {
        TableFixture::SetUp();
        _TCLForceReferenceCTable();
        _TCLForceReferenceCRunArray();
        table = new RecordingTable(window, window, 200, 150, kLeft, kTop, sizFIXEDLEFT, sizFIXEDTOP);
        // Must come before the rows and columns are added: in an empty table they have no
        // neighbour to take a size from and use the defaults.
        table->SetDefaults(kColWidth, kRowHeight);
        table->AddCol(3, -1);
        table->AddRow(5, -1);
        // Joined after the table is filled, so the counts in the tests start at 0.
        recorder.DependUpon(table);
        Redraw();
    }
    void TearDown() override
    {
        // Done while the table still exists; the base TearDown takes down the application and the
        // window around it.
        recorder.CancelDependency(table);
        TableFixture::TearDown();
    }

    // The window point inside cell (row, col), dh and dv from its top-left.
    static Point CellPoint(short row, short col, short dh = 5, short dv = 5)
    {
        // A Point holds v before h, so the row comes first: cell (2, 1) gives v 10 + 40 + 5 = 55
        // and h 10 + 50 + 5 = 65. Nothing is checked against the table's size, and row 5 serves as
        // a point below the last row.
        return Point { short(kTop + row * kRowHeight + dv), short(kLeft + col * kColWidth + dh) };
    }
    void ClickCell(short row, short col, UInt16 modifiers = 0)
    {
        Point p = CellPoint(row, col);
        Click(p.h, p.v, modifiers);
    }
    // The selected cells as "r,c" texts, row by row.
    std::vector<std::string> Selected() const
    {
        // Asks about each cell through IsSelected, so the order is fixed by these loops and not by
        // the order of selection.
        std::vector<std::string> cells;
        for (short r = 0; r < table->GetRowCount(); ++r) {
            for (short c = 0; c < table->GetColCount(); ++c) {
                if (table->IsSelected(Point { r, c }))
                    cells.push_back(std::to_string(r) + "," + std::to_string(c));
            }
        }
        return cells;
    }

    RecordingTable* table = nullptr;
    ChangeRecorder recorder;
};

using Cells = std::vector<std::string>;

TEST_F(TableTest, CellsLieSideBySideFromTheCellOriginAndTheBoundsCoverThemExactly)
{
    LongRect r;
    table->GetCellRect(Point { 2, 1 }, &r);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.bottom, 60);
    EXPECT_EQ(r.right, 100);
    // Row 5 is one past the last. A cell outside the table gives an empty rectangle, and a size
    // outside it gives -1.
    table->GetCellRect(Point { 5, 0 }, &r);
    EXPECT_TRUE(r.top == 0 && r.left == 0 && r.bottom == 0 && r.right == 0);
    EXPECT_EQ(table->GetRowHeight(5), -1);
    EXPECT_EQ(table->GetColWidth(-1), -1);

    table->SetRowHeight(1, 35);
    // Row 0 is 20 high and row 1 now 35.
    EXPECT_EQ(table->GetRowStart(2), 55);
    LongRect bounds;
    table->GetBounds(&bounds);
    EXPECT_EQ(bounds.bottom, 5 * kRowHeight + 15);
    EXPECT_EQ(bounds.right, 3 * kColWidth);

    struct Case {
        long v, h;
        short row, col;
    };
    // A cell owns its top and left edge but not its bottom and right one: with row 1 from 20 to
    // 55, v 54 is still in row 1 and 55 is in row 2. The table ends at 115 and 150, and from there
    // on the answer is -1.
    const Case cases[] = { { 0, 0, 0, 0 }, { 19, 49, 0, 0 }, { 20, 50, 1, 1 }, { 54, 149, 1, 2 }, { 55, 0, 2, 0 },
        { 114, 0, 4, 0 }, { 115, 150, -1, -1 }, { -1, -1, -1, -1 } };
    for (const Case& c : cases) {
        EXPECT_EQ(table->FindRow(c.v), c.row) << c.v;
        EXPECT_EQ(table->FindCol(c.h), c.col) << c.h;
    }
}

TEST_F(TableTest, RowsAreAddedWithTheirNeighboursHeightAndDeletedWithinTheTable)
{
    auto heights = [this] {
        std::vector<short> h;
        for (short r = 0; r < table->GetRowCount(); ++r)
            h.push_back(table->GetRowHeight(r));
        return h;
    };
    // Asks for ten rows from row 2 on, but only three are there; the count is cut to those.
    table->DeleteRow(10, 2);
    EXPECT_EQ(table->GetRowCount(), 2);
    table->DeleteRow(5, 0);
    EXPECT_EQ(table->GetRowCount(), 0);

    // The table is empty now, so the rows added next take the default height of 17.
    table->SetDefaults(0, 17);
    table->AddRow(3, -1);
    EXPECT_EQ(heights(), (std::vector<short> { 17, 17, 17 }));
    table->SetRowHeight(0, 30);
    // The second argument is the row to insert after, and the new row copies that row's height: 30
    // from row 0.
    table->AddRow(1, 0);
    EXPECT_EQ(heights(), (std::vector<short> { 30, 30, 17, 17 }));
    table->SetRowHeight(3, 9);
    // A position past the end appends, with the height of the last row.
    table->AddRow(1, 1000);
    EXPECT_EQ(heights(), (std::vector<short> { 30, 30, 17, 9, 9 }));
    table->SetRowHeight(0, 11);
    // A negative position inserts before the first row, with the height that row has now, 11.
    table->AddRow(1, -5);
    EXPECT_EQ(heights(), (std::vector<short> { 11, 11, 30, 17, 9, 9 }));
    table->AddRow(0, 0);
    EXPECT_EQ(table->GetRowCount(), 6);
}

TEST_F(TableTest, CellsWalkRowByRowAndDefaultTextNamesTheCell)
{
    Str255 text;
    // The default text is made from the numbers alone: there is no column 5 in this table.
    table->GetCellText(Point { 2, 5 }, 40, text);
    // A Str255 keeps its length in the first byte and its characters after it.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "2,5");

    Point cell { 0, 2 };
    // With both directions allowed, the end of a row leads to the start of the next.
    EXPECT_TRUE(table->NextCell(true, true, &cell));
    EXPECT_TRUE(cell.v == 1 && cell.h == 0);
    cell = Point { 0, 2 };
    // Without leave to change rows, the search ends with the row.
    EXPECT_FALSE(table->NextCell(true, false, &cell));
    cell = Point { 4, 1 };
    // Moving down only does not go on to the top of the next column.
    EXPECT_FALSE(table->NextCell(false, true, &cell));

    table->SelectCell(Point { 3, 1 }, false, false);
    cell = Point { 0, 0 };
    EXPECT_TRUE(table->GetSelect(true, &cell));
    EXPECT_TRUE(cell.v == 3 && cell.h == 1);
    // The search starts after the cell passed in, so handing back the last find goes on to the
    // next and ends here.
    EXPECT_FALSE(table->GetSelect(true, &cell));
}

TEST_F(TableTest, ClicksSelectReplaceExtendAndToggleCells)
{
    ClickCell(1, 1);
    EXPECT_EQ(Selected(), (Cells { "1,1" }));
    EXPECT_EQ(gGopher, table);
    ClickCell(2, 0);
    EXPECT_EQ(Selected(), (Cells { "2,0" }));
    // Shift spans a rectangle from the anchor: the selection's top-left for a click below and right of it.
    ClickCell(3, 2, shiftKey);
    EXPECT_EQ(Selected(), (Cells { "2,0", "2,1", "2,2", "3,0", "3,1", "3,2" }));
    // Above-left of the top-left the anchor is the bottom-right cell.
    ClickCell(1, 0, shiftKey);
    // The selection ran from (2,0) to (3,2), so the anchor is (3,2) and the rectangle now reaches
    // from (1,0) to there.
    EXPECT_EQ(Selected(), (Cells { "1,0", "1,1", "1,2", "2,0", "2,1", "2,2", "3,0", "3,1", "3,2" }));
    // Command toggles one cell and keeps the others.
    ClickCell(2, 1, cmdKey);
    EXPECT_FALSE(table->IsSelected(Point { 2, 1 }));
    EXPECT_EQ(Selected().size(), 8u);
    ClickCell(4, 2, cmdKey);
    EXPECT_TRUE(table->IsSelected(Point { 4, 2 }));
    EXPECT_EQ(Selected().size(), 9u);
    // Below the last row everything is deselected.
    Point below = CellPoint(5, 0, 5, 5);
    Click(below.h, below.v);
    EXPECT_TRUE(Selected().empty());
    // Seven clicks came before, and each changed the selection.
    EXPECT_GE(recorder.Count(kTableSelectionChanged), 7);
}

TEST_F(TableTest, DragsSelectTheCellUnderTheMouseOrARectangleWithShift)
{
    // Without a modifier the selection follows the mouse, and the cells passed on the way are
    // released again.
    Drag({ CellPoint(0, 0), CellPoint(1, 1), CellPoint(3, 1) });
    EXPECT_EQ(Selected(), (Cells { "3,1" }));

    // Shift would otherwise extend from the cell left selected by the first drag.
    table->DeselectAll(false);
    Drag({ CellPoint(1, 0), CellPoint(2, 1), CellPoint(2, 2) }, shiftKey);
    EXPECT_EQ(Selected(), (Cells { "1,0", "1,1", "1,2", "2,0", "2,1", "2,2" }));

    // With this flag a plain drag acts as one with Shift did, but the earlier selection is
    // replaced. The drag goes up and left, so the rectangle has to be put in order.
    table->SetSelectionFlags(CTable::kAlwaysExtendRect);
    Drag({ CellPoint(4, 2), CellPoint(3, 1) });
    EXPECT_EQ(Selected(), (Cells { "3,1", "3,2", "4,1", "4,2" }));

    // Always extend: each cell passed over joins the selection.
    table->SetSelectionFlags(CTable::kAlwaysExtend);
    Drag({ CellPoint(0, 0), CellPoint(0, 1) });
    // The four cells of the previous drag stay, because nothing in this mode takes cells away.
    EXPECT_EQ(Selected(), (Cells { "0,0", "0,1", "3,1", "3,2", "4,1", "4,2" }));
    // ... unless the first click replaces.
    table->SetSelectionFlags(CTable::kAlwaysExtend | CTable::kFirstClickReplaces);
    Drag({ CellPoint(4, 0), CellPoint(3, 0) });
    // The press on (4,0) clears the rest, and the cells after it are added as before.
    EXPECT_EQ(Selected(), (Cells { "3,0", "4,0" }));
}

TEST_F(TableTest, SingleCellTablesNeverExtend)
{
    table->SetSelectionFlags(CTable::kSingleCellOnly);
    ClickCell(1, 1);
    // Command would add a cell in other tables; here it selects as a plain click does.
    ClickCell(2, 2, cmdKey);
    EXPECT_EQ(Selected(), (Cells { "2,2" }));
    Drag({ CellPoint(0, 0), CellPoint(3, 2) }, shiftKey);
    EXPECT_EQ(Selected(), (Cells { "3,2" }));
}

TEST_F(TableTest, ADoubleClickSendsTheCommandAndATripleClickSelectsAgain)
{
    Point p = CellPoint(2, 1);
    // Forgetting the last view hit makes the click count start afresh, so the clicks of one part
    // do not add to those of the next.
    gLastViewHit = nullptr;
    toolbox::PostDoubleClick(Global(p.h, p.v));
    Pump();
    // No command has been set yet, so the double click selects the cell and sends nothing.
    EXPECT_TRUE(director->commands.empty());
    EXPECT_EQ(Selected(), (Cells { "2,1" }));

    table->SetDblClickCmd(1234);
    gLastViewHit = nullptr;
    toolbox::PostDoubleClick(Global(p.h, p.v));
    Pump();
    EXPECT_EQ(director->commands, (std::vector<long> { 1234 }));
    // A third click at once counts 3 and tracks as a single click does.
    table->DeselectAll(false);
    // Posted directly and not through Click, which would clear the last view hit and start the
    // count again at 1.
    toolbox::PostClick(Global(p.h, p.v));
    Pump();
    EXPECT_EQ(gClicks, 3);
    EXPECT_EQ(Selected(), (Cells { "2,1" }));
    EXPECT_EQ(director->commands.size(), 1u);
}

TEST_F(TableTest, ArrowKeysMoveAOneCellSelection)
{
    // Keys go to the gopher, so the table has to become it before any are posted.
    table->BecomeGopher(true);
    struct Step {
        UInt16 key;
        Cells after;
    };
    // The first arrow finds no selection and picks the top-left cell. After that the selection
    // moves one cell at a time, and at an edge it stays where it is.
    const Step steps[] = { { 0x7D, { "0,0" } }, { 0x7D, { "1,0" } }, { 0x7C, { "1,1" } }, { 0x7E, { "0,1" } },
        { 0x7E, { "0,1" } }, { 0x7B, { "0,0" } }, { 0x7B, { "0,0" } } };
    for (const Step& step : steps) {
        Key(step.key);
        EXPECT_EQ(Selected(), step.after) << step.key;
    }
    // Top, left, bottom, right, with the last two exclusive: row 0, columns 0 and 1.
    Rect two { 0, 0, 1, 2 };
    table->SelectRect(&two, false, true);
    Key(0x7D);
    // With more than one cell selected there is no single place to move from, and the arrow
    // changes nothing.
    EXPECT_EQ(Selected(), (Cells { "0,0", "0,1" }));
    table->SelectCell(Point { 4, 2 }, false, true);
    Key(0x7D);
    Key(0x7C);
    EXPECT_EQ(Selected(), (Cells { "4,2" }));
}

// Seeded random clicks (plain, Shift, Command, both), clicks below the table and arrow keys under every kind of
// selection flags, played on the table and on a set-of-cells model of the selection rules in Python: after each
// step the selected cells and the number of 'TAB0' broadcasts agree.
TEST_F(TableTest, RandomClicksAndArrowsSelectAsTheSetModelDoes)
{
    // The arguments are the table's 5 rows and 3 columns, 24 runs of 40 steps, and the seed. The
    // fixed seed makes a failure repeatable.
    std::string script = quorvex_test::CommandOutput(
        "python3 '" + quorvex_test::TestDataPath("table_selection_model.py") + "' 5 3 24 40 20261216");
    ASSERT_FALSE(script.empty());
    const std::map<std::string, UInt16> modifiers { { "none", 0 }, { "shift", shiftKey }, { "cmd", cmdKey },
        { "shiftcmd", UInt16(shiftKey | cmdKey) } };
    const std::map<std::string, UInt16> arrows { { "left", 0x7B }, { "right", 0x7C }, { "down", 0x7D },
        { "up", 0x7E } };
    auto selectedText = [this] {
        std::string text;
        for (const std::string& cell : Selected())
            text += (text.empty() ? "" : " ") + cell;
        // An empty selection is written as a dash, as the script does, so that the field between
        // the bars is not blank.
        return text.empty() ? std::string("-") : text;
    };
    std::istringstream lines(script);
    std::string line;
    int steps = 0;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string action;
        words >> action;
        // A reset starts a new run with other flags and an empty selection. It has no expected
        // result and is not counted as a step.
        if (action == "reset") {
            long flags;
            words >> flags;
            table->SetSelectionFlags(flags);
            table->DeselectAll(false);
            table->BecomeGopher(true);
            continue;
        }
        // Broadcasts are compared as a difference, because the recorder counts on through the
        // whole test.
        long before = recorder.Count(kTableSelectionChanged);
        if (action == "click") {
            short row, col;
            std::string mods;
            words >> row >> col >> mods;
            ClickCell(row, col, modifiers.at(mods));
        } else if (action == "outside") {
            Point below = CellPoint(5, 0);
            Click(below.h, below.v);
        } else {
            std::string name;
            words >> name;
            Key(arrows.at(name));
        }
        // A line reads like "click 1 2 shift | 1,1 1,2 | 1". Skipping the first bar and its space
        // leaves "1,1 1,2 | 1", whose part before " |" is the cells and whose part after the bar
        // is the number of broadcasts.
        std::string expected = line.substr(line.find('|') + 2);
        std::string cells = expected.substr(0, expected.find(" |"));
        long broadcasts = std::stol(expected.substr(expected.find('|') + 1));
        // Stops at the first difference: later steps build on this selection and would fail as
        // well.
        ASSERT_EQ(selectedText(), cells) << "after " << line << " with flags " << table->GetSelectionFlags();
        ASSERT_EQ(recorder.Count(kTableSelectionChanged) - before, broadcasts) << line;
        ++steps;
    }
    // Catches a script that broke off early, which the loop alone would accept.
    EXPECT_EQ(steps, 24 * 40);
}

TEST_F(TableTest, SelectionChangesBroadcastOnlyWhenTheyTouchTheTable)
{
    // Rows and columns 10 and 11, none of which the table has.
    Rect outside { 10, 10, 12, 12 };
    table->SelectRect(&outside, false, true);
    EXPECT_EQ(recorder.Count(kTableSelectionChanged), 0);
    Rect inside { 0, 0, 2, 2 };
    table->DeselectRect(&inside, true);
    // The rectangle lies in the table, and that is enough for a broadcast: none of its cells was
    // selected.
    EXPECT_EQ(recorder.Count(kTableSelectionChanged), 1);
    table->DeselectAll(true);
    // With nothing selected, deselecting all stays silent.
    EXPECT_EQ(recorder.Count(kTableSelectionChanged), 1);
    table->DoCommand(CTable::kSelectAllCommand);
    EXPECT_EQ(Selected().size(), 15u);
    // One broadcast for all fifteen cells together.
    EXPECT_EQ(recorder.Count(kTableSelectionChanged), 2);
}

TEST_F(TableTest, AnUpdateDrawsEachCellOnceWithItsTextAndTheSelectionHilited)
{
    // SetUp has already drawn the table once, and those calls must not count here.
    table->drawn.clear();
    table->drawsText = true;
    table->Refresh();
    Redraw();
    // Stops the test before index 7 is used below.
    ASSERT_EQ(table->drawn.size(), 15u);
    // Cells are drawn row by row, so (2, 1) is number 2 * 3 + 1 = 7.
    const auto& cell21 = table->drawn[2 * 3 + 1];
    EXPECT_TRUE(cell21.cell.v == 2 && cell21.cell.h == 1);
    // The rectangle is in the table's own coordinates, without its place in the window.
    EXPECT_EQ(cell21.rect.top, 40);
    EXPECT_EQ(cell21.rect.left, 50);
    EXPECT_EQ(cell21.rect.right - cell21.rect.left, kColWidth);

    // The text is drawn near the cell's top-left; the rest of the cell keeps the background.
    UInt32 blank = Pixel(kLeft + 45, kTop + 17);
    bool inked = false;
    for (short h = kLeft + 3; h < kLeft + 25; ++h) {
        for (short v = kTop + 1; v < kTop + 16; ++v)
            inked = inked || Pixel(h, v) != blank;
    }
    EXPECT_TRUE(inked);

    // A selected cell shows inverted; deselecting it brings the background back at once.
    UInt32 plain = Pixel(kLeft + kColWidth + 45, kTop + kRowHeight + 17);
    // The last argument asks for the change to be shown at once, so the pixel can be read without
    // an update.
    table->SelectCell(Point { 1, 1 }, false, true);
    EXPECT_NE(Pixel(kLeft + kColWidth + 45, kTop + kRowHeight + 17), plain);
    table->Refresh();
    Redraw();
    // A full redraw paints the cell anew and must invert it again; inverting without repainting
    // would have turned it back to plain.
    EXPECT_NE(Pixel(kLeft + kColWidth + 45, kTop + kRowHeight + 17), plain);
    table->DeselectCell(Point { 1, 1 }, true);
    EXPECT_EQ(Pixel(kLeft + kColWidth + 45, kTop + kRowHeight + 17), plain);
}

TEST_F(TableTest, GridLinesLeaveOutTheOuterLeftTopAndRightEdgesButNotTheBottom)
{
    Pattern black;
    GetQDGlobalsBlack(&black);
    table->SetRowBorders(1, patCopy, &black);
    table->SetColBorders(1, patCopy, &black);
    table->Refresh();
    Redraw();
    // Takes the colour from the line between columns 0 and 1; the other points are compared with
    // it and not with a fixed black.
    const UInt32 ink = Pixel(kLeft + kColWidth, kTop + 15);
    UInt32 ground = Pixel(kLeft + 45, kTop + 17);
    // If line and background looked alike, none of the checks below would mean anything.
    ASSERT_NE(ink, ground);
    EXPECT_EQ(Pixel(kLeft + 2 * kColWidth, kTop + 15), ink);
    // A line occupies the first pixel of the cell after it, here the top of row 1.
    EXPECT_EQ(Pixel(kLeft + 45, kTop + kRowHeight), ink);
    EXPECT_EQ(Pixel(kLeft + 45, kTop + 5 * kRowHeight), ink); // under the last row
    EXPECT_NE(Pixel(kLeft, kTop + 15), ink); // outer left
    EXPECT_NE(Pixel(kLeft + 45, kTop), ink); // outer top
    EXPECT_NE(Pixel(kLeft + 3 * kColWidth, kTop + 15), ink); // right of the last column
}

// Notes the page breaks a pane sets.
class BreakRecorder : public CPrinter {
public:
    // Paginate resets the printer first, so one recorder serves several runs and holds the breaks
    // of the latest.
    void ResetPagination() override { horizontal.clear(), vertical.clear(); }
    void SetHorizPageBreak(short, long position) override { horizontal.push_back(position); }
    void SetVertPageBreak(short, long position) override { vertical.push_back(position); }
    std::vector<long> horizontal, vertical;
};

TEST_F(TableTest, PagesBreakAtCellEdgesAndCutACellLargerThanAPage)
{
    BreakRecorder printer;
    table->SetColWidth(1, 300);
    table->Paginate(&printer, 120, 50);
    // Column 1 (50 to 350) is wider than a page: it starts a page and is cut at each page's edge.
    EXPECT_EQ(printer.horizontal, (std::vector<long> { 50, 170, 290, 400 }));
    // Two rows of 20 fit a page of 50, the third does not. The end of the table counts as a break
    // as well.
    EXPECT_EQ(printer.vertical, (std::vector<long> { 40, 80, 100 }));

    table->SetRowHeight(0, 130);
    table->Paginate(&printer, 500, 50);
    EXPECT_EQ(printer.horizontal, (std::vector<long> { 400 }));
    // Row 0 is cut at 50 and 100. Its last 30 and row 1 fill the page to 150, rows 2 and 3 reach
    // 190, and row 4 ends at 210.
    EXPECT_EQ(printer.vertical, (std::vector<long> { 50, 100, 150, 190, 210 }));
    table->DeleteRow(5, 0);
    table->Paginate(&printer, 500, 50);
    // Without rows there are no pages, although the columns are still there.
    EXPECT_TRUE(printer.horizontal.empty() && printer.vertical.empty());
}

TEST_F(TableTest, ATableStreamsBackIdentically)
{
    // A plain CTable, the class that ReadBack is asked to make.
    auto* plain = new CTable(window, window, 120, 80, 230, 10, sizELASTIC, sizFIXEDTOP);
    plain->AddCol(2, -1);
    plain->AddRow(5, -1);
    Pattern grey;
    GetQDGlobalsGray(&grey);
    plain->SetRowBorders(2, patOr, &grey);
    plain->SetRowHeight(3, 33);
    plain->SetColWidth(0, 70);
    plain->SetSelectionFlags(CTable::kAlwaysExtend);
    plain->SetDblClickCmd(77);
    plain->SetDrawActiveBorder(true);
    plain->SetDrawOrder(kDrawByColumns);
    // Selected on purpose: the selection is not written, and the table read back must have none.
    plain->SelectCell(Point { 1, 1 }, false, false);
    std::string written = StreamBytes(plain);

    std::unique_ptr<CTable> read(ReadBack<CTable>(written, window, window));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetRowCount(), 5);
    EXPECT_EQ(read->GetColCount(), 2);
    EXPECT_EQ(read->GetRowHeight(3), 33);
    EXPECT_EQ(read->GetColWidth(0), 70);
    EXPECT_EQ(read->GetDblClickCmd(), 77);
    EXPECT_EQ(read->GetDrawOrder(), kDrawByColumns);
    EXPECT_TRUE(read->GetDrawActiveBorder());
    EXPECT_TRUE(EmptyRgn(read->GetSelection()));
    // Writing the copy again also covers the fields that were not compared above, such as the
    // borders.
    EXPECT_EQ(StreamBytes(read.get()), written);
}

} // namespace

namespace {

TEST_F(TableTest, TheFocusBorderStandsInForTheScrollPanesBorderWhileTheTableIsTheGopher)
{
    auto* scrollPane
        = new CScrollPane(window, window, 150, 120, 230, 10, sizFIXEDLEFT, sizFIXEDTOP, false, true, false);
    auto* own = new CPaneBorder(CPaneBorder::kFramed);
    scrollPane->SetBorder(own);
    auto* focused = new CTable(scrollPane, scrollPane, 130, 120, 0, 0, sizFIXEDLEFT, sizFIXEDTOP);
    scrollPane->InstallPanorama(focused);
    focused->SetDefaults(40, 16);
    short hStep, vStep;
    scrollPane->GetSteps(&hStep, &vStep);
    // The scroll steps follow the cell size of the installed table, which is why the defaults are
    // set after InstallPanorama.
    EXPECT_TRUE(hStep == 40 && vStep == 16);
    focused->AddCol(2, -1);
    focused->AddRow(3, -1);
    focused->SetDrawActiveBorder(true);

    // The scroll pane starts at (230, 10), so this hits the focused table's first cell and makes
    // it the gopher.
    Click(240, 15);
    ASSERT_EQ(gGopher, focused);
    auto* ring = dynamic_cast<CTableBorder*>(scrollPane->GetBorder());
    ASSERT_NE(ring, nullptr);
    // The ring takes over the flags of the border it replaces, so the pane keeps its frame.
    EXPECT_EQ(ring->GetBorderFlags(), CPaneBorder::kFramed);
    short penH, penV;
    ring->GetPenSize(&penH, &penV);
    EXPECT_TRUE(penH == 2 && penV == 2);
    Click(240, 25);
    // A click while the table is already the gopher keeps the same border object and does not wrap
    // a second one around it.
    EXPECT_EQ(scrollPane->GetBorder(), ring);

    ClickCell(0, 0);
    EXPECT_EQ(gGopher, table);
    // The pane gets back the very object it had, so that border has to stay alive while the ring
    // is shown.
    EXPECT_EQ(scrollPane->GetBorder(), own);
}

} // namespace

namespace {

TEST_F(TableTest, ATemplateGivesTheTableItsRowsColumnsFlagsAndBorders)
{
    // Built empty and then filled by IViewTemp, the second way to set up a table beside the full
    // constructor.
    auto* fromTemplate = new CTable();
    fromTemplate->IViewTemp(window, window, TableTemplate(0).data());
    EXPECT_EQ(fromTemplate->GetRowCount(), 4);
    EXPECT_EQ(fromTemplate->GetRowHeight(3), 18);
    EXPECT_EQ(fromTemplate->GetColCount(), 2);
    EXPECT_EQ(fromTemplate->GetColWidth(1), 70);
    EXPECT_EQ(fromTemplate->GetSelectionFlags(), CTable::kSingleCellOnly);
    EXPECT_EQ(fromTemplate->GetDblClickCmd(), 300);
    EXPECT_TRUE(fromTemplate->GetDrawActiveBorder());
    LongRect bounds;
    fromTemplate->GetBounds(&bounds);
    // 4 rows of 18 and 2 columns of 70.
    EXPECT_TRUE(bounds.bottom == 72 && bounds.right == 140);

    // A border pattern that is not there fails with the Resource Manager's answer.
    auto* broken = new CTable();
    try {
        // The template is a temporary vector. It lives until the end of this statement, which is
        // long enough for the call.
        broken->IViewTemp(window, window, TableTemplate(9999).data());
        ADD_FAILURE() << "a missing pattern was accepted";
    } catch (const CException& e) {
        EXPECT_EQ(e.error, resNotFound);
    }
    // The failure came from IViewTemp after construction had finished, so the object still exists
    // and has to be deleted here.
    delete broken;
}

} // namespace
