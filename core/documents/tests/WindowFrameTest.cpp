// The image window frame on the headless desktop: where it puts its bars, rulers and scroll bars, the window's
// minimum sizes as the bars come and go, centring an image smaller than the view, the hand tool, and what the
// rulers, the info bar and the data bar show.

#include "controls/CToolBarPane.h"
#include "documents/C3DWindowFrame.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CDataBarPane.h"
#include "documents/CInfoBarPane.h"
#include "documents/CLayerPanorama.h"
#include "documents/CRulerPane.h"
#include "foundation/CTimeStamp.h"
#include "foundation/LongCoordinates.h"
#include "image/CCalibration.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/events/EventDriver.h"
#include "views/CApplication.h"
#include "views/CDesktop.h"
#include "views/CDirector.h"
#include "views/CScrollBar.h"
#include "views/CWindow.h"

#include "../../image/tests/OverlayTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr short kWidth = 700;
constexpr short kHeight = 500;
// The tool set of the image window: two columns of 32 × 39 buttons with 2-pixel gaps.
constexpr short kToolbarWidth = 2 * 34 + 2 + 1;
constexpr short kInfobarHeight = 39;

class FrameDirector : public CDirector {
public:
    explicit FrameDirector(CDirectorOwner* owner)
        : CDirector(owner)
    {
        itsWindow = new CWindow(kDocumentWindowClass, Rect { 60, 20, short(60 + kHeight), short(20 + kWidth) },
            reinterpret_cast<ConstStr255Param>(""), this);
    }
    CWindow* Window() const { return itsWindow; }
};

Rect InEnclosure(CPane* pane)
{
    LongRect r;
    pane->GetFrame(&r);
    pane->FrameToEnclR(&r);
    return Rect { short(r.top), short(r.left), short(r.bottom), short(r.right) };
}

Rect Interior(C3DWindowFrame* frame)
{
    LongRect r;
    frame->GetInterior(&r);
    return Rect { short(r.top), short(r.left), short(r.bottom), short(r.right) };
}

void ExpectRect(const Rect& actual, short top, short left, short bottom, short right)
{
    EXPECT_EQ(actual.top, top);
    EXPECT_EQ(actual.left, left);
    EXPECT_EQ(actual.bottom, bottom);
    EXPECT_EQ(actual.right, right);
}

class WindowFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        resources = overlay_test::OpenFrameworkResources(
            "ImageWindowFrame", { "ImageWindowFrame.r", "ImageWindow.r", "Application.r", "Calibration.r", "Files.r",
                                    "Panorama.r" });
        CTimeStamp::InitTimeStamps();
        application = std::make_unique<CApplication>(0, 1000, 500, 200);
        gDesktop = new CDesktop(application.get());
        document = std::make_unique<CBenchMainDocument>(nullptr, 8, 8, nullptr);
        director = new FrameDirector(application.get());
        window = director->Window();
        frame = new C3DWindowFrame(window, document.get());
        window->Select();
        panorama = frame->GetLayerPanorama();
    }
    void TearDown() override
    {
        application.reset();
        document.reset();
        delete gDesktop;
        gDesktop = nullptr;
        gGopher = nullptr;
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
    }

    // An image of width × height pixels shown at zoom per cent.
    void ShowImage(long imageWidth, long imageHeight, short zoom = 100)
    {
        Rect source { 0, 0, short(std::min(imageHeight, 32767L)), short(std::min(imageWidth, 32767L)) };
        panorama->SetImageSrcFrame(&source);
        // An image too long for the zoom asked is held at its limit, with the limit alert.
        toolbox::AnswerNextAlert(1);
        panorama->SetZoom(zoom);
        LongRect bounds { 0, 0, SInt32(imageHeight * zoom / 100), SInt32(imageWidth * zoom / 100) };
        panorama->SetBounds(&bounds);
        frame->RecalPanorama();
    }

    LongPt Position() const
    {
        long h, v;
        panorama->GetFramePosition(&h, &v);
        return LongPt { SInt32(v), SInt32(h) };
    }

    Point Global(Point local) const
    {
        Rect content;
        window->GetBounds(&content);
        return Point { short(local.v + content.top), short(local.h + content.left) };
    }

    // Draws the whole window at once.
    void DrawWindow()
    {
        Rect all { 0, 0, kHeight, kWidth };
        window->Prepare(true);
        frame->DrawAll(&all);
    }

    RGBColor PixelAt(short h, short v)
    {
        window->Prepare(true);
        RGBColor c;
        GetCPixel(h, v, &c);
        return c;
    }

    ResFileRefNum resources = kResFileNotOpened;
    std::unique_ptr<CApplication> application;
    std::unique_ptr<CBenchMainDocument> document;
    FrameDirector* director = nullptr;
    CWindow* window = nullptr;
    C3DWindowFrame* frame = nullptr;
    CLayerPanorama* panorama = nullptr;
};

TEST_F(WindowFrameTest, LaysOutTheBarsScrollBarsAndRulersAroundTheImage)
{
    ASSERT_TRUE(frame->IsInfobarShown());
    ASSERT_TRUE(frame->IsToolbarShown());
    ASSERT_FALSE(frame->AreRulersShown());
    ExpectRect(InEnclosure(frame->GetToolBar()), 0, 0, 7 * 41 + 2, kToolbarWidth - 1);
    ExpectRect(InEnclosure(frame->GetInfoBar()), -1, kToolbarWidth - 1, kInfobarHeight, kWidth - 14);
    ExpectRect(InEnclosure(frame->GetDataBar()), kHeight - 14, kToolbarWidth + 16, kHeight + 1, kToolbarWidth + 268);
    ExpectRect(InEnclosure(frame->GetHScrollBar()), kHeight - 15, kToolbarWidth + 267, kHeight + 1, kWidth - 14);
    ExpectRect(InEnclosure(frame->GetVScrollBar()), kInfobarHeight - 1, kWidth - 15, kHeight - 14, kWidth + 1);
    ExpectRect(InEnclosure(frame->GetHRuler()), kInfobarHeight + 2, kToolbarWidth + 23, kInfobarHeight + 22,
        kWidth - 8 - 33 + 23);
    ExpectRect(InEnclosure(frame->GetVRuler()), kInfobarHeight + 23, kToolbarWidth + 2, kHeight - 8 - 33 + 23,
        kToolbarWidth + 22);
    Rect interior = Interior(frame);
    ExpectRect(interior, kInfobarHeight + 6, kToolbarWidth + 6, kHeight - 21, kWidth - 21);
    // The panorama fills the interior.
    ExpectRect(InEnclosure(panorama), interior.top, interior.left, interior.bottom, interior.right);

    frame->ShowHideRulers();
    EXPECT_TRUE(frame->GetHRuler()->IsVisible());
    ExpectRect(Interior(frame), kInfobarHeight + 24, kToolbarWidth + 24, kHeight - 21, kWidth - 21);
    ExpectRect(InEnclosure(panorama), kInfobarHeight + 24, kToolbarWidth + 24, kHeight - 21, kWidth - 21);

    // Without the tool bar everything left of the image moves to the window's edge.
    frame->ShowHideToolbar();
    EXPECT_FALSE(frame->GetToolBar()->IsVisible());
    ExpectRect(InEnclosure(frame->GetDataBar()), kHeight - 14, 16, kHeight + 1, 268);
    ExpectRect(InEnclosure(frame->GetInfoBar()), -1, -1, kInfobarHeight, kWidth - 14);
    ExpectRect(Interior(frame), kInfobarHeight + 24, 24, kHeight - 21, kWidth - 21);

    // A larger window takes the bars along and gives the image area the room.
    window->ChangeSize(kWidth + 100, kHeight + 50);
    ExpectRect(InEnclosure(frame->GetDataBar()), kHeight + 36, 16, kHeight + 51, 268);
    ExpectRect(InEnclosure(frame->GetVScrollBar()), kInfobarHeight - 1, kWidth + 85, kHeight + 36, kWidth + 101);
    ExpectRect(
        InEnclosure(frame->GetHRuler()), kInfobarHeight + 2, 23, kInfobarHeight + 22, kWidth + 100 - 8 - 33 + 23);
    ExpectRect(InEnclosure(panorama), kInfobarHeight + 24, 24, kHeight + 29, kWidth + 79);
}

TEST_F(WindowFrameTest, TheBarsSetTheWindowsMinimumSize)
{
    struct Step {
        void (C3DWindowFrame::*toggle)();
        short minWidth;
        short minHeight;
        short barWidth;
        short barHeight;
    };
    const Step steps[] = {
        { nullptr, 400, 319, kToolbarWidth, kInfobarHeight },
        { &C3DWindowFrame::ShowHideInfobar, 90, 319, kToolbarWidth, 0 },
        { &C3DWindowFrame::ShowHideToolbar, 90, 90, 0, 0 },
        { &C3DWindowFrame::ShowHideInfobar, 400, 90, 0, kInfobarHeight },
        { &C3DWindowFrame::ShowHideToolbar, 400, 319, kToolbarWidth, kInfobarHeight },
    };
    for (const Step& step : steps) {
        if (step.toggle)
            (frame->*step.toggle)();
        Rect limits;
        window->GetSizeRect(&limits);
        EXPECT_EQ(limits.left, step.minWidth);
        EXPECT_EQ(limits.top, step.minHeight);
        // The best size of a tiny image is the image with its surround, never below the minimum.
        ShowImage(10, 10);
        Rect best;
        frame->BestDataSize(&best);
        EXPECT_EQ(best.right, std::max<short>(short(10 + step.barWidth + 27), step.minWidth));
        EXPECT_EQ(best.bottom, std::max<short>(short(10 + step.barHeight + 27), step.minHeight));
    }
    // A large image's best size is the image with the surround.
    ShowImage(1000, 800);
    Rect best;
    frame->BestDataSize(&best);
    EXPECT_EQ(best.right, 1000 + kToolbarWidth + 4 + 2 + 4 + 17);
    EXPECT_EQ(best.bottom, 800 + kInfobarHeight + 4 + 2 + 4 + 17);
}

TEST_F(WindowFrameTest, AnImageSmallerThanTheViewIsCentredAtANegativePosition)
{
    Rect interior = Interior(frame);
    short span = short(interior.right - interior.left), spanV = short(interior.bottom - interior.top);
    // Wide but short: scrolls horizontally, centred vertically.
    ShowImage(2000, 100);
    LongPt position = Position();
    EXPECT_EQ(position.h, 0);
    EXPECT_EQ(position.v, (100 - spanV) >> 1);
    EXPECT_LT(position.v, 0);
    EXPECT_EQ(frame->GetVScrollBar()->GetMaxValue(), 0);
    EXPECT_EQ(frame->GetHScrollBar()->GetMaxValue(), 2000 - span);
    Rect visible;
    frame->GetPanoramaVisFrame(&visible);
    EXPECT_EQ(visible.top - interior.top, interior.bottom - visible.bottom);
    RgnHandle dead = frame->GetDeadRegion();
    ASSERT_NE(dead, nullptr);
    Rect deadBounds;
    GetRegionBounds(dead, &deadBounds);
    ExpectRect(deadBounds, interior.top, interior.left, interior.bottom, interior.right);
    DisposeRgn(dead);

    // The hand tool drags along the free axis only, and never before the start.
    panorama->Prepare(true);
    Point start = Global(Point { 200, 400 });
    toolbox::PostDrag({ start, Point { short(start.v - 30), short(start.h - 50) },
        Point { short(start.v - 60), short(start.h - 120) } });
    EventRecord down;
    ASSERT_TRUE(GetNextEvent(mDownMask, &down));
    frame->DragScroll(down.where);
    FlushEvents(everyEvent, 0);
    EXPECT_EQ(Position().h, 120);
    EXPECT_EQ(Position().v, position.v);
    toolbox::PostDrag({ start, Point { start.v, short(start.h + 500) } });
    ASSERT_TRUE(GetNextEvent(mDownMask, &down));
    frame->DragScroll(down.where);
    FlushEvents(everyEvent, 0);
    EXPECT_EQ(Position().h, 0);

    // Scroll values stay within 16 bits: a 70000-pixel image scrolls in units of 3.
    ShowImage(70000, 100, 100);
    short hUnit, vUnit;
    frame->GetUnits(&hUnit, &vUnit);
    EXPECT_EQ(hUnit, 3);
    EXPECT_EQ(vUnit, 1);
}

TEST_F(WindowFrameTest, ToggleButtonsAndTheOriginMarkerActOnlyWhenReleasedInside)
{
    // Presses a point of the frame, drags to another and hands the press to the frame as the switchboard would.
    auto press = [this](Point from, Point to) {
        toolbox::PostDrag({ Global(from), Global(to) });
        EventRecord down;
        ASSERT_TRUE(GetNextEvent(mDownMask, &down));
        Point local = down.where;
        window->Prepare(true);
        GlobalToLocal(&local);
        frame->DoClick(local, down.modifiers, long(down.when));
        FlushEvents(everyEvent, 0);
    };
    Rect box;
    frame->GetInfobarToggleBox(&box);
    Point inside { short(box.top + 8), short(box.left + 8) };
    press(inside, Point { short(box.bottom + 30), short(box.left - 40) });
    EXPECT_TRUE(frame->IsInfobarShown());
    press(inside, inside);
    EXPECT_FALSE(frame->IsInfobarShown());
    frame->GetToolbarToggleBox(&box);
    inside = Point { short(box.top + 8), short(box.left + 8) };
    press(inside, inside);
    EXPECT_FALSE(frame->IsToolbarShown());

    // The origin marker sets the origin where it is released inside the image area, and nowhere else.
    frame->ShowHideRulers();
    ShowImage(300, 200);
    frame->GetOriginMarkerBox(&box);
    Point marker { short(box.top + 7), short(box.left + 7) };
    Rect visible;
    frame->GetPanoramaVisFrame(&visible);
    press(marker, Point { short(visible.top + 20), short(visible.left + 30) });
    Point origin;
    frame->GetOrigin(&origin);
    EXPECT_EQ(origin.h, 30);
    EXPECT_EQ(origin.v, 20);
    press(marker, Point { 2, 2 });
    frame->GetOrigin(&origin);
    EXPECT_EQ(origin.h, 30);
    EXPECT_EQ(origin.v, 20);
}

TEST_F(WindowFrameTest, RulerTicksFollowTheZoom)
{
    frame->ShowHideRulers();
    struct Case {
        short zoom;
        short minorStep;
        short majorInterval;
        const char* secondLabel;
        bool mediumTicks;
    };
    // Labels every 40 screen pixels: 40 image pixels at 100 %, 5 at 800 %, where half an interval is no tick.
    const Case cases[] = { { 100, 5, 40, "40", true }, { 800, 8, 40, "5", false } };
    for (const Case& c : cases) {
        ShowImage(300, 200, c.zoom);
        frame->SetOrigin(Point { 0, 0 });
        DrawWindow();
        CRulerPane* ruler = frame->GetHRuler();
        EXPECT_EQ(ruler->GetMinorStep(), c.minorStep);
        EXPECT_EQ(ruler->GetMajorInterval(), c.majorInterval);
        EXPECT_EQ(ruler->ScaleText(c.zoom, float(c.majorInterval)), c.secondLabel);

        // Read the ticks off the screen: they hang from the baseline one row below the ruler's top.
        // The origin is at the centre of image pixel 0 on the screen.
        Rect rulerRect = InEnclosure(ruler);
        Point origin { 0, 0 };
        panorama->MapPointFromImage(&origin);
        LongPt originInFrame { origin.v, origin.h };
        panorama->FrameToEncl(&originInFrame);
        short originH = short(rulerRect.left + ruler->GetOriginH() + 1);
        EXPECT_EQ(originH, originInFrame.h);
        // Rows counted from the baseline, one below the ruler's top; every tick starts on it.
        short baseline = short(rulerRect.top + 1);
        auto inked = [&](short h, short rowsDown) {
            RGBColor p = PixelAt(h, short(baseline + rowsDown));
            return p.red < 0x8000 || p.green < 0x8000;
        };
        RGBColor originTick = PixelAt(originH, short(baseline + 2));
        EXPECT_LT(originTick.red, 0x4000);
        EXPECT_GT(originTick.blue, 0xC000) << "the origin's tick is blue";
        short step = c.minorStep;
        EXPECT_TRUE(inked(short(originH + step), 1));
        EXPECT_FALSE(inked(short(originH + step), 2)) << "small ticks are two pixels long";
        EXPECT_EQ(inked(short(originH + c.majorInterval / 2), 3), c.mediumTicks) << "medium ticks: four pixels";
        EXPECT_FALSE(inked(short(originH + c.majorInterval / 2), 4));
        EXPECT_TRUE(inked(short(originH + c.majorInterval), 4));
        EXPECT_FALSE(inked(short(originH + step / 2), 1));
    }
    // Above 3200 % the last spacing stays.
    ShowImage(20, 20, 6400);
    DrawWindow();
    EXPECT_EQ(frame->GetHRuler()->GetMinorStep(), 8);

    // Scrolling moves each ruler's origin along its own axis only.
    ShowImage(2000, 2000);
    CRulerPane* h = frame->GetHRuler();
    CRulerPane* v = frame->GetVRuler();
    short hOrigin = h->GetOriginH(), vOrigin = v->GetOriginV();
    frame->DoScroll(30, 0);
    EXPECT_EQ(h->GetOriginH(), hOrigin - 30);
    EXPECT_EQ(v->GetOriginV(), vOrigin);
    frame->DoScroll(0, 12);
    EXPECT_EQ(h->GetOriginH(), hOrigin - 30);
    EXPECT_EQ(v->GetOriginV(), vOrigin - 12);
}

TEST_F(WindowFrameTest, InfoBarShowsTheDragsAngle)
{
    CInfoBarPane* bar = frame->GetInfoBar();
    struct Case {
        Point current;
        double angle;
    };
    const Point anchor { 10, 10 };
    const Case cases[] = {
        { Point { 0, 10 }, 90 }, // straight up
        { Point { 20, 10 }, -90 }, // straight down
        { Point { 20, 0 }, -135 }, // down to the left
        { Point { 0, 0 }, 135 }, // up to the left
        { Point { 10, 10 }, 0 }, // no drag at all: 0/0
        { Point { 10, 20 }, 0 },
    };
    for (const Case& c : cases) {
        ZoomDragRecord drag { anchor, c.current, true };
        bar->ProviderChanged(panorama, kZoomDragChange, &drag);
        EXPECT_NEAR(bar->GetValue(CInfoBarPane::kAngle), c.angle, 1e-4) << c.current.h << "," << c.current.v;
        EXPECT_EQ(bar->GetValue(CInfoBarPane::kDX), c.current.h - anchor.h);
        EXPECT_EQ(bar->GetValue(CInfoBarPane::kDY), c.current.v - anchor.v);
    }
    // The last message, with the button up, changes nothing.
    ZoomDragRecord last { anchor, Point { 0, 10 }, false };
    bar->ProviderChanged(panorama, kZoomDragChange, &last);
    EXPECT_EQ(bar->GetValue(CInfoBarPane::kAngle), 0);

    // Mouse positions count from the ruler origin; a calibration gives 4 decimals in its units.
    frame->SetOrigin(Point { 5, 3 });
    Point mouse { 25, 13 };
    bar->ProviderChanged(panorama, kMouseMovedChange, &mouse);
    EXPECT_EQ(bar->GetValue(CInfoBarPane::kX), 10);
    EXPECT_EQ(bar->GetValue(CInfoBarPane::kY), 20);
    EXPECT_EQ(bar->GetDecimals(), 2);
    EXPECT_EQ(FixedDecimalText(0, 2), "0.00");
    CCalibration calibration(panorama);
    bar->ProviderChanged(panorama, kCalibrationChange, &calibration);
    EXPECT_EQ(bar->GetDecimals(), 4);
    bar->ProviderChanged(panorama, kUncalibratedChange, nullptr);
    EXPECT_EQ(bar->GetDecimals(), 2);
}

TEST_F(WindowFrameTest, TheClutToolMarksAndAppliesColourTables)
{
    // The menu's item marked with the bullet; 0 when none is.
    auto marked = [this] {
        MenuRef menu = frame->GetToolBar()->GetButtonMenu(kClutTool);
        for (short item = 1; menu && item <= CountMenuItems(menu); ++item) {
            CharParameter mark;
            GetItemMark(menu, item, &mark);
            if (mark == 0xA5)
                return item;
        }
        return short(0);
    };
    button** clut = frame->GetToolBar()->GetCmdButton(kClutTool);
    ASSERT_NE(clut, nullptr);
    CLayer* layer
        = panorama->GetLayerManager()->AddNewLayer(1, 8, reinterpret_cast<ConstStr255Param>("\x07Colours"), true);
    ASSERT_NE(layer, nullptr);
    frame->UpdateClutTool(panorama->GetLayerManager());
    EXPECT_TRUE((**clut).flags & kButtonEnabled);
    EXPECT_EQ(marked(), 2) << "the standard colour table";

    frame->HandleClutMenuChoice(1);
    EXPECT_EQ(layer->GetColourInfo(), 40);
    frame->UpdateClutTool(panorama->GetLayerManager());
    EXPECT_EQ(marked(), 1) << "the grey ramp";

    CLayer* deep
        = panorama->GetLayerManager()->AddNewLayer(1, 32, reinterpret_cast<ConstStr255Param>("\x08Millions"), true);
    ASSERT_NE(deep, nullptr);
    panorama->GetLayerManager()->SelectLayer(deep);
    frame->UpdateClutTool(panorama->GetLayerManager());
    EXPECT_FALSE((**clut).flags & kButtonEnabled) << "no colour table to choose for 32 bits";
    // The undo task goes before its layer: here the window's director, not the document, ends the layers.
    gApplication->NotifyClean(nullptr);
}

TEST_F(WindowFrameTest, DataBarDescribesTheDocument)
{
    CDataBarPane* bar = frame->GetDataBar();
    ShowImage(300, 200);
    EXPECT_EQ(bar->InfoText(), "300 x 200");
    bar->SetInfoType(CDataBarPane::kZoom);
    EXPECT_EQ(bar->InfoText(), "100%");
    bar->SetInfoType(CDataBarPane::kMemory);
    EXPECT_EQ(bar->InfoText(), "0 K total.");
    bar->SetInfoType(CDataBarPane::kTimeStamp);
    Str255 noLayer;
    GetIndString(noLayer, 136, 41);
    EXPECT_EQ(bar->InfoText(), CBetterString(noLayer));
    EXPECT_GT(noLayer[0], 0);
}

} // namespace

TEST_F(WindowFrameTest, ChoicesInTheToolBarsButtonMenusReachThePanorama)
{
    ShowImage(100, 80);
    CToolBarPane* toolBar = frame->GetToolBar();
    // The tool bar gives its buttons' menus numbers of its own; the choice still reaches the right handler.
    auto choose = [&](short tool, short item) {
        MenuRef menu = toolBar->GetButtonMenu(tool);
        ASSERT_NE(menu, nullptr);
        const long choice = (long(GetMenuID(menu)) << 16) | item;
        toolBar->BroadcastChange(kToolMenuChange, reinterpret_cast<void*>(intptr_t(choice)));
    };
    EXPECT_NE(GetMenuID(toolBar->GetButtonMenu(CLayerPanorama::kZoomTool)), CLayerPanorama::kZoomMenuID);
    choose(CLayerPanorama::kZoomTool, 9); // 200 %
    EXPECT_EQ(panorama->GetZoom(), 200);

    CLayer* layer
        = panorama->GetLayerManager()->AddNewLayer(1, 8, reinterpret_cast<ConstStr255Param>("\x07Colours"), true);
    ASSERT_NE(layer, nullptr);
    choose(kClutTool, 1); // the grey ramp
    EXPECT_EQ(layer->GetColourInfo(), 40);
    gApplication->NotifyClean(nullptr);
}
