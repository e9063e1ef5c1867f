#pragma once

// Correlation of a plane of floats with a kernel in single precision, for images already held as floats.

#include <vector>

namespace imageops {

// out (x, y) = bias + the sum over kernel rows r and columns c of kernel[r x kernelWidth + c] x
// in (x - hw + c, y - hh + r), the products added in that order, for x in [hw, width - hw) and y in
// [hh, height - hh) (hw, hh: the kernel's half-sizes); other values of out are not written. Both planes hold
// width x height values, row after row; they must not overlap. Bands of rows go to several threads.
void CorrelateFloats(const float* in, float* out, long width, long height, const std::vector<float>& kernel,
    long kernelWidth, long kernelHeight, double bias);

} // namespace imageops
