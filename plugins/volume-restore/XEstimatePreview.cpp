#include "XEstimatePreview.h"

#include "XDeconvolver.h"
#include "XFFTVolume.h"

#include "foundation/ScopeGuard.h"
#include "image/CFPImage.h"

#include <cmath>

namespace {

constexpr long kGreyChannel = 1;

} // namespace

void XEstimatePreview::Range(const XFFTVolume& estimate, const XDeconvolver& deconvolver, float& minimum, float& maximum)
{
    if (!deconvolver.GetEstimateRange(minimum, maximum))
        estimate.FindImageMinMax(minimum, maximum);
}

void XEstimatePreview::Render(const XFFTVolume& estimate, const XDeconvolver& deconvolver, long z, CGWorld& image, short bits)
{
    CFPImage floats;
    floats.CopyFromGWorld(&image, kGreyChannel);
    {
        floats.Lock();
        ScopeGuard unlock([&] { floats.Unlock(); });
        Rect size;
        floats.GetSizeRect(&size);
        estimate.CopyFromPlane(floats.GetBaseAddress(), std::size_t(size.right - size.left),
            std::size_t(size.bottom - size.top), 0, 0, 0, 0, z);
    }
    float minimum = 0, maximum = 0;
    Range(estimate, deconvolver, minimum, maximum);
    const double top = std::ldexp(1.0, bits) - 1;
    floats.Offset(-minimum);
    // An estimate of one value shows as black rather than as values divided by zero.
    floats.Scale(maximum > minimum ? float(top / (double(maximum) - double(minimum))) : 0.0f);
    floats.CopyToGWorld(&image, kGreyChannel);
}
