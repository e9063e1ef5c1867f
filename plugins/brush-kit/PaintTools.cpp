/*
 * Answers questions about the paint tools from their numbers and holds a dragged point to one axis
 * while Shift is down.
 */
#include "PaintTools.h"

#include <cstdlib>

namespace {

// Indexed by tool - kFirstPaintTool, so the entries follow the enum's order. The pencil's 0x600 is
// 0x200 'BACK' plus 0x400 'FORE'.
constexpr unsigned long kToolPaneFlags[] = { 0x600, 0x602, 0x640, 0x200, 0x604, 0xE00, 0x1811, 0xE08, 0x811, 0x811,
    0x891, 0x901, 0x811, 0xE11, 0xE11, 0xE91, 0xF01, 0xE11, 0x1C000, 0x2000 };
static_assert(sizeof(kToolPaneFlags) / sizeof(kToolPaneFlags[0]) == kLastPaintTool - kFirstPaintTool + 1);

constexpr short kShapeCursor = kRectangleTool;

} // namespace

bool IsPaintTool(short tool)
{
    return tool >= kFirstPaintTool && tool <= kLastPaintTool;
}

unsigned long GetToolPaneFlags(short tool)
{
    return IsPaintTool(tool) ? kToolPaneFlags[tool - kFirstPaintTool] : 0;
}

short UndoNameIndex(short tool)
{
    // Pencil to rectangle give 1 to 9; later tools share 9, except the rubber stamp.
    if (tool <= kRectangleTool)
        return short(tool - 2600);
    return tool == kRubberStampTool ? 10 : 9;
}

short ToolCursorID(short tool, bool option)
{
    if (option)
        return tool == kTextTool || tool == kDensityStampTool ? tool : short(kSyringeTool);
    if (tool >= kRectangleTool && tool <= kFilledIrregularPolygonTool)
        return kShapeCursor;
    return tool;
}

bool EqualColour(const RGBColor& a, const RGBColor& b)
{
    return (a.red >> 12) == (b.red >> 12) && (a.green >> 12) == (b.green >> 12) && (a.blue >> 12) == (b.blue >> 12);
}

void ShiftConstraint::Constrain(Point start, Point* point, short modifiers)
{
    if (!(modifiers & kShiftKey))
        return;
    // The deciding call returns start itself. From h 10, v 10 a move to h 14, v 12 picks
    // horizontal, and a later h 20, v 15 becomes h 20, v 10. Equal distances pick vertical.
    if (mDirection == kUndecided && (point->h != start.h || point->v != start.v)) {
        const int dh = point->h - start.h;
        const int dv = point->v - start.v;
        mDirection = std::abs(dh) > std::abs(dv) ? kHorizontal : kVertical;
        *point = start;
    }
    if (mDirection == kHorizontal)
        point->v = start.v;
    else if (mDirection == kVertical)
        point->h = start.h;
}
