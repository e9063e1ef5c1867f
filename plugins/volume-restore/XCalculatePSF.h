#pragma once

// The widefield point-spread function of the optics, sampled on the grid of an image volume with its origin at
// element (0, 0, 0), tapered by the Kaiser window and scaled so that its image values sum to 1. Each plane's radial
// profile is one adaptive pupil integral per sample, spread over the plane by interpolation.

#include "controls/CStagedProcess.h"

#include <complex>
#include <vector>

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
    // close to 0.25. The samples of a plane are taken on several threads at once: an override must be safe to
    // call that way.
    virtual double PSF(double r, double z) const;
    // The complex pupil integral whose squared modulus PSF gives.
    std::complex<double> PupilIntegral(double r, double z) const;

    // What the integrand needs of the optics and of the point in space.
    struct PupilPoint {
        double sineFactor; // NA / n
        double axialPhase; // k n z
        double lateralFactor; // k tan(aperture angle) r
    };
    static std::complex<double> IntegrateAllComplex(double rho, const PupilPoint* point);
    // The Bessel function of the first kind of order zero, by the published rational and asymptotic forms.
    static double BesselJ0(double x);

    void GraphToFilter(const XInterpolatedArray* profile, XFFTVolume* volume, unsigned long size, unsigned long plane);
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
    // The radial profile of the plane at defocus z, sampled every quarter pixel until it falls to 10^-4 of the
    // peak (that sample included); later samples stay 0.
    void SampleProfile(std::vector<double>& samples, double z) const;

    double peak = 0;
};
