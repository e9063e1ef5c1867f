/*
 * Applies one rule, AdjustValue, to the three channels of each pixel. Adjust picks the route by
 * depth: 16- and 32-bit images are changed in place, others through a 32-bit working copy.
 * AdjustDirect works the rule out once per possible component value and then looks pixels up in
 * the tables.
 */
#include "imageops/CColourBalancer.h"

#include "foundation/Failure.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "imageops/ImagePixels.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/quickdraw/PixelAccess.h"

#include <algorithm>
#include <array>
#include <memory>

using namespace imageops;

// AdjustSearchProc is static and has no balancer argument, so it finds its settings here; outside
// Adjust this is null and the procedure changes nothing.
const CColourBalancer* CColourBalancer::sCurrent = nullptr;

namespace {

// Channel tables of one image kind: for each channel, the stored component for each stored component.
template <typename Pixel, int Depth> void AdjustDirect(const CColourBalancer& balancer, CGWorld& image)
{
    constexpr bool kEightBits = toolbox::ComponentBits(Depth) == 8;
    std::array<std::array<UInt32, 256>, toolbox::kPixelComponents> tables {};
    for (int channel = 0; channel < toolbox::kPixelComponents; ++channel)
        for (UInt32 field = 0; field <= toolbox::ComponentMax(Depth); ++field) {
            // Five-bit components are widened so that the rule sees 8-bit values, and the result
            // is cut back to five bits below.
            int value = kEightBits ? int(field) : int(toolbox::Expand5(field) >> 8);
            UInt32 out = balancer.AdjustValue(channel, value);
            tables[size_t(channel)][field] = kEightBits ? out : (toolbox::Expand8(out) >> 11);
        }
    CGWLocker lock(image, false);
    ImageSize size = SizeOf(image);
    for (long y = 0; y < size.height; ++y) {
        Pixel* pixels = RowOf<Pixel>(image, y);
        for (long x = 0; x < size.width; ++x) {
            const UInt32 p = pixels[x];
            // Bits outside the three colour components are kept as they were.
            pixels[x] = Pixel((p & ~toolbox::ComponentsMask(Depth))
                | toolbox::PixelOf(Depth, tables[0][toolbox::ComponentOf(Depth, p, toolbox::kRedComponent)],
                    tables[1][toolbox::ComponentOf(Depth, p, toolbox::kGreenComponent)],
                    tables[2][toolbox::ComponentOf(Depth, p, toolbox::kBlueComponent)]));
        }
    }
}

} // namespace

// Clamping comes last, so a sum may leave 0..255 on the way. With pivot 128 and contrast 0.5,
// value 250 and offset 20 give 270, then 128 + 71 = 199; clamping first would give 191.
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
    // Multiplying by 257 repeats the byte in both halves, so 255 becomes 65535.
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
    // A destructor restores the earlier balancer, so this also happens when the work below throws.
    struct Restore {
        const CColourBalancer* saved;
        ~Restore() { CColourBalancer::sCurrent = saved; }
    } restore { saved };
    if (image->GetDepth() == 32) {
        AdjustDirect<UInt32, 32>(*this, *image);
    } else if (image->GetDepth() == 16) {
        AdjustDirect<UInt16, 16>(*this, *image);
    } else {
        Rect bounds;
        image->GetSize(&bounds);
        CGWorld working(&bounds, 32, nullptr, 0);
        working.Copy(image, srcCopy);
        AdjustDirect<UInt32, 32>(*this, working);
        // Copying back converts the result to the image's own depth.
        image->CopyIn(&working, &bounds, &bounds, srcCopy, nullptr);
    }
}
