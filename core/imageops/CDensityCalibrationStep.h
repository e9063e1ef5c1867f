#pragma once

// One point of a density calibration: a pixel value and the density it stands for.
class CDensityCalibrationStep {
public:
    CDensityCalibrationStep(double pixelValue, double density)
        : itsPixelValue(pixelValue)
        , itsDensity(density)
    {
    }

    double GetPixelValue() const { return itsPixelValue; }
    double GetDensity() const { return itsDensity; }

private:
    double itsPixelValue;
    double itsDensity;
};
