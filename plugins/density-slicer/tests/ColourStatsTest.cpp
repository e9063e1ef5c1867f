// Region colour statistics: the extremes of red, green and blue and of hue, saturation and value over a region
// against numpy's over the same masked pixels, and the empty answers.

#include "shared/analysis/CROIColourStats.h"

#include "ImageOpsTestSupport.h"
#include "image/tests/LayerTestSupport.h"
#include "support/NumpyScript.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/quickdraw/Regions.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

constexpr short kWidth = 8, kHeight = 6; // the test document's size

class ColourStatsTest : public ::testing::Test {
protected:
    // Takes kWidth * kHeight packed pixels, row by row. The layer is added at depth 8 and its
    // image is then exchanged for a 32-bit one.
    CLayer* AddLayer(const std::vector<UInt32>& pixels)
    {
        Str255 title;
        CopyCStringToPascal("colours", title);
        CLayer* layer = doc.Manager()->AddNewLayer(kImageLayer, 8, title, true);
        const Rect bounds { 0, 0, kHeight, kWidth };
        auto image = std::make_unique<CGWorld>(&bounds, 32, nullptr, 0);
        imageops_test::SetValues(*image, pixels);
        // Fetched before the exchange because the test deletes the old image itself; the new one
        // is released into the layer.
        CGWorld* old = layer->GetImage();
        layer->SetLayerImage(image.release());
        delete old;
        return layer;
    }

    layer_test::Document doc;
};

// Minimum and maximum of red, green, blue, hue, saturation and value, in that order.
std::vector<UInt16> Extremes(RgnHandle region, CLayer* layer)
{
    CROIColourStats stats(region, layer);
    RGBColor rgbMin, rgbMax;
    HSVColor hsvMin, hsvMax;
    stats.GetRGBMinMax(&rgbMin, &rgbMax);
    stats.GetHSVMinMax(&hsvMin, &hsvMax);
    return { rgbMin.red, rgbMax.red, rgbMin.green, rgbMax.green, rgbMin.blue, rgbMax.blue, hsvMin.hue, hsvMax.hue,
        hsvMin.saturation, hsvMax.saturation, hsvMin.value, hsvMax.value };
}

TEST_F(ColourStatsTest, ExtremesOverARegionMatchNumpy)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not available to /usr/bin/python3";
    std::vector<UInt32> pixels(kWidth * kHeight);
    // The odd factors share no divisor with 256, so the 48 pixels get 48 different levels in each
    // channel and a wrongly counted pixel can shift an extreme.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = toolbox::Pixel32(UInt32(i * 53 % 256), UInt32(i * 97 % 256), UInt32(255 - i * 31 % 256));
    CLayer* layer = AddLayer(pixels);
    // Two overlapping rectangles, one reaching out of the layer.
    const Rect block { 0, 1, 5, 6 }, strip { 4, 5, 9, 12 };
    // Inside the layer the block covers rows 0-4, columns 1-5, and the strip rows 4-5, columns
    // 5-7. They share one pixel, so 25 + 6 - 1 = 30 pixels are measured.
    CRegion shape(block);
    shape += CRegion(strip);
    RgnHandle region = shape;
    // The mask covers the layer's pixels alone, in the order of the pixel list, so numpy gets the
    // region already cut to the layer.
    std::vector<UInt8> inside;
    for (short y = 0; y < kHeight; ++y)
        for (short x = 0; x < kWidth; ++x)
            inside.push_back(PtInRgn(Point { y, x }, region) ? 1 : 0);
    // Joined by spaces and closed with a newline, as Python's print writes them, so that the two
    // texts can be compared whole.
    std::string ours;
    for (UInt16 value : Extremes(region, layer))
        ours += (ours.empty() ? "" : " ") + std::to_string(value);
    ours += "\n";
    // Levels are widened by 257, which takes 255 to 65535. A grey pixel has d = 0 and divides by
    // zero; the warnings are silenced and the last np.where puts 0 in place of the result.
    const std::string numpy = quorvex_test::NumpyOutput(
        "m = inside.astype(bool)\n"
        "r, g, b = (f(pixels[m]).astype(np.float64) * 257 for f in (red, green, blue))\n"
        "mx = np.maximum(np.maximum(r, g), b); mn = np.minimum(np.minimum(r, g), b); d = mx - mn\n"
        "with np.errstate(divide='ignore', invalid='ignore'):\n"
        "    sat = np.where(mx > 0, np.trunc(d / mx * 65535.0), 0)\n"
        "    h = np.where(mx == r, ((g - b) / d) / 6, np.where(mx == g, ((b - r) / d + 2) / 6, ((r - g) / d + 4) / "
        "6))\n"
        "h = np.where(h < 0, h + 1, h)\n"
        "hue = np.where((sat > 0) & (d > 0), np.trunc(h * 65535.0), 0)\n"
        "print(' '.join(str(int(v)) for v in (r.min(), r.max(), g.min(), g.max(), b.min(), b.max(),\n"
        "    hue.min(), hue.max(), sat.min(), sat.max(), mx.min(), mx.max())))\n",
        { quorvex_test::ArrayOf("pixels", "uint32", pixels), quorvex_test::ArrayOf("inside", "uint8", inside) });
    EXPECT_EQ(ours, numpy);
}

TEST_F(ColourStatsTest, PureColoursAndEmptyAnswers)
{
    std::vector<UInt32> pixels(kWidth * kHeight, toolbox::Pixel32(0x40, 0x40, 0x40));
    // Only the two measured pixels are coloured. A grey one counted by mistake would pull the
    // saturation minimum down to 0 and the value minimum to 0x4040.
    pixels[0] = toolbox::Pixel32(255, 0, 0);
    pixels[1] = toolbox::Pixel32(0, 0, 255);
    CLayer* layer = AddLayer(pixels);
    RgnHandle region = NewRgn();
    const Rect two { 0, 0, 1, 2 }, outside { 20, 20, 30, 30 };
    RectRgn(region, &two);
    // Red min and max, green, blue, hue (blue's is trunc(4/6 x 65535)), saturation, value.
    EXPECT_EQ(Extremes(region, layer),
        std::vector<UInt16>({ 0, 0xFFFF, 0, 0, 0, 0xFFFF, 0, 43690, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF }));
    // With no pixel measured, each minimum is 0xFFFF and each maximum 0, a reversed pair that no
    // measured range can equal.
    const std::vector<UInt16> empty { 0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0 };
    RectRgn(region, &outside);
    EXPECT_EQ(Extremes(region, layer), empty);
    RectRgn(region, &two);
    // The region lies on the coloured pixels again, so the empty answer now comes from the layer's
    // type alone.
    layer->SetLayerType(15);
    EXPECT_EQ(Extremes(region, layer), empty);
    DisposeRgn(region);
}

} // namespace
