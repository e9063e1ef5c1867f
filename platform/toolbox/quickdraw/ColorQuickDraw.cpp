/*
 * Keeps a port's colours in two forms, the RGB value asked for and the pixel value that stands for
 * it in the port's pixel map. The old colour constants are turned into RGB and take the same route
 * through RGBForeColor and RGBBackColor. Single pixels go through PixelAccess; the HSL conversions
 * work on fractions from 0 to 1 and return to 16 bits through ToComponent. Setters given a null
 * colour leave the port as it is.
 */
#include "toolbox/quickdraw/QuickDraw.h"

#include "toolbox/quickdraw/ColorMatcher.h"
#include "toolbox/quickdraw/PixelAccess.h"
#include "toolbox/quickdraw/Screen.h"

#include <algorithm>
#include <cmath>

// The colours of the current port, single pixels, and colour-model conversions.

namespace {

RGBColor OldColor(long color)
{
    switch (color) {
    case whiteColor:
        return { 0xFFFF, 0xFFFF, 0xFFFF };
    case redColor:
        return { 0xFFFF, 0, 0 };
    case greenColor:
        return { 0, 0xFFFF, 0 };
    case blueColor:
        return { 0, 0, 0xFFFF };
    case cyanColor:
        return { 0, 0xFFFF, 0xFFFF };
    case magentaColor:
        return { 0xFFFF, 0, 0xFFFF };
    case yellowColor:
        return { 0xFFFF, 0xFFFF, 0 };
    default:
        return { 0, 0, 0 };
    }
}

// The pixel value of color in the port's pixel map, asking the current device's search procedures first.
UInt32 PortPixelOf(GrafPtr port, const RGBColor& color)
{
    long position = 0;
    if (toolbox::SearchColor(GetGDevice(), color, &position))
        return UInt32(position);
    return toolbox::PixelValueOfColor(**port->portPixMap, color);
}

// Clamps first, as rounding errors in the conversions can step just outside 0 to 1, then rounds to
// the nearest value: 0.5 gives 32768.
UInt16 ToComponent(double fraction)
{
    return UInt16(std::lround(std::clamp(fraction, 0.0, 1.0) * 65535.0));
}

// t is a position on the colour circle in turns. The component climbs from p to q in the first
// sixth, stays at q up to a half, falls back by two thirds and then rests at p. HSL2RGB passes
// values from -1/3 to 4/3, so one wrap is enough.
double HueToComponent(double p, double q, double t)
{
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

} // namespace

void RGBForeColor(const RGBColor* color)
{
    if (!color)
        return;
    GrafPtr port = toolbox::CurrentPort();
    port->rgbFgColor = *color;
    // The pixel value is worked out once, against the port's pixel map as it is now; nothing here
    // renews it when that map or its colours change later.
    port->fgColor = SInt32(PortPixelOf(port, *color));
}

void RGBBackColor(const RGBColor* color)
{
    if (!color)
        return;
    GrafPtr port = toolbox::CurrentPort();
    port->rgbBkColor = *color;
    port->bkColor = SInt32(PortPixelOf(port, *color));
}

void GetForeColor(RGBColor* color)
{
    GetPortForeColor(nullptr, color);
}

void GetBackColor(RGBColor* color)
{
    GetPortBackColor(nullptr, color);
}

void ForeColor(long color)
{
    RGBColor rgb = OldColor(color);
    RGBForeColor(&rgb);
}

void BackColor(long color)
{
    RGBColor rgb = OldColor(color);
    RGBBackColor(&rgb);
}

void OpColor(const RGBColor* color)
{
    if (color)
        toolbox::CurrentPort()->rgbOpColor = *color;
}

void HiliteColor(const RGBColor* color)
{
    if (color)
        toolbox::CurrentPort()->rgbHiliteColor = *color;
}

void GetCPixel(short h, short v, RGBColor* cPix)
{
    if (!cPix)
        return;
    toolbox::PixelAccess pixels(GetPortBitMapForCopyBits(nullptr));
    const Rect& b = pixels.Bounds();
    // Only the bounds are tested, not the clip or visible region as in SetCPixel. Right and bottom
    // edges lie outside.
    bool inside = pixels.IsValid() && h >= b.left && h < b.right && v >= b.top && v < b.bottom;
    *cPix = inside ? pixels.ColorOf(pixels.Get(h, v)) : RGBColor { 0, 0, 0 };
}

void SetCPixel(short h, short v, const RGBColor* cPix)
{
    GrafPtr port = toolbox::CurrentPort();
    toolbox::PixelAccess pixels(GetPortBitMapForCopyBits(port));
    const Rect& b = pixels.Bounds();
    Point pt = { v, h };
    if (!cPix || !pixels.IsValid() || h < b.left || h >= b.right || v < b.top || v >= b.bottom)
        return;
    if (!PtInRgn(pt, port->clipRgn) || !PtInRgn(pt, port->visRgn))
        return;
    // The mask keeps the value within one pixel's bits, as the position given by a search
    // procedure is a whole long.
    pixels.Set(h, v, PortPixelOf(port, *cPix) & pixels.PixelMask());
    toolbox::NoteDrawn(GetPortBitMapForCopyBits(port), Rect { v, h, SInt16(v + 1), SInt16(h + 1) });
}

// foreGround is both input and answer: it receives the mean of the two colours, and stays
// unchanged when false is returned. White and black average 32767 per component. Up to 8 bits per
// pixel the mean becomes the nearest table colour; when that is one of the two given colours,
// there is nothing between them to offer.
Boolean GetGray(GDHandle device, const RGBColor* backGround, RGBColor* foreGround)
{
    if (!device || !*device || !backGround || !foreGround)
        return false;
    RGBColor mid = { UInt16((UInt32(backGround->red) + foreGround->red) / 2),
        UInt16((UInt32(backGround->green) + foreGround->green) / 2),
        UInt16((UInt32(backGround->blue) + foreGround->blue) / 2) };
    const PixMap& map = **(**device).gdPMap;
    if (map.pixelSize <= 8) {
        auto matcher = toolbox::ColorMatcher::ForTable(map.pmTable);
        if (!matcher)
            return false;
        mid = (**map.pmTable).ctTable[matcher->IndexOf(mid)].rgb;
        auto same = [](const RGBColor& a, const RGBColor& b) {
            return a.red == b.red && a.green == b.green && a.blue == b.blue;
        };
        if (same(mid, *backGround) || same(mid, *foreGround))
            return false;
    }
    *foreGround = mid;
    return true;
}

void RGB2HSL(const RGBColor* rColor, HSLColor* hColor)
{
    if (!rColor || !hColor)
        return;
    double r = rColor->red / 65535.0;
    double g = rColor->green / 65535.0;
    double b = rColor->blue / 65535.0;
    double max = std::max({ r, g, b });
    double min = std::min({ r, g, b });
    double lightness = (max + min) / 2;
    double hue = 0;
    double saturation = 0;
    double delta = max - min;
    // Equal components leave hue and saturation at 0, and would make the divisions by delta divide
    // by zero.
    if (delta > 0) {
        saturation = lightness > 0.5 ? delta / (2 - max - min) : delta / (max + min);
        // The strongest component fixes the hue in sixths of a turn. Pure blue gives (0 - 0) / 1 +
        // 4 = 4, and 4 / 6 is stored as 43690. Between red and blue the first branch goes negative
        // and is moved up one turn.
        if (max == r)
            hue = (g - b) / delta;
        else if (max == g)
            hue = (b - r) / delta + 2;
        else
            hue = (r - g) / delta + 4;
        hue /= 6;
        if (hue < 0)
            hue += 1;
    }
    *hColor = { ToComponent(hue), ToComponent(saturation), ToComponent(lightness) };
}

void HSL2RGB(const HSLColor* hColor, RGBColor* rColor)
{
    if (!hColor || !rColor)
        return;
    double h = hColor->hue / 65535.0;
    double s = hColor->saturation / 65535.0;
    double l = hColor->lightness / 65535.0;
    if (s == 0) {
        *rColor = { hColor->lightness, hColor->lightness, hColor->lightness };
        return;
    }
    // q is the highest component and p the lowest, with l midway between. Hue 0, full saturation
    // and lightness 16384 give q near 0.5 and p 0, so the result is { 32768, 0, 0 }.
    double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    double p = 2 * l - q;
    *rColor = { ToComponent(HueToComponent(p, q, h + 1.0 / 3)), ToComponent(HueToComponent(p, q, h)),
        ToComponent(HueToComponent(p, q, h - 1.0 / 3)) };
}
