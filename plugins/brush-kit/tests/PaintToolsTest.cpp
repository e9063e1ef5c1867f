// The tool table, the module's pane switching, the colour rule, the Shift constraint and the brush's line.

#include "PaintTools.h"
#include "BrushFootprint.h"
#include "CAirbrushPickerPane.h"
#include "CColourSelectorPane.h"
#include "CLineSelectorPane.h"
#include "CPaintToolsModule.h"

#include "image/CGWLocker.h"
#include "views/CPane.h"
#include "image/CGWorld.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PaintTools, PaneFlagsUndoNamesAndCursors)
{
    // Each bit stands for a pane the tool shows, and PaneChanges works from the difference between
    // two such sets.
    EXPECT_EQ(GetToolPaneFlags(kPencilTool), 0x600UL);
    EXPECT_EQ(GetToolPaneFlags(kLineTool), 0x1811UL);
    EXPECT_EQ(GetToolPaneFlags(kDensityStampTool), 0x1C000UL);
    // Numbers that are not in the tool table have no panes; they do not fail.
    EXPECT_EQ(GetToolPaneFlags(2600), 0UL);
    EXPECT_EQ(GetToolPaneFlags(2621), 0UL);
    EXPECT_EQ(UndoNameIndex(kPencilTool), 1);
    EXPECT_EQ(UndoNameIndex(kRectangleTool), 9);
    EXPECT_EQ(UndoNameIndex(kDensityStampTool), 9);
    EXPECT_EQ(UndoNameIndex(kRubberStampTool), 10);
    // Several tools share one cursor: the filled oval takes the rectangle's. The second argument
    // turns the pencil's cursor into the syringe's but leaves the text tool's alone.
    EXPECT_EQ(ToolCursorID(kFilledOvalTool, false), kRectangleTool);
    EXPECT_EQ(ToolCursorID(kPencilTool, false), kPencilTool);
    EXPECT_EQ(ToolCursorID(kPencilTool, true), kSyringeTool);
    EXPECT_EQ(ToolCursorID(kTextTool, true), kTextTool);
}

TEST(PaintTools, AToolChangeTogglesExactlyThePanesWhoseFlagsDiffer)
{
    using Change = CPaintToolsModule::PaneChange;
    // Compares entry by entry, so the order of the changes counts as well as their content. The
    // sizes are compared first, which keeps the index inside both lists.
    auto same = [](const std::vector<Change>& a, const std::vector<Change>& b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i].id != b[i].id || a[i].show != b[i].show)
                return false;
        }
        return true;
    };
    // An entry is true for a pane only the new tool has and false for one only the old tool has.
    // Panes common to both are not listed, so they are not hidden and shown again.
    EXPECT_TRUE(same(CPaintToolsModule::PaneChanges(kPencilTool, kPaintbrushTool), { { 'BRSH', true } }));
    EXPECT_TRUE(
        same(CPaintToolsModule::PaneChanges(kPaintbrushTool, kEraserTool), { { 'BRSH', false }, { 'FORE', false } }));
    EXPECT_TRUE(same(
        CPaintToolsModule::PaneChanges(0, kSyringeTool), { { 'BACK', true }, { 'FORE', true }, { 'LINE', true } }));
    // Bit 0x10 names no pane: the line and the rectangle differ in the arrow pane alone.
    EXPECT_TRUE(same(CPaintToolsModule::PaneChanges(kLineTool, kRectangleTool), { { 'ARRO', false } }));
    EXPECT_TRUE(CPaintToolsModule::PaneChanges(kBucketTool, kBucketTool).empty());
}

TEST(PaintTools, ColoursAreEqualInTheirTopFourBits)
{
    // 0x1000 and 0x1FFF both have 1 in the top four bits, and the other channels agree in the same
    // way. Below, blue differs as 3 against 4, and one channel is enough.
    EXPECT_TRUE(EqualColour({ 0x1000, 0x2FFF, 0xF000 }, { 0x1FFF, 0x2000, 0xFFFF }));
    EXPECT_FALSE(EqualColour({ 0x1000, 0x2000, 0x3000 }, { 0x1000, 0x2000, 0x4000 }));
}

TEST(PaintTools, ShiftLocksTheAxisOfTheFirstMovementUntilReset)
{
    ShiftConstraint constraint;
    const Point start { 10, 10 };
    Point p { 12, 11 };
    // Without the Shift key no axis is chosen and the point stays as it was, however far it has
    // moved.
    constraint.Constrain(start, &p, 0);
    EXPECT_EQ(constraint.Direction(), ShiftConstraint::kUndecided);
    EXPECT_EQ(p.v, 12);

    // Points are v before h: this one is 1 down and 5 across from the start, so the movement
    // counts as horizontal and v goes back to 10.
    p = { 11, 15 };
    constraint.Constrain(start, &p, ShiftConstraint::kShiftKey);
    EXPECT_EQ(constraint.Direction(), ShiftConstraint::kHorizontal);
    EXPECT_EQ(p.v, 10);
    EXPECT_EQ(p.h, 10);
    // Now the vertical distance is the larger, 20 against 6, but the axis chosen earlier holds: v
    // is pulled back to 10 and h stays free.
    p = { 30, 4 };
    constraint.Constrain(start, &p, ShiftConstraint::kShiftKey);
    EXPECT_EQ(p.v, 10);
    EXPECT_EQ(p.h, 4);

    constraint.Reset();
    // After the reset the next movement decides afresh: 8 down and 1 across makes it vertical, and
    // from then on h is held at 10.
    p = { 18, 11 };
    constraint.Constrain(start, &p, ShiftConstraint::kShiftKey);
    EXPECT_EQ(constraint.Direction(), ShiftConstraint::kVertical);
    p = { 25, 13 };
    constraint.Constrain(start, &p, ShiftConstraint::kShiftKey);
    EXPECT_EQ(p.h, 10);
    EXPECT_EQ(p.v, 25);
}

// The pairs are collected as h, v, whereas Point is written v, h; the expected lists below follow
// the pairs.
std::vector<std::pair<int, int>> LinePoints(Point from, Point to)
{
    std::vector<std::pair<int, int>> points;
    Bresenham(from, to, [&](Point p) { points.emplace_back(p.h, p.v); });
    return points;
}

TEST(PaintTools, BrushLinesExcludeTheirEndPoint)
{
    using Points = std::vector<std::pair<int, int>>;
    // A line has as many points as the larger of its two distances, and equal ends give none. From
    // 10, 10 to v 11, h 14 there are four; v reaches 10.5 at h = 12 and is rounded up to 11.
    // Leaving out the end means that lines joined end to end visit each joint once.
    const struct {
        Point from;
        Point to;
        Points expected;
    } cases[] = {
        { { 10, 10 }, { 11, 14 }, { { 10, 10 }, { 11, 10 }, { 12, 11 }, { 13, 11 } } },
        { { 0, 0 }, { 3, 1 }, { { 0, 0 }, { 0, 1 }, { 1, 2 } } },
        { { 5, 5 }, { 5, 2 }, { { 5, 5 }, { 4, 5 }, { 3, 5 } } },
        { { 0, 0 }, { 2, 2 }, { { 0, 0 }, { 1, 1 } } },
        { { 7, 7 }, { 7, 7 }, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinePoints(c.from, c.to), c.expected);
}

} // namespace

namespace {

TEST(PaintTools, TheAirbrushWaitsFewerTicksAtAHigherFlow)
{
    // Flow first, then ticks. The wait reaches zero before full flow, already at 97.
    const std::pair<short, short> cases[] = { { 50, 3 }, { 0, 6 }, { 97, 0 }, { 100, 0 } };
    for (const auto& [flow, ticks] : cases)
        EXPECT_EQ(CAirbrushPickerPane::TicksForFlow(flow), ticks) << flow;
}

} // namespace

namespace {

TEST(PaintTools, TheLinePanesRowsAreTenPixelsHighUpToOther)
{
    // Pixel position first, then row: 35 / 10 gives row 3. Row 6 is the last and takes everything
    // from 60 down, while a position above the pane counts as row 0.
    const std::pair<short, short> cases[]
        = { { 0, 0 }, { 9, 0 }, { 35, 3 }, { 59, 5 }, { 60, 6 }, { 200, 6 }, { -4, 0 } };
    for (const auto& [v, row] : cases)
        EXPECT_EQ(CLineSelectorPane::RowAt(v), row) << v;
}

} // namespace

namespace {

// The edit recording in a port of its own, without an image document: a stop without a start, and a stop with
// nothing to replay into, change nothing; a second suspension keeps the handle the first took off the port.
TEST(PaintTools, TheEditRecordingKeepsItsHandleAcrossSuspensionsAndEndsWithoutADocument)
{
    CPaintToolsModule module(nullptr);
    const Rect bounds { 0, 0, 8, 8 };
    CGWorld world(&bounds, 32, nullptr, 0);
    // The lock makes the world the current port, so GetPort below returns the port whose picSave
    // the recording uses.
    CGWLocker lock(&world, true);
    GrafPtr port;
    GetPort(&port);
    module.StopEditRecording();
    EXPECT_FALSE(module.IsEditRecording());
    EXPECT_EQ(port->picSave, nullptr);

    module.StartEditRecording(bounds);
    ASSERT_TRUE(module.IsEditRecording());
    // QuickDraw records drawing into the handle in picSave. It is remembered here to show that
    // resuming puts back the same handle and not a new one.
    Handle recording = port->picSave;
    ASSERT_NE(recording, nullptr);
    module.SuspendEditRecording();
    EXPECT_EQ(port->picSave, nullptr);
    // The port's handle is already null here. Saving it again would overwrite the kept one, and
    // the recording would be lost.
    module.SuspendEditRecording();
    module.ResumeEditRecording();
    EXPECT_EQ(port->picSave, recording);
    // A resume with nothing suspended must leave the port's handle in place, not replace it with
    // null.
    module.ResumeEditRecording();
    EXPECT_EQ(port->picSave, recording);

    // With no document there is nothing to replay into, but the recording must still end and leave
    // the port, or later drawing would go on being recorded.
    module.StopEditRecording();
    EXPECT_FALSE(module.IsEditRecording());
    EXPECT_EQ(port->picSave, nullptr);
    module.StopEditRecording();
}

} // namespace

namespace {

// A layer's grey table handed to a colour pane turns its pure red into the table's nearest grey through the
// 4-bit inverse table, and without a table again the pane keeps that grey.
TEST(PaintTools, AColourPaneSnapsItsColourToTheLayersTable)
{
    CColourSelectorPane pane(nullptr, nullptr, 20, 20, 0, 0);
    const RGBColor red { 65535, 0, 0 };
    pane.SetColour(&red);
    CTabHandle greys = GetCTable(40);
    ASSERT_TRUE(greys);
    pane.SetColourTable(greys);
    RGBColor snapped;
    pane.GetColour(&snapped);
    EXPECT_EQ(snapped.red, snapped.green);
    EXPECT_EQ(snapped.green, snapped.blue);
    // Pure red is darker than white, so its nearest grey must lie below full intensity.
    EXPECT_LT(snapped.red, 65535);
    EXPECT_GT(pane.GetColourIndex(), 0);
    // The pane's index counts from 1 and the table from 0, hence the subtraction; an index of 0
    // would name no entry.
    const RGBColor entry = (**greys).ctTable[pane.GetColourIndex() - 1].rgb;
    EXPECT_EQ(entry.red, snapped.red);
    // The table is taken from the pane before it is disposed of, so the pane is not left with a
    // dead handle.
    pane.SetColourTable(nullptr);
    RGBColor kept;
    pane.GetColour(&kept);
    EXPECT_EQ(kept.red, snapped.red);
    DisposeCTable(greys);
}

// At a first start, with no preference record, the module's colours are its defaults and the swatches show them:
// the swatches' own initial white never reaches the module.
TEST(PaintTools, AtFirstStartTheColoursAreTheDefaultsAndTheSwatchesShowThem)
{
    // The swatches are given the module's address, so the module is declared before their
    // container and outlives it.
    CPaintToolsModule module(nullptr);
    CPane container(nullptr, nullptr, 200, 200, 0, 0);
    struct Swatch {
        OSType id;
        RGBColor expected;
    };
    const Swatch swatches[] = { { 'FORE', { 0, 0, 0 } }, { 'BACK', { 65535, 65535, 65535 } },
        { 'LINE', { 32768, 32768, 32768 } } };
    for (const Swatch& s : swatches)
        (new CColourSelectorPane(&container, &module, 20, 20, 0, 0))->SetID(long(s.id));
    // The swatches must exist and carry their IDs by now, because this is where the module meets
    // them and its colours have to win over their white.
    module.SetPaneContainer(&container);
    const RGBColor held[] = { module.GetForeColour(), module.GetBackColour(), module.GetLineColour() };
    for (size_t n = 0; n < std::size(swatches); ++n) {
        const Swatch& s = swatches[n];
        // The line's grey is the nearest of the standard table's.
        const int slack = s.id == 'LINE' ? 0x1000 : 0;
        // Black and white must match exactly. The line's grey may differ from 32768 by up to 4096,
        // one step of a 4-bit channel.
        EXPECT_NEAR(held[n].red, s.expected.red, slack) << n;
        EXPECT_EQ(held[n].red, held[n].green) << n;
        EXPECT_EQ(held[n].green, held[n].blue) << n;
        RGBColor shown;
        module.FindPane<CColourSelectorPane>(s.id)->GetColour(&shown);
        EXPECT_EQ(shown.red, held[n].red) << n;
        EXPECT_EQ(shown.blue, held[n].blue) << n;
    }
}

} // namespace
