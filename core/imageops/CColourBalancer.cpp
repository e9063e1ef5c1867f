#include "imageops/CColourBalancer.h"

#include "foundation/Failure.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "imageops/ImagePixels.h"
#include "toolbox/quickdraw/PixelAccess.h"

#include <algorithm>
#include <array>
#include <memory>

using namespace imageops;

const CColourBalancer* CColourBalancer::sCurrent = nullptr;

namespace {

// Channel tables of one image kind: for each channel, the stored field value for each stored field value.
template <typename Pixel, int Bits> void AdjustDirect(const CColourBalancer& balancer, CGWorld& image)
{
    constexpr int kShifts[3] = { 2 * Bits, Bits, 0 };
    constexpr UInt32 kMask = (1u << Bits) - 1;
    std::array<std::array<UInt32, 256>, 3> tables {};
    for (int channel = 0; channel < 3; ++channel)
        for (UInt32 field = 0; field <= kMask; ++field) {
            int value = Bits == 8 ? int(field) : int(toolbox::Expand5(field) >> 8);
            UInt32 out = balancer.AdjustValue(channel, value);
            tables[size_t(channel)][field] = (Bits == 8 ? out : (toolbox::Expand8(out) >> 11)) << kShifts[channel];
        }
    CGWLocker lock(image, false);
    ImageSize size = SizeOf(image);
    for (long y = 0; y < size.height; ++y) {
        Pixel* pixels = RowOf<Pixel>(image, y);
        for (long x = 0; x < size.width; ++x) {
            UInt32 p = pixels[x];
            UInt32 top = p & ~((1u << (3 * Bits)) - 1);
            pixels[x] = Pixel(top | tables[0][(p >> kShifts[0]) & kMask] | tables[1][(p >> kShifts[1]) & kMask]
                | tables[2][p & kMask]);
        }
    }
}

} // namespace

UInt8 CColourBalancer::AdjustValue(int channel, int value) const
{
    const SInt32 offsets[3] = { redOffset, greenOffset, blueOffset };
    long v = value + offsets[channel] + brightness;
    if (contrast != 1.0)
        v = pivot + long(double(v - pivot) * contrast);
    return UInt8(std::clamp(v, 0L, 255L));
}

Boolean CColourBalancer::AdjustSearchProc(RGBColor* colour, long*)
{
    if (!sCurrent || !colour)
        return false;
    colour->red = UInt16(sCurrent->AdjustValue(0, colour->red >> 8) * 257);
    colour->green = UInt16(sCurrent->AdjustValue(1, colour->green >> 8) * 257);
    colour->blue = UInt16(sCurrent->AdjustValue(2, colour->blue >> 8) * 257);
    return false;
}

void CColourBalancer::Adjust(CGWorld* image, RgnHandle)
{
    FailIfNull(image);
    const CColourBalancer* saved = sCurrent;
    sCurrent = this;
    struct Restore {
        const CColourBalancer* saved;
        ~Restore() { CColourBalancer::sCurrent = saved; }
    } restore { saved };
    if (image->GetDepth() == 32) {
        AdjustDirect<UInt32, 8>(*this, *image);
    } else if (image->GetDepth() == 16) {
        AdjustDirect<UInt16, 5>(*this, *image);
    } else {
        Rect bounds;
        image->GetSize(&bounds);
        CGWorld working(&bounds, 32, nullptr, 0);
        working.Copy(image, srcCopy);
        AdjustDirect<UInt32, 8>(*this, working);
        image->CopyIn(&working, &bounds, &bounds, srcCopy, nullptr);
    }
}
