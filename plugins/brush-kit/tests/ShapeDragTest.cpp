// The shape tools' scratch image and release: shapes land in the layer in transparent mode, so that white drawn
// over a layer leaves it as it was, and the outline and inside take the line and fore colours.

#include "CArrowHeadsPane.h"
#include "CShapeDrag.h"
#include "ElasticShape.h"
#include "PaintTools.h"

#include "documents/CLayerPanorama.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/tests/LayerTestSupport.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

using layer_test::PixelOf;
using layer_test::RGB8;

constexpr short kWidth = 40;
constexpr short kHeight = 30;
constexpr RGB8 kWhite8 { 255, 255, 255 };
constexpr RGB8 kTeal { 0, 128, 128 };
constexpr RGBColor kBlackColour { 0, 0, 0 };
constexpr RGBColor kWhiteColour { 65535, 65535, 65535 };

class ShapeDragTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        layer = document.Add(new CLayer(document.Manager(), kImageLayer, 32 | 0x80));
        Paint(kTeal);
    }
    void Paint(RGB8 colour)
    {
        for (short v = 0; v < kHeight; ++v)
            for (short h = 0; h < kWidth; ++h)
                layer->GetImage()->SetColourValueOfPixel(h, v, layer_test::ToColour(colour));
    }
    int CountOf(RGB8 colour) const
    {
        int n = 0;
        for (short v = 0; v < kHeight; ++v)
            for (short h = 0; h < kWidth; ++h)
                n += PixelOf(layer->GetImage(), h, v) == colour;
        return n;
    }
    // Draws the shape of tool from start to point and writes it to the layer as the release does.
    void Release(short tool, Point start, Point point, short modifiers, const CShapeDrag::Settings& settings)
    {
        CShapeDrag drag(document.Panorama(), layer, tool, settings);
        ComposeAndCommit(drag, start, point, modifiers);
    }
    static void ComposeAndCommit(CShapeDrag& drag, Point start, Point point, short modifiers);

    layer_test::Document document { nullptr, kWidth, kHeight };
    CLayer* layer = nullptr;
};

CShapeDrag::Settings Colours(RGB8 line, RGB8 fore, short pen = 1)
{
    CShapeDrag::Settings settings;
    settings.line = layer_test::ToColour(line);
    settings.fore = layer_test::ToColour(fore);
    settings.pen = Point { pen, pen };
    settings.polygonCorners = 5;
    return settings;
}

void ShapeDragTest::ComposeAndCommit(CShapeDrag& drag, Point start, Point point, short modifiers)
{
    ASSERT_TRUE(drag.Prepare());
    const Point squared = elastic_shape::Squared(start, point, modifiers);
    const Rect shape = elastic_shape::ShapeRect(start, squared, modifiers);
    drag.ComposeShape(start, squared, shape, shape);
    toolbox::OwnedRegion mask;
    drag.ReleaseMask(shape, mask.get());
    ASSERT_TRUE(drag.Commit(mask.get(), RGBColor { 0, 0, 0 }));
}

// A drag touches only what a move changes: after every move of a chain (growing and shrinking by a pixel as a
// mouse drags, past the start, back to it, beyond the layer) the scratch image holds what one composition of that
// shape gives, at every pen size, over direct and indexed layers; a rectangle's move changes only the bands along
// the edges that moved.
TEST_F(ShapeDragTest, AChainOfMovesComposesWhatEachShapeAloneGives)
{
    const Point start { 5, 6 };
    const Point moves[] = { { 20, 25 }, { 22, 28 }, { 23, 29 }, { 23, 30 }, { 22, 30 }, { 12, 30 }, { 26, 14 },
        { 4, 3 }, { 6, 7 }, { 6, 6 }, { 25, 35 }, { 45, 12 }, { 44, 12 } };
    CLayer* indexed = document.Add(new CLayer(document.Manager(), kImageLayer, 8));
    for (CLayer* over : { layer, indexed }) {
        for (short pen : { 0, 1, 2, 5 }) {
            for (short tool : { kRectangleTool, kFilledRectangleTool, kFilledOvalTool }) {
                SCOPED_TRACE(testing::Message()
                    << "tool " << tool << " pen " << pen << " depth " << over->GetImage()->GetDepth());
                const CShapeDrag::Settings settings = Colours({ 255, 0, 0 }, { 0, 0, 255 }, pen);
                CShapeDrag chained(document.Panorama(), over, tool, settings);
                ASSERT_TRUE(chained.Prepare());
                Rect previous { start.v, start.h, start.v, start.h };
                for (const Point& mouse : moves) {
                    SCOPED_TRACE(testing::Message() << "to " << mouse.h << ", " << mouse.v);
                    const Rect shape = elastic_shape::ShapeRect(start, mouse, 0);
                    const Rect before = previous;
                    previous = chained.ComposeShape(start, mouse, shape, previous);
                    CShapeDrag alone(document.Panorama(), over, tool, settings);
                    ASSERT_TRUE(alone.Prepare());
                    const Rect empty { start.v, start.h, start.v, start.h };
                    alone.ComposeShape(start, mouse, shape, empty);
                    int differ = 0;
                    for (short v = 0; v < kHeight; ++v)
                        for (short h = 0; h < kWidth; ++h)
                            differ += PixelOf(chained.Scratch(), h, v) != PixelOf(alone.Scratch(), h, v);
                    EXPECT_EQ(differ, 0);
                    if (tool == kFilledOvalTool || &mouse != &moves[2])
                        continue;
                    // Grown by one pixel right and down: the frame along the top and left and the inside stay.
                    Rect shared = shape;
                    SectRect(&before, &shared, &shared);
                    shared.right = short(shared.right - pen - 1);
                    shared.bottom = short(shared.bottom - pen - 1);
                    EXPECT_FALSE(RectInRgn(&shared, chained.Changed()));
                    Rect moved { shape.top, short(shape.right - pen - 1), shape.bottom, shape.right };
                    Rect changed;
                    GetRegionBounds(chained.Changed(), &changed);
                    EXPECT_TRUE(EqualRect(&changed, &shape));
                    EXPECT_TRUE(RectInRgn(&moved, chained.Changed()));
                }
            }
        }
    }
}

// At 100 % a filled rectangle's move shows what it changed within the shape band by band: after every move of a
// chain the window holds what the copy through the shape and the changed area gives, at every pen size, from
// direct and indexed scratch images, onto a window smaller than the image, the image at an offset, through a clip.
TEST_F(ShapeDragTest, TheBandsOfAMoveReachTheWindowAsThroughTheChangedArea)
{
    const Point start { 5, 6 };
    const Point moves[] = { { 20, 25 }, { 22, 28 }, { 23, 29 }, { 23, 30 }, { 22, 30 }, { 12, 30 }, { 26, 14 },
        { 4, 3 }, { 6, 7 }, { 6, 6 }, { 25, 35 }, { 45, 12 }, { 44, 12 }, { 18, 20 } };
    const Point offset { 2, -3 }; // image (h, v) at window (h - 3, v + 2)
    const Rect windowBounds { 0, 0, 26, 34 };
    const Rect clip { 1, 0, 24, 30 };
    CLayer* indexed = document.Add(new CLayer(document.Manager(), kImageLayer, 8));
    for (CLayer* over : { layer, indexed }) {
        for (short pen : { 0, 1, 2, 5 }) {
            SCOPED_TRACE(testing::Message() << "pen " << pen << " depth " << over->GetImage()->GetDepth());
            CShapeDrag drag(
                document.Panorama(), over, kFilledRectangleTool, Colours({ 255, 0, 0 }, { 0, 0, 255 }, pen));
            ASSERT_TRUE(drag.Prepare());
            CGWorld banded(&windowBounds, 32, nullptr, 0);
            CGWorld masked(&windowBounds, 32, nullptr, 0);
            for (CGWorld* window : { &banded, &masked }) {
                CGWLocker drawing(window, true);
                const RGBColor teal = layer_test::ToColour(kTeal);
                RGBForeColor(&teal);
                PaintRect(&windowBounds);
                ClipRect(&clip);
            }
            Rect previous { start.v, start.h, start.v, start.h };
            int bandCopies = 0;
            for (const Point& mouse : moves) {
                SCOPED_TRACE(testing::Message() << "to " << mouse.h << ", " << mouse.v);
                const Rect shape = elastic_shape::ShapeRect(start, mouse, 0);
                previous = drag.ComposeShape(start, mouse, shape, previous);
                // The copy through the region of the shape and the changed area, as at any zoom.
                auto throughRegion = [&](CGWorld& window) {
                    CGWLocker drawing(&window, true);
                    RGBForeColor(&kBlackColour);
                    RGBBackColor(&kWhiteColour);
                    toolbox::OwnedRegion mask;
                    RectRgn(mask.get(), &shape);
                    SectRgn(mask.get(), drag.Changed(), mask.get());
                    OffsetRgn(mask.get(), offset.h, offset.v);
                    Rect to = shape;
                    OffsetRect(&to, offset.h, offset.v);
                    drag.Scratch()->CopyToCurrent(&shape, &to, srcCopy, mask.get());
                };
                throughRegion(masked);
                {
                    CGWLocker drawing(&banded, true);
                    RGBForeColor(&kBlackColour);
                    RGBBackColor(&kWhiteColour);
                    const bool copied = drag.CopyChangedInside(offset);
                    bandCopies += copied;
                    if (!copied)
                        throughRegion(banded);
                }
                int differ = 0;
                for (short v = 0; v < windowBounds.bottom; ++v)
                    for (short h = 0; h < windowBounds.right; ++h)
                        differ += !(PixelOf(&banded, h, v) == PixelOf(&masked, h, v));
                EXPECT_EQ(differ, 0);
            }
            // Every move but the first changed only bands.
            EXPECT_EQ(bandCopies, int(std::size(moves)) - 1);
        }
    }
}

TEST_F(ShapeDragTest, WhiteShapesLeaveTheLayerAsItWas)
{
    for (short tool : { kRectangleTool, kFilledOvalTool, kFilledRoundRectTool, kFilledPolygonTool }) {
        Release(tool, Point { 15, 20 }, Point { 25, 34 }, 0, Colours(kWhite8, kWhite8, 2));
        EXPECT_EQ(CountOf(kTeal), kWidth * kHeight) << tool;
    }
}

TEST_F(ShapeDragTest, AFilledRectangleHasItsOutlineInTheLineColourAndItsInsideInTheFore)
{
    const RGB8 red { 255, 0, 0 };
    const RGB8 blue { 0, 0, 255 };
    Release(kFilledRectangleTool, Point { 5, 5 }, Point { 15, 25 }, 0, Colours(red, blue, 2));
    EXPECT_EQ(PixelOf(layer->GetImage(), 5, 5), red);
    EXPECT_EQ(PixelOf(layer->GetImage(), 6, 6), red);
    EXPECT_EQ(PixelOf(layer->GetImage(), 24, 14), red);
    EXPECT_EQ(PixelOf(layer->GetImage(), 7, 7), blue);
    EXPECT_EQ(PixelOf(layer->GetImage(), 25, 15), kTeal);
    EXPECT_EQ(CountOf(blue), 16 * 6);
    EXPECT_EQ(CountOf(red), 20 * 10 - 16 * 6);
}

TEST_F(ShapeDragTest, ShiftSquaresAndControlCentresTheShape)
{
    const RGB8 red { 255, 0, 0 };
    Release(kFilledRectangleTool, Point { 4, 4 }, Point { 14, 34 }, elastic_shape::kShiftKey, Colours(red, red));
    EXPECT_EQ(CountOf(red), 100);
    EXPECT_EQ(PixelOf(layer->GetImage(), 13, 13), red);
    EXPECT_EQ(PixelOf(layer->GetImage(), 14, 4), kTeal);

    Paint(kTeal);
    Release(kFilledRectangleTool, Point { 15, 20 }, Point { 18, 24 }, elastic_shape::kControlKey, Colours(red, red));
    EXPECT_EQ(CountOf(red), 8 * 6);
    EXPECT_EQ(PixelOf(layer->GetImage(), 16, 12), red);
    EXPECT_EQ(PixelOf(layer->GetImage(), 23, 17), red);
}

TEST_F(ShapeDragTest, AnOutlinedPolygonKeepsTheCornersBeyondTheRectangleToTheMouse)
{
    const RGB8 red { 255, 0, 0 };
    Release(kPolygonTool, Point { 15, 20 }, Point { 15, 30 }, 0, Colours(red, red));
    // The corner left of the centre lies outside the rectangle from the centre to the mouse.
    int leftOfCentre = 0;
    for (short v = 0; v < kHeight; ++v)
        for (short h = 0; h < 20; ++h)
            leftOfCentre += PixelOf(layer->GetImage(), h, v) == red;
    EXPECT_GT(leftOfCentre, 0);
    EXPECT_EQ(PixelOf(layer->GetImage(), 29, 15), red);
}

TEST_F(ShapeDragTest, ALineWithItsHeadIsWrittenInTheLineColour)
{
    const RGB8 red { 255, 0, 0 };
    CArrowHeadsPane arrows(nullptr, nullptr, 120, 80, 0, 0);
    arrows.SetHeads({ ArrowHeadSize::kHeadAtFirst, 7, 3 });
    CShapeDrag drag(document.Panorama(), layer, kLineTool, Colours(red, red, 1));
    ASSERT_TRUE(drag.Prepare());
    const Rect bounds = drag.ComposeLine(Point { 15, 5 }, Point { 15, 35 }, &arrows);
    EXPECT_EQ(bounds.left, 5);
    ASSERT_TRUE(drag.Commit(nullptr, layer_test::ToColour(red)));
    EXPECT_EQ(PixelOf(layer->GetImage(), 20, 15), red);
    EXPECT_EQ(PixelOf(layer->GetImage(), 11, 13), red);
    EXPECT_EQ(PixelOf(layer->GetImage(), 30, 12), kTeal);

    // A white line changes nothing.
    Paint(kTeal);
    CShapeDrag white(document.Panorama(), layer, kLineTool, Colours(kWhite8, kWhite8, 3));
    ASSERT_TRUE(white.Prepare());
    white.ComposeLine(Point { 15, 5 }, Point { 15, 35 }, &arrows);
    ASSERT_TRUE(white.Commit(nullptr, layer_test::ToColour(kWhite8)));
    EXPECT_EQ(CountOf(kTeal), kWidth * kHeight);
}

// A press at the start and a chain of segments, each ended by the next release or press, the last one in the
// closing box: the filled polygon through the segments' ends lands where it was drawn at every zoom.
TEST_F(ShapeDragTest, AFilledIrregularPolygonLandsWhereDrawnAtAnyZoom)
{
    const RGB8 red { 255, 0, 0 };
    const RGB8 blue { 0, 0, 255 };
    CLayerPanorama* panorama = document.Panorama();
    for (long zoom : { 100L, 200L, 300L }) {
        Paint(kTeal);
        panorama->SetZoom(zoom);
        panorama->Prepare(true);
        auto global = [&](Point image) {
            panorama->MapPointFromImage(&image);
            LocalToGlobal(&image);
            return image;
        };
        toolbox::ResetEvents();
        toolbox::PostMouseDown(global({ 2, 2 }));
        EventRecord taken;
        ASSERT_TRUE(GetNextEvent(mDownMask, &taken));
        const Point ends[] = { { 2, 30 }, { 25, 30 }, { 2, 2 } };
        for (size_t i = 0; i < std::size(ends); ++i) {
            toolbox::PostMouseMove(global(ends[i]));
            if (i % 2 == 0)
                toolbox::PostMouseUp(global(ends[i]));
            else
                toolbox::PostMouseDown(global(ends[i]));
        }
        CShapeDrag drag(panorama, layer, kFilledIrregularPolygonTool, Colours(red, blue));
        bool undoPrepared = false;
        ASSERT_TRUE(drag.DragIrregularPoly(Point { 2, 2 }, true, [&] { return undoPrepared = true; }));
        EXPECT_TRUE(undoPrepared);
        EXPECT_EQ(PixelOf(layer->GetImage(), 25, 8), blue) << zoom;
        EXPECT_EQ(PixelOf(layer->GetImage(), 2, 2), red) << zoom; // the first segment starts left of the polygon
        EXPECT_EQ(PixelOf(layer->GetImage(), 30, 14), red) << zoom;
        EXPECT_EQ(PixelOf(layer->GetImage(), 5, 20), kTeal) << zoom;
        EXPECT_EQ(PixelOf(layer->GetImage(), 35, 10), kTeal) << zoom;
        toolbox::ResetEvents();
    }
    panorama->SetZoom(100);
}

// A chain the user never closes, the hand gone with nothing more to come (a test's queue run dry), ends
// instead of waiting for ever, and its segment is kept.
TEST_F(ShapeDragTest, AnIrregularPolygonWhoseHandIsGoneEnds)
{
    const RGB8 red { 255, 0, 0 };
    CLayerPanorama* panorama = document.Panorama();
    panorama->Prepare(true);
    auto global = [&](Point image) {
        panorama->MapPointFromImage(&image);
        LocalToGlobal(&image);
        return image;
    };
    toolbox::ResetEvents();
    toolbox::PostMouseDown(global({ 2, 2 }));
    EventRecord taken;
    ASSERT_TRUE(GetNextEvent(mDownMask, &taken));
    toolbox::PostMouseMove(global({ 2, 30 }));
    toolbox::PostMouseUp(global({ 2, 30 }));
    CShapeDrag drag(panorama, layer, kIrregularPolygonTool, Colours(red, red));
    toolbox::UseVirtualClock(true); // the minute of silence passes at once
    EXPECT_TRUE(drag.DragIrregularPoly(Point { 2, 2 }, false, [] { return true; }));
    toolbox::UseVirtualClock(false);
    EXPECT_EQ(PixelOf(layer->GetImage(), 20, 2), red);
    toolbox::ResetEvents();
}

} // namespace
