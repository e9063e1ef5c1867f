// The stamp list dialog driven as a user would: a row clicked and renamed, a row dragged to another place, a
// stamp deleted; what OK and Cancel keep of it.

#include "BrushKitResources.h"
#include "CStampListDialog.h"
#include "CStampToolPane.h"

#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the stamp list dialog by queuing a whole session of clicks, keys and drags first and then
// running StampPickerDialog, which takes them in order and returns true for OK and false for
// Cancel. The fixture fills a pane with three named stamps and learns where the dialog appears,
// since posted mouse events need global coordinates. What the pane holds afterwards, its names and
// its current number, is the result compared.
constexpr short kListDialog = 2606;

// Members are built in the order declared, so resources comes before pane to have
// BrushKitResources called before the pane's constructor runs.
class StampListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(BrushKitResources(), kResFileNotOpened);
        toolbox::ResetEvents();
        for (const char* name : { "A", "B", "C" }) {
            pane.AddNewStamp(true);
            const std::string text(name);
            // A Pascal string keeps its length in byte 0 and its characters from byte 1, so "A"
            // becomes 1, 'A'.
            Str255 pascal { UInt8(text.size()) };
            std::copy(text.begin(), text.end(), pascal + 1);
            pane.SetName(pane.GetNumStamps(), pascal);
        }
        pane.SetStamp(3);
        // Where the dialog comes up, its rows and buttons in global coordinates.
        DialogRef dialog = GetNewDialog(kListDialog, nullptr, reinterpret_cast<WindowRef>(-1));
        ASSERT_TRUE(dialog);
        // LocalToGlobal converts from the current port, so the dialog's port must be set before
        // the call and the dialog disposed of only after it.
        SetPortDialogPort(dialog);
        origin = Point { 0, 0 };
        LocalToGlobal(&origin);
        DisposeDialog(dialog);
    }
    void TearDown() override { toolbox::ResetEvents(); }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (short n = 1; n <= pane.GetNumStamps(); ++n) {
            Str31 name;
            pane.GetName(n, name);
            names.emplace_back(reinterpret_cast<const char*>(name + 1), name[0]);
        }
        return names;
    }
    // The middle of a row of the list (item 4 at 20, 20, rows of 16 pixels inside its frame).
    Point Row(short row) const { return Point { short(origin.v + 21 + 16 * row + 8), short(origin.h + 60) }; }
    // Takes the button's top left corner in the dialog and aims 10 down and 20 right of it: 206,
    // 208 gives 216, 228 from the origin.
    Point Button(short top, short left) const
    {
        return Point { short(origin.v + top + 10), short(origin.h + left + 20) };
    }

    const ResFileRefNum resources = BrushKitResources();
    CStampToolPane pane { nullptr, nullptr, 151, 84, 0, 0 };
    Point origin {};
};

TEST_F(StampListTest, ARenamedRowAndARowDraggedToTheTopAreKeptWithOK)
{
    toolbox::PostClick(Row(1));
    toolbox::PostText("Bee");
    // Row 2 holds C; dropping it on row 0 pushes A and the renamed B down by one.
    toolbox::PostMouseDown(Row(2));
    toolbox::PostMouseMove(Row(1));
    toolbox::PostMouseMove(Row(0));
    toolbox::PostMouseUp(Row(0));
    toolbox::PostKey(kVKReturn);
    EXPECT_TRUE(pane.StampPickerDialog(kListDialog, false));
    EXPECT_EQ(Names(), (std::vector<std::string> { "C", "A", "Bee" }));
    EXPECT_EQ(pane.GetCurrentStamp(), 1) << "the dragged row stayed selected";
}

TEST_F(StampListTest, DeletionsStayWhenCancelledButNamesAndTheChoiceDoNot)
{
    toolbox::PostClick(Row(0));
    toolbox::PostClick(Button(206, 208)); // Delete
    // With A deleted, row 0 is now B, so the name typed and then cancelled is B's.
    toolbox::PostClick(Row(0));
    toolbox::PostText("Bee");
    toolbox::PostKey(kVKEscape);
    EXPECT_FALSE(pane.StampPickerDialog(kListDialog, false));
    EXPECT_EQ(Names(), (std::vector<std::string> { "B", "C" }));
    EXPECT_EQ(pane.GetCurrentStamp(), 3) << "limited only when the pane draws";
}

TEST_F(StampListTest, ADragThatEndsOnItsOwnRowOrOutsideTheListMovesNothing)
{
    toolbox::PostMouseDown(Row(0));
    toolbox::PostMouseMove(Row(1));
    toolbox::PostMouseMove(Row(0));
    toolbox::PostMouseUp(Row(0));
    toolbox::PostMouseDown(Row(1));
    // The height stays that of row 1, so only the horizontal position takes the mouse out of the
    // list. The press alone selects B, hence the current stamp 2 below.
    toolbox::PostMouseMove(Point { Row(1).v, short(origin.h + 300) });
    toolbox::PostMouseUp(Point { Row(1).v, short(origin.h + 300) });
    toolbox::PostKey(kVKReturn);
    EXPECT_TRUE(pane.StampPickerDialog(kListDialog, false));
    EXPECT_EQ(Names(), (std::vector<std::string> { "A", "B", "C" }));
    EXPECT_EQ(pane.GetCurrentStamp(), 2);
}

} // namespace
