#pragma once

// The strip along the top of an image window: the mouse position, the width, height and angle of the line being
// dragged and the area of the region of interest, each in a small read-out box, followed by their unit. Values
// are calibrated when the view has a calibration. It follows the layer panorama's messages.

#include "foundation/CBetterString.h"
#include "views/CPane.h"

class CCalibration;

// A value in fixed-decimal form with that many digits after the point ("0.00" for zero at 2).
CBetterString FixedDecimalText(double value, short decimals);

// The record of a zoom-rectangle drag the panorama broadcasts as 'mdrg'.
struct ZoomDragRecord {
    Point anchor;
    Point current;
    Boolean dragging;
};

enum : long {
    kMouseMovedChange = 'maus',
    kCalibrationChange = 'cal ',
    kUncalibratedChange = 'uncl',
    kPanoramaClickChange = 'clkz',
    kSelectionAreaChange = 'selx',
    kZoomDragChange = 'mdrg',
    kCalibrationDoubleClick = 'dcbr'
};

class CInfoBarPane : public CPane {
public:
    enum { kValueCount = 6 };
    // The read-outs in display order.
    enum Value { kX, kY, kDX, kDY, kAngle, kArea };

    CInfoBarPane(CView* enclosure, CBureaucrat* supervisor, short width, short height);

    // Draws one value in its read-out box: 2 decimals in red uncalibrated, calibrated ones in black.
    void PlotDisplay(Rect* box, float value, short decimals);
    double GetValue(Value which) const;
    short GetDecimals() const { return decimals; }
    Boolean IsCalibrated() const { return calibrated; }

    // The angle in degrees of a drag from anchor to current, counter-clockwise from the right; 0 when it has no
    // direction.
    static double DragAngle(Point anchor, Point current);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void ChangeSize(const Rect* delta, Boolean redraw) override;
    void Draw(const Rect* area) override;

private:
    void PlotValues(Value first, Value last);
    void DrawUnit(const Rect& lastBox);
    void OnMouseMoved(Point imagePoint);
    void OnZoomDrag(const ZoomDragRecord& drag);
    void OnSelectionArea(CCollaborator* selection);
    void SetCalibration(CCalibration* calibration);

    CCalibration* calibration;
    Boolean calibrated;
    double values[kValueCount];
    short decimals;
    long areaPixels;
    short areaWidth;
    short areaHeight;
    Rect valueBoxes[kValueCount];
};
