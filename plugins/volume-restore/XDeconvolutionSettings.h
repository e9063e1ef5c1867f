#pragma once

// The settings of a deconvolution run: the optics, the sampling of the stack and the iteration limit. Stored
// (preferences, settings sets) as a 112-byte big-endian record.

#include "toolbox/base/MacTypes.h"

class CStream;
class XCalculatePSF;

class XDeconvolutionSettings {
public:
    static constexpr long kRecordSize = 112;

    double zStep = 2e-7; // metres
    double pixelSize = 6.45e-6; // metres, at the camera
    SInt32 binning = 1;
    double magnification = 63.0;
    double immersionIndex = 1.515;
    double numericalAperture = 1.4;
    double wavelength = 5.2e-7; // metres
    UInt32 maxIterations = 10;

    void PutTo(CStream& stream) const;
    // Reads a record from the stream's position to its end. A stream that holds anything but one record, or a
    // record with a value that is not finite, changes nothing and answers false.
    Boolean GetFrom(CStream& stream);

    // The name of the first field that cannot drive a run (as the dialog labels it), or null when all can.
    const char* InvalidField() const;
    // Gives the point-spread function these optics; the pixel pitch is the binned camera pixel.
    void ApplyTo(XCalculatePSF& psf) const;
};
