/*
 * Converts a colour between RGB and HSV by the usual six-sector scheme, working in doubles and
 * truncating the results to 16 bits, so a round trip may differ slightly.
 */
#include "foundation/ColourConversions.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFull = 65535.0;

} // namespace

void FastRGB2HSV(RGBColor* in, HSVColor* out)
{
    UInt16 max = std::max({ in->red, in->green, in->blue });
    UInt16 min = std::min({ in->red, in->green, in->blue });
    out->value = max;
    out->hue = 0;
    out->saturation = 0;
    if (max == 0)
        return;
    double delta = double(max - min);
    out->saturation = UInt16(delta / max * kFull);
    // A grey has no hue, and its zero difference must not be divided by.
    if (out->saturation == 0)
        return;
    double r = in->red / kFull;
    double g = in->green / kFull;
    double b = in->blue / kFull;
    double d = delta / kFull;
    double h;
    // The largest component selects the third of the circle, and the other two give the offset
    // within it. Pure green gives (0 + 2) / 6, a third of a turn, stored as 21845.
    if (max == in->red)
        h = ((g - b) / d) / 6.0;
    else if (max == in->green)
        h = ((b - r) / d + 2.0) / 6.0;
    else
        h = ((r - g) / d + 4.0) / 6.0;
    // Reds leaning to blue come out negative: full red and blue without green give -1/6, which
    // becomes 5/6.
    if (h < 0.0)
        h += 1.0;
    out->hue = UInt16(h * kFull);
}

void FastHSV2RGB(HSVColor* in, RGBColor* out)
{
    if (in->saturation == 0) {
        out->red = out->green = out->blue = in->value;
        return;
    }
    double v = in->value;
    double s = in->saturation / kFull;
    double h = in->hue * 6.0 / kFull;
    // Hue 65535 scales to exactly 6.0, a full turn, and is red again.
    if (h >= 6.0)
        h = 0.0;
    int i = int(std::floor(h));
    double f = h - i;
    // Hue 21845 at full saturation and value gives sector 2 with f = 0, so p and t are 0 and the
    // result is pure green.
    auto p = UInt16((1.0 - s) * v);
    auto q = UInt16((1.0 - s * f) * v);
    auto t = UInt16((1.0 - s * (1.0 - f)) * v);
    auto whole = UInt16(v);
    switch (i) {
    case 0:
        *out = RGBColor { whole, t, p };
        break;
    case 1:
        *out = RGBColor { q, whole, p };
        break;
    case 2:
        *out = RGBColor { p, whole, t };
        break;
    case 3:
        *out = RGBColor { p, q, whole };
        break;
    case 4:
        *out = RGBColor { t, p, whole };
        break;
    default:
        *out = RGBColor { whole, p, q };
        break;
    }
}
