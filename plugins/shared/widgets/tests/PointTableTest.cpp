// The point table of the density calibration editor on the headless desktop: its one empty point, typing into the
// field that moves from cell to cell, Return and Tab, adding and removing points, what it broadcasts and how it
// draws its cells.

#include "shared/widgets/CDoublePointTable.h"
#include "shared/widgets/CNANValidatedText.h"

#include "controls/tests/TableFixture.h"
#include "foundation/Failure.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using quorvex_test::FailureOf;
using tabletest::ChangeRecorder;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr UInt16 kTabKey = 0x30;
constexpr UInt16 kReturnKey = 0x24;
constexpr short kLeft = 230; // the template's place and size
constexpr short kTop = 150;
constexpr short kRowHeight = 18;
constexpr short kColWidth = 70;

// Each test starts with a table of one row built from the template, and a recorder that collects
// the reasons the table broadcasts. The recorder is attached only after the table is initialised,
// and detached before the base fixture is taken down.
class PointTableTest : public tabletest::TableFixture {
protected:
    void SetUp() override
    {
        TableFixture::SetUp();
        std::vector<char> bytes = tabletest::TableTemplate(0);
        bytes[39] = 1; // one row
        table = new CDoublePointTable();
        table->IViewTemp(window, director, bytes.data());
        recorder.DependUpon(table);
        Redraw();
    }
    void TearDown() override
    {
        recorder.CancelDependency(table);
        TableFixture::TearDown();
    }

    // Types text into the current cell, as a user at the keyboard.
    void Type(const char* text)
    {
        // Posted keys go to the gopher, so the edit field must hold that place before the text is
        // posted; Pump() then has the events handled.
        table->GetEditField()->BecomeGopher(true);
        ASSERT_TRUE(toolbox::PostText(text));
        Pump();
    }
    void Fill(const CDoublePointList& points) { table->CopyList(&points); }
    // A Point holds v before h, so the row comes first here and in the cells written out below.
    void At(short row, short col) { table->SelectCell(Point { row, col }, false, true); }
    // NaN stands for a missing coordinate and is not equal to itself, so two missing ones need
    // their own test.
    static bool Same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }
    void ExpectPoints(const CDoublePointList& expected)
    {
        const CDoublePointList& points = table->GetPointList();
        // The sizes must match before the loop indexes both lists by the same number; a mismatch
        // ends this helper.
        ASSERT_EQ(points.size(), expected.size());
        for (size_t n = 0; n < points.size(); ++n) {
            EXPECT_TRUE(Same(points[n].x, expected[n].x)) << n << ": " << points[n].x;
            EXPECT_TRUE(Same(points[n].y, expected[n].y)) << n << ": " << points[n].y;
        }
        EXPECT_EQ(table->GetRowCount(), short(expected.size()));
    }

    CDoublePointTable* table = nullptr;
    ChangeRecorder recorder;
};

TEST_F(PointTableTest, ANewTableHasOneEmptyRowAndReturnAddsNone)
{
    ExpectPoints({ { kNaN, kNaN } });
    EXPECT_EQ(table->GetColCount(), 2);
    // The only point still lacks its coordinates, and that blocks a new one. Return therefore
    // moves to the next row, which in a table of one row is the same row again.
    EXPECT_FALSE(table->IsOKToAddPoint());
    table->GetEditField()->BecomeGopher(true);
    Key(kReturnKey);
    ExpectPoints({ { kNaN, kNaN } });
    EXPECT_EQ(table->GetCurrentCell().v, 0);
    EXPECT_EQ(table->GetCurrentCell().h, 0);
}

TEST_F(PointTableTest, TypingFillsTheCurrentCellAndTellsWhenAPointMayBeAdded)
{
    Type("2.5");
    ExpectPoints({ { 2.5, kNaN } });
    EXPECT_EQ(recorder.Count('TbDC'), 2); // "2" and "2.5"; "2." is the same number
    // y is still missing after x has been typed, so the table must not yet say that a point may be
    // added.
    EXPECT_EQ(recorder.Count('EAdB'), 0);
    EXPECT_EQ(recorder.reasons.back(), 'DAdB');
    Key(kTabKey);
    EXPECT_EQ(table->GetCurrentCell().h, 1);
    recorder.reasons.clear();
    // The last missing coordinate: once from the value, once from the typing.
    CNANValidatedText* field = table->GetEditField();
    // The text is set directly and the field's change notice delivered by hand, so the order of
    // the table's own broadcasts can be checked without key events in between.
    field->SetTextPtr("4", 1);
    table->ProviderChanged(field, kValidatedTextChanged, nullptr);
    ExpectPoints({ { 2.5, 4 } });
    EXPECT_EQ(recorder.reasons, (std::vector<long> { 'EAdB', 'TbDC', 'EAdB' }));
    recorder.reasons.clear();
    // Setting the value the cell already has broadcasts nothing.
    table->SetCellValue(Point { 0, 1 }, 4);
    EXPECT_TRUE(recorder.reasons.empty());
}

TEST_F(PointTableTest, EmptyingAnEnteredCellStandsForNoValue)
{
    Fill({ { 1, 2 } });
    At(0, 1);
    CNANValidatedText* field = table->GetEditField();
    EXPECT_TRUE(field->Validate());
    field->SetTextPtr("", 0);
    EXPECT_TRUE(field->Validate());
    table->ProviderChanged(field, kValidatedTextChanged, nullptr);
    ExpectPoints({ { 1, kNaN } });
    EXPECT_EQ(recorder.reasons.back(), 'DAdB');
    recorder.reasons.clear();
    // An empty coordinate set empty again still tells of a change, and of a possible new point.
    table->SetCellValue(Point { 0, 1 }, kNaN);
    EXPECT_EQ(recorder.reasons, (std::vector<long> { 'EAdB', 'TbDC' }));
    field->SetTextPtr("3e12", 4);
    EXPECT_FALSE(field->Validate()); // beyond the field's range
}

TEST_F(PointTableTest, ReturnAndTabAddAPointAtTheEndOnlyWhenEveryPointIsComplete)
{
    Fill({ { 1, 10 }, { 2, 20 } });
    // The current cell is in the first of two rows, yet the new point goes to the end, not below
    // the current row: the field lands in row 2, column 0.
    At(0, 1);
    table->GetEditField()->BecomeGopher(true);
    recorder.reasons.clear();
    Key(kReturnKey);
    ExpectPoints({ { 1, 10 }, { 2, 20 }, { kNaN, kNaN } });
    EXPECT_EQ(table->GetCurrentCell().v, 2);
    EXPECT_EQ(table->GetCurrentCell().h, 0);
    // The new point is itself empty, so the last word on adding is again that it is not possible.
    EXPECT_EQ(recorder.reasons.back(), 'DAdB');
    EXPECT_EQ(recorder.Count('ERmB'), 1);
    // Incomplete now: Tab from the last cell wraps to the first, Return goes to the next row.
    Key(kTabKey);
    Key(kTabKey);
    EXPECT_EQ(table->GetCurrentCell().v, 0);
    EXPECT_EQ(table->GetCurrentCell().h, 0);
    // Shift-Tab runs the other way and wraps too, from the first cell to the last one, row 2 and
    // column 1.
    Key(kTabKey, shiftKey);
    EXPECT_EQ(table->GetCurrentCell().v, 2);
    EXPECT_EQ(table->GetCurrentCell().h, 1);
    At(1, 1);
    // Return keeps to rows: from row 1 it goes to row 2, and from there, the last row, back to row
    // 0.
    Key(kReturnKey);
    EXPECT_EQ(table->GetCurrentCell().v, 2);
    Key(kReturnKey);
    EXPECT_EQ(table->GetCurrentCell().v, 0);
    Fill({ { 1, 10 } });
    At(0, 1);
    // Tab in the last cell adds a point as Return does, now that the only point is complete.
    Key(kTabKey);
    ExpectPoints({ { 1, 10 }, { kNaN, kNaN } });
}

TEST_F(PointTableTest, RemovingPointsKeepsOnePointAndTheCurrentRowInsideTheTable)
{
    // Removing the only point leaves an empty one, so the table never drops to zero rows here.
    table->RemoveCurrentPoint();
    ExpectPoints({ { kNaN, kNaN } });

    // The last point removed while another is incomplete: the field stays on a point that exists.
    Fill({ { 1, kNaN }, { 2, 20 }, { 3, 30 } });
    // Row 2 is current and vanishes, so the current row has to move to 1. Typing 7 there replaces
    // the 2 of that point, which shows that the field writes to the row it stands on.
    At(2, 0);
    table->RemoveCurrentPoint();
    ExpectPoints({ { 1, kNaN }, { 2, 20 } });
    EXPECT_EQ(table->GetCurrentCell().v, 1);
    Type("7");
    ExpectPoints({ { 1, kNaN }, { 7, 20 } });

    // Removed from the y column: the point that takes its row keeps its own values.
    Fill({ { 1, 10 }, { 2, 20 } });
    // The field still belongs to the removed point's y, 10. That must not be written into the
    // point that moves up into row 0, neither on removal nor when another cell is selected.
    At(0, 1);
    recorder.reasons.clear();
    table->RemoveCurrentPoint();
    ExpectPoints({ { 2, 20 } });
    At(0, 0);
    ExpectPoints({ { 2, 20 } });
    EXPECT_EQ(recorder.Count('TbDC'), 1);
}

TEST_F(PointTableTest, CopyingAListSetsTheRowsAndAnEmptyListGivesOneEmptyPoint)
{
    Fill({ { 1, 2 }, { 3, 4 }, { 5, 6 } });
    At(2, 1);
    // The selected point goes by the current row, whichever column is current.
    EXPECT_EQ(table->GetSelectedPoint().x, 5);
    Fill({});
    ExpectPoints({ { kNaN, kNaN } });
    EXPECT_EQ(table->GetCurrentCell().v, 0);
    // Reading a cell outside the table gives NaN, but writing to one, or asking for a point that
    // does not exist, fails with an assertion.
    EXPECT_TRUE(std::isnan(table->GetCellValue(Point { 0, 5 })));
    EXPECT_TRUE(std::isnan(table->GetCellValue(Point { 4, 0 })));
    EXPECT_EQ(FailureOf([&] { table->SetCellValue(Point { 3, 0 }, 1); }), kAssertionFailure);
    EXPECT_EQ(FailureOf([&] { (void)table->GetNthPoint(1); }), kAssertionFailure);
}

TEST_F(PointTableTest, ClickingACellMovesTheFieldAndTellsTheOneBasedCell)
{
    Fill({ { 1, 2 }, { 3, 4 } });
    struct CellRecorder : CCollaborator {
        void ProviderChanged(CCollaborator*, long reason, void* info) override
        {
            // The info pointer is a cell only for this reason, so the reason is checked before the
            // cast, and the cell is copied during the call.
            if (reason == kCurrentCellChanged)
                cell = *static_cast<Point*>(info);
        }
        Point cell { 0, 0 };
    } cells;
    cells.DependUpon(table);
    // One column and one row in from the corner, plus a few pixels, is the cell at row 1, column 1
    // counted from 0. The broadcast counts from 1 and so carries 2, 2.
    Click(kLeft + kColWidth + 10, kTop + kRowHeight + 5);
    EXPECT_EQ(table->GetCurrentCell().v, 1);
    EXPECT_EQ(table->GetCurrentCell().h, 1);
    EXPECT_EQ(cells.cell.v, 2);
    EXPECT_EQ(cells.cell.h, 2);
    EXPECT_EQ(gGopher, table->GetEditField());
    LongRect field;
    table->GetEditField()->GetFrame(&field);
    table->GetEditField()->FrameToEnclR(&field);
    // In its enclosure's coordinates the field starts one pixel beyond the cell's corner: column 1
    // begins at 70, the field at 71.
    EXPECT_EQ(field.left, kColWidth + 1);
    EXPECT_EQ(field.top, kRowHeight + 1);
    // The recorder is a local object and has to be detached before it goes out of scope, while the
    // table is still there.
    cells.CancelDependency(table);
}

TEST_F(PointTableTest, CellsShowTheirValuesAndTheAreaBelowTheTableIsLightGrey)
{
    table->FitToEnclFrame(false, false);
    Fill({ { 1, 2 }, { 3, 4 } });
    At(0, 0);
    // The edit field is hidden so that the pixels checked come from the table's own drawing of its
    // cells.
    table->GetEditField()->Hide();
    table->Refresh();
    Redraw();
    // Ink is a pixel that is neither white nor the light grey of the empty area. The calls start 2
    // pixels inside a cell to keep clear of its edges.
    auto inked = [&](short h0, short v0, short width, short height) {
        for (short v = v0; v < v0 + height; ++v)
            for (short h = h0; h < h0 + width; ++h)
                if ((Pixel(h, v) & 0xFFFFFF) != 0xFFFFFF && (Pixel(h, v) & 0xFFFFFF) != 0xEEEEEE)
                    return true;
        return false;
    };
    EXPECT_TRUE(inked(kLeft + kColWidth + 2, kTop + 2, 20, kRowHeight - 4)); // "2"
    EXPECT_TRUE(inked(kLeft + 2, kTop + kRowHeight + 2, 20, kRowHeight - 4)); // "3"
    // This point is 64 pixels down, while two rows of 18 end at 36, so it lies below the table.
    EXPECT_EQ(Pixel(kLeft + 30, kTop + 3 * kRowHeight + 10) & 0xFFFFFF, 0xEEEEEEu);
}

} // namespace
