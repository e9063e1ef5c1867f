#pragma once

// Correlates an image with a rectangular kernel of doubles plus a constant bias: output (x, y) is the bias plus
// the sum of kernel[r][c] x source (x - hw + c, y - hh + r), for pixels at least the kernel's half-sizes hw, hh
// from every edge; pixels nearer an edge are not written. 8-bit grey images work in intensities, 32-bit images
// per colour byte, deep grey images on their values, floating-point images in single precision (the weights
// rounded to floats) without clamping; other depths go through 32 bits, and 1-bit images are refused. Kernels have odd sizes. Where the weights and the bias are
// fractions of one divisor (a kernel of whole numbers normalised, weights of a few decimals), the sums are
// made exactly in integers and the integer part is taken of the exact value.

#include "toolbox/base/MacTypes.h"

#include <vector>

class CDeepGrayGWorld;
class CFPImage;
class CGWorld;
class CRegion;
class CStream;

class CKernelFilter {
public:
    CKernelFilter() = default;
    virtual ~CKernelFilter() = default;

    // Keeps a copy of width x height values, row by row; even or non-positive sizes fail with -50.
    virtual void SetKernel(double* values, long width, long height);
    virtual void Scale(double factor);
    // Divides every element by the absolute value of their sum (none: -108; a sum of 0 leaves them).
    virtual void Normalise();
    // destination null or the source: in place. A region limits the pixels written and is clipped (in place)
    // to the source's bounds; pixels outside it keep the source's values.
    virtual void ApplyFilter(CGWorld* source, CGWorld* destination, CRegion* region);
    // The region is not used; edge pixels keep the source's values.
    virtual void ApplyFilter(CFPImage* source, CFPImage* destination, CRegion* region);
    // One line per kernel row, values with 16 decimals separated by ", ", rows but the last ending in ",", then
    // an empty line.
    virtual void DumpAsText(CStream& stream);
    virtual void ApplyAnyFilter32(CGWorld* source, CGWorld* destination, CRegion* region);
    virtual void ApplyAnyFilter8(CGWorld* source, CGWorld* destination, CRegion* region);
    virtual void ApplyAnyFilterDeep(CDeepGrayGWorld* source, CDeepGrayGWorld* destination, CRegion* region);

    void SetBias(double value) { bias = value; }
    double GetBias() const { return bias; }
    long GetWidth() const { return width; }
    long GetHeight() const { return height; }
    const std::vector<double>& GetKernel() const { return kernel; }

private:
    void RequireKernel() const;

    std::vector<double> kernel;
    SInt32 height = 0;
    SInt32 width = 0;
    double bias = 0;
};
