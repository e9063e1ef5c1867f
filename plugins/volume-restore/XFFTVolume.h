#pragma once

// A float volume laid out for in-place real-to-complex 3-D transforms: a volume of logical width w stores rows
// of w + 2 values, the last two reserved, so that a row holds the w/2 + 1 complex values of its spectrum. In
// image state the reserved values repeat the row's last value after every operation that says so.

#include "XSplitTransform.h"
#include "XVolume.h"

#include <functional>
#include <memory>

class XKernelPower;
class XKernelSpectrum;

class XFFTVolume : public XVolume<float> {
public:
    // An odd logical width fails with the module's error 8.
    XFFTVolume(std::size_t logicalWidth, std::size_t height, std::size_t depth);
    XFFTVolume(const XFFTVolume& other);
    XFFTVolume& operator=(const XFFTVolume& other);
    ~XFFTVolume() override;

    std::size_t GetLogicalWidth() const { return GetWidth() - 2; }

    // Unnormalised forward transform into the spectrum layout.
    void FourierTransform();
    // The inverse, scaled so that a forward and an inverse transform return the input.
    void InverseFourierTransform();

    // Products of spectra, over all complex pairs: this × k and this × conj(s).
    void ComplexMultiply(const XFFTVolume& psf);
    void MultiplyConjugate(const XFFTVolume& src);

    // Work on the rows [first, first + count) of a convolution's result, counted from the first plane's first row,
    // done as the last transform leaves them, their reserved values set, while they are in the cache: a pass over
    // the result that needs no reading of it of its own. Groups of rows are worked on several at once.
    using RowsWork = XSplitTransform::RowsWork;

    // Cyclic convolution and correlation of this image with the kernel whose spectrum is given. The correlation's
    // input can be made group by group of rows, written by `make` into this volume's rows just before the first
    // transform takes them, which saves a pass over the volume too.
    void FourierConvolution(const XFFTVolume& kernelSpectrum);
    void TransposeFourierConvolution(
        const XFFTVolume& kernelSpectrum, const RowsWork& make = {}, const RowsWork& then = {});
    // The same with the kernel's spectrum laid out for the transforms along z, which read it in one stream.
    void FourierConvolution(const XKernelSpectrum& kernel);
    void TransposeFourierConvolution(
        const XKernelSpectrum& kernel, const RowsWork& make = {}, const RowsWork& then = {});
    // The correlation of the convolution, TransposeFourierConvolution after FourierConvolution, in one pair of
    // transforms: the spectrum is multiplied by the kernel's squared magnitude, made beforehand from its spectrum.
    void CorrelatedConvolution(const XKernelPower& kernelPower);
    // This volume becomes the FourierConvolution of source, a volume of the same shape, which stays as it is:
    // the copy is taken on the way into the first transform.
    void ConvolutionOf(const XFFTVolume& source, const XFFTVolume& kernelSpectrum);
    void ConvolutionOf(const XFFTVolume& source, const XKernelSpectrum& kernel);
    // This volume becomes the CorrelatedConvolution of values laid out as this volume's elements (a row of a
    // matrix over them, locked), which stay as they are.
    void CorrelatedConvolutionOf(const float* values, const XKernelPower& kernelPower, const RowsWork& then = {});

    // Visits every complex value of this volume's spectrum with its place in the layout a convolution's transforms
    // along z give the work between them (XSplitTransform::VisitColumns), and the rows of one of their groups.
    void VisitSpectrum(const XSplitTransform::StretchWork& work);
    std::size_t ColumnGroupRows();

    void ReplicateEndOfLines();
    void FindImageMinMax(float& minimum, float& maximum) const;
    // The double-precision sum of the image values, the reserved ones left out.
    double FindImageSum() const;
    // Maps the image range onto [lo, hi]; an image of one value becomes lo everywhere.
    void AutoScaleIgnoringFFTWFilter(float lo, float hi);
    // The double-precision sum of the values at even flat indices.
    double FindRealSum() const;
    // The same over the block [begin, end) of a volume's count values, a block of FindRealSum's: its sums, added in
    // block order, give FindRealSum's.
    static double RealSumOfBlock(const float* values, std::size_t begin, std::size_t end, std::size_t count);

    // Windows, edge blending and guard planes. A one-row volume (height and depth 1) holds a sequence of its
    // logical width.
    static double ModifiedBessel(double x);
    // Multiplies the sequence of this one-row volume by a Kaiser-Bessel window that is 1 at both ends.
    void KaiserBesselWindow();
    void MakeFilterVolume(const XFFTVolume& xFilter, const XFFTVolume& yFilter, const XFFTVolume& zFilter);
    // Tapers this volume, whose origin is element (0, 0, 0), by the separable 3-D window.
    void KaiserWindowVolume();
    // The normalised cyclic autocorrelations of this image's projections onto z, y and x.
    void CalcAutoCorrellationFunc(XFFTVolume& zProfile, XFFTVolume& yProfile, XFFTVolume& xProfile) const;
    // Fades this volume into source where the profiles are small, keeping its own values near the faces.
    void BlendData(
        const XFFTVolume& zProfile, const XFFTVolume& yProfile, const XFFTVolume& xProfile, XFFTVolume& source);
    // Fills the n planes before the first and after the last data plane so that values run linearly from the
    // last data plane to the first across the wrap.
    void InterpolateNewLayers(std::size_t n);
    // The same with before planes ahead of the first data plane and after planes behind the last.
    void InterpolateNewLayers(std::size_t before, std::size_t after);
    // The same along x: the columns from dataWidth to the logical width run linearly in every row from the row's
    // last data column to its first across the wrap; the reserved values are left as they are.
    void InterpolateNewColumns(std::size_t dataWidth);

private:
    void DestroyPlans() noexcept;
    float InverseScale() const;
    enum class Product { kKernel, kConjugate };
    // This spectrum times the kernel's or its conjugate, times scale.
    void MultiplySpectra(const XFFTVolume& kernel, Product product, float scale);
    XSplitTransform::SpectrumWork Multiplication(const XFFTVolume& kernel, Product product, float scale);
    const XSplitTransform& Plan(XSplitTransform::Direction direction);
    // Of source, GetCount() values held locked by the caller, instead of this volume's own values when given.
    void Convolve(const XFFTVolume& kernelSpectrum, Product product, const float* source = nullptr,
        const RowsWork& make = {}, const RowsWork& then = {});
    void Convolve(const XKernelPower& kernelPower, const float* source, const RowsWork& then);
    void Convolve(const XKernelSpectrum& kernel, Product product, const float* source = nullptr,
        const RowsWork& make = {}, const RowsWork& then = {});
    // ConvolutionOf either kind of kernel.
    template <typename Kernel> void ConvolutionOfVolume(const XFFTVolume& source, const Kernel& kernel);
    // The three stages with the transforms along z out of the volume into a buffer and back, multiply taking the
    // buffer's values; this volume locked.
    void ConvolveThroughBuffer(
        const XSplitTransform::GroupWork& multiply, const float* source, const RowsWork& make, const RowsWork& then);
    // The three stages of a convolution, columns taking the middle one; this volume locked.
    using ColumnStage = std::function<void(const XSplitTransform& forward, const XSplitTransform& inverse, float*)>;
    void ConvolveLocked(const ColumnStage& columns, const float* source, const RowsWork& make, const RowsWork& then);
    // Sets the reserved values of the rows [first, first + count) to their rows' last values.
    void ReplicateRowEnds(std::size_t first, std::size_t count);

    std::shared_ptr<const XSplitTransform> forwardPlan;
    std::shared_ptr<const XSplitTransform> inversePlan;
};
