#pragma once

// Draws the calibration's current measurement over the image view: the point counter's marks with their numbers,
// the straight ruler with end bars, arrow heads and a length label, or the free-hand ruler's path with end marks
// and a label. The calibration makes, shows, hides and owns it; showing it asks the view for its double buffer.

#include "image/COverlay.h"

class CBetterString;
class CCalibration;

// The label's background: a grey-green like a backlit display.
extern const RGBColor LCD_GRAYBACKLIGHT;

class CCalibrationOverlay : public COverlay {
public:
    CCalibrationOverlay(CImageView* view, CCalibration* calibration);

    CCalibration* GetCalibration() const { return itsCalibration; }

    // area is in view coordinates.
    void Draw(Rect* area) override;
    // Background: LCD_GRAYBACKLIGHT; foreground: the measuring colour.
    void SetupColours();
    void DrawPoints(const Rect* area);
    void DrawStraightLine(const Rect* area);
    void DrawFreeLine(const Rect* area);

    // The measuring colour (black unless the colour preferences give another).
    static RGBColor GetMeasuringColour();

private:
    // The length and unit shown beside a ruler.
    CBetterString LabelText() const;
    // The label drawn half-transparent over the image at box (view coordinates).
    void DrawLabel(const CBetterString& text, const Rect& box) const;

    CCalibration* itsCalibration;
};
