/*
 * Converts linearly between values and frame pixels, each axis on its own, over the rectangle that
 * GetCalibratedBounds returns; overriding that method moves the whole mapping. The point
 * conversions pass through frame coordinates on the way to or from QuickDraw's. The limits start
 * at 0, so set them until ScalesAreOK holds before turning values into pixels, which divides by
 * the ranges.
 */
#include "shared/widgets/CCalibratedPanorama.h"

#include "foundation/FailureReporting.h"
#include "toolbox/base/BigEndian.h"

#include <cmath>

TCL_DEFINE_CLASS_INFO(CCalibratedPanorama)

CCalibratedPanorama::CCalibratedPanorama(CView* enclosure, CBureaucrat* supervisor, short width, short height,
    short hEncl, short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CPanorama(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
{
}

long CCalibratedPanorama::RoundPixel(double t)
{
    double whole = 0.0;
    // The fraction takes the sign of t, so a negative one never reaches 0.5: 2.5 gives 3, -2.7
    // gives -2.
    const double fraction = std::modf(t, &whole);
    return long(whole) + (fraction >= 0.5 ? 1 : 0);
}

double CCalibratedPanorama::FrameToDoubleX(long h)
{
    LongRect b;
    GetCalibratedBounds(&b);
    return minX + (maxX - minX) * double(h - b.left) / double(b.right - b.left);
}

double CCalibratedPanorama::FrameToDoubleY(long v)
{
    LongRect b;
    GetCalibratedBounds(&b);
    // Measured up from the bottom, since v grows downwards: with bounds 0 to 100 and y from 0 to
    // 10, v = 75 gives 2.5.
    return minY + (maxY - minY) * double(b.bottom - v) / double(b.bottom - b.top);
}

long CCalibratedPanorama::DoubleToFrameX(double x)
{
    LongRect b;
    GetCalibratedBounds(&b);
    return RoundPixel(double(b.left) + (x - minX) / (maxX - minX) * double(b.right - b.left));
}

long CCalibratedPanorama::DoubleToFrameY(double y)
{
    LongRect b;
    GetCalibratedBounds(&b);
    // The distance from the bottom is rounded, not the final coordinate: 2.5 pixels above a bottom
    // of 100 gives 97, not 98.
    return b.bottom - RoundPixel((y - minY) / (maxY - minY) * double(b.bottom - b.top));
}

void CCalibratedPanorama::QDToDouble(const Point* qd, CDoublePoint* value)
{
    LongPt inFrame;
    QDToFrame(*qd, &inFrame);
    value->x = FrameToDoubleX(inFrame.h);
    value->y = FrameToDoubleY(inFrame.v);
}

void CCalibratedPanorama::DoubleToQD(const CDoublePoint* value, Point* qd)
{
    LongPt inFrame;
    inFrame.h = DoubleToFrameX(value->x);
    inFrame.v = DoubleToFrameY(value->y);
    FrameToQD(&inFrame, qd);
}

bool CCalibratedPanorama::ScalesAreOK() const
{
    return maxX > minX && maxY > minY;
}

void CCalibratedPanorama::GetCalibratedBounds(LongRect* calibrated)
{
    GetBounds(calibrated);
}

bool CCalibratedPanorama::IsInRange(CDoublePoint p) const
{
    // A NaN coordinate fails its comparisons and so counts as outside.
    return minX <= p.x && p.x <= maxX && minY <= p.y && p.y <= maxY;
}

void CCalibratedPanorama::CopyMinMaxFrom(const CCalibratedPanorama* aConverter)
{
    QX_ASSERT(aConverter);
    minX = aConverter->minX;
    minY = aConverter->minY;
    maxX = aConverter->maxX;
    maxY = aConverter->maxY;
}

RGBColor CCalibratedPanorama::TemplateColour(const char* viewTemplate, int offset)
{
    return RGBColor { toolbox::LoadBE16(viewTemplate + offset), toolbox::LoadBE16(viewTemplate + offset + 2),
        toolbox::LoadBE16(viewTemplate + offset + 4) };
}
