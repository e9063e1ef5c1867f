#include "foundation/CRect.h"

#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A value truncated toward zero and wrapped to 16 bits as the side arithmetic does; NaN gives 0.
short TruncToSide(double value)
{
    if (std::isnan(value))
        return 0;
    return short(SInt32(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0)));
}

} // namespace

CRect::CRect()
    : Rect { 0, 0, 0, 0 }
{
}

CRect::CRect(const Rect& r)
    : Rect(r)
{
}

CRect::CRect(const Rect* r)
    : Rect(*r)
{
}

CRect::CRect(short width, short height)
    : Rect { 0, 0, height, width }
{
}

CRect::CRect(short l, short t, short r, short b)
    : Rect { t, l, b, r }
{
}

CRect::CRect(const Point& a, const Point& b)
{
    Set(a, b);
}

CRect::CRect(const Point* a, const Point* b)
{
    Set(a, b);
}

CRect::CRect(const Point& topLeft, int width, int height)
{
    Set(topLeft, width, height);
}

CRect& CRect::operator=(const Rect& r)
{
    Rect::operator=(r);
    return *this;
}

void CRect::Set(short l, short t, short r, short b)
{
    left = l;
    top = t;
    right = r;
    bottom = b;
}

void CRect::Set(const Point& a, const Point& b)
{
    Set(a.h, a.v, b.h, b.v);
    MakeRational();
}

void CRect::Set(const Point* a, const Point* b)
{
    Set(*a, *b);
}

void CRect::Set(const Point& topLeft, int width, int height)
{
    Set(topLeft.h, topLeft.v, short(topLeft.h + width), short(topLeft.v + height));
    MakeRational();
}

void CRect::MakeRational()
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

void CRect::Delta(int dLeft, int dTop, int dRight, int dBottom)
{
    Set(short(left + dLeft), short(top + dTop), short(right + dRight), short(bottom + dBottom));
}

void CRect::Offset(int dh, int dv)
{
    Delta(dh, dv, dh, dv);
}

void CRect::Place(short h, short v)
{
    Offset(h - left, v - top);
}

void CRect::Place(const Point& p)
{
    Place(p.h, p.v);
}

void CRect::Place(const Point* p)
{
    Place(p->h, p->v);
}

void CRect::SetWidth(short w)
{
    right = short(left + w);
    MakeRational();
}

void CRect::SetHeight(short h)
{
    bottom = short(top + h);
    MakeRational();
}

CRect& CRect::operator+=(const Rect& r)
{
    Set(std::min(left, r.left), std::min(top, r.top), std::max(right, r.right), std::max(bottom, r.bottom));
    return *this;
}

CRect CRect::operator+(const Rect& r) const
{
    CRect result(*this);
    result += r;
    return result;
}

CRect& CRect::operator+=(const Point& p)
{
    return *this += Rect { p.v, p.h, p.v, p.h };
}

CRect CRect::operator+(const Point& p) const
{
    CRect result(*this);
    result += p;
    return result;
}

CRect CRect::UnionWithPoint(const Point& p) const
{
    return *this + p;
}

void CRect::Sect(const CRect& r)
{
    Set(std::max(left, r.left), std::max(top, r.top), std::min(right, r.right), std::min(bottom, r.bottom));
    if (left >= right || top >= bottom)
        Set(0, 0, 0, 0);
}

Boolean CRect::Contains(const Point& p) const
{
    return left <= p.h && p.h < right && top <= p.v && p.v < bottom;
}

Boolean CRect::Contains(long h, long v) const
{
    return Contains(Point { short(v), short(h) });
}

Boolean CRect::Equal(const Rect& r) const
{
    return top == r.top && left == r.left && bottom == r.bottom && right == r.right;
}

void CRect::Zoom(float f)
{
    Set(TruncToSide(double(left) * f), TruncToSide(double(top) * f), TruncToSide(double(right) * f),
        TruncToSide(double(bottom) * f));
}

void CRect::CentreH(const Rect& r)
{
    short width = Width();
    Offset(r.left - left, 0);
    Offset(short(short(r.right - r.left) - width) / 2, 0);
}

void CRect::CentreV(const Rect& r)
{
    short height = Height();
    Offset(0, r.top - top);
    Offset(0, short(short(r.bottom - r.top) - height) / 2);
}

void CRect::CentreOn(const Rect& r)
{
    CentreH(r);
    CentreV(r);
}

void CRect::ScaleTo(const Rect& r)
{
    double aspect = double(right - left) / double(bottom - top);
    *this = r;
    bottom = short(top + TruncToSide(double(r.right - r.left) / aspect));
    MakeRational();
    CentreOn(r);
    if (top >= r.top)
        return;
    *this = r;
    right = short(left + TruncToSide(aspect * double(r.bottom - r.top)));
    MakeRational();
    CentreOn(r);
}

void CRect::SectClip() const
{
    toolbox::OwnedRegion clip;
    toolbox::OwnedRegion shape;
    if (clip && shape) {
        GetClip(clip.get());
        RectRgn(shape.get(), this);
        SectRgn(clip.get(), shape.get(), clip.get());
        SetClip(clip.get());
    }
}

CRect::operator CGRect() const
{
    return CGRectMake(CGFloat(left), CGFloat(top), CGFloat(right - left), CGFloat(bottom - top));
}
