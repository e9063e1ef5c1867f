#include "XKernelSpectrum.h"

#include "XFFTVolume.h"
#include "XParallelBlocks.h"

XKernelSpectrum::XKernelSpectrum(XFFTVolume& aSpectrum)
    : spectrum(aSpectrum)
    , groupRows(aSpectrum.ColumnGroupRows())
{
    XVolume<float> laidOut(spectrum.GetCount(), 1, 1);
    XLock laidOutLock(laidOut, kWriteLock);
    float* out = laidOut.Elements();
    {
        XLock spectrumLock(spectrum, kReadLock);
        const float* values = spectrum.Elements();
        spectrum.VisitSpectrum([=](std::size_t begin, std::size_t end, std::size_t at, std::size_t step) {
            for (std::size_t i = begin; i < end; ++i, at += step) {
                out[2 * at] = values[2 * i];
                out[2 * at + 1] = values[2 * i + 1];
            }
        });
    }
    XLock spectrumLock(spectrum, kWriteLock);
    CopyInBlocks(spectrum.Elements(), out, spectrum.GetCount());
}

bool XKernelSpectrum::Fits(const XFFTVolume& volume, std::size_t columnGroupRows) const
{
    return volume.GetWidth() == spectrum.GetWidth() && volume.GetHeight() == spectrum.GetHeight()
        && volume.GetDepth() == spectrum.GetDepth() && columnGroupRows == groupRows;
}

const XLockable& XKernelSpectrum::Storage() const
{
    return spectrum;
}

const float* XKernelSpectrum::Values() const
{
    return spectrum.Elements();
}
