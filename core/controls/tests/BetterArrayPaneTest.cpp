// The array pane with column sizing on the headless desktop: column edges dragged with the mouse, hidden
// columns, the active and inactive selection looks, keys, commands, double-clicks and streams.

#include "TableFixture.h"

#include "controls/CBetterArrayPane.h"
#include "controls/CDragColumnTask.h"
#include "controls/CTableBorder.h"
#include "foundation/CArray.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Regions.h"
#include "views/CRunArray.h"
#include "views/CScrollPane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tabletest;

namespace {

constexpr short kLeft = 20;
constexpr short kTop = 20;
constexpr short kColWidth = 60;
constexpr short kRowHeight = 24;

// Cells draw nothing, so that the looks of the selection are all there is to see.
class BlankPane : public CBetterArrayPane {
public:
    using CBetterArrayPane::CBetterArrayPane;
    void DrawCell(Point, const Rect*) override { }
};

// Sets up a pane at (20, 20) in the window with three columns of 60 and four rows of 24, so the
// column edges lie at 60, 120 and 180 in the pane. The helpers turn cells and edges into window
// points, and the recorder counts the pane's broadcasts.
class BetterArrayPaneTest : public TableFixture {
protected:
    void SetUp() override
    {
        TableFixture::SetUp();
        pane = new BlankPane(window, window, 300, 200, kLeft, kTop, sizFIXEDLEFT, sizFIXEDTOP);
        pane->SetDefaults(kColWidth, kRowHeight);
        // The pane already has column 0 when the defaults are set, so its width is given by hand;
        // the two columns added next take the default.
        pane->SetColWidth(0, kColWidth);
        pane->AddCol(2, 0);
        pane->AddRow(4, -1);
        recorder.DependUpon(pane);
        Redraw();
    }
    void TearDown() override
    {
        // The recorder is a member of the fixture and outlives TearDown, so it lets go of the pane
        // before the window is taken down.
        recorder.CancelDependency(pane);
        TableFixture::TearDown();
    }

    // The window point dh right of the right edge of column col, in row 1.
    Point EdgePoint(short col, short dh) const
    {
        // For column 0 and dh 2 this gives 0 + 60 + 2 = 62 in the pane, or 82 in the window.
        long edge = pane->GetColStart(col) + pane->GetColWidth(col) + dh;
        return Point { short(kTop + kRowHeight + 5), short(kLeft + edge) };
    }
    Point CellCentre(short row, short col) const
    {
        // Cells are named row first. Cell (1, 1) covers rows 24 to 48 and 60 to 120 across, so its
        // centre is 36 down and 90 across in the pane, or (56, 110) in the window.
        LongRect r;
        pane->GetCellRect(Point { row, col }, &r);
        return Point { short(kTop + (r.top + r.bottom) / 2), short(kLeft + (r.left + r.right) / 2) };
    }
    // A pixel 1 inside the bottom-right corner of a cell, where the outline look lies.
    Point CellEdge(short row, short col) const
    {
        LongRect r;
        pane->GetCellRect(Point { row, col }, &r);
        return Point { short(kTop + r.bottom - 1), short(kLeft + r.right - 10) };
    }
    UInt32 PixelAt(Point windowPt) const { return Pixel(windowPt.h, windowPt.v); }

    BlankPane* pane = nullptr;
    ChangeRecorder recorder;
};

TEST_F(BetterArrayPaneTest, DraggingAColumnEdgeSetsItsWidthBetweenTheMinimumAndTheMaximum)
{
    pane->SetColDragArea(3);
    pane->SetMaxColWidth(150);
    Point grab = EdgePoint(0, 2);
    // The grab at 82 moves to 112, which is 92 from the pane's left edge. The 2 pixels between the
    // edge and the grab are not taken off, hence 60 + 32.
    Drag({ grab, Point { short(grab.v + 10), short(grab.h + 30) } });
    // The width runs from the column's left edge to where the mouse is let go.
    EXPECT_EQ(pane->GetColWidth(0), kColWidth + 32);
    EXPECT_TRUE(EmptyRgn(pane->GetSelection()));

    grab = EdgePoint(0, -2);
    // Let go at 380, the drag asks for a width of 360 and is held at the maximum of 150.
    Drag({ grab, Point { grab.v, short(grab.h + 100) }, Point { grab.v, 380 } });
    EXPECT_EQ(pane->GetColWidth(0), 150);
    grab = EdgePoint(0, 0);
    // Let go left of the pane, the drag asks for a negative width and stops at the minimum of 20.
    // The neighbouring column moves but keeps its own width.
    Drag({ grab, Point { grab.v, 0 } });
    EXPECT_EQ(pane->GetColWidth(0), 20);
    EXPECT_EQ(pane->GetColWidth(1), kColWidth);

    // A drag that stays within 3 pixels of where it began changes nothing.
    grab = EdgePoint(1, 1);
    Drag({ grab, Point { short(grab.v + 3), short(grab.h + 3) } });
    EXPECT_EQ(pane->GetColWidth(1), kColWidth);
    EXPECT_TRUE(EmptyRgn(pane->GetSelection()));

    // Three pixels from the edge a click selects instead.
    grab = EdgePoint(1, 3);
    // The zone reaches less than 3 pixels from the edge, so a press exactly 3 away belongs to the
    // next column's cell.
    Drag({ grab, Point { grab.v, short(grab.h + 40) } });
    EXPECT_EQ(pane->GetColWidth(1), kColWidth);
    EXPECT_FALSE(EmptyRgn(pane->GetSelection()));

    // With no drag area no edge can be dragged.
    pane->SetColDragArea(0);
    grab = EdgePoint(2, 0);
    Drag({ grab, Point { grab.v, short(grab.h - 30) } });
    EXPECT_EQ(pane->GetColWidth(2), kColWidth);
}

TEST_F(BetterArrayPaneTest, DragZonesLieAroundTheRightEdgesOfVisibleColumns)
{
    pane->SetColDragArea(3);
    struct Case {
        SInt32 h;
        short col;
    };
    // With edges at 60, 120 and 180 and a reach below 3, the first zone is 58 to 62. So 57 and 63
    // miss by being 3 away, as does 183 at the last edge.
    const Case cases[]
        = { { 0, -1 }, { 57, -1 }, { 58, 0 }, { 62, 0 }, { 63, -1 }, { 119, 1 }, { 181, 2 }, { 183, -1 }, { 400, -1 } };
    for (const Case& c : cases) {
        LongPt p { 5, c.h };
        EXPECT_EQ(pane->PointOverColumnDragArea(&p), c.col) << c.h;
    }
    // Where two edges are within reach the later column wins: a column of width 2 after column 0.
    pane->SetColWidth(1, 2);
    LongPt between { 5, 61 };
    EXPECT_EQ(pane->PointOverColumnDragArea(&between), 1);
    pane->ShowHideCol(1, false);
    EXPECT_EQ(pane->PointOverColumnDragArea(&between), 0);
}

TEST_F(BetterArrayPaneTest, HiddenColumnsKeepTheirWidthsForWhenTheyAreShown)
{
    // Hiding sets the table's own width to 0 and keeps the old one as the true width, so column 2
    // moves up to start at 60.
    pane->ShowHideCol(1, false);
    EXPECT_FALSE(pane->IsColVisible(1));
    EXPECT_EQ(pane->GetColWidth(1), 0);
    EXPECT_EQ(pane->GetTrueColWidth(1), kColWidth);
    EXPECT_EQ(pane->GetColStart(2), kColWidth);
    // For a hidden column only the kept width changes; it takes up no room until it is shown.
    pane->SetTrueColWidth(1, 75);
    EXPECT_EQ(pane->GetColWidth(1), 0);
    // Hiding it a second time must not replace the kept 75 with the present width of 0.
    pane->ShowHideCol(1, false);
    EXPECT_EQ(pane->GetTrueColWidth(1), 75);

    // Columns added and deleted before it carry its hidden width along.
    pane->AddCol(1, -1);
    EXPECT_FALSE(pane->IsColVisible(2));
    EXPECT_EQ(pane->GetColWidth(0), kColWidth);
    pane->DeleteCol(1, 0);
    EXPECT_FALSE(pane->IsColVisible(1));
    pane->ShowHideCol(1, true);
    EXPECT_TRUE(pane->IsColVisible(1));
    EXPECT_EQ(pane->GetColWidth(1), 75);
    pane->ShowHideCol(1, true);
    EXPECT_EQ(pane->GetColWidth(1), 75);
    pane->SetTrueColWidth(1, 44);
    EXPECT_EQ(pane->GetColWidth(1), 44);

    // A column of width 0 that is hidden stays counted as visible.
    pane->SetColWidth(2, 0);
    pane->ShowHideCol(2, false);
    EXPECT_TRUE(pane->IsColVisible(2));
    // Indices past the last column or below 0 are ignored and add no column.
    pane->ShowHideCol(7, false);
    pane->ShowHideCol(-1, false);
    EXPECT_EQ(pane->GetColCount(), 3);
}

TEST_F(BetterArrayPaneTest, TheSelectionIsSolidWhileActiveAndAnOutlineWhileNot)
{
    // The colours are read before anything is selected, as the plain look that later pixels are
    // compared with.
    const UInt32 plainCentre = PixelAt(CellCentre(1, 1)), plainEdge = PixelAt(CellEdge(1, 1));
    pane->SelectCell(Point { 1, 1 }, false, true);
    EXPECT_NE(PixelAt(CellCentre(1, 1)), plainCentre);
    EXPECT_NE(PixelAt(CellEdge(1, 1)), plainEdge);
    EXPECT_EQ(PixelAt(CellCentre(2, 1)), plainCentre);

    pane->Deactivate();
    // The centre is plain again while the edge is not, which tells the outline from the solid
    // look.
    EXPECT_EQ(PixelAt(CellCentre(1, 1)), plainCentre);
    EXPECT_NE(PixelAt(CellEdge(1, 1)), plainEdge);
    // Drawn anew, the pane keeps the look it has.
    pane->Refresh();
    Redraw();
    EXPECT_EQ(PixelAt(CellCentre(1, 1)), plainCentre);
    EXPECT_NE(PixelAt(CellEdge(1, 1)), plainEdge);
    // The outline follows the selection as it grows.
    pane->SelectCell(Point { 2, 1 }, true, true);
    EXPECT_EQ(PixelAt(CellCentre(2, 1)), plainCentre);
    EXPECT_NE(PixelAt(CellEdge(2, 1)), plainEdge);

    // Activation turns the outline into the solid look at once, before any update.
    pane->Activate();
    EXPECT_NE(PixelAt(CellCentre(1, 1)), plainCentre);
    EXPECT_NE(PixelAt(CellCentre(2, 1)), plainCentre);
    Redraw();
    EXPECT_NE(PixelAt(CellCentre(2, 1)), plainCentre);
    pane->DoCommand(CBetterArrayPane::kDeselectAllCommand);
    EXPECT_EQ(PixelAt(CellCentre(1, 1)), plainCentre);
    EXPECT_EQ(PixelAt(CellEdge(2, 1)), plainEdge);
}

TEST_F(BetterArrayPaneTest, SelectionChangesBroadcastWhenTheyTouchTheTable)
{
    // Rows 20 to 29 lie beyond the last row, so selecting them touches no cell and is not
    // announced.
    Rect outside { 20, 0, 30, 3 };
    pane->SelectRect(&outside, false, true);
    EXPECT_EQ(recorder.Count(kTableSelectionChanged), 0);
    Rect inside { 0, 0, 2, 2 };
    // No cell in this block was selected, yet the call is announced: lying within the table is
    // enough.
    pane->DeselectRect(&inside, true);
    EXPECT_EQ(recorder.Count(kTableSelectionChanged), 1);
    pane->SelectAll(false);
    EXPECT_TRUE(pane->HasSelectedCells());
    EXPECT_EQ(recorder.Count(kTableSelectionChanged), 2);
    pane->DoCommand(CBetterArrayPane::kDeselectAllCommand);
    EXPECT_FALSE(pane->HasSelectedCells());
    EXPECT_EQ(recorder.Count(kTableSelectionChanged), 3);
}

TEST_F(BetterArrayPaneTest, UpAndDownMoveOnlyAOneRowSelection)
{
    // Keys go to the gopher, so the pane has to take that role before any key is sent.
    pane->BecomeGopher(true);
    auto selectedBox = [this] {
        Rect box;
        // The selection region is measured in cells, with rows as top and bottom and the bottom
        // exclusive, so a single row spans 1.
        GetRegionBounds(pane->GetSelection(), &box);
        return box;
    };
    // 0x7E is the Up key and 0x7D is Down. With nothing selected, Up picks the first cell, and a
    // second Up at the top row stays there.
    Key(0x7E);
    EXPECT_TRUE(selectedBox().top == 0 && selectedBox().left == 0 && selectedBox().bottom == 1);
    Key(0x7E);
    EXPECT_EQ(selectedBox().top, 0);
    Key(0x7D);
    Key(0x7D);
    EXPECT_EQ(selectedBox().top, 2);

    Rect twoRows { 1, 0, 3, 1 };
    pane->SelectRect(&twoRows, false, true);
    // A selection two rows high stays put under both keys.
    Key(0x7E);
    Key(0x7D);
    Rect box = selectedBox();
    EXPECT_TRUE(box.top == 1 && box.bottom == 3);

    // A one-row selection across columns moves as its first cell.
    Rect wide { 1, 1, 2, 3 };
    // Row 1 with columns 1 and 2 is selected; Down leaves just cell (2, 1), so the width of the
    // selection is not kept.
    pane->SelectRect(&wide, false, true);
    Key(0x7D);
    box = selectedBox();
    EXPECT_TRUE(box.top == 2 && box.left == 1 && box.bottom == 3 && box.right == 2);

    // Backspace asks for Clear.
    Key(0x33);
    EXPECT_EQ(director->commands, (std::vector<long> { CBetterArrayPane::kClearCommand }));
}

TEST_F(BetterArrayPaneTest, ADoubleClickOffersTheCellAsTheDialogsZoomRectangle)
{
    pane->SetDblClickCmd(500);
    Rect seen {};
    // Stands in as the pane's supervisor and copies the zoom rectangle at the moment the command
    // arrives, since the pane sets it only while sending.
    struct Watch : public CBureaucrat {
        explicit Watch(Rect* into)
            : seen(into)
        {
        }
        void DoCommand(long) override { *seen = gDialogZoomRect; }
        Rect* seen;
    } watch(&seen);
    pane->IBureaucrat(&watch);
    // A value unlike any cell shows afterwards that the pane put the old rectangle back.
    gDialogZoomRect = Rect { 1, 2, 3, 4 };
    Point centre = CellCentre(2, 1);
    gLastViewHit = nullptr;
    toolbox::PostDoubleClick(Global(centre.h, centre.v));
    Pump();
    // Cell (2, 1) starts one column and two rows in, 60 across and 48 down in the pane; the zoom
    // rectangle is in screen coordinates.
    Point corner = Global(kLeft + kColWidth, kTop + 2 * kRowHeight);
    EXPECT_EQ(seen.top, corner.v);
    EXPECT_EQ(seen.left, corner.h);
    EXPECT_EQ(seen.bottom - seen.top, kRowHeight);
    EXPECT_EQ(seen.right - seen.left, kColWidth);
    EXPECT_TRUE(gDialogZoomRect.top == 1 && gDialogZoomRect.right == 4);
    EXPECT_EQ(pane->GetLastClick().h, centre.h - kLeft);
    // The watcher is a local, so the pane gets the window back as its supervisor before the
    // watcher goes out of scope.
    pane->IBureaucrat(window);
}

TEST_F(BetterArrayPaneTest, AColumnDragDrawsNothingUntilTheMouseMovesFourPixels)
{
    CDragColumnTask task(pane, 0, 0);
    // Points are row first. The near point is 3 away in both directions, which does not count as a
    // move; the far one is 4 across, which does.
    LongPt start { 10, 60 }, near { 13, 63 }, far { 10, 64 };
    task.KeepTracking(&near, &start, &start);
    EXPECT_FALSE(task.HasMoved());
    task.EndTracking(&near, &start, &start);
    EXPECT_EQ(pane->GetColWidth(0), kColWidth);
    task.KeepTracking(&far, &near, &start);
    EXPECT_TRUE(task.HasMoved());
    // Column 0 starts at 0, so ending at 64 across makes it 64 wide.
    task.EndTracking(&far, &far, &start);
    EXPECT_EQ(pane->GetColWidth(0), 64);
}

TEST_F(BetterArrayPaneTest, ABetterArrayPaneStreamsBackIdenticallyWithEveryColumnVisible)
{
    _TCLForceReferenceCBetterArrayPane();
    _TCLForceReferenceCArray();
    _TCLForceReferenceCRunArray();
    auto* plain = new CBetterArrayPane(window, window, 120, 100, 330, 10, sizFIXEDLEFT, sizFIXEDTOP);
    plain->AddCol(2, 0);
    plain->SetColWidth(1, 33);
    auto* items = new CArray(sizeof(SInt32));
    for (SInt32 n = 0; n < 3; ++n)
        items->Add(&n);
    plain->SetArray(items, true);
    // Hiding is not kept in the stream, only the width of 0 it leaves. The column therefore reads
    // back as visible, 0 wide, and its earlier width is lost.
    plain->ShowHideCol(2, false);
    std::string written = StreamBytes(plain);

    std::unique_ptr<CBetterArrayPane> read(ReadBack<CBetterArrayPane>(written, window, window));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetColCount(), 3);
    EXPECT_EQ(read->GetRowCount(), 3);
    EXPECT_EQ(read->GetColWidth(1), 33);
    EXPECT_TRUE(read->IsColVisible(2));
    EXPECT_EQ(read->GetColWidth(2), 0);
    EXPECT_EQ(StreamBytes(read.get()), written);
    // The view state hooks leave a stream as it is.
    std::unique_ptr<CHandleStream> out(NewBetterOutputHandleStream(nullptr));
    read->SaveViewState(*out);
    read->RestoreViewState(*out);
    // A position still at 0 after both calls shows that saving wrote nothing and restoring read
    // nothing.
    EXPECT_EQ(out->Position(), 0);
    out->DisposeAll();
    // Gives up the pointer after DisposeAll, so that the unique_ptr does not delete the stream at
    // the end of the scope.
    out.release();
}

} // namespace

namespace {

TEST_F(BetterArrayPaneTest, TheFocusRingAndTheActiveLookFollowTheGopher)
{
    auto* scrollPane
        = new CScrollPane(window, window, 60, 100, 330, 10, sizFIXEDLEFT, sizFIXEDTOP, false, false, false);
    auto* focused = new CBetterArrayPane(scrollPane, scrollPane, 60, 100, 0, 0, sizFIXEDLEFT, sizFIXEDTOP);
    scrollPane->InstallPanorama(focused);
    focused->SetDrawActiveBorder(true);
    // The ring belongs to the scroll pane around the table, so the border is looked up there and
    // not on the table itself.
    auto* border = dynamic_cast<CTableBorder*>(scrollPane->GetBorder());
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->GetBorderFlags(), CTableBorder::kFramedNoFocus);

    EXPECT_TRUE(focused->BecomeGopher(true));
    EXPECT_EQ(border->GetBorderFlags(), CTableBorder::kFramedWithFocus);
    EXPECT_TRUE(focused->IsActive());
    // Giving the role to another pane takes it from the focused one, whose border drops its ring
    // and is left with an erase pending for its next drawing.
    pane->BecomeGopher(true);
    EXPECT_EQ(gGopher, pane);
    EXPECT_EQ(border->GetBorderFlags(), CTableBorder::kFramedNoFocus);
    EXPECT_TRUE(border->WillErase());
    EXPECT_FALSE(focused->IsActive());
    EXPECT_TRUE(pane->IsActive());
}

} // namespace

namespace {

TEST_F(BetterArrayPaneTest, TheCursorRectangleCoversTheCellOrTheDragZoneUnderTheMouse)
{
    pane->SetColDragArea(4);
    toolbox::OwnedRegion mouseRgn;
    // The mouse is 30 down and 20 across in the pane, in cell (1, 0). The rectangle covers that
    // cell's rows, 24 to 48, but stops 2 pixels short of its left and right sides.
    pane->AdjustCursor(Point { short(kTop + 30), short(kLeft + 20) }, mouseRgn.get());
    LongRect r = pane->GetCursorRect();
    EXPECT_TRUE(r.top == kRowHeight && r.bottom == 2 * kRowHeight && r.left == 2 && r.right == kColWidth - 2);

    // Over a drag zone without a cursor id nothing changes.
    pane->AdjustCursor(Point { short(kTop + 30), short(kLeft + kColWidth + 1) }, mouseRgn.get());
    EXPECT_TRUE(pane->GetCursorRect().left == 2 && pane->GetCursorRect().right == kColWidth - 2);
    // With one, the rectangle becomes the zone, the pane's height tall.
    pane->SetHCursorID(27000);
    // At 61 across, the mouse is 1 from the edge at 60, so the zone runs 4 to either side, from 56
    // to 64.
    pane->AdjustCursor(Point { short(kTop + 30), short(kLeft + kColWidth + 1) }, mouseRgn.get());
    r = pane->GetCursorRect();
    EXPECT_TRUE(r.left == kColWidth - 4 && r.right == kColWidth + 4 && r.top == 0 && r.bottom == 200);
}

} // namespace
