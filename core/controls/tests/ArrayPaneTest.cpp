// Array panes follow their array's changes; table borders draw their frame and focus ring; both stream back.

#include "TableFixture.h"

#include "controls/CArrayPane.h"
#include "controls/CTableBorder.h"
#include "foundation/CArray.h"
#include "foundation/CException.h"
#include "support/QuickDrawTestSupport.h"
#include "views/CRunArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tabletest;

namespace {

// Notes the blocks of cells it is asked to refresh.
class RefreshRecordingPane : public CArrayPane {
public:
    using CArrayPane::CArrayPane;
    // Records the block first, then passes it on, so the pane still refreshes as it would without
    // the recording.
    void RefreshCellRect(const Rect* cells) override
    {
        refreshed.push_back(*cells);
        CArrayPane::RefreshCellRect(cells);
    }
    std::vector<Rect> refreshed;
};

// Counts destructions in a static, which can still be read once the array is gone, so a test can
// tell whether a pane deleted its array. SetUp sets the count back to 0 for each test.
class CountedArray : public CArray {
public:
    CountedArray()
        : CArray(sizeof(SInt32))
    {
    }
    ~CountedArray() override { ++deleted; }
    void AddLongs(int count)
    {
        for (SInt32 n = 0; n < count; ++n)
            Add(&n);
    }
    static int deleted;
};
int CountedArray::deleted = 0;

class ArrayPaneTest : public TableFixture {
protected:
    void SetUp() override
    {
        TableFixture::SetUp();
        CountedArray::deleted = 0;
        pane = new RefreshRecordingPane(window, window, 200, 150, 10, 10, sizFIXEDLEFT, sizFIXEDTOP);
    }
    RefreshRecordingPane* pane = nullptr;
};

TEST_F(ArrayPaneTest, RowsFollowTheArrayItIsGiven)
{
    EXPECT_EQ(pane->GetColCount(), 1);
    EXPECT_EQ(pane->GetDrawOrder(), kDrawByColumns);
    // Two rows put in by hand show that SetArray replaces the row count: the result is 5, not 7.
    pane->AddRow(2, -1);
    auto* five = new CountedArray();
    five->AddLongs(5);
    pane->SetArray(five, true);
    EXPECT_EQ(pane->GetRowCount(), 5);
    EXPECT_EQ(pane->GetArray(), five);
    // A null array is refused with an exception before anything changes: the old array stays in
    // place and is not deleted.
    EXPECT_THROW(pane->SetArray(nullptr, true), CException);
    EXPECT_EQ(pane->GetArray(), five);
    EXPECT_EQ(CountedArray::deleted, 0);

    // Replacing an owned array deletes it; an array not owned is only left.
    CountedArray empty;
    // This array is a local, so it must be passed as not owned; otherwise the pane would delete an
    // object on the stack.
    pane->SetArray(&empty, false);
    EXPECT_EQ(CountedArray::deleted, 1);
    EXPECT_EQ(pane->GetRowCount(), 0);
    CountedArray other;
    other.AddLongs(2);
    pane->SetArray(&other, false);
    EXPECT_EQ(CountedArray::deleted, 1);
    // The pane has moved on to the other array, so three more items here must not alter its 2
    // rows.
    empty.AddLongs(3);
    EXPECT_EQ(pane->GetRowCount(), 2);
    delete pane;
    EXPECT_EQ(CountedArray::deleted, 1);
    // A change after the pane is deleted must no longer be sent to it, so the pane has to end its
    // dependency on an array it does not own.
    other.AddLongs(1);
}

TEST_F(ArrayPaneTest, InsertionsDeletionsMovesAndChangesReachTheRows)
{
    auto* items = new CountedArray();
    items->AddLongs(8);
    pane->SetArray(items, true);
    // A height unlike the other rows' makes it visible which row the inserted one copies.
    pane->SetRowHeight(0, 31);

    SInt32 value = 99;
    // Array indices start at 1 and rows at 0, so inserting at index 1 makes a new row 0 and pushes
    // the old one to row 1.
    items->InsertAtIndex(&value, 1);
    EXPECT_EQ(pane->GetRowCount(), 9);
    EXPECT_EQ(pane->GetRowHeight(0), 31); // the new row 0 takes the height of the row it comes before
    EXPECT_EQ(pane->GetRowHeight(1), 31);
    items->DeleteItem(3);
    EXPECT_EQ(pane->GetRowCount(), 8);

    pane->refreshed.clear();
    // Moving item 7 to place 2 shifts items 2 to 7, which are rows 1 to 6. As a cell rectangle's
    // bottom is exclusive, one refresh from 1 to 7 covers them.
    items->MoveItemToIndex(7, 2);
    ASSERT_EQ(pane->refreshed.size(), 1u);
    Rect moved = pane->refreshed[0];
    EXPECT_TRUE(moved.top == 1 && moved.bottom == 7 && moved.left == 0 && moved.right == 1);

    pane->refreshed.clear();
    // Item 4 is row 3, so only the block from 3 to 4 is refreshed and the row count stays the
    // same.
    items->SetArrayItem(&value, 4);
    ASSERT_EQ(pane->refreshed.size(), 1u);
    EXPECT_TRUE(pane->refreshed[0].top == 3 && pane->refreshed[0].bottom == 4);
    EXPECT_EQ(pane->GetRowCount(), 8);
}

TEST_F(ArrayPaneTest, AOneColumnPaneKeepsItsColumnAsWideAsItself)
{
    // The rectangle holds changes to the edges, not a new frame: 100 on the right takes the pane
    // from 200 to 300 wide.
    Rect grow { 0, 0, 0, 100 };
    pane->ChangeSize(&grow, false);
    EXPECT_EQ(pane->GetColWidth(0), 300);

    // With a second column the pane no longer fits column 0 to itself, so shrinking by 50 leaves
    // the widths at 300 and 40.
    pane->AddCol(1, 0);
    pane->SetColWidth(1, 40);
    Rect shrink { 0, 0, 0, -50 };
    pane->ChangeSize(&shrink, false);
    EXPECT_EQ(pane->GetColWidth(0), 300);
    EXPECT_EQ(pane->GetColWidth(1), 40);
}

TEST_F(ArrayPaneTest, AnArrayPaneStreamsBackWithItsArray)
{
    _TCLForceReferenceCArrayPane();
    _TCLForceReferenceCArray();
    _TCLForceReferenceCRunArray();
    auto* plain = new CArrayPane(window, window, 100, 60, 250, 10, sizFIXEDLEFT, sizFIXEDTOP);
    auto* items = new CArray(sizeof(SInt32));
    for (SInt32 n = 10; n < 14; ++n)
        items->Add(&n);
    plain->SetArray(items, true);
    std::string written = StreamBytes(plain);

    std::unique_ptr<CArrayPane> read(ReadBack<CArrayPane>(written, window, window));
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->GetArray(), nullptr);
    EXPECT_TRUE(read->OwnsArray());
    EXPECT_EQ(read->GetRowCount(), 4);
    // Writing the read pane again and comparing bytes also covers streamed fields that have no
    // check of their own here.
    EXPECT_EQ(StreamBytes(read.get()), written);
    // The read pane follows the array it read.
    SInt32 more = 20;
    read->GetArray()->Add(&more);
    EXPECT_EQ(read->GetRowCount(), 5);
}

// ---- Table borders ---------------------------------------------------------------------------------------------

TEST(TableBorderTest, SwitchingTheRingOffPaintsItOverOnce)
{
    CTableBorder border;
    EXPECT_EQ(border.GetBorderFlags(), CTableBorder::kFramedNoFocus);
    EXPECT_FALSE(border.WillErase());
    struct Case {
        long flags;
        bool erases;
    };
    // One border takes the cases in turn, so the erase left pending by 0x100 must be cleared again
    // by 0x300.
    for (Case c : { Case { 0x100, true }, Case { 0x300, false }, Case { 0x200, false }, Case { 15, false } }) {
        border.SetBorderFlags(c.flags);
        EXPECT_EQ(bool(border.WillErase()), c.erases) << c.flags;
        EXPECT_EQ(border.GetBorderFlags(), c.flags);
    }

    qdtest::World world(32, qdtest::MakeRect(0, 0, 40, 40));
    RGBColor white { 0xFFFF, 0xFFFF, 0xFFFF };
    RGBBackColor(&white);
    Rect all { 0, 0, 40, 40 };
    EraseRect(&all);
    Rect frame { 10, 10, 30, 30 };
    border.SetBorderFlags(0x200);
    border.DrawBorder(&frame);
    const UInt32 black = 0;
    // The mask drops the top byte of the 32-bit pixel, which holds no colour.
    EXPECT_EQ(world.Pixel(20, 7) & 0xFFFFFF, black); // the ring, 3 pixels out
    EXPECT_EQ(world.Pixel(20, 10) & 0xFFFFFF, black); // the black frame
    // Going from 0x200 to 0x100 leaves an erase pending. The next DrawBorder paints the ring in
    // the erase colour and clears the pending state; red tells that paint from the white ground.
    border.SetBorderFlags(0x100);
    RGBColor red { 0xFFFF, 0, 0 };
    border.SetEraseColour(&red);
    border.DrawBorder(&frame);
    EXPECT_EQ(world.Pixel(20, 7) & 0xFFFFFF, 0xFF0000u);
    EXPECT_FALSE(border.WillErase());
    // Drawn again, the ring stays as it is.
    RGBForeColor(&white);
    // Whitening everything removes the red ring, so a second erase would show as red at row 7. The
    // frame is drawn each time and comes back black.
    PaintRect(&all);
    border.DrawBorder(&frame);
    EXPECT_EQ(world.Pixel(20, 7) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(world.Pixel(20, 10) & 0xFFFFFF, black);
}

TEST(TableBorderTest, ATableBorderStreamsBackIdentically)
{
    _TCLForceReferenceCTableBorder();
    CTableBorder border;
    border.SetBorderFlags(0x300);
    // Width and height differ, so a mix-up of the two in the stream would change the bytes.
    border.SetPenSize(2, 3);
    // Writing and reading go through the base class, so the cast below shows that the stream
    // itself names the concrete class to build.
    CPaneBorder* original = &border;
    std::string written = StreamBytes(original);
    std::unique_ptr<CPaneBorder> read(ReadBack<CPaneBorder>(written, nullptr, nullptr));
    ASSERT_NE(dynamic_cast<CTableBorder*>(read.get()), nullptr);
    EXPECT_EQ(read->GetBorderFlags(), 0x300);
    EXPECT_EQ(StreamBytes(read.get()), written);
}

} // namespace
