#include "XEstimatePreview.h"

#include "XDeconvolver.h"
#include "XFFTVolume.h"

#include "foundation/ScopeGuard.h"
#include "image/CFPImage.h"
#include "toolbox/base/ParallelFor.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr long kGreyChannel = 1;

} // namespace

void XEstimatePreview::Range(
    const XFFTVolume& estimate, const XDeconvolver& deconvolver, float& minimum, float& maximum)
{
    if (!deconvolver.GetEstimateRange(minimum, maximum))
        estimate.FindImageMinMax(minimum, maximum);
}

void XEstimatePreview::Render(
    const XFFTVolume& estimate, const XDeconvolver& deconvolver, long z, CGWorld& image, short bits)
{
    CFPImage floats;
    floats.CopyFromGWorld(&image, kGreyChannel);
    float minimum = 0, maximum = 0;
    Range(estimate, deconvolver, minimum, maximum);
    const double top = std::ldexp(1.0, bits) - 1;
    const float offset = -minimum;
    // An estimate of one value shows as black rather than as values divided by zero.
    const float factor = maximum > minimum ? float(top / (double(maximum) - double(minimum))) : 0.0f;
    {
        floats.Lock();
        ScopeGuard unlock([&] { floats.Unlock(); });
        XLock lock(estimate, kReadLock);
        Rect size;
        floats.GetSizeRect(&size);
        const std::size_t width = std::size_t(size.right - size.left), height = std::size_t(size.bottom - size.top);
        const std::size_t columns = std::min(width, estimate.GetWidth());
        const std::size_t rows = std::min(height, estimate.GetHeight());
        float* values = floats.GetBaseAddress();
        const float* plane = &estimate(0, 0, std::size_t(z));
        // The plane's values, stretched on their way, in bands of rows on every processor: the event loop waits
        // for this. Pixels the plane does not reach are stretched as they are.
        toolbox::ParallelFor(long(height), 64, [&](long first, long last) {
            for (std::size_t y = std::size_t(first); y < std::size_t(last); ++y) {
                float* row = values + y * width;
                const float* from = plane + y * estimate.GetWidth();
                const std::size_t covered = y < rows ? columns : 0;
                for (std::size_t x = 0; x < covered; ++x)
                    row[x] = (from[x] + offset) * factor;
                for (std::size_t x = covered; x < width; ++x)
                    row[x] = (row[x] + offset) * factor;
            }
        });
    }
    floats.CopyToGWorld(&image, kGreyChannel);
}
