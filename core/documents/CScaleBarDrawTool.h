#pragma once

// The settings and geometry of an image window's scale bar: a horizontal bar of a rounded calibrated length in
// one corner of the visible image, with its length written under it. A plain value object.

#include "foundation/CBetterString.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

class CCalibration;

enum : SInt16 { kScaleBarBottomRight = 1, kScaleBarBottomLeft = 2, kScaleBarTopRight = 3, kScaleBarTopLeft = 4 };
enum : short { kScaleBarNoPart = 0, kScaleBarBody = 1, kScaleBarFreeEnd = 2 };

class CScaleBarDrawTool {
public:
    CScaleBarDrawTool(
        CCalibration* calibration, UInt32 verticalMargin, UInt32 horizontalMargin, UInt32 barWidth, UInt32 thickness);

    // The bar's length in pixels for a rounded length in units (returned in niceLength).
    UInt32 GetNiceScaleBarWidth(float& niceLength) const;
    Rect GetScaleBarRect(Rect visible) const;
    Point GetScaleBarOrigin(UInt32 barLength, UInt32 barThickness, Rect visible) const;
    Point GetScaleTextOrigin(UInt32 barLength, UInt32 barThickness, Rect visible) const;
    void DrawTheBar(Point origin, UInt32 length, UInt32 barThickness) const;
    void DrawTheScale(Point origin, const CBetterString& text, UInt32 barLength, Boolean printing) const;
    CBetterString GetTheScaleString(float niceLength) const;
    void Draw(const Rect* visible, Boolean printing) const;
    short GetHitPart(Point where, Rect visible) const;
    Boolean IsHit(Point where, Rect visible) const { return GetHitPart(where, visible) != kScaleBarNoPart; }

    // Any corner other than 1-4 counts as bottom left.
    SInt16 GetEffectiveCorner() const;

    CCalibration* calibration;
    SInt16 corner;
    RGBColor colour;
    UInt32 verticalMargin;
    UInt32 horizontalMargin;
    UInt32 barWidth;
    UInt32 thickness;
    Boolean scaleForZoom;
    Boolean showScaleLength;
};
