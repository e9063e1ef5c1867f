/*
 * Paints a wavelength range as one vertical line per pixel column. Draw interpolates each column's
 * wavelength, cuts it to whole nanometres and has WaveToRGB turn it into a colour, with black
 * where that fails.
 */
#include "CLightSpectrumPane.h"

#include "image/CColourTable.h"
#include "views/CDrawingEnvironment.h"

#include <algorithm>
#include <cmath>

short CLightSpectrumPane::ColumnWavelength(double minimum, double maximum, long i, long width)
{
    if (width <= 0)
        return 0;
    // From 400 to 700 over 300 columns, column 0 gives 400 and column 299 gives 699; the maximum
    // itself lies one column past the end.
    return WholeNanometres(minimum + double(i) * (maximum - minimum) / double(width));
}

short CLightSpectrumPane::WholeNanometres(double wavelength)
{
    // A range the caller got wrong must not overflow the whole number.
    if (!std::isfinite(wavelength))
        return 0;
    return short(std::clamp(std::trunc(wavelength), -32768.0, 32767.0));
}

RGBColor CLightSpectrumPane::SpectrumColour(double wavelength)
{
    RGBColor colour { 0, 0, 0 };
    if (WaveToRGB(WholeNanometres(wavelength), &colour) != noErr)
        colour = { 0, 0, 0 };
    return colour;
}

void CLightSpectrumPane::Draw(const Rect*)
{
    Rect box;
    FrameToQDR(&frame, &box);
    const long width = box.right - box.left;
    if (width <= 0 || box.bottom <= box.top)
        return;
    CDrawingEnvironment saved;
    PenNormal();
    for (long i = 0; i < width; ++i) {
        const RGBColor colour = SpectrumColour(ColumnWavelength(itsMinimum, itsMaximum, i, width));
        RGBForeColor(&colour);
        MoveTo(short(box.left + i), box.top);
        // LineTo also paints its end point, hence the last row is bottom - 1.
        LineTo(short(box.left + i), short(box.bottom - 1));
    }
}
