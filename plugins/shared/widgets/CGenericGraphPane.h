#pragma once

// An abstract graph over a calibrated panorama: round-number grid spacings for the value ranges, ranges rounded
// outward to whole grid steps, a y range cut back when a few extreme values would blow it up, a dotted grid, the
// curve y = f(x) a pixel column at a time and sample points as small squares. The subclass supplies f and the
// ranges.

#include "shared/widgets/CCalibratedPanorama.h"

#include <vector>

class CGenericGraphPane : public CCalibratedPanorama {
public:
    // Which axis: x has vertical grid lines, y horizontal ones.
    enum Alignment : short { kXAxis = 0, kYAxis = 1 };

    CGenericGraphPane() = default;
    CGenericGraphPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing = sizFIXEDSTICKY, SizingOption vSizing = sizFIXEDSTICKY);

    // The panorama's part, then the background, graph line and grid colours, the grid-line counts and bases.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    void Draw(const Rect* area) override;

    // Sets the limits for the next drawing; answers whether there is anything to draw.
    virtual bool SetUpGraphScale() = 0;
    virtual void AdjustYRange();
    virtual void AdjustXRange();
    // Not a number when the range, the line count or the base is zero.
    virtual double GetLineInterval(Alignment axis);
    virtual double GetFirstGridLine(Alignment axis);
    virtual void DrawGraphLine(const Rect* area);
    virtual void DrawGrid(const Rect* area);
    virtual void DrawParallelLines(const Rect* area, Alignment axis);
    virtual void DrawStraightLine(const CDoublePoint* from, const CDoublePoint* to);
    virtual void DrawPoint(const Rect* area, const CDoublePoint* p);
    virtual void DrawEmptyGrid(const Rect* area);
    // An array of the frame's width in drawing points, the caller's to free with delete[].
    virtual Point* CalculateGraphLine(const Rect* area);
    virtual void DrawGraphLine(const Rect* area, const Point* points);
    virtual void CalculateLineInDouble(std::vector<CDoublePoint>* ptList);
    virtual void RestrictLargeRange();
    // Not a number where the function has no value.
    virtual double GetYFor(double x) = 0;
    virtual long FrameXToFrameY(long h);

    void SetGraphLineColour(const RGBColor& colour) { graphLineColour = colour; }
    void SetBackgroundColour(const RGBColor& colour) { backgroundColour = colour; }
    void SetGridColour(const RGBColor& colour) { gridColour = colour; }
    // A count below 1 is refused: the count stays.
    void SetGridLineCounts(long xCount, long yCount);
    void SetBases(double xBase, double yBase);
    long GetGridLineCount(Alignment axis) const { return axis == kXAxis ? xGridLines : yGridLines; }

    static void SortListByYValue(std::vector<CDoublePoint>* toSort);
    // Not a number when either argument is 0.
    static double GetOrderOfMagnitude(double value, double base);
    // v rounded up or down to a multiple of a power of base; not a number for a base of 0 or less.
    static double Round(double value, bool up, double base);

protected:
    // The background, then the grid and the curve, or the empty grid without a usable scale.
    void DrawGraph(const Rect* area);

    RGBColor graphLineColour {};
    RGBColor backgroundColour {};
    RGBColor gridColour {};
    long xGridLines = 5;
    long yGridLines = 5;
    double xBase = 10.0;
    double yBase = 10.0;

private:
    void SetGridPen(short mode);
    // One axis's limits rounded outward to multiples of the interval.
    static void RoundOutward(double m, double M, double interval, double* newMin, double* newMax);
    void AdjustRange(Alignment axis);
};
