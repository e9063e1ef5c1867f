// The eraser through the module on an image document: its squares, 11 window pixels wide, are recorded on the
// window and replayed into the layer at the release, scaled to the image, at every zoom.

#include "CPaintToolsModule.h"
#include "PaintTools.h"
#include "UndoCountingModule.h"

#include "documents/CLayerPanorama.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/tests/LayerTestSupport.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "views/CApplication.h"

#include <gtest/gtest.h>

namespace {

using layer_test::PixelOf;
using layer_test::RGB8;

constexpr short kWidth = 60;
constexpr short kHeight = 40;
constexpr RGB8 kTeal { 0, 128, 128 };
constexpr RGB8 kWhite8 { 255, 255, 255 };

using Module = brush_test::UndoCountingModule;

TEST(Eraser, AStrokeLandsInTheLayerElevenWindowPixelsWideAtEveryZoom)
{
    layer_test::Document document { nullptr, kWidth, kHeight };
    CLayer* layer = document.Add(new CLayer(document.Manager(), kImageLayer, 32 | 0x80));
    Module module;
    // The module is told of the document before the tool is chosen, and told that it goes at the
    // end, while the document still exists.
    CApplication::DocumentChange change { document.document.get(), nullptr };
    module.ProviderChanged(nullptr, 'Doc+', &change);
    module.DoCommand(kEraserTool);
    CLayerPanorama* panorama = document.Panorama();
    for (long zoom : { 100L, 200L }) {
        // The layer is painted teal again for each zoom, so that white left by the previous stroke
        // cannot pass for this one's.
        for (short v = 0; v < kHeight; ++v)
            for (short h = 0; h < kWidth; ++h)
                layer->GetImage()->SetColourValueOfPixel(h, v, layer_test::ToColour(kTeal));
        panorama->SetZoom(zoom);
        panorama->Prepare(true);
        // Posted events take global coordinates, so the image point goes through the window first.
        // The mapping depends on the zoom and is used only after it has been set.
        auto global = [&](Point image) {
            panorama->MapPointFromImage(&image);
            LocalToGlobal(&image);
            return image;
        };
        toolbox::ResetEvents();
        toolbox::PostMouseDown(global({ 4, 4 }));
        // The press is taken off the queue here, as an event loop would do before it dispatches
        // the click. The move and the release remain for the stroke's tracking.
        EventRecord taken;
        ASSERT_TRUE(GetNextEvent(mDownMask, &taken));
        toolbox::PostMouseMove(global({ 4, 4 }));
        toolbox::PostMouseUp(global({ 4, 4 }));
        CLayerPanorama::ToolRecord click { panorama, Point { 4, 4 }, 0, kEraserTool, 0, layer };
        ASSERT_TRUE(module.HandleImageClick(click));
        EXPECT_FALSE(module.IsEditRecording());
        // The counter runs on over both zooms, hence 1 and then 2.
        EXPECT_EQ(module.undoSteps, zoom == 100 ? 1 : 2) << "one step a stroke";
        // One square from the click, 11 window pixels: 11 image pixels at 100 %, 5 or 6 at 200 %.
        const short side = short(11 * 100 / zoom);
        // The square starts at the clicked pixel, which is its top-left corner, so column 3 and
        // row 3 stay teal. At 200 % side is 1100 / 200 = 5, and the teal test at 4 + 5 + 1 = 10
        // leaves out column 9, which a sixth pixel would cover.
        EXPECT_EQ(PixelOf(layer->GetImage(), 4, 4), kWhite8) << zoom;
        EXPECT_EQ(PixelOf(layer->GetImage(), short(4 + side - 1), short(4 + side - 1)), kWhite8) << zoom;
        EXPECT_EQ(PixelOf(layer->GetImage(), short(4 + side + 1), 4), kTeal) << zoom;
        EXPECT_EQ(PixelOf(layer->GetImage(), 3, 4), kTeal) << zoom;
        EXPECT_EQ(PixelOf(layer->GetImage(), 4, 3), kTeal) << zoom;
        toolbox::ResetEvents();
    }
    panorama->SetZoom(100);
    module.ProviderChanged(nullptr, 'Doc-', &change);
}

} // namespace
