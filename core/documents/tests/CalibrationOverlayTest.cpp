/*
 * Measures with scripted mouse drags on a calibration and checks what its overlay paints by
 * counting pixels in an offscreen world. Drag hands a path to one of the calibration's tools,
 * DrawOverlay whitens the world and draws the overlay for one update area, and the two counters
 * look at rectangles of the result. The world stays locked from SetUp to TearDown, since both the
 * drawing and the pixel reading work on it.
 */
#include "../../image/tests/ImageTestSupport.h"
#include "../../image/tests/OverlayTestSupport.h"
#include "documents/CCalibrationOverlay.h"
#include "documents/CLayerPanorama.h"
#include "image/CCalibration.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using image_test::MakeRect;
using overlay_test::At;

// The view is 200 × 100 like the port, so at 100 % an image point and its port pixel have the same
// coordinates. The order of the members matters: the port takes portBounds, and the calibration
// takes the view.
class CalibrationOverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        toolbox::UseVirtualClock(true);
        toolbox::ResetEvents();
        resources = overlay_test::OpenFrameworkResources("CalibrationOverlay", { "Calibration.r" });
        ASSERT_NE(resources, kResFileNotOpened);
        // EraseRect draws into the current port, so the world has to be locked before it is
        // whitened.
        portLock = std::make_unique<CGWLocker>(port, true);
        EraseRect(&portBounds);
    }
    void TearDown() override
    {
        portLock.reset();
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
    }

    // Takes the mouse-down out of the queue and calls the tool with it; the rest of the path is
    // left for the tool to follow. A path of one point is a click. The assertion ends this helper
    // and not the test.
    void Drag(void (CCalibration::*tool)(Point, short), const std::vector<Point>& path)
    {
        toolbox::PostDrag(path);
        EventRecord event;
        ASSERT_TRUE(GetNextEvent(mDownMask, &event));
        (calibration.*tool)(event.where, event.modifiers);
        // Removes what the tool left over, so that the next drag starts with its own mouse-down.
        FlushEvents(everyEvent, 0);
    }

    // Whitens the whole port, not just the area, so that the counts come from this drawing alone.
    void DrawOverlay(Rect area)
    {
        EraseRect(&portBounds);
        calibration.GetOverlay()->Draw(&area);
    }

    // The pixels of the port in r (port coordinates) that are not white.
    int InkIn(Rect r) const
    {
        int ink = 0;
        // The rectangle is clipped to the port and may reach beyond it. Its right and bottom edges
        // are not counted.
        for (int v = std::max<int>(r.top, 0); v < std::min<int>(r.bottom, portBounds.bottom); ++v) {
            for (int h = std::max<int>(r.left, 0); h < std::min<int>(r.right, portBounds.right); ++h) {
                RGBColor c = port.GetColourValueOfPixel(h, v);
                ink += !(c.red == 255 && c.green == 255 && c.blue == 255);
            }
        }
        return ink;
    }

    // The label's pixels: its grey-green background laid half-transparent over white.
    int LabelPixelsIn(Rect r) const
    {
        int count = 0;
        for (int v = std::max<int>(r.top, 0); v < std::min<int>(r.bottom, portBounds.bottom); ++v) {
            for (int h = std::max<int>(r.left, 0); h < std::min<int>(r.right, portBounds.right); ++h) {
                RGBColor c = port.GetColourValueOfPixel(h, v);
                // Black and white have equal red and green and drop out at the first test; the
                // limit on red leaves out darker greenish pixels.
                count += c.green > c.red && c.green < 255 && c.red > 0x99;
            }
        }
        return count;
    }

    ResFileRefNum resources = kResFileNotOpened;
    Rect portBounds = { 0, 0, 100, 200 };
    CGWorld port { &portBounds, 32, nullptr, 0 };
    std::unique_ptr<CGWLocker> portLock;
    CLayerPanorama view { nullptr, nullptr, 200, 100 };
    CCalibration calibration { &view };
};

TEST_F(CalibrationOverlayTest, NothingMeasuredDrawsNothing)
{
    DrawOverlay(portBounds);
    EXPECT_EQ(InkIn(portBounds), 0);
}

TEST_F(CalibrationOverlayTest, StraightLineLabelSitsAheadOfItsEndInsideTheImage)
{
    struct Case {
        const char* what;
        Point start, end;
        Rect label, clear;
    };
    // The label and clear rectangles meet at the line's end. An end at 130 leaves enough room on
    // its left, while an end at 70 does not, so that label goes to the right.
    const Case cases[] = {
        { "left to right", At(20, 50), At(100, 50), MakeRect(100, 40, 200, 60), MakeRect(0, 40, 100, 60) },
        { "right to left", At(190, 50), At(130, 50), MakeRect(0, 40, 130, 60), MakeRect(130, 40, 200, 60) },
        { "right to left near the image's left edge: moved to the other side", At(150, 50), At(70, 50),
            MakeRect(70, 40, 200, 60), MakeRect(0, 40, 70, 60) },
    };
    for (const Case& c : cases) {
        Drag(&CCalibration::DragStraightLineMeasure, { c.start, c.end });
        ASSERT_EQ(calibration.GetMeasureKind(), kMeasureStraightLine) << c.what;
        DrawOverlay(portBounds);
        // The line just short of its end, where the label never lies.
        Point nearEnd = At(c.end.h + (c.start.h > c.end.h ? 4 : -4), 50);
        // Lies four pixels back from the end towards the start: at 96 for the line from 20 to 100,
        // at 134 for the one from 190 to 130.
        RGBColor line = port.GetColourValueOfPixel(nearEnd.h, nearEnd.v);
        EXPECT_EQ(line.red + line.green + line.blue, 0) << c.what << ": the line";
        EXPECT_GT(LabelPixelsIn(c.label), 100) << c.what;
        EXPECT_EQ(LabelPixelsIn(c.clear), 0) << c.what;
    }
    // Outside the update area the line is not drawn at all.
    Drag(&CCalibration::DragStraightLineMeasure, { At(20, 50), At(60, 50) });
    DrawOverlay(MakeRect(150, 0, 200, 20));
    // Counts over the whole port, so a label drawn without its line would be noticed too.
    EXPECT_EQ(InkIn(portBounds), 0);
}

TEST_F(CalibrationOverlayTest, MarksOutsideTheUpdateAreaAreNotDrawnNorTheirNumbers)
{
    Drag(&CCalibration::PointCounter, { At(20, 20) });
    // The second click adds a mark and keeps the first.
    Drag(&CCalibration::PointCounter, { At(150, 70) });
    ASSERT_EQ(calibration.GetMeasureKind(), kMeasurePoints);
    DrawOverlay(MakeRect(0, 0, 100, 100));
    EXPECT_GT(InkIn(MakeRect(18, 18, 23, 23)), 0) << "the first mark's frame";
    EXPECT_GT(InkIn(MakeRect(23, 21, 35, 32)), 0) << "the first mark's number";
    EXPECT_EQ(InkIn(MakeRect(100, 0, 200, 100)), 0) << "the second mark and its number";
    // The two rectangles below are the first mark's, moved by 130 and 50 like the mark itself.
    DrawOverlay(portBounds);
    EXPECT_GT(InkIn(MakeRect(148, 68, 153, 73)), 0);
    EXPECT_GT(InkIn(MakeRect(153, 71, 165, 82)), 0);
}

TEST_F(CalibrationOverlayTest, FreeLineIsPaintedWithMarksAtBothEnds)
{
    Drag(&CCalibration::DragFreeLineMeasure, { At(20, 30), At(40, 30), At(60, 40), At(80, 40) });
    ASSERT_EQ(calibration.GetMeasureKind(), kMeasureFreeLine);
    DrawOverlay(portBounds);
    // The marks are looked for in squares of seven pixels centred on the path's ends.
    EXPECT_GT(InkIn(MakeRect(17, 27, 24, 34)), 0) << "start mark";
    EXPECT_GT(InkIn(MakeRect(77, 37, 84, 44)), 0) << "end mark";
    EXPECT_GT(LabelPixelsIn(MakeRect(80, 30, 200, 50)), 100) << "the label ahead of the end";
    EXPECT_EQ(LabelPixelsIn(MakeRect(0, 0, 80, 100)), 0);
    EXPECT_EQ(InkIn(MakeRect(0, 60, 200, 100)), 0);
}

TEST_F(CalibrationOverlayTest, FreeLineIsAnOutlineOnlyWhenZoomedIn)
{
    // A path one image pixel high along row 20, from 20 to 120.
    Drag(&CCalibration::DragFreeLineMeasure, { At(20, 20), At(70, 20), At(120, 20) });
    ASSERT_EQ(calibration.GetMeasureKind(), kMeasureFreeLine);
    DrawOverlay(portBounds);
    EXPECT_GT(InkIn(MakeRect(116, 20, 121, 21)), 0) << "painted at 100 %";
    // At 400 % it covers view rows 80-83: the outline leaves the two middle rows empty.
    view.SetZoom(400);
    DrawOverlay(portBounds);
    // The strip is one pixel wide, so an outline gives exactly 1. Column 150 is image column 37,
    // well inside the path and away from the marks at its ends.
    EXPECT_EQ(InkIn(MakeRect(150, 80, 151, 81)), 1);
    EXPECT_EQ(InkIn(MakeRect(150, 81, 151, 83)), 0);
    EXPECT_EQ(InkIn(MakeRect(150, 83, 151, 84)), 1);
}

} // namespace
