// What the layer panorama draws: two blended layers at a few zooms, with a selection and the scale bar, compared
// with pictures kept beside the tests. Also what a redraw and a scroll draw, and the empty image.

#include "PanoramaFixture.h"

#include "documents/CScaleBarOverlay.h"
#include "image/CCalibration.h"
#include "image/CImageSelection.h"
#include "support/CoreResources.h"
#include "support/ScreenPictures.h"
#include "toolbox/events/ColorCursors.h"
#include "toolbox/ui/Controls.h"
#include "views/BusyCursors.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using panorama_test::PanoramaFixture;

using quorvex_test::Picture;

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
        return quorvex_test::ScreenPicture(ViewOnScreen());
    }

    void ExpectGolden(const std::string& name) { quorvex_test::ExpectGoldenPicture(Shown(), name); }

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

// The image window's own resources: the empty image's checkerboard and the colour cursors of the hand and zoom.
TEST_F(LayerPanoramaDrawTest, AnImageWithoutLayersShowsTheCheckerboardAndTheToolsTheirColourCursors)
{
    CoreResources imageWindow("ImageWindow");
    ASSERT_TRUE(imageWindow.IsOpen());
    while (CLayer* layer = panorama->GetLayerManager()->GetTopLayer())
        panorama->GetLayerManager()->DeleteLayer(layer);
    Picture shown = Shown();
    auto grey = [&](int x, int y) { return shown.rgb.at(size_t(y * shown.width + x) * 3); };
    EXPECT_EQ(grey(0, 0), 0xEE);
    EXPECT_EQ(grey(4, 0), 0xD8);
    EXPECT_EQ(grey(4, 4), 0xEE);
    EXPECT_EQ(grey(9, 2), 0xD8) << "the pattern repeats every 8 pixels";

    LoadColourCursors();
    const Point inside { 100, 100 };
    panorama->SetCursTool(CLayerPanorama::kHandTool);
    panorama->AdjustCursor(inside, nullptr);
    CCrsrHandle hand = toolbox::CurrentColorCursor();
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ((**hand).crsrHotSpot.h, 8);
    panorama->SetCursTool(CLayerPanorama::kZoomTool);
    panorama->AdjustCursor(inside, nullptr);
    CCrsrHandle zoom = toolbox::CurrentColorCursor();
    ASSERT_NE(zoom, nullptr);
    EXPECT_NE(zoom, hand);
    EXPECT_EQ((**zoom).crsrHotSpot.h, 5);
    for (CCrsrHandle& cursor : gColourCursors) {
        DisposeCCursor(cursor);
        cursor = nullptr;
    }
}

} // namespace
