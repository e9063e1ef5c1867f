/*
 * Gathers each channel's largest value over all pixels in one locked pass, then divides a
 * reference maximum by each to set the three public factors, which every calculation overwrites.
 */
#include "imageops/MWhiteBalanceTool.h"

#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "imageops/ImagePixels.h"
#include "toolbox/base/PixelComponents.h"

#include <algorithm>
#include <cstring>

using namespace imageops;

void MWhiteBalanceTool::ColourBalanceProc(unsigned char* pixel, RGBColor* maxima)
{
    const UInt32 word = toolbox::LoadPixel32(pixel);
    maxima->red = std::max<UInt16>(maxima->red, UInt16(toolbox::Red32(word)));
    maxima->green = std::max<UInt16>(maxima->green, UInt16(toolbox::Green32(word)));
    maxima->blue = std::max<UInt16>(maxima->blue, UInt16(toolbox::Blue32(word)));
}

void MWhiteBalanceTool::CalculateBalance(CGWorld& image)
{
    if (image.GetDepth() == 32) {
        CalculateBalanceSelf(image);
        return;
    }
    // The scan steps four bytes a pixel, so other depths are measured on a temporary copy.
    Rect bounds;
    image.GetSize(&bounds);
    CGWorld copy(&bounds, 32, nullptr, 0);
    copy.Copy(&image, srcCopy);
    CalculateBalanceSelf(copy);
}

void MWhiteBalanceTool::CalculateBalanceSelf(CGWorld& image)
{
    red = green = blue = 1.0;
    // Starting from zero, an image without pixels ends with all factors 1.
    RGBColor maxima { 0, 0, 0 };
    {
        CGWLocker lock(image, false);
        ImageSize size = SizeOf(image);
        for (long y = 0; y < size.height; ++y) {
            auto pixels = RowOf<unsigned char>(image, y);
            for (long x = 0; x < size.width; ++x)
                ColourBalanceProc(pixels + x * 4, &maxima);
        }
    }
    double r = maxima.red, g = maxima.green, b = maxima.blue;
    double reference = r > g && r > b ? r : g > r && g > b ? g : b;
    // Maxima 200, 250 and 100 give reference 250 and factors 1.25, 1 and 2.5; the test prevents
    // division by zero.
    auto factor = [&](double maximum) { return maximum > 0 ? reference / maximum : 1.0; };
    red = factor(r);
    green = factor(g);
    blue = factor(b);
}

long MWhiteBalanceTool::OffsetOf(double factor)
{
    // Factor 1 gives 0, 1.25 gives 32 and 0.5 gives -64; the cast drops fractions towards zero.
    return long(factor * 128 - 128);
}
