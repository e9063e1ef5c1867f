/*
 * Gets an icon with transparency out of drawing calls that know none. The icon is drawn twice off
 * screen, over white and over black, and each pixel's coverage follows from how much of the
 * background shows through. Both drawings take the same path: the icon family if it can be
 * plotted, else the lens.
 */
#include "toolbox/events/ApplicationIcon.h"

#include "toolbox/base/PixelComponents.h"
#include "toolbox/quickdraw/Icons.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/Resources.h"

#include <algorithm>

namespace toolbox {

namespace {

constexpr RGBColor kWhite = { 0xFFFF, 0xFFFF, 0xFFFF };
constexpr RGBColor kBlack = { 0, 0, 0 };

bool HasIconFamily()
{
    Handle icon = GetResource(FOUR_CHAR_CODE("ICN#"), ApplicationIcon::kFamilyID);
    return icon && ResError() == noErr;
}

// A lens in a barrel: what the program is about.
void PaintOwnIcon(const Rect& r)
{
    const RGBColor barrel = { 0x2A00, 0x4A00, 0x7A00 };
    const RGBColor glass = { 0x9E00, 0xD4E0, 0xF5C0 };
    RGBForeColor(&barrel);
    Rect body = { SInt16(r.top + 2), SInt16(r.left + 2), SInt16(r.bottom - 2), SInt16(r.right - 2) };
    PaintOval(&body);
    RGBForeColor(&glass);
    // With 32 x 32 bounds the barrel spans 2 to 30 both ways and the glass 8 to 24; the gleam then
    // covers 11 to 16 down and 12 to 17 across.
    InsetRect(&body, 6, 6);
    PaintOval(&body);
    RGBForeColor(&kWhite);
    Rect gleam = { SInt16(body.top + 3), SInt16(body.left + 4), SInt16(body.top + 8), SInt16(body.left + 9) };
    PaintOval(&gleam);
    RGBForeColor(&kBlack);
}

// The icon drawn over a background colour; empty when no world could be made.
std::vector<UInt32> DrawnOver(const RGBColor& background)
{
    Rect bounds = { 0, 0, ApplicationIcon::kSide, ApplicationIcon::kSide };
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != noErr)
        return {};
    // The caller's port and device are put back before the world is disposed of, so drawing never
    // stays directed at a freed world.
    CGrafPtr savedPort;
    GDHandle savedDevice;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    RGBBackColor(&background);
    EraseRect(&bounds);
    if (!HasIconFamily() || PlotIconID(&bounds, kAlignNone, kTransformNone, ApplicationIcon::kFamilyID) != noErr)
        PaintOwnIcon(bounds);
    PixMapHandle map = GetGWorldPixMap(world);
    LockPixels(map);
    std::vector<UInt32> pixels;
    long rowBytes = GetPixRowBytes(map);
    // Rows are copied one at a time because rowBytes may be larger than the 32 pixels need.
    for (short v = 0; v < ApplicationIcon::kSide; ++v) {
        auto row = reinterpret_cast<const UInt32*>(GetPixBaseAddr(map) + v * rowBytes);
        pixels.insert(pixels.end(), row, row + ApplicationIcon::kSide);
    }
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(world);
    return pixels;
}

// The pixel with its coverage, from its look over white and over black.
UInt32 WithAlpha(UInt32 overWhite, UInt32 overBlack)
{
    // Both backgrounds are grey, so one component suffices to measure what shows through. Green
    // 191 over white and 64 over black differ by 127, so alpha is 128; dividing the coverage out
    // of 64 gives 64 * 255 / 128 = 127.
    int shown = int(Green32(overWhite)) - int(Green32(overBlack));
    UInt32 alpha = UInt32(255 - std::clamp(shown, 0, 255));
    if (alpha == 0)
        return 0;
    UInt32 pixel = WithComponent(32, 0, kAlphaComponent, alpha);
    for (int c = 0; c < kPixelComponents; ++c)
        pixel = WithComponent(32, pixel, c, std::min<UInt32>(255, ComponentOf(32, overBlack, c) * 255 / alpha));
    return pixel;
}

} // namespace

std::vector<UInt32> ApplicationIcon::Pixels()
{
    std::vector<UInt32> overWhite = DrawnOver(kWhite);
    std::vector<UInt32> overBlack = DrawnOver(kBlack);
    // One failed drawing makes the sizes differ; two failed ones leave both empty, and the loop
    // then yields an empty result too.
    if (overWhite.size() != overBlack.size())
        return {};
    std::vector<UInt32> pixels(overWhite.size());
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = WithAlpha(overWhite[i] & ComponentsMask(32), overBlack[i] & ComponentsMask(32));
    return pixels;
}

} // namespace toolbox
