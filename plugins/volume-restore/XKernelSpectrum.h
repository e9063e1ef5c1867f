#pragma once

// A kernel's spectrum for the convolutions that multiply by it or by its conjugate, laid out as the transforms
// along z of a convolution leave each group of rows' values in their buffer (group by group, column by column,
// plane by plane in a column), so that a convolution reads it in one stream between its transforms, as it reads
// the kernel's squared magnitudes (XKernelPower). The values stay in the storage of the spectrum volume they are
// made from, laid out anew: from then on that volume holds them so, and it must outlive this and be left as it is.

#include <cstddef>

class XFFTVolume;
class XLockable;

class XKernelSpectrum {
public:
    // Of the spectrum of a kernel, whose transforms' plans may be made. Takes a volume's worth of memory for
    // the while.
    explicit XKernelSpectrum(XFFTVolume& spectrum);
    XKernelSpectrum(const XKernelSpectrum&) = delete;
    XKernelSpectrum& operator=(const XKernelSpectrum&) = delete;

    // Whether the values are laid out for convolutions of a volume of this shape whose transforms along z take
    // groups of columnGroupRows rows.
    bool Fits(const XFFTVolume& volume, std::size_t columnGroupRows) const;

    // The storage to lock while Values is read: the complex values, real and imaginary parts one after the other.
    const XLockable& Storage() const;
    const float* Values() const;

private:
    XFFTVolume& spectrum;
    std::size_t groupRows;
};
