#pragma once

// A panorama that maps a rectangle of values (minimum and maximum x and y, y growing upwards) onto a rectangle of
// its frame, so that a value becomes a pixel and a pixel a value.

#include "image/CDoublePoint.h"
#include "views/CPanorama.h"

class CCalibratedPanorama : public CPanorama {
public:
    CCalibratedPanorama() = default;
    CCalibratedPanorama(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing = sizFIXEDSTICKY, SizingOption vSizing = sizFIXEDSTICKY);

    virtual double GetMinX() const { return minX; }
    virtual double GetMaxX() const { return maxX; }
    virtual double GetMinY() const { return minY; }
    virtual double GetMaxY() const { return maxY; }
    virtual void SetMaxX(double value) { maxX = value; }
    virtual void SetMinX(double value) { minX = value; }
    virtual void SetMaxY(double value) { maxY = value; }
    virtual void SetMinY(double value) { minY = value; }
    virtual double GetXRange() const { return maxX - minX; }
    virtual double GetYRange() const { return maxY - minY; }

    virtual long DoubleToFrameY(double y);
    virtual double FrameToDoubleY(long v);
    virtual double FrameToDoubleX(long h);
    virtual long DoubleToFrameX(double x);
    virtual void DoubleToQD(const CDoublePoint* value, Point* qd);
    virtual void QDToDouble(const Point* qd, CDoublePoint* value);
    // Both ranges positive (false when a limit is not a number).
    virtual bool ScalesAreOK() const;
    // The frame rectangle the values map onto: the bounds.
    virtual void GetCalibratedBounds(LongRect* calibrated);

    // All four limits inclusive.
    bool IsInRange(CDoublePoint p) const;
    void CopyMinMaxFrom(const CCalibratedPanorama* other);

    // The integer part of t, plus 1 when its fraction is at least one half (negative t is truncated).
    static long RoundPixel(double t);

protected:
    // Red, green and blue of a view template, big-endian 16-bit each, from offset on.
    static RGBColor TemplateColour(const char* viewTemplate, int offset);

private:
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
};

TCL_DECLARE_CLASS_INFO(CCalibratedPanorama)
