#pragma once

// A value control drawn as a camera iris: ten leaves around an aperture that closes as the value grows. Two
// thumbs stick out on the right: the coarse one sets the value in steps, the fine one adds a part in fine steps;
// each is dragged around the iris over an arc of 100 degrees. Every change made by dragging goes to the dependants
// as 'IrVC'.

#include "views/CPane.h"

#include "toolbox/quickdraw/QuickDraw.h"

enum : long { kIrisValueChanged = 'IrVC' };

class CNewIrisPane : public CPane {
public:
    CNewIrisPane();
    CNewIrisPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);
    ~CNewIrisPane() override;

    // Template defaults: 0 to 1 in steps of 0.01 and fine steps of 0.0001, the value 0.5, taking clicks.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void Draw(const Rect* area) override;

    virtual void CommonInit();
    // Clamped to the range, then split into a coarse part of whole steps and a fine part, each clamped again;
    // neither redrawn nor broadcast.
    virtual void SetValue(double value);
    virtual double GetValue() const;
    virtual void SetMin(double value);
    virtual double GetMin() const { return minimum; }
    virtual void SetMax(double value);
    virtual double GetMax() const { return maximum; }
    virtual void SetStep(double value) { step = value; }
    virtual double GetStep() const { return step; }
    virtual void SetFineStep(double value) { fineStep = value; }
    virtual double GetFineStep() const { return fineStep; }
    // The iris's square, from frame (null: the pane's frame) less 20 pixels on the right, inset by 8.
    virtual void CalcOuterRect(Rect* out, const Rect* frame);
    // The aperture for the value.
    virtual void CalcInnerRect(const Rect* outer, Rect* out);
    virtual void DrawLeaves(const Rect* outer, const Rect* inner);
    virtual void CalcLeafRgn(const Rect* outer, const Rect* inner, double angle, double span, RgnHandle region);
    virtual void CalcLeafPts(double angle, const Rect* inner, const Rect* outer, Point* p1, Point* p2);
    virtual void DrawThumb(const Rect* outer, long radius, double angle);
    // The part of a bar 12 pixels wide from the centre to radius at angle that lies outside the iris.
    virtual void CalcThumbRgn(const Rect* outer, long radius, double angle, RgnHandle region);
    // 1 the coarse thumb, 2 the fine one, 0 neither.
    virtual long PtInWhichThumb(Point pt);
    virtual double GetCoarseValue() const { return coarse; }
    virtual double GetFineValue() const { return fine; }

    // Angles in radians, 0 to the right, growing clockwise on the screen: the thumbs' arc.
    static constexpr double kArcSpan = 2 * 3.14159265358979323846 * 100 / 360;
    static constexpr double kArcStart = 2 * 3.14159265358979323846 * -50 / 360;

    // The angle of the thumbs for the present parts, as drawn.
    double CoarseAngle() const;
    double FineAngle() const;
    // A thumb's part for the mouse at angle a, the thumb gripped grip radians from its own angle.
    double DraggedPart(long thumb, double angle, double grip) const;

private:
    double minimum;
    double maximum;
    double step;
    double fineStep;
    double coarse;
    double fine;
    RGBColor leafA;
    RGBColor leafB;
    RGBColor coarseThumb;
    RGBColor fineThumb;
    RGBColor aperture;
};

TCL_DECLARE_CLASS_INFO(CNewIrisPane)
