#pragma once

// An iris diaphragm drawn in a pane: eight leaves turning in a ring around the opening, which narrows as the value
// grows, and a lever whose angle shows the value. A drag anywhere turns the lever and sets the value, telling an
// action procedure on the way. Large graphics are drawn at four times the size and shrunk.

#include "toolbox/quickdraw/QuickDraw.h"

class CIrisGraphic;
typedef void (*IrisActionProc)(CIrisGraphic* iris, short value, long refCon);

class CIrisGraphic {
public:
    enum : short { kLeaves = 8 };

    CIrisGraphic(const Rect* destination, unsigned char large);
    virtual ~CIrisGraphic() = default;
    CIrisGraphic(const CIrisGraphic&) = delete;
    CIrisGraphic& operator=(const CIrisGraphic&) = delete;

    // Into the current port; a failure on the way draws nothing.
    virtual void DrawIris(unsigned char hilite);
    // Drags the lever while the button is down: true when the value changed.
    virtual bool TrackIris(Point where, unsigned char hilite);
    virtual short GetValue();
    // Held to the range; ignored while tracking or when it is the value already.
    virtual void SetValue(short value, unsigned char redraw, unsigned char hilite);
    virtual void SetDestRect(const Rect* destination);
    virtual void SetMaximum(short maximum);
    virtual void SetActionProc(IrisActionProc proc, long refCon);
    virtual void CalcOuterRect(const Rect* destination, Rect* outer);
    virtual void CalcInnerRect(const Rect* outer, Rect* inner);
    virtual void DrawLeaves(const Rect* outer, const Rect* inner);
    virtual void DrawThumb(const Rect* outer, long width, double angle);
    virtual void CalcThumbRgn(const Rect* outer, long width, double angle, RgnHandle region);
    virtual bool PtInThumb(Point where);

    bool IsTracking() const { return itsTracking; }

private:
    // The share of the range the value stands at, 0 when the range is empty.
    double Fraction() const;
    // The lever's angle in degrees from the horizontal, anticlockwise.
    double LeverAngle() const;
    short Scaled(short small) const;
    Rect ScreenRect() const;

    Rect itsDestRect;
    double itsMinimum = 0;
    double itsMaximum = 100;
    double itsValue = 50;
    IrisActionProc itsActionProc = nullptr;
    long itsRefCon = 0;
    unsigned char itsLarge;
    unsigned char itsTracking = 0;
    UInt32 itsActionInterval = 15;
};
