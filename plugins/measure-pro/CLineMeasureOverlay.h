#pragma once

// The overlay of the line table: straight lines with end bars, arrow heads and a length label; free-hand lines
// as their painted path with the label at their end.

#include "CMeasureOverlay.h"

class CLineMeasure;

class CLineMeasureOverlay : public CMeasureOverlay {
public:
    using CMeasureOverlay::CMeasureOverlay;

    void Draw1Measure(CMeasure* measure, const Rect* area) override;
    virtual void DrawStraightLine(CLineMeasure* line, const Rect* area);
    virtual void DrawCurvedLine(CLineMeasure* line, const Rect* area);

    // Where the length label of a straight line from start to end (start the left end) lies.
    static Rect StraightLabelBox(Point start, Point end, short width);

private:
    // The length with 3 decimals and the measure's units.
    void LabelText(CLineMeasure* line, Str255 text) const;
};
