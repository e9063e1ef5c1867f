// The density-calibration stamp's layers and placement: the image layer under transparent ones, one transparent
// layer reused by later stamps, white text drawn just below white there, and Option's 3-pixel shift.

#include "CDensityStamp.h"

#include "foundation/CBetterString.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/tests/LayerTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(DensityStamp, ReadsTheLayerUnderTransparentOnesAndReusesOneTransparentLayerAboveIt)
{
    layer_test::Document document(nullptr, 20, 10);
    CLayerManager* manager = document.Manager();
    CLayer* image = document.Add(new CLayer(manager, kImageLayer, 8 | kGreyDepthFlag));
    // A Pascal string: the first byte is the length, 4.
    const unsigned char name[] = { 4, 'C', 'e', 'l', 'l' };
    image->SetLayerName(name);
    EXPECT_EQ(CDensityStamp::ImageLayerFor(manager, image), image);

    // The first call has to make the layer directly above the image, name it after the image layer
    // plus the suffix, and make it the current one.
    CLayer* stamped = CDensityStamp::TransparentLayerFor(manager, image, CBetterString(" legend"));
    ASSERT_NE(stamped, nullptr);
    EXPECT_NE(stamped, image);
    EXPECT_TRUE(stamped->IsTransparent());
    EXPECT_EQ(manager->GetLayerAbove(image), stamped);
    CBetterString stampedName;
    stamped->GetLayerName(stampedName);
    EXPECT_EQ(stampedName, CBetterString("Cell legend"));
    EXPECT_EQ(document.Panorama()->GetCurrentLayer(), stamped);

    // Asking again has to find the layer made before, so the count stays at the image and one
    // transparent layer.
    EXPECT_EQ(CDensityStamp::TransparentLayerFor(manager, image, CBetterString(" legend")), stamped);
    EXPECT_EQ(manager->CountLayers(), 2);
    // From the transparent layer the calibration is read from the image layer below it.
    EXPECT_EQ(CDensityStamp::ImageLayerFor(manager, stamped), image);
    // Starting from the transparent layer itself must not stack another one on top of it.
    EXPECT_EQ(CDensityStamp::TransparentLayerFor(manager, stamped, CBetterString(" legend")), stamped);
}

TEST(DensityStamp, WhiteTextOnATransparentLayerIsDrawnJustBelowWhite)
{
    const RGBColor white { 65535, 65535, 65535 };
    const RGBColor almost { 65535, 65535, 65534 };
    // White drops from 65535 to 65278, which is 254 * 257, the 16-bit form of the 8-bit level 254.
    // On an opaque layer it stays full white.
    RGBColor c = CDensityStamp::TextColour(white, true);
    EXPECT_EQ(c.red, 65278);
    EXPECT_EQ(c.green, 65278);
    EXPECT_EQ(c.blue, 65278);
    c = CDensityStamp::TextColour(white, false);
    EXPECT_EQ(c.red, 65535);
    // One unit below white in blue is enough for the colour to count as not white, so blue passes
    // unchanged.
    c = CDensityStamp::TextColour(almost, true);
    EXPECT_EQ(c.blue, 65534);
}

TEST(DensityStamp, OptionPlacesTheLegendThreePixelsUpAndLeft)
{
    // Rect lists top, left, bottom, right. Both rectangles are 20 wide and 40 high, and the legend
    // takes the outline's place.
    const Rect frame { 5, 7, 45, 27 };
    const Rect outline { 100, 200, 140, 220 };
    Rect placed = CDensityStamp::Destination(frame, outline, 0);
    EXPECT_EQ(placed.left, 200);
    EXPECT_EQ(placed.top, 100);
    EXPECT_EQ(placed.right, 220);
    EXPECT_EQ(placed.bottom, 140);
    placed = CDensityStamp::Destination(frame, outline, CDensityStamp::kOptionKey);
    // Both edges move back by 3: 200 - 3 = 197 and 100 - 3 = 97.
    EXPECT_EQ(placed.left, 197);
    EXPECT_EQ(placed.top, 97);
}

} // namespace
