/*
 * Stores, reads back and checks the settings of a run, and hands the optics to the point-spread
 * function. PutTo and GetFrom must keep the same field order and widths. GetFrom refuses only
 * wrong lengths and non-finite values, so InvalidField is still needed to find settings that
 * cannot drive a run.
 */
#include "XDeconvolutionSettings.h"

#include "XCalculatePSF.h"
#include "foundation/CStream.h"

#include <cmath>

namespace {

// Six doubles take 48 bytes and three longs 12; these 13 longs add 52 to reach kRecordSize.
constexpr int kReservedTail = 13;

} // namespace

void XDeconvolutionSettings::PutTo(CStream& stream) const
{
    stream.PutDouble(zStep);
    stream.PutDouble(pixelSize);
    stream.PutLong(binning);
    stream.PutDouble(magnification);
    stream.PutDouble(immersionIndex);
    stream.PutDouble(numericalAperture);
    stream.PutDouble(wavelength);
    // This slot is written as 0 and skipped on reading, but it must stay so that the iteration
    // limit keeps its place.
    stream.PutLong(0);
    stream.PutLong(SInt32(maxIterations));
    for (int i = 0; i < kReservedTail; ++i)
        stream.PutLong(0);
}

Boolean XDeconvolutionSettings::GetFrom(CStream& stream)
{
    if (stream.Remaining() != kRecordSize)
        return false;
    // Reading into a local leaves this object untouched if a value is refused, although the stream
    // has then already moved past the record.
    XDeconvolutionSettings read;
    read.zStep = stream.GetDouble();
    read.pixelSize = stream.GetDouble();
    read.binning = stream.GetLong();
    read.magnification = stream.GetDouble();
    read.immersionIndex = stream.GetDouble();
    read.numericalAperture = stream.GetDouble();
    read.wavelength = stream.GetDouble();
    (void)stream.GetLong();
    read.maxIterations = UInt32(stream.GetLong());
    for (int i = 0; i < kReservedTail; ++i)
        (void)stream.GetLong();
    for (double value : { read.zStep, read.pixelSize, read.magnification, read.immersionIndex,
             read.numericalAperture, read.wavelength })
        if (!std::isfinite(value))
            return false;
    *this = read;
    return true;
}

const char* XDeconvolutionSettings::InvalidField() const
{
    // Each test is written so that NaN fails it.
    if (!(zStep > 0 && std::isfinite(zStep)))
        return "Z step";
    if (!(pixelSize > 0 && std::isfinite(pixelSize)))
        return "Pixel size";
    if (binning <= 0)
        return "Binning";
    if (!(immersionIndex > 0 && std::isfinite(immersionIndex)))
        return "Immersion index";
    // The index is known to be finite by now, so the upper bound also rules out an infinite
    // aperture.
    if (!(numericalAperture > 0 && numericalAperture < immersionIndex))
        return "Numerical aperture";
    if (!(magnification > numericalAperture && std::isfinite(magnification)))
        return "Magnification";
    if (!(wavelength > 0 && std::isfinite(wavelength)))
        return "Wavelength";
    return nullptr;
}

void XDeconvolutionSettings::ApplyTo(XCalculatePSF& psf) const
{
    psf.refractiveIndex = immersionIndex;
    psf.magnification = magnification;
    psf.numericalAperture = numericalAperture;
    psf.wavelength = wavelength;
    psf.planeSpacing = zStep;
    // Binning 2 with 6.45 micrometre pixels gives a pitch of 12.9 micrometres.
    psf.pixelSpacing = double(binning) * pixelSize;
}
