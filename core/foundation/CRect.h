#pragma once

// A QuickDraw rectangle (top, left, bottom, right; 16-bit sides whose arithmetic wraps) usable wherever a Rect
// is expected. Only the operations that say so normalise; the others take sides as they come.

#include "foundation/CPoint.h"
#include "toolbox/quickdraw/CoreGraphics.h"

class CRect : public Rect {
public:
    CRect();
    CRect(const Rect& r);
    CRect(const Rect* r);
    CRect(short width, short height);
    CRect(short left, short top, short right, short bottom);
    CRect(const Point& a, const Point& b);
    CRect(const Point* a, const Point* b);
    CRect(const Point& topLeft, int width, int height);
    CRect& operator=(const Rect& r);

    void Set(short left, short top, short right, short bottom);
    void Set(const Point& a, const Point& b);
    void Set(const Point* a, const Point* b);
    void Set(const Point& topLeft, int width, int height);

    void MakeRational();
    void Delta(int dLeft, int dTop, int dRight, int dBottom);
    void Place(short h, short v);
    void Place(const Point& p);
    void Place(const Point* p);
    void SetWidth(short w);
    void SetHeight(short h);
    short Width() const { return short(right - left); }
    short Height() const { return short(bottom - top); }

    CRect& operator+=(const Rect& r);
    CRect operator+(const Rect& r) const;
    CRect& operator+=(const Point& p);
    CRect operator+(const Point& p) const;
    CRect UnionWithPoint(const Point& p) const;
    // Becomes the overlap; all four sides 0 when there is none.
    void Sect(const CRect& r);
    Boolean Contains(const Point& p) const;
    // h and v are cut to their low 16 bits first.
    Boolean Contains(long h, long v) const;
    Boolean Equal(const Rect& r) const;
    void Zoom(float f);
    void CentreOn(const Rect& r);
    void CentreV(const Rect& r);
    void CentreH(const Rect& r);
    // Takes this rectangle's aspect ratio, as large as fits in r, centred there.
    void ScaleTo(const Rect& r);
    // Intersects the current port's clip region with the rectangle.
    void SectClip() const;
    // x and y at the top-left corner, width and height from the sides as they stand.
    operator CGRect() const;

private:
    void Offset(int dh, int dv);
};
