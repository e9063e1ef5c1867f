#pragma once

// The widefield point-spread function of the optics, sampled on the grid of an image volume with its origin at
// element (0, 0, 0), tapered by the Kaiser window and scaled to unit sum. Each plane's radial profile is one
// adaptive pupil integral per sample, spread over the plane by interpolation.

#include "controls/CStagedProcess.h"

#include <complex>

class XFFTVolume;
class XInterpolatedArray;

class XCalculatePSF {
public:
    XCalculatePSF();
    virtual ~XCalculatePSF() = default;

    // Fills the zero-filled volume. Optics that give no valid function fail with paramErr, an odd height or
    // depth with the module's error 8, before it changes.
    void MakePSF(XFFTVolume& volume);
    // The intensity at lateral distance r (image plane) and defocus z (object side), in metres; PSF(0, 0) is
    // close to 0.25.
    virtual double PSF(double r, double z);
    // The complex pupil integral whose squared modulus PSF gives.
    std::complex<double> PupilIntegral(double r, double z);

    static std::complex<double> IntegrateAllComplex(double rho, XCalculatePSF* psf);
    // The Bessel function of the first kind of order zero, by the published rational and asymptotic forms.
    static double BesselJ0(double x);

    void GraphToFilter(const XInterpolatedArray* profile, XFFTVolume* volume, unsigned long size,
        unsigned long plane);
    void GraphToArea(const XInterpolatedArray* profile, XFFTVolume* volume, long centreX, long centreY, long firstX,
        long firstY, long lastX, long lastY, unsigned long plane);

    CStagedProcess progress;

    double refractiveIndex = 1.515;
    double magnification = 63.0;
    double numericalAperture = 1.4;
    double wavelength = 5.15e-7;
    double planeSpacing = 4e-7;
    double pixelSpacing = 1.57e-7;

private:
    void CheckOptics(const XFFTVolume& volume) const;

    double currentZ = 0;
    double apertureTangent = 0;
    double waveNumber = 0;
    double lateralFactor = 0;
    double peak = 0;
};
