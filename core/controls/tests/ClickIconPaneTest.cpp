/*
 * Tests a pane that shows one of four icons, chosen by its value and whether it is pressed, and
 * reports clicks both to its dependents and to a click routine. The icon file is opened in SetUp,
 * before a pane is made, because the constructor needs the icons. Make hooks up both listeners:
 * the recorder counts broadcasts, while the routine writes to static fields that SetUp clears for
 * each test.
 */
#include "TableFixture.h"
#include "controls/CClickIconPane.h"
#include "foundation/CException.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace {

// A pane uses four icons in a row from its base: off, off pressed, on, on pressed. Base 500 finds
// 500 to 503, while base 502 finds 502 and 503 but lacks 504 and 505.
enum : short { kBaseIcon = 500, kIncompleteBase = 502 };
enum : UInt32 { kOff = 0x0000FF, kOffPressed = 0x000000, kOn = 0x00FF00 };

const char* const kIcons = R"(
resource 'cicn' (500) png "off.png";
resource 'cicn' (501) png "off-pressed.png";
resource 'cicn' (502) png "on.png";
resource 'cicn' (503) png "on-pressed.png";
)";

class ClickIconPaneTest : public tabletest::TableFixture {
protected:
    void SetUp() override
    {
        TableFixture::SetUp();
        // Static, so the folder is made once and serves all the tests of this fixture.
        static const std::string folder = quorvex_test::TestHome().MakeFolder("click-icons");
        resources
            = OpenCompiledResources(folder, "ClickIcons", kIcons, quorvex_test::TestDataPath("fixtures/click-icons"));
        ASSERT_NE(resources, kResFileNotOpened);
        clicks = 0;
        zoomDuringClick = Rect {};
    }
    void TearDown() override
    {
        // TearDown also runs when the check in SetUp has failed, and then there is no file to
        // close.
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
        TableFixture::TearDown();
    }

    // A 20 × 16 pane at (20, 30).
    CClickIconPane* Make()
    {
        // No size is given, since the pane takes it from its icon. The last argument, 7, is what
        // the click routine receives.
        auto* pane = new CClickIconPane(window, window, 20, 30, sizFIXEDSTICKY, sizFIXEDSTICKY, kBaseIcon, 7);
        pane->AddDependent(&recorder);
        // The lambda captures nothing, so what it records has to live in static fields. It adds
        // the argument rather than 1, which lets the count also show that the right argument
        // arrived.
        pane->clickRoutine = [](std::intptr_t argument) {
            clicks += int(argument);
            zoomDuringClick = gDialogZoomRect;
        };
        return pane;
    }
    // Samples a point inside the pane, which covers 20 to 40 across and 30 to 46 down, and masks
    // off the top byte to compare plain colours.
    UInt32 Shown() { return Pixel(30, 38) & 0xFFFFFF; }

    static inline int clicks = 0;
    static inline Rect zoomDuringClick {};
    ResFileRefNum resources = kResFileNotOpened;
    tabletest::ChangeRecorder recorder;
};

TEST_F(ClickIconPaneTest, TakesTheOffIconsSizeAndFailsWithoutAllFourIcons)
{
    CClickIconPane* pane = Make();
    short width = 0, height = 0;
    pane->GetLengths(&width, &height);
    EXPECT_EQ(width, 20);
    EXPECT_EQ(height, 16);

    long before = window->CountSubviews();
    try {
        new CClickIconPane(window, window, 0, 0, sizFIXEDSTICKY, sizFIXEDSTICKY, kIncompleteBase, 0);
        ADD_FAILURE() << "made without icons 504 and 505";
    } catch (const CException& e) {
        EXPECT_EQ(e.error, memFullErr);
    }
    // The failed constructor must not leave a half-made pane in the window.
    EXPECT_EQ(window->CountSubviews(), before);
    // The new icons have to be loaded before the old ones are given up, or a failure here would
    // leave the pane with nothing to draw.
    EXPECT_THROW(pane->SetBaseIcon(kIncompleteBase), CException);
    EXPECT_NE(pane->offIcon, nullptr) << "the old icons stay";
}

// Each click starts inside the pane; released inside or dragged out before the release.
TEST_F(ClickIconPaneTest, ClicksReportAsTheFlagsSay)
{
    struct Case {
        const char* what;
        bool tracks, toggles, oneWay, valueBefore, releaseInside;
        bool valueAfter;
        long reports;
    };
    // The value changes when a pane both tracks and toggles and the mouse is released inside.
    // Without tracking, a click is reported but the value stays. A one-way pane can be turned on
    // by a click but not off, and a click on one that is already on reports nothing.
    for (Case c : std::vector<Case> {
             { "plain click", false, false, false, false, true, false, 1 },
             { "untracked toggler reports and keeps its value", false, true, false, false, true, false, 1 },
             { "tracked click", true, false, false, false, true, false, 1 },
             { "tracked click released outside", true, false, false, false, false, false, 0 },
             { "toggler turns on", true, true, false, false, true, true, 1 },
             { "toggler turns off", true, true, false, true, true, false, 1 },
             { "toggler released outside", true, true, false, false, false, false, 0 },
             { "one-way toggler that is on stays silent", true, true, true, true, true, true, 0 },
             { "one-way toggler turns on", true, true, true, false, true, true, 1 },
         }) {
        CClickIconPane* pane = Make();
        pane->tracks = c.tracks;
        pane->toggles = c.toggles;
        pane->oneWay = c.oneWay;
        // Written straight to the field, so setting up the case sends no report of its own.
        pane->value = c.valueBefore;
        recorder.reasons.clear();
        clicks = 0;
        // Points list v first, so the drag begins at 30 across and 38 down, inside the pane, then
        // moves to 60 and 90, beyond its right edge at 40.
        if (c.releaseInside)
            Click(30, 38);
        else
            Drag({ Point { 38, 30 }, Point { 38, 60 }, Point { 38, 90 } });
        EXPECT_EQ(bool(pane->value), c.valueAfter) << c.what;
        EXPECT_EQ(recorder.Count(kClickIconClicked), c.reports) << c.what;
        EXPECT_EQ(clicks, 7 * c.reports) << c.what << ": the routine gets the argument";
        EXPECT_FALSE(pane->pressed) << c.what;
        // Removes the pane before the next case puts a new one in the same place.
        delete pane;
    }
}

TEST_F(ClickIconPaneTest, ClickRoutineSeesThePaneAsTheZoomRectangle)
{
    Make();
    // Odd values that no pane would have, so the last check can tell a restored rectangle from a
    // changed one.
    Rect before { 1, 2, 3, 4 };
    gDialogZoomRect = before;
    Click(30, 38);
    // The zoom rectangle is in global coordinates, so the pane's corner is converted before the 16
    // by 20 size is added.
    Point topLeft = Global(20, 30);
    EXPECT_EQ(zoomDuringClick.top, topLeft.v);
    EXPECT_EQ(zoomDuringClick.left, topLeft.h);
    EXPECT_EQ(zoomDuringClick.bottom, topLeft.v + 16);
    EXPECT_EQ(zoomDuringClick.right, topLeft.h + 20);
    EXPECT_TRUE(EqualRect(&gDialogZoomRect, &before));
    // Clears the global, which would otherwise keep the test's rectangle for later tests.
    gDialogZoomRect = Rect {};
}

TEST_F(ClickIconPaneTest, DisabledPaneIgnoresClicks)
{
    CClickIconPane* pane = Make();
    pane->SetEnabled(false);
    Click(30, 38);
    EXPECT_EQ(recorder.Count(kClickIconClicked), 0);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ClickIconPaneTest, SetValueDrawsAtOnceAndTellsUnlessOneWayGoesOff)
{
    CClickIconPane* pane = Make();
    // Without this the pane would keep showing its off icon whatever the value.
    pane->toggles = true;
    pane->Refresh();
    Redraw();
    EXPECT_EQ(Shown(), kOff);
    pane->SetValue(true, true);
    EXPECT_EQ(Shown(), kOn) << "drawn without an update";
    pane->SetValue(true, true);
    EXPECT_EQ(recorder.Count(kClickIconClicked), 1) << "an unchanged value tells nothing";

    // A one-way pane going off is drawn but not reported, even though the second argument asks for
    // a report.
    pane->oneWay = true;
    pane->SetValue(false, true);
    EXPECT_EQ(Shown(), kOff);
    EXPECT_EQ(recorder.Count(kClickIconClicked), 1);
    // Here the value does turn on, and the false second argument alone keeps the report back.
    pane->SetValue(true, false);
    EXPECT_EQ(recorder.Count(kClickIconClicked), 1);
}

TEST_F(ClickIconPaneTest, OnlyTogglingPanesShowTheirOnIcons)
{
    CClickIconPane* pane = Make();
    // Setting the field draws nothing by itself, hence the Refresh and Redraw after each change.
    pane->value = true;
    pane->Refresh();
    Redraw();
    EXPECT_EQ(Shown(), kOff);
    pane->toggles = true;
    pane->Refresh();
    Redraw();
    EXPECT_EQ(Shown(), kOn);
}

} // namespace
