// The layer panorama's zoom and coordinates: the largest zoom for an image, clamping with the limit alert, the
// zoom paths (menu, centre, point, rectangle, fit) and the scroll that follows them.

#include "PanoramaFixture.h"

#include "documents/NumberDialog.h"
#include "foundation/CException.h"
#include "image/CImageSelection.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/Regions.h"
#include "views/CView.h"
#include "views/DialogUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using panorama_test::PanoramaFixture;

// Each test calls Make for an image size and, where scrolling or fitting matters, a pane size. A
// pane of 317 leaves a view of 300 pixels, one of 217 leaves 200; the expected positions build on
// these.
class LayerPanoramaZoomTest : public PanoramaFixture {
protected:
    // Packs the choice into one long, menu ID in the upper 16 bits and item in the lower, and
    // passes it by value in the pointer argument. The item must not be negative: sign extension
    // would overwrite the menu ID's bits.
    void ZoomMenu(short item)
    {
        panorama->ProviderChanged(nullptr, CLayerPanorama::kToolMenuChoice,
            reinterpret_cast<void*>(long(CLayerPanorama::kZoomMenuID) << 16 | item));
    }
    short LastAlertID() const { return toolbox::LastAlert().alertID; }
};

TEST_F(LayerPanoramaZoomTest, TheLargestZoomKeepsTheZoomedImageWithin30000Pixels)
{
    // The expected limits are 3,000,000 divided by the longer side, rounded down to a whole
    // hundred: 512 gives 5859, so 5800, and 20000 gives 150, so 100. The 99 x 99 row has a lower
    // ceiling of 6400, although its quotient is 30303. The view opens at 100 unless its limit is
    // below that.
    struct Case {
        short width, height, maxZoom, zoom;
    };
    const Case cases[] = {
        { 100, 50, 30000, 100 },
        { 99, 99, 6400, 100 },
        { 1000, 20, 3000, 100 },
        { 512, 384, 5800, 100 },
        { 20000, 10, 100, 100 },
        // No zoom at all keeps a side within 30000 pixels: the view stays at the smallest zoom.
        { 31000, 10, 0, 1 },
    };
    for (const Case& c : cases) {
        Make(c.width, c.height);
        EXPECT_EQ(panorama->GetMaxZoom(), c.maxZoom) << c.width << "x" << c.height;
        EXPECT_EQ(panorama->GetZoom(), c.zoom) << c.width << "x" << c.height;
        Rect dest;
        panorama->GetImageDestFrame(&dest);
        EXPECT_EQ(dest.right, short(long(c.width) * c.zoom / 100)) << c.width << "x" << c.height;
        EXPECT_EQ(dest.bottom, short(long(c.height) * c.zoom / 100)) << c.width << "x" << c.height;
    }
}

TEST_F(LayerPanoramaZoomTest, ZoomClampsToItsLimitsAndAlertsOnlyWhenAlreadyThere)
{
    Make(100, 100);
    ASSERT_EQ(panorama->GetMaxZoom(), 30000);
    // 40000 does not fit a signed 16-bit number, where it would turn into -25536 and be clamped to
    // 1. Ending at 30000 shows that the whole value reaches the clamp.
    panorama->SetZoom(40000);
    EXPECT_EQ(panorama->GetZoom(), 30000);
    EXPECT_EQ(LastAlertID(), 0) << "reaching the limit from below is no fault";
    toolbox::AnswerNextAlert(1);
    panorama->SetZoom(30001);
    EXPECT_EQ(panorama->GetZoom(), 30000);
    ASSERT_EQ(LastAlertID(), CLayerPanorama::kZoomLimitAlertID);
    EXPECT_EQ(toolbox::LastAlert().itemTexts.at(1), "The image is already at its largest zoom.");

    toolbox::ForgetLastAlert();
    panorama->SetZoom(0);
    EXPECT_EQ(panorama->GetZoom(), 1);
    EXPECT_EQ(LastAlertID(), 0);
    toolbox::AnswerNextAlert(1);
    panorama->SetZoom(-5);
    EXPECT_EQ(panorama->GetZoom(), 1);
    ASSERT_EQ(LastAlertID(), CLayerPanorama::kZoomLimitAlertID);
    EXPECT_EQ(toolbox::LastAlert().itemTexts.at(1), "The image is already at its smallest zoom.");
}

TEST_F(LayerPanoramaZoomTest, ZoomingInFrom25600PercentReachesTheLargestZoomInsteadOfWrapping)
{
    // 117 pixels: the largest zoom is 25600 %, and doubling it does not fit 16 bits.
    Make(117, 117);
    ASSERT_EQ(panorama->GetMaxZoom(), 25600);
    panorama->SetZoom(25600);
    toolbox::AnswerNextAlert(1);
    // Doubled, 25600 is 51200, which as a signed 16-bit number is -14336 and would send the view
    // to 1 %. The view already stands at its limit, so the step changes nothing and alerts.
    panorama->ProviderChanged(nullptr, CLayerPanorama::kZoomInMessage, nullptr);
    EXPECT_EQ(panorama->GetZoom(), 25600);
    EXPECT_EQ(LastAlertID(), CLayerPanorama::kZoomLimitAlertID);

    // A smaller image's largest zoom is above 25600 %: doubling stops at it.
    Make(100, 100);
    panorama->SetZoom(25600);
    ZoomMenu(2);
    EXPECT_EQ(panorama->GetZoom(), 30000);
    toolbox::AnswerNextAlert(1);
    panorama->SetZoomToPoint(Point { 10, 10 }, short(0x8001));
    EXPECT_EQ(panorama->GetZoom(), 30000);
}

TEST_F(LayerPanoramaZoomTest, AnImageTooLongForAnyZoomAlertsAsAtItsLargestWhenZoomedIn)
{
    // The limit is 0 here and the zoom stands at 1, which is also the smallest zoom. The alert's
    // text must follow the direction asked for, so zooming in speaks of the largest.
    Make(31000, 10);
    toolbox::AnswerNextAlert(1);
    panorama->ProviderChanged(nullptr, CLayerPanorama::kZoomInMessage, nullptr);
    EXPECT_EQ(panorama->GetZoom(), 1);
    ASSERT_EQ(LastAlertID(), CLayerPanorama::kZoomLimitAlertID);
    EXPECT_EQ(toolbox::LastAlert().itemTexts.at(1), "The image is already at its largest zoom.");
}

TEST_F(LayerPanoramaZoomTest, FittingTriesHalvingZoomsDownToThreePercent)
{
    // FitZoom starts at 100 and halves in whole numbers, 50, 25, 12, 6, 3, 1, until both sides
    // fit. 3000 x 1000 in 1200 x 700 is 1500 wide at 50 and 750 at 25, so 25 is taken. 1 is the
    // floor even when it does not fit: 32000 is still 320 pixels at 1 %, more than the 300
    // available.
    struct Case {
        short width, height, areaWidth, areaHeight, zoom;
    };
    const Case cases[] = {
        { 3000, 1000, 1200, 700, 25 },
        { 10, 10, 1200, 700, 100 },
        { 1200, 700, 1200, 700, 100 },
        { 1201, 700, 1200, 700, 50 },
        { 20000, 20000, 1200, 700, 3 },
        { 30000, 30000, 1200, 700, 1 },
        { 32000, 32000, 400, 300, 1 },
        { 10, 10, 0, 0, 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLayerPanorama::FitZoom(c.width, c.height, c.areaWidth, c.areaHeight), c.zoom)
            << c.width << "x" << c.height << " in " << c.areaWidth << "x" << c.areaHeight;
}

TEST_F(LayerPanoramaZoomTest, TheZoomMenuSetsItsZoomsAndFitsTheImageToTheView)
{
    Make(512, 384, 317, 317);
    short hSpan, vSpan;
    panorama->GetFrameSpan(&hSpan, &vSpan);
    ASSERT_EQ(hSpan, 300) << "the pane's interior less its bars";
    ASSERT_EQ(vSpan, 300);
    const struct {
        short item, zoom;
    } steps[] = { { 9, 200 }, { 2, 400 }, { 3, 200 }, { 7, 25 }, { 11, 800 }, { 1, 100 }, { 6, 100 }, { 4, 58 },
        { 8, 50 }, { 10, 400 } };
    // The steps share one view, and items 2 and 3 double and halve the zoom the step before left,
    // so their order matters. Item 4 fits the image closely rather than by halves: 300 * 100 / 512
    // gives 58 for the width, less than the 78 the height would allow.
    for (const auto& step : steps) {
        ZoomMenu(step.item);
        EXPECT_EQ(panorama->GetZoom(), step.zoom) << "item " << step.item;
    }
    panorama->ProviderChanged(nullptr, CLayerPanorama::kToolBarMenuChoice,
        reinterpret_cast<void*>(long(CLayerPanorama::kZoomMenuID) << 16 | 1));
    EXPECT_EQ(panorama->GetCursorTool(), CLayerPanorama::kZoomTool);
}

TEST_F(LayerPanoramaZoomTest, ZoomingAboutTheCentreKeepsTheCentralImagePixelInTheMiddle)
{
    Make(1000, 800, 217, 217);
    // Point holds v before h, so this is column 500, row 400. The view is 200 pixels each way, so
    // centring the point puts the position 100 before it, at 400 and 300.
    panorama->SetScrollToPoint(Point { 400, 500 });
    EXPECT_EQ(PositionOf(panorama).h, 400);
    EXPECT_EQ(PositionOf(panorama).v, 300);
    panorama->SetZoomToCentre(400);
    // Image pixel (500, 400) is now view pixels 2000-2003 by 1600-1603; its centre, 2002, is mid-view.
    EXPECT_EQ(PositionOf(panorama).h, 2002 - 100);
    EXPECT_EQ(PositionOf(panorama).v, 1602 - 100);
}

TEST_F(LayerPanoramaZoomTest, AnAxisAlongWhichTheImageIsSmallerThanTheViewKeepsItsPosition)
{
    Make(150, 1000, 217, 217);
    panorama->SetScrollToPoint(Point { 900, 100 });
    EXPECT_EQ(PositionOf(panorama).h, 0);
    EXPECT_EQ(PositionOf(panorama).v, 1000 - 200) << "limited by the image's end";
}

TEST_F(LayerPanoramaZoomTest, ZoomingToARectangleBringsItsCornerToTheViewsCorner)
{
    Make(1000, 1000, 217, 217);
    // Rect runs top, left, bottom, right: 50 pixels each way from column 200, row 100. Fitting 50
    // into a view of 200 gives 400 %, and the position is the middle of the corner pixel at that
    // zoom, 200 * 4 + 2 = 802 and 100 * 4 + 2 = 402.
    Rect area { 100, 200, 150, 250 };
    panorama->SetZoomToRect(&area);
    EXPECT_EQ(panorama->GetZoom(), 400);
    EXPECT_EQ(PositionOf(panorama).h, 802);
    EXPECT_EQ(PositionOf(panorama).v, 402);
    // A rectangle without width or height zooms as far as the image allows rather than dividing by zero.
    Rect line { 10, 10, 10, 10 };
    panorama->SetZoomToRect(&line);
    EXPECT_EQ(panorama->GetZoom(), panorama->GetMaxZoom());
}

TEST_F(LayerPanoramaZoomTest, ZoomToTheSelectionFramesItWithFourPixelsToSpare)
{
    Make(1000, 1000, 217, 217);
    // With four pixels added on each side the 42-pixel selection becomes 96 to 146, 50 pixels,
    // which fills the 200-pixel view at 400 %. The extra 2 in the expected position is half of an
    // image pixel four wide.
    Rect selected { 100, 100, 142, 142 };
    panorama->GetSelection()->SetSelectionRect(&selected);
    ZoomMenu(5);
    EXPECT_EQ(panorama->GetZoom(), 400);
    EXPECT_EQ(PositionOf(panorama).h, 96 * 4 + 2);
}

TEST_F(LayerPanoramaZoomTest, MappingBetweenViewAndImage)
{
    Make(100, 80);
    panorama->SetZoom(300);
    // Three view pixels show one image pixel, and the remainder is dropped: h 11 and v 10 both
    // give 3. Rounding to the nearest would turn 11 into 4.
    Point p { 10, 11 };
    panorama->MapPointToImage(&p, true);
    EXPECT_EQ(p.h, 3);
    EXPECT_EQ(p.v, 3);
    Point centre { 3, 3 };
    panorama->MapPointFromImage(&centre);
    EXPECT_EQ(centre.h, 10) << "the middle of view pixels 9-11";
    EXPECT_EQ(centre.v, 10);
    // Partly covered image pixels count whole; a rectangle that covers none gets one.
    Rect r { 10, 10, 11, 11 };
    panorama->MapRectToImage(&r);
    EXPECT_EQ(r.left, 3);
    EXPECT_EQ(r.right, 4);
    panorama->SetZoom(25);
    Rect thin { 0, 0, 40, 0 };
    panorama->MapRectToImage(&thin);
    EXPECT_EQ(thin.right - thin.left, 1);
    Rect back { 4, 4, 8, 8 };
    panorama->MapRectFromImage(&back);
    EXPECT_EQ(back.left, 1);
    EXPECT_EQ(back.right, 2);
}

// Regions map through their bounding boxes: one drawn inside a single image pixel at 400 % is that pixel, and
// one image pixel comes back as the view pixels that show it.
TEST_F(LayerPanoramaZoomTest, RegionsMapThroughTheirBoundingBoxes)
{
    Make(100, 80);
    panorama->SetZoom(400);
    struct Case {
        const char* what;
        Rect region;
        bool toImage;
        Rect expected;
    } cases[] = {
        { "inside one image pixel", { 5, 5, 7, 7 }, true, { 1, 1, 2, 2 } },
        { "one view pixel", { 9, 13, 10, 14 }, true, { 2, 3, 3, 4 } },
        { "across pixels, partly covered ones whole", { 2, 2, 14, 10 }, true, { 0, 0, 4, 3 } },
        { "one image pixel back", { 1, 1, 2, 2 }, false, { 4, 4, 8, 8 } },
        { "empty", { 0, 0, 0, 0 }, true, { 0, 0, 0, 0 } },
    };
    // Top and left are rounded down, bottom and right up: 2 to 10 at 400 % becomes 0 to 3. An
    // empty region stays empty, unlike an empty rectangle, which MapRectToImage widens to one
    // pixel.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RgnHandle rgn = NewRgn();
        RectRgn(rgn, &c.region);
        if (c.toImage)
            panorama->MapRgnToImage(rgn);
        else
            panorama->MapRgnFromImage(rgn);
        Rect bounds;
        GetRegionBounds(rgn, &bounds);
        EXPECT_EQ(bounds.top, c.expected.top);
        EXPECT_EQ(bounds.left, c.expected.left);
        EXPECT_EQ(bounds.bottom, c.expected.bottom);
        EXPECT_EQ(bounds.right, c.expected.right);
        DisposeRgn(rgn);
    }
}

TEST_F(LayerPanoramaZoomTest, AChangedImageFrameCarriesTheSelectionAlong)
{
    Make(200, 100);
    Rect selected { 10, 20, 30, 60 };
    panorama->GetSelection()->SetSelectionRect(&selected);
    Rect doubled { 0, 0, 200, 400 };
    panorama->SetSrcFrame(&doubled, false);
    Rect box;
    panorama->GetSelection()->GetSelectionBounds(&box);
    EXPECT_EQ(box.left, 40);
    EXPECT_EQ(box.bottom, 60);
    EXPECT_EQ(panorama->GetMaxZoom(), 7500);

    Rect cropped { 0, 0, 40, 80 };
    // With true the selection is not scaled, which would shrink its 40 to 120 across to 8 to 24.
    // Its bounds take the new frame's width instead, 0 to 80.
    panorama->SetSrcFrame(&cropped, true);
    panorama->GetSelection()->GetSelectionBounds(&box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 80);
}

TEST_F(LayerPanoramaZoomTest, TheZoomMenusOtherSizeAsksForTheZoomInItsDialog)
{
    Make(512, 384, 317, 317);
    const struct {
        const char* typed;
        UInt16 key;
        short zoom;
    } steps[] = {
        { "300", 0x24, 300 },
        { "150", 0x35, 300 }, // cancelled
        { "0", 0x24, 300 }, // no zoom at all is not taken
        { "", 0x24, 300 }, // the dialog opens on the present zoom, which OK alone keeps
        // Too many digits for 16 bits stop at the largest number, which the zoom limit then holds.
        { "99999999", 0x24, 5800 },
    };
    // Text and key are posted first because the dialog runs and closes inside ZoomMenu; 0x24
    // accepts and 0x35 cancels. Each step starts from the zoom before it, so the 300 of the first
    // row must survive the next three.
    for (const auto& step : steps) {
        toolbox::PostText(step.typed);
        toolbox::PostKey(step.key);
        ZoomMenu(13);
        EXPECT_EQ(panorama->GetZoom(), step.zoom) << step.typed;
        EXPECT_EQ(application->CountDialogsUp(), 0);
    }
}

TEST_F(LayerPanoramaZoomTest, DoubleClickingTheWandButtonAsksForTheTolerance)
{
    Make(64, 64);
    CImageSelection* selection = panorama->GetSelection();
    // The tool number shares the word with the button flags. The cast to unsigned short keeps a
    // negative tool number from setting the bits above the low 16.
    const unsigned long word
        = CLayerPanorama::kButtonHit | CLayerPanorama::kStickyButton | (unsigned short)CLayerPanorama::kMagicWandTool;
    // The click count is global and outlives the test, so it is set back to 0 at the end;
    // otherwise a later tool choice could count as a double click.
    gClicks = 2;
    toolbox::PostText("40");
    toolbox::PostKey(0x24);
    panorama->ProviderChanged(nullptr, CLayerPanorama::kToolChosen, reinterpret_cast<void*>(word));
    EXPECT_EQ(selection->GetWandTolerance() & 0xFF, 40);
    EXPECT_EQ(panorama->GetCursorTool(), CLayerPanorama::kMagicWandTool);

    // The dialog opens on the present tolerance: OK alone keeps it; Cancel changes nothing.
    toolbox::PostKey(0x24);
    panorama->ProviderChanged(nullptr, CLayerPanorama::kToolChosen, reinterpret_cast<void*>(word));
    EXPECT_EQ(selection->GetWandTolerance() & 0xFF, 40);
    toolbox::PostText("7");
    toolbox::PostKey(0x35);
    panorama->ProviderChanged(nullptr, CLayerPanorama::kToolChosen, reinterpret_cast<void*>(word));
    EXPECT_EQ(selection->GetWandTolerance() & 0xFF, 40);

    // A single click only chooses the tool.
    gClicks = 1;
    panorama->ProviderChanged(nullptr, CLayerPanorama::kToolChosen, reinterpret_cast<void*>(word));
    gClicks = 0;
    EXPECT_EQ(application->CountDialogsUp(), 0);
}

TEST_F(LayerPanoramaZoomTest, TheWandDialogOffersTheTolerancesTheSelectionKeeps)
{
    Make(64, 64);
    DialogRef dialog = GetNewDialog(CLayerPanorama::kWandToleranceDialogID, nullptr, WindowRef(-1));
    ASSERT_NE(dialog, nullptr);
    Str255 range;
    BetterGetIText(dialog, 7, range);
    DisposeDialog(dialog);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(range + 1), range[0]), "(0 to 127)");

    // A larger number still reaches the selection, which keeps the largest it can.
    CImageSelection* selection = panorama->GetSelection();
    gClicks = 2;
    toolbox::PostText("200");
    toolbox::PostKey(0x24);
    panorama->ProviderChanged(nullptr, CLayerPanorama::kToolChosen,
        reinterpret_cast<void*>(CLayerPanorama::kButtonHit | CLayerPanorama::kStickyButton
            | (unsigned short)CLayerPanorama::kMagicWandTool));
    gClicks = 0;
    // The tolerance holds two bytes, and 200 is limited to 127, 0x7F, in both. The test above
    // masks with 0xFF to read one of them.
    EXPECT_EQ(selection->GetWandTolerance(), 0x7F7F);
}

TEST_F(LayerPanoramaZoomTest, AMissingNumberDialogFailsWithTheResourceError)
{
    Make(64, 64);
    try {
        // FAIL leaves the test if the call returns, so the count below is reached only after the
        // exception. It shows that a dialog which could not be made is not left counted as up.
        AskNumberInDialog(999, 3, 7, -1);
        FAIL() << "no dialog 999";
    } catch (const CException& e) {
        EXPECT_EQ(e.error, resNotFound);
    }
    EXPECT_EQ(application->CountDialogsUp(), 0);
}

} // namespace
