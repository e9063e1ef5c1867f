#pragma once

// A strip of the spectrum colours of a wavelength range, shortest at the left; columns outside the visible range
// are black.

#include "views/CPane.h"

class CLightSpectrumPane : public CPane {
public:
    using CPane::CPane;

    void Draw(const Rect* area) override;

    // Store the range only; the caller redraws.
    virtual void SetMaxWavelength(double wavelength) { itsMaximum = wavelength; }
    virtual void SetMinWavelength(double wavelength) { itsMinimum = wavelength; }
    double GetMaxWavelength() const { return itsMaximum; }
    double GetMinWavelength() const { return itsMinimum; }

    // The wavelength column i of width columns shows, in whole nanometres.
    static short ColumnWavelength(double minimum, double maximum, long i, long width);
    // A wavelength truncated to whole nanometres, kept within the range of a 16-bit number.
    static short WholeNanometres(double wavelength);
    // The colour of a wavelength, truncated to whole nanometres: black outside the visible range.
    static RGBColor SpectrumColour(double wavelength);

private:
    double itsMaximum = 0.0;
    double itsMinimum = 0.0;
};
