#include "XKernelPower.h"

#include "XFFTVolume.h"
#include "XVolumeKernels.h"

XKernelPower::XKernelPower(XFFTVolume& spectrum)
    : width(spectrum.GetWidth())
    , height(spectrum.GetHeight())
    , depth(spectrum.GetDepth())
    , groupRows(spectrum.ColumnGroupRows())
    , powers(spectrum.GetCount() / 2, 1, 1)
{
    XLock powersLock(powers, kWriteLock);
    XLock spectrumLock(spectrum, kReadLock);
    const float* kernel = spectrum.Elements();
    float* out = powers.Elements();
    spectrum.VisitSpectrum([=](std::size_t begin, std::size_t end, std::size_t at, std::size_t step) {
        volume_kernels::Powers(kernel + 2 * begin, end - begin, out + at, step);
    });
}

bool XKernelPower::Fits(const XFFTVolume& volume, std::size_t columnGroupRows) const
{
    return volume.GetWidth() == width && volume.GetHeight() == height && volume.GetDepth() == depth
        && columnGroupRows == groupRows;
}
