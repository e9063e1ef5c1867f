#pragma once

// The overlay of the point table: each selected point's box and number and, with tracks on, the step from the
// previous point of its track, with an arrow head and a speed and direction label as the options say.

#include "CMeasureOverlay.h"

class CPointMeasure;

class CPointMeasureOverlay : public CMeasureOverlay {
public:
    using CMeasureOverlay::CMeasureOverlay;

    void Draw1Measure(CMeasure* measure, const Rect* area) override;
    virtual void DrawTrack(CPointMeasure* point, UInt32 style);
    virtual void DrawArrow(Point from, Point to);
    virtual void DrawVelocity(CPointMeasure* point, CPointMeasure* previous, Point from, Point to);
    // Pulls both ends of the line in towards each other by d pixels along it.
    static void ShortenLine(Point* a, Point* b, short d);
};
