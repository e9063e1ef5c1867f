#pragma once

// The axis of a graph pane, below it (x) or beside it (y): it copies the graph's limits, lines itself up with the
// graph's extent and draws a bracket, ticks and number labels, or evenly spaced ticks without labels while the
// graph has no usable scale.

#include "shared/widgets/CCalibratedPanorama.h"

#include <functional>
#include <vector>

class CGenericGraphPane;

class CGraphAxisPane : public CCalibratedPanorama {
public:
    // A tick of the axis at its value's frame position, with its number or without.
    struct Tick {
        double value;
        long at;
        bool labelled;
    };
    // Pixels kept free between two labels, so that neighbouring numbers read as two.
    enum : long { kLabelGap = 8 };

    CGraphAxisPane() = default;

    // The ticks from first, interval apart, while below the maximum. Labels go on every tick, or on every 2nd,
    // 5th, 10th, 20th... counted from zero, whichever is the closest spacing at which the widest label (extent
    // along the axis, end labels included) keeps kLabelGap from the next; a tick label that would come that
    // close to the minimum's or the maximum's label (each centred on its end, within low ... high) is left out.
    static std::vector<Tick> LayOutTicks(double minimum, double maximum, double first, double interval,
        const std::function<long(double)>& position, const std::function<long(double)>& extent, long low, long high);
    // Where an end label of that extent is centred: on its end, or moved in just far enough to lie within
    // low ... high.
    static long EndLabelCentre(long at, long extent, long low, long high);
    // The ticks as this axis draws them now (after Update).
    std::vector<Tick> Ticks();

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
    void DrawVerticalLabel(double value, short y, const Rect& f, bool end);
    void DrawHorizontalLabel(double value, short x, const Rect& f, bool end);
    // A label's length along the axis: its width, or the font's height on a vertical axis.
    long LabelExtent(double value);

    double firstTick = 0.0;
    double tickInterval = 0.0;
    bool vertical = false;
    RGBColor axisColour {};
    RGBColor backgroundColour {};
    long minMargin = 0;
    long maxMargin = 0;
};

TCL_DECLARE_CLASS_INFO(CGraphAxisPane)
