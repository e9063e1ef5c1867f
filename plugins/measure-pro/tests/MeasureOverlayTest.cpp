// The overlays that draw a table's selected measures over the image: their geometry, their colours, what they draw
// (through an annotation layer, compared with pictures kept beside the tests), the selection the areas make, and
// the window menu's overlay commands.

#include "CLineMeasureOverlay.h"
#include "CMeasureTable.h"
#include "CPointMeasureOverlay.h"
#include "CROIMeasure.h"
#include "CROIMeasureOverlay.h"
#include "DirectorFixture.h"

#include "documents/CLayerPanorama.h"
#include "image/CImageSelection.h"
#include "support/ScreenPictures.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <string>

using namespace measure_test;

namespace {

// Rects are compared as text, so a mismatch prints its edges in the order top, left, bottom,
// right.
std::string Text(const Rect& r)
{
    return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + ","
        + std::to_string(r.right);
}

TEST(MeasureOverlayGeometry, AreaBoxesGrowToTheirSmallestSizeWithinTheFrame)
{
    const Rect frame { 0, 0, 48, 64 };
    // Height and width are treated separately. A side grows by one pixel at each end, or by enough
    // to reach 11, rounded up: 3 lacks 8 and gets 4 at each end, while 4 lacks 7, also gets 4 and
    // ends at 12. The frame cuts last: 0 to 3 becomes -4 to 7, then 0 to 7.
    struct Case {
        Rect bounds;
        Rect box;
    } cases[] = {
        { { 10, 10, 13, 13 }, { 6, 6, 17, 17 } }, // 3 by 3: 11 by 11, centred
        { { 10, 10, 14, 14 }, { 6, 6, 18, 18 } }, // 4 by 4: 12 by 12
        { { 10, 10, 30, 40 }, { 9, 9, 31, 41 } }, // large: grown by a pixel only
        { { 10, 10, 11, 30 }, { 5, 9, 16, 31 } }, // one row high: only the height widens, to 11
        { { 0, 0, 3, 3 }, { 0, 0, 7, 7 } }, // at the corner: cut by the frame
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(CROIMeasureOverlay::BoxAround(c.bounds, frame)), Text(c.box)) << Text(c.bounds);
}

TEST(MeasureOverlayGeometry, TagsLieBesideTheBoxAndComeBackIntoTheFrame)
{
    const Rect frame { 0, 0, 48, 64 };
    // The tag is 8 wide, as passed in, and 9 high. Position 0 centres it on the box; 1 and 2 put
    // it left and right of the box at the top edge, 3 and 4 at the bottom edge. A tag past the
    // frame moves by its own size: from 60 to 68 in a frame 64 wide it goes back to 52 to 60.
    struct Case {
        Rect box;
        short position;
        Rect tag;
    } cases[] = {
        { { 10, 10, 20, 30 }, 0, { 10, 16, 19, 24 } },
        { { 10, 10, 20, 30 }, 1, { 10, 2, 19, 10 } },
        { { 10, 10, 20, 30 }, 2, { 10, 30, 19, 38 } },
        { { 10, 10, 20, 30 }, 3, { 11, 2, 20, 10 } },
        { { 10, 10, 20, 30 }, 4, { 11, 30, 20, 38 } },
        { { 10, 50, 20, 60 }, 2, { 10, 52, 19, 60 } }, // past the right edge: moved left by its width
        { { 10, 4, 20, 30 }, 1, { 10, 4, 19, 12 } }, // past the left edge: moved right
        { { 42, 10, 48, 30 }, 0, { 31, 16, 40, 24 } }, // centred past the bottom: moved up by its height
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(CROIMeasureOverlay::TagRect(c.box, 8, c.position, frame)), Text(c.tag))
            << Text(c.box) << " at " << c.position;
}

TEST(MeasureOverlayGeometry, ContrastIsWhiteOnDarkColoursAndBlackOnLightOnes)
{
    // The mean of the three components decides: up to 20480 the contrast is white, above it black.
    // Full red or full blue alone has the mean 65535 / 3 = 21845 and so gets black.
    struct Case {
        RGBColor colour;
        UInt16 contrast;
    } cases[] = {
        { { 20000, 20000, 20000 }, 0xFFFF },
        { { 30000, 30000, 30000 }, 0 },
        { { 20480, 20480, 20480 }, 0xFFFF },
        { { 20481, 20481, 20481 }, 0 },
        { { 65535, 0, 0 }, 0 }, // the default red: mean 21845
        { { 0, 0, 65535 }, 0 },
        { { 0, 0, 0 }, 0xFFFF },
    };
    for (const Case& c : cases) {
        const RGBColor contrast = CMeasureOverlay::ContrastColour(c.colour);
        EXPECT_EQ(contrast.red, c.contrast) << c.colour.red << " " << c.colour.green << " " << c.colour.blue;
        EXPECT_EQ(contrast.green, contrast.red);
        EXPECT_EQ(contrast.blue, contrast.red);
    }
}

TEST(MeasureOverlayGeometry, ShortLinesCarryTheirLabelBesideTheEndAndLongOnesAboveTheMiddle)
{
    // 20 pixels long with a label 60 wide: to the right of the right end.
    EXPECT_EQ(Text(CLineMeasureOverlay::StraightLabelBox({ 10, 10 }, { 10, 30 }, 60)), Text({ 4, 34, 17, 94 }));
    // At 100 pixels the line is longer than the label is wide, so the label is centred on the
    // middle: 60 less and plus 30 gives 30 to 90. The rows are the same as for the short line,
    // whose label starts 4 pixels past its right end, at 34.
    EXPECT_EQ(Text(CLineMeasureOverlay::StraightLabelBox({ 10, 10 }, { 10, 110 }, 60)), Text({ 4, 30, 17, 90 }));
}

TEST(MeasureOverlayGeometry, TrackStepsArePulledInAtBothEnds)
{
    // Points are written v, h. The 4 pixels are taken along the longer direction and the other
    // follows in proportion: for 10 down and 20 across, each end moves 4 across and 2 down, to {2,
    // 4} and {8, 16}.
    struct Case {
        Point a, b, shortA, shortB;
    } cases[] = {
        { { 0, 0 }, { 10, 20 }, { 2, 4 }, { 8, 16 } }, // mostly right and a little down
        { { 0, 0 }, { 20, 0 }, { 4, 0 }, { 16, 0 } }, // straight down
        { { 0, 20 }, { 0, 0 }, { 0, 16 }, { 0, 4 } }, // straight left
        { { 20, 20 }, { 0, 10 }, { 16, 18 }, { 4, 12 } }, // up and left, mostly up
    };
    for (const Case& c : cases) {
        // ShortenLine changes the points it is given, so it gets copies and the case stays whole.
        Point a = c.a, b = c.b;
        CPointMeasureOverlay::ShortenLine(&a, &b, 4);
        EXPECT_EQ(a.h, c.shortA.h);
        EXPECT_EQ(a.v, c.shortA.v);
        EXPECT_EQ(b.h, c.shortB.h);
        EXPECT_EQ(b.v, c.shortB.v);
    }
}

// Puts measures into the director's tables, selects rows and looks at what the table's overlay
// draws or selects. Tables are numbered 1 for lines, 2 for areas and 3 for points; rows are
// counted from 0. Recording is started for every test, as the measures are expected to arrive from
// clicks and calibration broadcasts.
class MeasureOverlayTest : public DirectorFixture {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        director->StartRecording();
    }

    CMeasureTable* Table(short table) { return director->GetTable(table); }
    CMeasureOverlay* Overlay(short table) { return Table(table)->GetOverlay(); }
    void Select(short table, std::initializer_list<short> rows)
    {
        // The old selection goes first, so that exactly the given rows are selected afterwards; an
        // empty list just deselects.
        Table(table)->DeselectAll(false);
        for (short row : rows) {
            // A rect of cells one row high and one column wide. Rows are added one at a time, so a
            // list with gaps such as 0 and 2 works too.
            Rect cells { row, 0, short(row + 1), 1 };
            Table(table)->SelectRect(&cells, true, false);
        }
    }
    void SetOptions(const std::function<void(TMeasureDocOptions&)>& change)
    {
        // The current options are read before the change and written back whole, so options set
        // earlier in the same test stay as they were.
        TMeasureDocOptions options;
        director->GetDocOptions(&options);
        change(options);
        director->SetDocOptions(&options);
    }
    // What the overlay draws, as the annotation layer it makes holds it.
    quorvex_test::Picture Annotation(short table)
    {
        // Overlays are made hidden, so the overlay is shown before it is asked for a layer. Every
        // call adds another layer named Notes, and the newest is the top one read below.
        Overlay(table)->Show();
        Str255 name;
        CopyCStringToPascal("Notes", name);
        Overlay(table)->MakeAnnotationLayer(name);
        CLayer* made = Doc()->GetLayerManager()->GetTopLayer();
        Str255 madeName;
        made->GetLayerName(madeName);
        EXPECT_EQ(CBetterString(madeName), CBetterString("Notes"));
        EXPECT_TRUE(made->IsTransparent());
        quorvex_test::Picture picture;
        picture.width = width;
        picture.height = height;
        // GetCPixel reads from the current port, so the lock on the layer's image has to last
        // through both loops.
        CGWLocker lock(made->GetImage(), true);
        for (short v = 0; v < height; ++v)
            for (short h = 0; h < width; ++h) {
                RGBColor colour;
                GetCPixel(h, v, &colour);
                // QuickDraw's 16-bit components are cut to their high bytes, three for each pixel,
                // row by row from the top: 0xFFFF becomes 0xFF.
                picture.rgb.insert(
                    picture.rgb.end(), { UInt8(colour.red >> 8), UInt8(colour.green >> 8), UInt8(colour.blue >> 8) });
            }
        return picture;
    }
    static bool AllWhite(const quorvex_test::Picture& picture)
    {
        for (UInt8 c : picture.rgb)
            if (c != 0xFF)
                return false;
        return true;
    }
};

TEST_F(MeasureOverlayTest, EachTableHasAnOverlayOfItsKindMadeHidden)
{
    EXPECT_NE(dynamic_cast<CLineMeasureOverlay*>(Overlay(1)), nullptr);
    EXPECT_NE(dynamic_cast<CROIMeasureOverlay*>(Overlay(2)), nullptr);
    EXPECT_NE(dynamic_cast<CPointMeasureOverlay*>(Overlay(3)), nullptr);
    // The overlays exist from the start but are hidden; tests that need one visible have to call
    // Show.
    for (short table = 1; table <= 3; ++table)
        EXPECT_FALSE(Overlay(table)->IsShown());
}

TEST_F(MeasureOverlayTest, OnlySelectedAreasAreDrawnWithBoxOutlineCentreAndTag)
{
    Area({ 10, 10, 13, 13 }); // 3 by 3
    Area({ 20, 30, 34, 50 });
    Area({ 2, 52, 6, 62 }); // near the right edge: its tag moves left
    // The measures are already in the table here; only the selection is missing, which shows that
    // recording alone draws nothing.
    EXPECT_TRUE(AllWhite(Annotation(2))) << "nothing selected draws nothing";
    SetOptions([](TMeasureDocOptions& o) {
        o.overlayColour = { 0, 0, 0xFFFF };
        o.areaTagPosition = 2;
    });
    Select(2, { 0, 1, 2 });
    quorvex_test::ExpectGoldenPicture(Annotation(2), "overlay-areas");
}

TEST_F(MeasureOverlayTest, LinesAndFreeLinesWithTheirLabels)
{
    LineMeasureRecord straight {};
    straight.start = { 40, 4 };
    straight.end = { 10, 30 };
    // The length is whatever the record says and is not worked out from the ends, which lie about
    // 39.7 pixels apart.
    straight.length = 12.5f;
    calibration->BroadcastChange(kLineMeasured, &straight);
    LineMeasureRecord free {};
    // A free line carries its path as a region. The region's bottom and right edges are exclusive,
    // so the line's end at row 31, column 59 is the last pixel inside it.
    CRegion path(Rect { 30, 40, 32, 60 });
    free.start = { 30, 40 };
    free.end = { 31, 59 };
    free.kind = 1;
    free.length = 20;
    free.path = path;
    free.flags = 2;
    calibration->BroadcastChange(kLineMeasured, &free);
    Select(1, { 0, 1 });
    quorvex_test::ExpectGoldenPicture(Annotation(1), "overlay-lines");
}

TEST_F(MeasureOverlayTest, PointsWithTrackStepsArrowsAndSpeeds)
{
    PointClick(10);
    const Rect bounds { 0, 0, height, width };
    // The second point is recorded with another layer current, so the two points lie on different
    // layers and a track step can join them.
    Doc()->GetLayerManager()->SelectLayer(AddLayer(new CGWorld(&bounds, 136, nullptr, 0), "second"));
    PointMeasureRecord later { { 40, 50 }, 1, 0 };
    calibration->BroadcastChange(kPointMeasured, &later);
    SetOptions([](TMeasureDocOptions& o) { o.pointStyle = 1 | 2; });
    Select(3, { 0 });
    // Taken with the first point alone selected and only checked for not being blank; the stored
    // picture is for the second point.
    const quorvex_test::Picture first = Annotation(3);
    Select(3, { 1 });
    quorvex_test::ExpectGoldenPicture(Annotation(3), "overlay-points");
    EXPECT_FALSE(AllWhite(first));
}

TEST_F(MeasureOverlayTest, SelectedAreasBecomeTheSelectionButOnlyThoseOfTheCurrentLayerWhenAsked)
{
    Area({ 10, 10, 20, 20 });
    const Rect bounds { 0, 0, height, width };
    Doc()->GetLayerManager()->SelectLayer(AddLayer(new CGWorld(&bounds, 136, nullptr, 0), "second"));
    Area({ 30, 40, 40, 50 });
    SetOptions([](TMeasureDocOptions& o) { o.areaStyle |= 1; });
    Overlay(2)->Show();
    Select(2, { 0, 1 });
    // Called directly, so the overlay acts on the rows just selected. Both areas count, whichever
    // layer they are on, so the bounds span from {10, 10} to {40, 50}.
    Overlay(2)->DoNewTableSelection();
    CImageSelection* selection = Doc()->GetPanorama()->GetSelection();
    Rect selected;
    selection->GetSelectionBounds(&selected);
    EXPECT_EQ(Text(selected), Text({ 10, 10, 40, 50 }));
    EXPECT_TRUE(director->IsRecording()) << "recording goes on after the selection";
    EXPECT_EQ(director->CountMeasures(2), 2) << "the selection made is no new measure";

    // Setting the option is enough to renew the selection: there is no further table selection
    // here, yet only the area of the second, current layer is left.
    SetOptions([](TMeasureDocOptions& o) { o.overlayFlags |= TMeasureDocOptions::kCurrentLayerOnly; });
    selection->GetSelectionBounds(&selected);
    EXPECT_EQ(Text(selected), Text({ 30, 40, 40, 50 }));
}

TEST_F(MeasureOverlayTest, TheShowFlagHidesTheOverlayAndTheMenuTogglesIt)
{
    Overlay(2)->Show();
    EXPECT_TRUE(Overlay(2)->IsShown());
    // The command toggles the flag, which is on by default, so this first use turns it off and
    // hides the overlay.
    director->DoCommand(kBase + kShowOverlaysCommand);
    EXPECT_FALSE(Overlay(2)->IsShown());
    Overlay(2)->Show();
    EXPECT_FALSE(Overlay(2)->IsShown()) << "no showing while the flag is clear";
    director->DoCommand(kBase + kSelectLayerCommand);
    director->DoCommand(kBase + kCurrentLayerOnlyCommand);
    TMeasureDocOptions options;
    director->GetDocOptions(&options);
    // Equality shows all three toggles at once: showing and selecting the layer were on and are
    // now off, and the current-layer restriction was off and is now on.
    EXPECT_EQ(options.overlayFlags, TMeasureDocOptions::kCurrentLayerOnly);
}

TEST_F(MeasureOverlayTest, SelectingAMeasureCanMakeItsLayerCurrent)
{
    CLayer* first = layer;
    Area({ 10, 10, 20, 20 });
    const Rect bounds { 0, 0, height, width };
    CLayer* second = AddLayer(new CGWorld(&bounds, 136, nullptr, 0), "second");
    Doc()->GetLayerManager()->SelectLayer(second);
    // Makes sure the second layer is the top one beforehand; otherwise the final check could pass
    // without any change. The option to select the layer is on by default and is not set here.
    ASSERT_EQ(Doc()->GetLayerManager()->GetTopLayer(), second);
    Overlay(2)->Show();
    Select(2, { 0 });
    Overlay(2)->DoNewTableSelection();
    EXPECT_EQ(Doc()->GetLayerManager()->GetTopLayer(), first);
}

TEST_F(MeasureOverlayTest, TheSelectedAreasBecomeTheSelectionFromTheMenu)
{
    Area({ 10, 10, 20, 20 });
    Area({ 5, 30, 9, 35 });
    // The menu command works on the table that has the focus, so the area table becomes the gopher
    // before the command is sent.
    Table(2)->BecomeGopher(true);
    Select(2, { 0, 1 });
    director->DoCommand(kBase + kMakeSelectionCommand);
    Rect selected;
    Doc()->GetPanorama()->GetSelection()->GetSelectionBounds(&selected);
    EXPECT_EQ(Text(selected), Text({ 5, 10, 20, 35 }));
    EXPECT_EQ(director->CountMeasures(2), 2);
    EXPECT_TRUE(director->IsRecording());

    // The command takes every selected area, also those the overlay leaves out, without changing the layer or
    // the overlay's own style; with nothing selected the selection stays.
    const Rect bounds { 0, 0, height, width };
    CLayer* second = AddLayer(new CGWorld(&bounds, 136, nullptr, 0), "second");
    Doc()->GetLayerManager()->SelectLayer(second);
    Area({ 40, 40, 44, 44 });
    SetOptions([](TMeasureDocOptions& o) {
        o.overlayFlags |= TMeasureDocOptions::kCurrentLayerOnly | TMeasureDocOptions::kSelectLayer;
        o.areaStyle = 0;
    });
    // Row 0 lies on the first layer and row 2 on the current one. The result {10, 10, 44, 44}
    // covers both, so the command does not follow the current-layer option.
    Select(2, { 0, 2 });
    director->DoCommand(kBase + kMakeSelectionCommand);
    Doc()->GetPanorama()->GetSelection()->GetSelectionBounds(&selected);
    EXPECT_EQ(Text(selected), Text({ 10, 10, 44, 44 }));
    EXPECT_EQ(Doc()->GetLayerManager()->GetTopLayer(), second);
    EXPECT_FALSE(Overlay(2)->IsAnimated());
    Select(2, {});
    // With no row selected the command leaves the earlier selection in place and does not empty
    // it.
    director->DoCommand(kBase + kMakeSelectionCommand);
    Doc()->GetPanorama()->GetSelection()->GetSelectionBounds(&selected);
    EXPECT_EQ(Text(selected), Text({ 10, 10, 44, 44 }));
    EXPECT_EQ(director->CountMeasures(2), 3);
}

} // namespace
