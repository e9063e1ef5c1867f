#pragma once

// One of the two rulers of an image window: a strip along the top or the left of the image area with ticks in
// screen pixels counted from the ruler origin, labels at the major ticks in image pixels (or calibrated units)
// and a thin line that follows the mouse. The spacing adapts to the zoom and to the width of the labels.

#include "foundation/CBetterString.h"
#include "views/CPane.h"

class CCalibration;
class CLayerPanorama;

class CRulerPane : public CPane {
public:
    enum : short { kThickness = 20 };

    CRulerPane(
        CView* enclosure, CBureaucrat* supervisor, short width, short height, short h, short v, Boolean vertical);

    void SetCalibration(CCalibration* calibration);
    // Stores the panorama and follows its messages.
    void SetPanorama(CLayerPanorama* panorama);
    void DrawGraticule(const Rect* area);
    void DrawCursorLine();
    // windowPoint in window coordinates: moves the cursor line there.
    void UpdateCursorPosition(Point windowPoint);
    // The tick spacing for the panorama's zoom, widened until the labels fit.
    void CalcGraticules();
    // Draws the label of a major tick distance screen pixels from the origin, centred on the pen position.
    void DrawScaleText(short zoom, float distance);
    // The label of a major tick distance screen pixels from the origin.
    CBetterString ScaleText(short zoom, float distance) const;
    // The frame scrolled by (dh, dv).
    void OffsetRuler(short dh, short dv);
    // p in the enclosing frame's coordinates.
    void SetLocalPixelOrigin(Point p);

    short GetMinorStep() const { return minorStep; }
    short GetMajorFactor() const { return majorFactor; }
    short GetMajorInterval() const { return short(minorStep * majorFactor); }
    short GetOriginH() const { return originH; }
    short GetOriginV() const { return originV; }
    Boolean IsVertical() const { return vertical; }

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void SetupThemeState() override;
    void Draw(const Rect* area) override;

private:
    void UseRulerFont();
    static short StringWidthOf(const CBetterString& text);
    short Zoom() const;
    void DrawLabels(const Rect* area, short zoom);
    void DrawTick(short at, short length, const Rect* area);

    CCalibration* calibration;
    CLayerPanorama* panorama;
    short majorFactor;
    short minorStep;
    short smallTickLength;
    short bigTickLength;
    short fontHeight;
    short originH;
    short originV;
    short decimals;
    Boolean vertical;
    short cursorV;
    short cursorH;
};
