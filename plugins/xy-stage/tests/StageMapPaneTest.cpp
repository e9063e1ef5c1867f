// The stage map, the point list and the position read-out in a window on the headless screen, with the manager
// running the stage of another plug-in (1 µm a unit): where the map puts stage positions, what it draws (compared
// with pictures kept beside the tests), how it keeps the stage in view, the list's rows and the read-out's texts.

#include "CXYInfoPane.h"
#include "CXYMapPane.h"
#include "CXYPointArrayPane.h"
#include "StageManagerFixture.h"
#include "support/ScreenPictures.h"
#include "views/CApplication.h"
#include "views/CDesktop.h"
#include "views/CDirector.h"
#include "views/CWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using stage_test::StageManagerTest;

class PaneWindow : public CDirector {
public:
    PaneWindow(CDirectorOwner* owner, const Rect& bounds)
        : CDirector(owner)
    {
        itsWindow = new CWindow(kPlainWindowClass, bounds, reinterpret_cast<ConstStr255Param>("\x05Stage"), this);
    }
};

// Counts its drawings.
class CountedMap : public CXYMapPane {
public:
    using CXYMapPane::CXYMapPane;
    void Draw(const Rect* area) override
    {
        ++drawings;
        CXYMapPane::Draw(area);
    }
    int drawings = 0;
};

class StageMapPaneTest : public StageManagerTest {
protected:
    void SetUp() override
    {
        StageManagerTest::SetUp();
        toolbox::DisposeAllWindows();
        gDesktop = new CDesktop(host->app.get());
        StartWithOther();
    }
    void TearDown() override
    {
        if (director)
            director->Close(true);
        director = nullptr;
        delete gDesktop;
        gDesktop = nullptr;
        toolbox::DisposeAllWindows();
        StageManagerTest::TearDown();
    }
    // A window of that content size at (20, 60) on the screen.
    CWindow* Window(short width, short height)
    {
        director = new PaneWindow(host->app.get(), Rect { 60, 20, short(60 + height), short(20 + width) });
        director->GetWindow()->Select();
        return director->GetWindow();
    }
    CountedMap* Map(short width, short height)
    {
        CWindow* window = Window(width, height);
        auto* map = new CountedMap(window, window, width, height, 0, 0, sizFIXEDSTICKY, sizFIXEDSTICKY);
        LongRect range = { 0, 0, 10000, 10000 };
        map->SetMapRectangle(&range);
        map->SetWorkArea(LongRect { 1000, 500, 3000, 3500 });
        return map;
    }
    quorvex_test::Picture Shown(CView* window)
    {
        static_cast<CWindow*>(window)->Update();
        Rect content;
        static_cast<CWindow*>(window)->GetBounds(&content);
        return quorvex_test::ScreenPicture(content);
    }
    void AddPoint(double x, double y, const char* name, UInt8 style, RGBColor colour, bool hidden = false)
    {
        module->AddPoint(x, y, name);
        XYPointInfoRec point = module->Point(module->points.GetNumItems());
        point.style = style;
        point.colour = colour;
        point.flags = hidden ? XYPointInfoRec::kHiddenFlag : 0;
        module->points.SetArrayItem(&point, module->points.GetNumItems());
    }
    static LongPt Position(CPanorama* map)
    {
        LongPt at;
        map->GetPosition(&at);
        return at;
    }

    CDirector* director = nullptr;
};

TEST_F(StageMapPaneTest, MapsStageAndCalibratedPositionsOntoTheInsetPanorama)
{
    CXYMapPane* map = Map(200, 200);
    struct Case {
        long x;
        short h;
    };
    for (Case c : { Case { 0, 100 }, Case { 5000, 512 }, Case { 10000, 924 } }) {
        Point p;
        map->MapPointToMap(c.x, 0, &p);
        EXPECT_EQ(p.h, c.h) << c.x;
        EXPECT_EQ(p.v, 100) << c.x;
        // The stage of another plug-in has 1 µm a unit.
        Point calibrated;
        map->MapCalibratedPointToMap(double(c.x) + 0.9, 0, &calibrated);
        EXPECT_EQ(calibrated.h, c.h) << c.x;
    }
    // Far beyond the travel the map stays at QuickDraw's edge rather than wrapping round into view.
    Point far;
    map->MapCalibratedPointToMap(1e12, -1e12, &far);
    EXPECT_EQ(far.h, 32767);
    EXPECT_EQ(far.v, -32768);
}

// Grid, working area, points with their names (the hidden one without), the route through all of them from a
// framed start, and the stage position marker.
TEST_F(StageMapPaneTest, DrawsGridPointsRouteAndPosition)
{
    CountedMap* map = Map(320, 300);
    LongPt at = { 40, 60 };
    map->ScrollTo(&at, false);
    AddPoint(500, 600, "Start", 0, { 0xFFFF, 0, 0 });
    AddPoint(2500, 1200, "Hidden", 1, { 0, 0, 0xFFFF }, true);
    AddPoint(3000, 3000, "Cell 3", 4, { 0, 0x8000, 0 });
    AddPoint(800, 2600, "Last", 6, { 0x8000, 0, 0x8000 });
    map->SetShowPath(true);
    XYStagePoint stage = { 2000, 2500 };
    module->SetAbsoluteLocation(&stage, 0);
    quorvex_test::ExpectGoldenPicture(Shown(map->GetWindow()), "map-route-position");

    map->SetShowPath(false);
    map->SetGridVisible(false);
    quorvex_test::ExpectGoldenPicture(Shown(map->GetWindow()), "map-without-grid-and-route");
}

// Hundreds of points crowded into view, their markers and names overlapping in every colour and running off the
// window's edges: the drawing is the picture kept beside the tests, pixel for pixel.
TEST_F(StageMapPaneTest, CrowdedPointsOverlapAsTheyAlwaysHave)
{
    CountedMap* map = Map(320, 300);
    UInt32 seed = 12345;
    auto next = [&seed](UInt32 below) {
        seed = seed * 1103515245 + 12345;
        return (seed >> 8) % below;
    };
    for (int i = 0; i < 400; ++i) {
        const std::string name = "Cell " + std::to_string(next(100000));
        const RGBColor colour = { UInt16(next(65536)), UInt16(next(65536)), UInt16(next(65536)) };
        const double x = next(3000);
        const double y = next(2800);
        const UInt8 style = UInt8(next(8));
        AddPoint(x, y, name.c_str(), style, colour, i % 7 == 0);
    }
    quorvex_test::ExpectGoldenPicture(Shown(map->GetWindow()), "map-crowded");
}

TEST_F(StageMapPaneTest, GridSwitchRedrawsOnlyOnAChange)
{
    CountedMap* map = Map(200, 200);
    Shown(map->GetWindow());
    map->drawings = 0;
    map->SetGridVisible(true);
    EXPECT_EQ(map->drawings, 0);
    map->SetGridVisible(false);
    EXPECT_FALSE(map->GetGridVisible());
    EXPECT_GT(map->drawings, 0);
}

// The map scrolls as little as keeps the position a margin inside what it shows; where the margin leaves nothing
// (a small map), the position goes to the middle.
TEST_F(StageMapPaneTest, KeepsThePositionInView)
{
    CountedMap* map = Map(320, 300);
    Shown(map->GetWindow());
    map->drawings = 0;
    // The part a margin inside the frame: pixels 100..220 across, 100..200 down.
    XYStagePoint shown = { 1000, 1000 }; // pixel (182, 182)
    XYStagePoint outside = { 1500, 1500 }; // pixel (223, 223)
    map->ScrollToPoint(&shown);
    EXPECT_EQ(map->drawings, 0);
    EXPECT_EQ(Position(map).h, 0);
    EXPECT_EQ(Position(map).v, 0);

    map->ScrollToPoint(&outside);
    EXPECT_EQ(Position(map).h, 3);
    EXPECT_EQ(Position(map).v, 23);
    EXPECT_GT(map->drawings, 0);

    XYStagePoint end = { 10000, 0 }; // pixel (924, 100)
    map->ScrollToPoint(&end);
    EXPECT_EQ(Position(map).h, 924 - 220);
    EXPECT_EQ(Position(map).v, 0);

    map->SetMargin(200);
    XYStagePoint middle = { 5000, 5000 }; // pixel (512, 512); the frame's middle is (160, 150) from its corner
    map->ScrollToPoint(&middle);
    EXPECT_EQ(Position(map).h, 512 - 160);
    EXPECT_EQ(Position(map).v, 512 - 150);

    // Not following, the map is redrawn where it is.
    map->SetFollowStage(false);
    map->drawings = 0;
    map->UpdateCursorPosition(&end);
    EXPECT_EQ(Position(map).h, 512 - 160);
    EXPECT_GT(map->drawings, 0);
}

// Rows: the coloured marker, the visibility mark only for shown points, the name and a separator line.
TEST_F(StageMapPaneTest, ListRowsShowMarkerVisibilityAndName)
{
    CWindow* window = Window(140, 48);
    auto* list = new CXYPointArrayPane(window, window, 140, 48, 0, 0, sizFIXEDSTICKY, sizFIXEDSTICKY);
    AddPoint(0, 0, "Shown", 2, { 0xFFFF, 0, 0 });
    AddPoint(0, 0, "Hidden", 7, { 0, 0, 0xFFFF }, true);
    AddPoint(0, 0, "Third", 5, { 0, 0x8000, 0 });
    list->SetDefaults(140, 16);
    list->SetArray(&module->points, false);
    quorvex_test::ExpectGoldenPicture(Shown(window), "point-list-rows");
}

TEST_F(StageMapPaneTest, ReadoutUsesTheStageResolution)
{
    CWindow* window = Window(73, 36);
    auto* readout = new CXYInfoPane(window, window, 73, 36, 0, 0);
    EXPECT_EQ(readout->GetXText(), CBetterString("x: 0.0 \xB5m"));
    // 1 µm a unit: a tenth is below what the stage resolves.
    readout->SetXY(5000.04, -2500.6, true);
    EXPECT_EQ(readout->GetXText(), CBetterString("x: 5000.0 \xB5m"));
    EXPECT_EQ(readout->GetYText(), CBetterString("y: -2501 \xB5m"));
    quorvex_test::ExpectGoldenPicture(Shown(window), "readout");
    module->SelectDevice(0);
    struct Case {
        double value;
        const char* text;
    };
    for (Case c : { Case { 1234.56, "x: 1234.6 \xB5m" }, Case { 12345.6, "x: 12.346 mm" }, Case { 150000, "x: 15.000 cm" },
             Case { -2500.25, "x: -2500 \xB5m" } }) {
        readout->SetXY(c.value, 0, false);
        EXPECT_EQ(readout->GetXText(), CBetterString(c.text)) << c.value;
    }
}

} // namespace
