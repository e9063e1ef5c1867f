/*
 * Plays posted mouse drags through the selection and checks the region, task mode and layer pixels
 * that result. A typical test makes a starting selection with Select, runs Drag, then reads the
 * outcome through Selected, Pixel and GetLastTask. Drag paths and Select take view coordinates,
 * while Selected and Pixel work in image coordinates; the two agree until a test changes the zoom.
 * Mouse reports sent during a drag reach a dependent of the view, which is how the last drag test
 * sees them.
 */
#include "SelectionTestSupport.h"

using namespace selection_test;

namespace {

// Records the drags it is asked to start out of the window.
class DragSpy : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, long reason, void* info) override
    {
        // The info pointer is cast by reason, so the reason must be checked first. The record is
        // stored by value and can be read after the drag has ended.
        if (reason == kMouseDragged)
            drags.push_back(*static_cast<MeasureDragRecord*>(info));
    }
    std::vector<MeasureDragRecord> drags;
};

class SelectionTrackingTest : public SelectionFixture { };

TEST_F(SelectionTrackingTest, RectangleDragSelectsTheSpannedRectangle)
{
    // Dragging up and left makes the pressed point the bottom right corner: from (15, 12) to (5,
    // 5) gives left 5, top 5, right 15, bottom 12.
    Drag({ At(15, 12), At(10, 9), At(5, 5) }, kRectSelectTool);
    EXPECT_TRUE(Selected().Equal(RectRegion(5, 5, 15, 12)));
    ASSERT_NE(selection->GetLastTask(), nullptr);
    EXPECT_EQ(selection->GetLastTask()->GetMode(), kSelectReplace);
    selection->UndoSelection();
    EXPECT_FALSE(selection->SelectionNotEmpty());
}

TEST_F(SelectionTrackingTest, ClickWithoutMovingDeselects)
{
    // Without a selection to lose, the check after the click would pass even if the click did
    // nothing.
    Select(2, 2, 30, 20);
    // Outside the selection, so a new rectangle that never grew.
    Drag({ At(35, 25) }, kRectSelectTool);
    EXPECT_FALSE(selection->SelectionNotEmpty());
    Select(2, 2, 30, 20);
    // Beside the image: deselects without tracking.
    Drag({ At(50, 40), At(55, 45) }, kRectSelectTool);
    EXPECT_FALSE(selection->SelectionNotEmpty());
}

TEST_F(SelectionTrackingTest, ControlDragsAnOvalFromItsCentre)
{
    // The pressed point is the centre and the drag gives the half size: 6 across and 4 down, so 20
    // - 6 = 14 to 26 and 15 - 4 = 11 to 19.
    Drag({ At(20, 15), At(26, 19) }, kOvalSelectTool, controlKey);
    EXPECT_EQ(SelectedBounds().left, 14);
    EXPECT_EQ(SelectedBounds().top, 11);
    EXPECT_EQ(SelectedBounds().right, 26);
    EXPECT_EQ(SelectedBounds().bottom, 19);
    // An oval: the corners are out.
    EXPECT_FALSE(Selected().PtIn(At(14, 11)));
    EXPECT_TRUE(Selected().PtIn(At(20, 15)));
    EXPECT_FALSE(selection->GetLastTask()->IsCentred() == false);
}

TEST_F(SelectionTrackingTest, ShiftLassoAddsAndShiftOptionLassoSubtracts)
{
    Select(0, 0, 10, 10);
    // The lasso closes itself from (30, 15) back to (20, 5). Points with h - v above 15 lie inside
    // that slanted edge: (28, 7) gives 21 and is in, (22, 12) gives 10 and is out, though both are
    // within the bounding box.
    const std::vector<Point> triangle = { At(20, 5), At(30, 5), At(30, 15) };
    Drag(triangle, kLassoTool, shiftKey);
    EXPECT_EQ(selection->GetLastTask()->GetMode(), kSelectAdd);
    EXPECT_TRUE(Selected().PtIn(At(5, 5)));
    EXPECT_TRUE(Selected().PtIn(At(28, 7)));
    EXPECT_FALSE(Selected().PtIn(At(22, 12)));

    // This path traces the first square, so only that part goes and the triangle stays. It starts
    // inside the selection, yet the keys make it a subtraction and not a move.
    Drag({ At(0, 0), At(10, 0), At(10, 10), At(0, 10) }, kLassoTool, shiftKey | optionKey);
    EXPECT_EQ(selection->GetLastTask()->GetMode(), kSelectSubtract);
    EXPECT_FALSE(Selected().PtIn(At(5, 5)));
    EXPECT_TRUE(Selected().PtIn(At(28, 7)));
}

TEST_F(SelectionTrackingTest, ModeFollowsTheKeysAndWhereTheDragStarts)
{
    struct Case {
        Point start;
        UInt16 modifiers;
        bool locked;
        short mode;
    };
    // Each case starts from the selection (2, 2, 10, 10), so (20, 20) is outside it and (5, 5)
    // inside. A locked layer turns a plain inside drag into a copy, as the option key does.
    const Case cases[] = {
        { At(20, 20), 0, false, kSelectReplace },
        { At(5, 5), shiftKey, false, kSelectAdd },
        { At(5, 5), shiftKey | optionKey, false, kSelectSubtract },
        { At(5, 5), cmdKey, false, kSelectMoveOutline },
        { At(5, 5), optionKey, false, kSelectCopyPixels },
        { At(5, 5), 0, true, kSelectCopyPixels },
        { At(5, 5), 0, false, kSelectMovePixels },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        if (c.locked)
            layer->Lock();
        Select(2, 2, 10, 10);
        selection->KillFloat();
        Drag({ c.start, At(c.start.h + 1, c.start.v + 1) }, kRectSelectTool, c.modifiers);
        EXPECT_EQ(selection->GetLastTask()->GetMode(), c.mode);
        selection->DeselectAll();
        if (c.locked)
            layer->Unlock();
    }
}

TEST_F(SelectionTrackingTest, DragInsideMovesThePixelsOrCopiesFromALockedLayer)
{
    Paint(4, 4, 77);
    Select(3, 3, 6, 6);
    // The offset is last point minus first, (10, 5), which takes the region from (3, 3, 6, 6) to
    // (13, 8, 16, 11) and the painted pixel from (4, 4) to (14, 9).
    Drag({ At(4, 4), At(8, 6), At(14, 9) }, kRectSelectTool);
    EXPECT_TRUE(Selected().Equal(RectRegion(13, 8, 16, 11)));
    selection->DeselectAll();
    EXPECT_EQ(Pixel(14, 9), 77);
    EXPECT_EQ(Pixel(4, 4), 0);

    layer->Lock();
    Select(13, 8, 16, 11);
    // Queued ahead of the drag so that an alert raised from here on finds its answer waiting.
    toolbox::AnswerNextAlert(1);
    Drag({ At(14, 9), At(20, 9) }, kRectSelectTool);
    EXPECT_EQ(selection->GetLastTask()->GetMode(), kSelectCopyPixels);
    EXPECT_TRUE(Selected().Equal(RectRegion(19, 8, 22, 11)));
    selection->DeselectAll();
    // Locked: the copy is not committed and the layer keeps its pixels.
    EXPECT_EQ(Pixel(14, 9), 77);
    EXPECT_EQ(Pixel(20, 9), 0);
}

TEST_F(SelectionTrackingTest, CommandDragMovesOnlyTheOutlineAtAnyZoom)
{
    for (short zoom : { short(100), short(200), short(400) }) {
        SCOPED_TRACE(zoom);
        View()->SetZoom(zoom);
        Paint(4, 4, 77);
        // Scaled to the view so that every zoom selects the same image pixels: at 200 the view
        // rectangle (6, 6, 12, 12) is (3, 3, 6, 6) in the image.
        Select(short(3 * zoom / 100), short(3 * zoom / 100), short(6 * zoom / 100), short(6 * zoom / 100));
        short step = short(zoom / 100);
        Point from = At(4 * step, 4 * step);
        // At 200 the drag runs from (8, 8) to (18, 14), a view offset of (10, 6) or (5, 3) in the
        // image, hence (8, 6, 11, 9) at each zoom.
        Drag({ from, At(from.h + 2 * step, from.v + step), At(from.h + 5 * step, from.v + 3 * step) }, kRectSelectTool,
            cmdKey);
        EXPECT_EQ(selection->GetLastTask()->GetMode(), kSelectMoveOutline);
        EXPECT_TRUE(Selected().Equal(RectRegion(8, 6, 11, 9)));
        EXPECT_EQ(selection->GetFloatingPixels(), nullptr);
        EXPECT_EQ(Pixel(4, 4), 77);
    }
}

TEST_F(SelectionTrackingTest, DraggingPixelsOutOfTheWindowDropsTheSelection)
{
    struct Case {
        UInt16 modifiers;
        unsigned short leftBehind;
    };
    for (const Case& c : { Case { 0, 0 }, Case { optionKey, 77 } }) {
        // Painted again on each pass, because the plain move of the first pass leaves 0 here.
        Paint(4, 4, 77);
        Select(3, 3, 6, 6);
        CSelectionTask* kept = selection->GetLastTask();
        // The image is 40 by 30 in a 64 by 48 port: 32 pixels beyond its right edge is out.
        Drag({ At(4, 4), At(20, 4), At(73, 4) }, kRectSelectTool, c.modifiers);
        EXPECT_FALSE(selection->SelectionNotEmpty());
        EXPECT_EQ(selection->GetFloatingPixels(), nullptr);
        // The abandoned drag leaves no task of its own: the last one is still the task made by
        // Select.
        EXPECT_EQ(selection->GetLastTask(), kept);
        EXPECT_EQ(Pixel(4, 4), c.leftBehind);
    }
}

TEST_F(SelectionTrackingTest, DragReportsTheMouseInImageCoordinates)
{
    View()->SetZoom(200);
    DragSpy spy;
    spy.DependUpon(View());
    Drag({ At(10, 10), At(20, 16) }, kRectSelectTool);
    // Guards front and back, which are undefined on an empty vector, and asks for separate first
    // and last reports.
    ASSERT_GE(spy.drags.size(), 2u);
    EXPECT_TRUE(spy.drags.front().dragging);
    // At zoom 200 the view point (20, 16) is (10, 8) in the image. The first report already holds
    // the moved position, while its start is the press at 10 / 2 = 5.
    EXPECT_EQ(spy.drags.front().current.h, 10);
    EXPECT_EQ(spy.drags.front().current.v, 8);
    EXPECT_EQ(spy.drags.front().start.h, 5);
    EXPECT_FALSE(spy.drags.back().dragging);
    EXPECT_TRUE(Selected().Equal(RectRegion(5, 5, 10, 8)));
    // The spy is local and the view lives until TearDown, so the link is cut before the spy goes.
    spy.CancelDependency(View());
}

TEST_F(SelectionTrackingTest, TaskRegionChangesHands)
{
    CSelectionTask task(selection);
    EXPECT_EQ(task.GetTool(), kRectSelectTool);
    // Rect fields run top, left, bottom, right, so this is 40 wide and 30 high.
    Rect dest = { 0, 0, 30, 40 };
    // The centred flag travels in the same argument as the mode; GetMode returns the mode without
    // it.
    task.SetDragParams(kOvalSelectTool, kSelectSubtract | kSelectCentredFlag, &dest);
    EXPECT_EQ(task.GetMode(), kSelectSubtract);
    EXPECT_TRUE(task.IsCentred());
    RgnHandle given = NewRgn();
    // A raw handle is taken over as it is, not copied, so the test must not dispose of it
    // afterwards.
    task.SetSelection(given, true);
    EXPECT_EQ(task.GetRegion(), given);
    EXPECT_TRUE(task.IsRegionInImage());
    CRegion copied = RectRegion(1, 1, 3, 3);
    task.SetSelection(copied);
    // A CRegion is copied instead: the task holds a different handle with an equal shape, and the
    // caller keeps its own.
    EXPECT_NE(task.GetRegion(), RgnHandle(copied));
    EXPECT_TRUE(CRegion(task.GetRegion()).Equal(copied));
}

} // namespace
