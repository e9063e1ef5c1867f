#pragma once

// The squared magnitudes of a kernel's spectrum, re² + im² of each complex value in single precision, for the
// convolutions followed by their correlation: half the values of the spectrum, laid out as the transforms along z
// of a convolution leave each group of rows' values in their buffer (group by group, column by column, plane by
// plane in a column), so that a convolution reads them in one stream between its transforms. Made once for a
// kernel that stays as it is.

#include "XVolume.h"

#include <cstddef>

class XFFTVolume;

class XKernelPower {
public:
    // Of the spectrum of a kernel, which stays as it is; its transforms' plans may be made.
    explicit XKernelPower(XFFTVolume& spectrum);
    XKernelPower(const XKernelPower&) = delete;
    XKernelPower& operator=(const XKernelPower&) = delete;

    // Whether the powers are laid out for convolutions of a volume of this shape whose transforms along z take
    // groups of columnGroupRows rows.
    bool Fits(const XFFTVolume& volume, std::size_t columnGroupRows) const;

    // The storage to lock while Values is read.
    const XLockable& Storage() const { return powers; }
    const float* Values() const { return powers.Elements(); }

private:
    std::size_t width, height, depth, groupRows;
    XVolume<float> powers;
};
