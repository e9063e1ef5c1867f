#include "imageops/CKernelFilter.h"

#include "foundation/CBetterString.h"
#include "foundation/CRegion.h"
#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "image/CFPImage.h"
#include "image/CGWLocker.h"
#include "image/CRegionTester.h"
#include "image/ImageKinds.h"
#include "imageops/ImagePixels.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace imageops;

namespace {

// The output pixels, counted from 0 at the image's top-left: columns [left, right), rows [top, bottom).
struct Window {
    long left, top, right, bottom;
    bool Empty() const { return left >= right || top >= bottom; }
};

// Which pixels of the window a region lets through (all without a region).
class PixelMask {
public:
    PixelMask(const CRegion* region, const Rect& imageBounds)
        : origin { imageBounds.left, imageBounds.top }
    {
        if (region)
            tester = std::make_unique<CRegionTester>(*region);
    }
    bool Contains(long x, long y) const { return !tester || tester->Contains(origin.h + x, origin.v + y); }
    // The window limited to the region's bounds.
    Window Limit(Window window) const
    {
        if (!tester)
            return window;
        const Rect& r = tester->GetBounds();
        window.left = std::max(window.left, long(r.left) - origin.h);
        window.right = std::min(window.right, long(r.right) - origin.h);
        window.top = std::max(window.top, long(r.top) - origin.v);
        window.bottom = std::min(window.bottom, long(r.bottom) - origin.v);
        return window;
    }

private:
    Point origin;
    std::unique_ptr<CRegionTester> tester;
};

// The weighted sums of one plane: load(y, row) gives source row y as doubles, store(x, y, value) takes the
// bias plus the sum. Source rows are converted once each and kept in a ring of kernel-height rows; each kernel
// element is added over a whole output row at a time, in the kernel's row order for every pixel.
template <typename Load, typename Store>
void CorrelatePlane(const std::vector<double>& kernel, long kernelWidth, long kernelHeight, double bias,
    long imageWidth, const Window& window, const PixelMask& mask, Load load, Store store)
{
    long hw = (kernelWidth - 1) / 2, hh = (kernelHeight - 1) / 2;
    std::vector<std::vector<double>> ring(
        static_cast<size_t>(kernelHeight), std::vector<double>(static_cast<size_t>(imageWidth)));
    std::vector<double> sums(size_t(window.right - window.left));
    for (long y = window.top - hh; y < window.top + hh; ++y)
        load(y, ring[size_t(y % kernelHeight)].data());
    for (long y = window.top; y < window.bottom; ++y) {
        load(y + hh, ring[size_t((y + hh) % kernelHeight)].data());
        std::fill(sums.begin(), sums.end(), 0.0);
        double* sum = sums.data();
        long count = long(sums.size());
        for (long r = 0; r < kernelHeight; ++r) {
            const double* row = ring[size_t((y - hh + r) % kernelHeight)].data() + window.left - hw;
            for (long c = 0; c < kernelWidth; ++c) {
                double weight = kernel[size_t(r * kernelWidth + c)];
                const double* source = row + c;
                for (long i = 0; i < count; ++i)
                    sum[i] += weight * source[i];
            }
        }
        for (long i = 0; i < count; ++i)
            if (mask.Contains(window.left + i, y))
                store(window.left + i, y, sums[size_t(i)] + bias);
    }
}

Window FullWindow(long imageWidth, long imageHeight, long kernelWidth, long kernelHeight)
{
    long hw = (kernelWidth - 1) / 2, hh = (kernelHeight - 1) / 2;
    return { hw, hh, imageWidth - hw, imageHeight - hh };
}

Rect BoundsOf(const CGWorld* image)
{
    FailIfNull(image);
    Rect bounds;
    image->GetSize(&bounds);
    return bounds;
}

// Runs pass (mask, window, image width) over source into destination with both locked, unless the window is
// empty; answers whether it ran. With a region the destination starts as a copy of the source, so that pixels
// outside it keep their values.
template <typename Pass>
bool RunPass(
    CGWorld* source, CGWorld* destination, const CRegion* region, long kernelWidth, long kernelHeight, Pass pass)
{
    PixelMask mask(region, BoundsOf(source));
    FailIfNull(destination);
    // The pass writes the destination as it reads the source.
    if (!SameBounds(*source, *destination) || source->GetDepth() != destination->GetDepth()
        || IsDeepGrayGW(source) != IsDeepGrayGW(destination))
        Failure(paramErr, 0);
    if (region)
        destination->Copy(source, srcCopy);
    ImageSize size = SizeOf(*source);
    Window window = mask.Limit(FullWindow(size.width, size.height, kernelWidth, kernelHeight));
    if (window.Empty())
        return false;
    CGWLocker sourceLock(source, false);
    CGWLocker destinationLock(destination, false);
    pass(mask, window, size.width);
    return true;
}

} // namespace

void CKernelFilter::SetKernel(double* values, long newWidth, long newHeight)
{
    if (newWidth <= 0 || newHeight <= 0 || newWidth % 2 == 0 || newHeight % 2 == 0)
        Failure(paramErr, 0);
    FailIfNull(values);
    std::vector<double> copy;
    try {
        copy.assign(values, values + newWidth * newHeight);
    } catch (const std::bad_alloc&) {
        Failure(memFullErr, 0);
    }
    kernel.swap(copy);
    width = SInt32(newWidth);
    height = SInt32(newHeight);
}

void CKernelFilter::RequireKernel() const
{
    if (kernel.empty())
        Failure(memFullErr, 0);
}

void CKernelFilter::Scale(double factor)
{
    for (double& element : kernel)
        element *= factor;
}

void CKernelFilter::Normalise()
{
    RequireKernel();
    double sum = 0;
    for (double element : kernel)
        sum += element;
    if (sum == 0)
        return;
    for (double& element : kernel)
        element /= std::fabs(sum);
}

void CKernelFilter::DumpAsText(CStream& stream)
{
    for (long r = 0; r < height; ++r) {
        CBetterString line;
        for (long c = 0; c < width; ++c) {
            if (c)
                line += ", ";
            line += CBetterString(kernel[size_t(r * width + c)], CBetterString::kFixedFormat, 16);
        }
        if (r + 1 < height)
            line += ",";
        line += '\n';
        stream.PutRaw(static_cast<const char*>(line), line.length());
    }
    stream.PutChar('\n');
}

void CKernelFilter::ApplyFilter(CFPImage* source, CFPImage* destination, CRegion*)
{
    FailIfNull(source);
    RequireKernel();
    std::unique_ptr<CFPImage> result;
    if (!destination || destination == source) {
        result = std::make_unique<CFPImage>();
        result->Copy(source);
        destination = result.get();
    }
    Rect bounds, destinationBounds;
    source->GetSizeRect(&bounds);
    destination->GetSizeRect(&destinationBounds);
    if (bounds.right != destinationBounds.right || bounds.bottom != destinationBounds.bottom)
        Failure(paramErr, 0);
    {
        source->Lock();
        destination->Lock();
        struct Unlock {
            CFPImage* a;
            CFPImage* b;
            ~Unlock()
            {
                a->Unlock();
                b->Unlock();
            }
        } unlock { source, destination };
        long imageWidth = bounds.right - bounds.left, imageHeight = bounds.bottom - bounds.top;
        const float* in = source->GetBaseAddress();
        float* out = destination->GetBaseAddress();
        PixelMask everything(nullptr, bounds);
        CorrelatePlane(
            kernel, width, height, bias, imageWidth, FullWindow(imageWidth, imageHeight, width, height), everything,
            [&](long y, double* row) { std::copy_n(in + y * imageWidth, imageWidth, row); },
            [&](long x, long y, double v) { out[y * imageWidth + x] = float(v); });
    }
    if (result)
        source->Copy(result.get());
}

void CKernelFilter::ApplyFilter(CGWorld* source, CGWorld* destination, CRegion* region)
{
    FailIfNull(source);
    RequireKernel();
    Rect bounds = BoundsOf(source);
    if (region)
        region->SectWith(CRegion(bounds));
    bool inPlace = !destination || destination == source;
    if (source->GetDepth() == 1)
        Failure(paramErr, 0);

    std::unique_ptr<CGWorld> workingCopy;
    CGWorld* from = source;
    if (!IsDeepGrayGW(source) && !Is8BitGrayGW(source) && source->GetDepth() != 32) {
        workingCopy = std::make_unique<CGWorld>(&bounds, 32, nullptr, 0);
        workingCopy->Copy(source, srcCopy);
        from = workingCopy.get();
    }
    // In place, the result is made in a copy of the image, so that pixels not written keep their values.
    std::unique_ptr<CGWorld> result;
    if (inPlace) {
        result.reset(from->Clone(nullptr));
        destination = result.get();
    }
    if (auto deep = dynamic_cast<CDeepGrayGWorld*>(from))
        ApplyAnyFilterDeep(deep, static_cast<CDeepGrayGWorld*>(destination), region);
    else if (Is8BitGrayGW(from))
        ApplyAnyFilter8(from, destination, region);
    else
        ApplyAnyFilter32(from, destination, region);
    if (result)
        source->CopyIn(result.get(), &bounds, &bounds, kDitherCopyBit, nullptr);
}

void CKernelFilter::ApplyAnyFilter8(CGWorld* source, CGWorld* destination, CRegion* region)
{
    RequireKernel();
    RunPass(source, destination, region, width, height, [&](const PixelMask& mask, const Window& window, long w) {
        CorrelatePlane(
            kernel, width, height, bias, w, window, mask,
            [&](long y, double* row) {
                const UInt8* pixels = RowOf<UInt8>(*source, y);
                for (long x = 0; x < w; ++x)
                    row[x] = 255.0 - pixels[x];
            },
            [&](long x, long y, double v) {
                RowOf<UInt8>(*destination, y)[x] = v > 255 ? 0 : v < 0 ? 255 : UInt8(255.0 - v);
            });
    });
}

void CKernelFilter::ApplyAnyFilter32(CGWorld* source, CGWorld* destination, CRegion* region)
{
    RequireKernel();
    RunPass(source, destination, region, width, height, [&](const PixelMask& mask, const Window& window, long w) {
        for (int shift : { 16, 8, 0 }) {
            CorrelatePlane(
                kernel, width, height, bias, w, window, mask,
                [&](long y, double* row) {
                    const UInt32* pixels = RowOf<UInt32>(*source, y);
                    for (long x = 0; x < w; ++x)
                        row[x] = double((pixels[x] >> shift) & 0xFF);
                },
                [&](long x, long y, double v) {
                    v = std::min(v, 255.0);
                    UInt32 stored = v > 0 ? UInt32(v) : 0;
                    UInt32& pixel = RowOf<UInt32>(*destination, y)[x];
                    pixel = (pixel & ~(UInt32(0xFF) << shift)) | (stored << shift);
                });
        }
    });
}

void CKernelFilter::ApplyAnyFilterDeep(CDeepGrayGWorld* source, CDeepGrayGWorld* destination, CRegion* region)
{
    RequireKernel();
    bool ran
        = RunPass(source, destination, region, width, height, [&](const PixelMask& mask, const Window& window, long w) {
              const UInt16* in = DeepValuesOf(*source);
              UInt16* out = DeepValuesOf(*destination);
              CorrelatePlane(
                  kernel, width, height, bias, w, window, mask,
                  [&](long y, double* row) { std::copy_n(in + y * w, w, row); },
                  [&](long x, long y, double v) { out[y * w + x] = UInt16(std::clamp(v, 0.0, 65535.0)); });
          });
    if (ran)
        destination->DeepBufferToGWorld();
}
