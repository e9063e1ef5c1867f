// What the layer panorama draws: two blended layers at a few zooms, with a selection and the scale bar, read
// back from the screen's PNG file and compared pixel by pixel with PNG pictures kept beside the tests
// (goldens/). QUORVEX_WRITE_GOLDENS=1 writes the pictures anew instead, to be looked at before they are kept.
// Also what a redraw and a scroll draw, and the empty image.

#include "PanoramaFixture.h"

#include "image/CCalibration.h"
#include "image/CImageSelection.h"
#include "image/CScaleBarOverlay.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/ui/Controls.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using panorama_test::PanoramaFixture;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<UInt8> rgb;
};

bool ReadPNG(const std::string& path, Picture* picture)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGB;
    picture->width = int(image.width);
    picture->height = int(image.height);
    picture->rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, picture->rgb.data(), 0, nullptr) != 0;
}

Picture Crop(const Picture& from, const Rect& r)
{
    Picture part;
    part.width = r.right - r.left;
    part.height = r.bottom - r.top;
    for (int v = r.top; v < r.bottom; ++v) {
        auto row = from.rgb.begin() + (long(v) * from.width + r.left) * 3;
        part.rgb.insert(part.rgb.end(), row, row + part.width * 3);
    }
    return part;
}

class LayerPanoramaDrawTest : public PanoramaFixture {
protected:
    void SetUp() override
    {
        PanoramaFixture::SetUp();
        // The image: a colour ramp under a half-transparent grid.
        Make(160, 120, 217, 157);
        // Layers added later go below those added before.
        CLayer* grid = AddLayer([](long x, long y) { return (x % 16 < 2 || y % 16 < 2) ? 0x00FFFFFFu : 0x00000000u; });
        AddLayer([](long x, long y) { return UInt32((x * 255 / 159) << 16 | (y * 255 / 119) << 8 | 0x40); });
        grid->SetLayerOpacity(50);
        panorama->GetLayerManager()->SelectLayer(grid);
    }
    void TearDown() override
    {
        scaleBar.reset();
        if (panorama)
            panorama->SetCalibration(nullptr);
        calibration.reset();
        PanoramaFixture::TearDown();
    }

    void ShowScaleBar()
    {
        calibration = std::make_unique<CCalibration>(panorama);
        calibration->SetCalibration(0.5, 0.5);
        panorama->SetCalibration(calibration.get());
        scaleBar = std::make_unique<CScaleBarOverlay>(panorama);
        if (!scaleBar->IsShown())
            scaleBar->ShowHide();
    }

    // The view as the screen shows it.
    Picture Shown()
    {
        panorama->RedrawVisiblePortion();
        std::string path = quorvex_test::TestHome().MakeFolder("screens") + "/screen.png";
        EXPECT_EQ(toolbox::WriteScreenPNG(path.c_str()), noErr);
        Picture screen;
        EXPECT_TRUE(ReadPNG(path, &screen)) << path;
        // The view itself: what the window shows around it (the bars, hidden at small zooms) is not the view's.
        Rect content;
        window->GetBounds(&content);
        LongRect aperture;
        panorama->GetAperture(&aperture);
        Rect shown;
        panorama->FrameToWindR(&aperture, &shown);
        OffsetRect(&shown, content.left, content.top);
        return Crop(screen, shown);
    }

    void ExpectGolden(const std::string& name)
    {
        Picture drawn = Shown();
        std::string path = quorvex_test::TestDataPath("goldens/" + name + ".png");
        if (std::getenv("QUORVEX_WRITE_GOLDENS")) {
            png_image image {};
            image.version = PNG_IMAGE_VERSION;
            image.width = png_uint_32(drawn.width);
            image.height = png_uint_32(drawn.height);
            image.format = PNG_FORMAT_RGB;
            ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, drawn.rgb.data(), 0, nullptr)) << path;
            return;
        }
        Picture golden;
        ASSERT_TRUE(ReadPNG(path, &golden)) << path;
        ASSERT_EQ(golden.width, drawn.width) << name;
        ASSERT_EQ(golden.height, drawn.height) << name;
        for (size_t at = 0; at < drawn.rgb.size(); at += 3) {
            if (drawn.rgb[at] != golden.rgb[at] || drawn.rgb[at + 1] != golden.rgb[at + 1]
                || drawn.rgb[at + 2] != golden.rgb[at + 2]) {
                long pixel = long(at / 3);
                ADD_FAILURE() << name << ": first different pixel at (" << pixel % drawn.width << ", "
                              << pixel / drawn.width << ")";
                return;
            }
        }
    }

    std::unique_ptr<CCalibration> calibration;
    std::unique_ptr<CScaleBarOverlay> scaleBar;
};

TEST_F(LayerPanoramaDrawTest, TheLayersAtOneHundredPercent)
{
    ExpectGolden("panorama-100");
}

TEST_F(LayerPanoramaDrawTest, ASelectionAndTheScaleBarAtHalfSize)
{
    Rect selected { 20, 30, 70, 110 };
    panorama->GetSelection()->SetSelectionRect(&selected);
    ShowScaleBar();
    panorama->SetZoom(50, true);
    ExpectGolden("panorama-50-selection-scalebar");
}

TEST_F(LayerPanoramaDrawTest, ZoomedInAndScrolledWithTheScaleBar)
{
    ShowScaleBar();
    panorama->SetZoomToCentre(300);
    ExpectGolden("panorama-300-scalebar");
}

TEST_F(LayerPanoramaDrawTest, ScrollingOneLineRedrawsOnlyTheExposedStrip)
{
    panorama->SetZoom(400, true);
    Shown();
    CLayerPanorama::ClearDrawCount();
    scrollPane->DoVertScroll(kControlDownButtonPart);
    window->Update();
    short hSpan, vSpan;
    panorama->GetFrameSpan(&hSpan, &vSpan);
    EXPECT_EQ(CLayerPanorama::DrawCount(), 1);
    // A step of 400 / 12 = 33 pixels, widened to whole image pixels (4 each) and one more on each side.
    EXPECT_LE(CLayerPanorama::DrawnPixels(), long(hSpan + 8) * (33 + 3 + 8));
    EXPECT_GE(CLayerPanorama::DrawnPixels(), long(hSpan) * 33);
}

TEST_F(LayerPanoramaDrawTest, AnImageWithoutLayersIsNotComposited)
{
    while (CLayer* layer = panorama->GetLayerManager()->GetTopLayer())
        panorama->GetLayerManager()->DeleteLayer(layer);
    CLayerPanorama::ClearDrawCount();
    Shown();
    EXPECT_EQ(CLayerPanorama::DrawCount(), 0);
}

} // namespace
