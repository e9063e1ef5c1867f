#include "Image.h"

#include "toolbox/base/PixelComponents.h"

namespace rezc {

UInt32 Image::OverWhite(int x, int y) const
{
    const UInt8* p = Pixel(x, y);
    auto over = [&](int channel) { return UInt32((p[channel] * p[3] + 255 * (255 - p[3]) + 127) / 255); };
    return toolbox::Pixel32(over(0), over(1), over(2));
}

bool Image::Dark(int x, int y) const
{
    UInt32 c = OverWhite(x, y);
    UInt32 luminance = (299 * toolbox::Red32(c) + 587 * toolbox::Green32(c) + 114 * toolbox::Blue32(c)) / 1000;
    return luminance < 128;
}

} // namespace rezc
