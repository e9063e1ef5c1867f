#pragma once

// The axis of a graph pane, below it (x) or beside it (y): it copies the graph's limits, lines itself up with the
// graph's extent and draws a bracket, ticks and number labels, or evenly spaced ticks without labels while the
// graph has no usable scale.

#include "shared/widgets/CCalibratedPanorama.h"

class CGenericGraphPane;

class CGraphAxisPane : public CCalibratedPanorama {
public:
    CGraphAxisPane() = default;

    // The panorama's part, then the background and axis colours and the two end margins. A square frame is an
    // assertion failure: the orientation comes from the frame's shape.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    void Draw(const Rect* area) override;
    // The graph's extent along the axis, the axis's own across it.
    void GetCalibratedBounds(LongRect* calibrated) override;

    virtual double GetMin() const;
    virtual double GetMax() const;
    virtual double GetRange() const;
    virtual long DoubleToFrame(double value);
    virtual void Update();
    virtual void DrawAxis();
    virtual void DrawEmptyAxis();
    virtual void EraseWhereDrawn();

    // Not owned; the owner sets it once the items are made.
    CGenericGraphPane* graph = nullptr;

    void SetVertical(bool isVertical) { vertical = isVertical; }
    void SetMargins(long minimumEnd, long maximumEnd);
    void SetColours(const RGBColor& axis, const RGBColor& background);

private:
    void DrawBracket(const Rect& f);
    void DrawVerticalLabel(double value, short y, const Rect& f);
    void DrawHorizontalLabel(double value, short x, const Rect& f, long margin);

    double firstTick = 0.0;
    double tickInterval = 0.0;
    bool vertical = false;
    RGBColor axisColour {};
    RGBColor backgroundColour {};
    long minMargin = 0;
    long maxMargin = 0;
};

TCL_DECLARE_CLASS_INFO(CGraphAxisPane)
