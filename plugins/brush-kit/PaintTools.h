#pragma once

// The paint tools: their numbers (the tool bar's commands), the option panes each shows, their undo names and
// cursors, and the small rules the tools share (colour equality, the Shift constraint).

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <utility>

enum : short {
    kPencilTool = 2601,
    kPaintbrushTool,
    kAirbrushTool,
    kEraserTool,
    kBucketTool,
    kSyringeTool,
    kLineTool,
    kTextTool,
    kRectangleTool,
    kOvalTool,
    kRoundRectTool,
    kPolygonTool,
    kIrregularPolygonTool,
    kFilledRectangleTool,
    kFilledOvalTool,
    kFilledRoundRectTool,
    kFilledPolygonTool,
    kFilledIrregularPolygonTool,
    kDensityStampTool,
    kRubberStampTool,
    kFirstPaintTool = kPencilTool,
    kLastPaintTool = kRubberStampTool
};

// The option panes, by the view ids of the palette, as bits of a tool's pane flags.
constexpr std::pair<unsigned long, OSType> kPaneFlagViews[]
    = { { 0x1, 'LPIK' }, { 0x2, 'BRSH' }, { 0x4, 'FILL' }, { 0x8, 'TXTX' }, { 0x40, 'AIRB' }, { 0x80, 'RRRR' },
          { 0x100, 'POLY' }, { 0x200, 'BACK' }, { 0x400, 'FORE' }, { 0x800, 'LINE' }, { 0x1000, 'ARRO' },
          { 0x2000, 'STMP' }, { 0x4000, 'CLBL' }, { 0x8000, 'FGCL' }, { 0x10000, 'MLCB' } };

bool IsPaintTool(short tool);
// 0 for a number that is no paint tool.
unsigned long GetToolPaneFlags(short tool);
// The item of the undo names' string list.
short UndoNameIndex(short tool);
// The cursor resource of the tool, with Option held or not.
short ToolCursorID(short tool, bool option);

// True when the top four bits of red, green and blue agree.
bool EqualColour(const RGBColor& a, const RGBColor& b);

// The Shift constraint of a drag: the first movement away from the start decides the axis, which then holds
// every later point on the start's row or column until Reset.
class ShiftConstraint {
public:
    enum : short { kUndecided = 0, kHorizontal = 1, kVertical = 2 };
    static constexpr short kShiftKey = 0x200;

    void Reset() { mDirection = kUndecided; }
    short Direction() const { return mDirection; }
    void Constrain(Point start, Point* point, short modifiers);

private:
    short mDirection = kUndecided;
};
