/*
 * Checks a scale bar from its arithmetic up to its dialog, against a real calibration and
 * panorama. CScaleBarDrawTool is tried alone for rounding, placement, hit testing, text and
 * pixels, and CScaleBarOverlay, which owns such a tool, for storage, dragging and cursor handling.
 * Both kinds of storage are compared byte for byte, so changing a layout breaks these tests on
 * purpose. The fixture's preferences, event queue and clock are global toolbox state, which is why
 * they are reset around each test. Mouse and key input is queued before the code that consumes it
 * runs.
 */
#include "controls/CColourPickerPane.h"
#include "documents/CLayerPanorama.h"
#include "documents/CScaleBarOptionsDialog.h"
#include "documents/CScaleBarOverlay.h"
#include "foundation/Preferences.h"
#include "image/CCalibration.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "../../image/tests/ImageTestSupport.h"
#include "../../image/tests/OverlayTestSupport.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using image_test::ErrorOf;
using image_test::MakeRect;
using image_test::SameRect;
using overlay_test::At;

// Copies the block out of a non-null handle, so the result stays valid after the handle is
// disposed.
std::vector<UInt8> Bytes(Handle h)
{
    const UInt8* p = reinterpret_cast<const UInt8*>(*h);
    return std::vector<UInt8>(p, p + GetHandleSize(h));
}

// Makes a new handle holding the given bytes, whose disposal is up to whoever receives it.
Handle HandleOf(const std::vector<UInt8>& bytes)
{
    Handle h = NewHandle(Size(bytes.size()));
    // An empty vector may have a null data pointer, which memcpy must not be given even for a
    // length of 0.
    if (!bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// The fields depend on their declaration order: portBounds is set before port is built from it,
// and document exists before view, which exists before calibration. Destruction runs the other way
// round.
class ScaleBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A record left by an earlier test would otherwise decide how each new overlay starts.
        ClearPreferences();
        toolbox::UseVirtualClock(true);
        toolbox::ResetEvents();
        resources = overlay_test::OpenFrameworkResources("ScaleBar", { "Calibration.r", "ScaleBar.r" });
        ASSERT_NE(resources, kResFileNotOpened);
        // The calibration was built with the view's address; this adds the link in the other
        // direction, which could not be made while the view was being constructed.
        view.SetCalibration(&calibration);
        // Mouse positions are read in the current port: one at 0, 0 makes them view coordinates.
        portLock = std::make_unique<CGWLocker>(port, true);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a failed assertion in SetUp, so the lock may never
        // have been made, in which case reset() does nothing, and the file may not be open, hence
        // the check below.
        portLock.reset();
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
        ClearPreferences();
    }

    // Presses at the path's first point, moves along it and releases, with the overlay tracking the press.
    Boolean Drag(CScaleBarOverlay& overlay, const std::vector<Point>& path)
    {
        // The whole gesture is queued first. GetNextEvent then takes only the press, leaving the
        // moves and the release for the overlay's own tracking loop.
        toolbox::PostDrag(path);
        EventRecord event;
        EXPECT_TRUE(GetNextEvent(mDownMask, &event));
        Boolean handled = overlay.HandleClick(event.where);
        // When the press misses the bar nobody reads the rest of the gesture; what is left in the
        // queue must not reach the next drag.
        FlushEvents(everyEvent, 0);
        return handled;
    }

    ResFileRefNum resources = kResFileNotOpened;
    Rect portBounds = { 0, 0, 300, 400 };
    CGWorld port { &portBounds, 32, nullptr, 0 };
    std::unique_ptr<CGWLocker> portLock;
    overlay_test::ChangeSpy document;
    CLayerPanorama view { nullptr, &document, 400, 300 };
    CCalibration calibration { &view };
};

// The requested bar is 100 pixels. Its length in units is rounded to a pleasing number, and the
// pixel width is then worked out again from that number, with the fraction cut off.
TEST_F(ScaleBarTest, NiceLengthsRoundTheRequestedBar)
{
    struct Case {
        // At 0.37 units per pixel, 100 pixels make 37 units, rounded to 35; 35 / 0.37 is 94.6, so
        // the bar is 94 pixels wide. At 1.23 the length of 123 goes to 120, and 120 / 1.23 gives
        // 97.
        double unitsPerPixel;
        short zoom;
        // With this set, the zoom counts: at 200 percent a screen pixel covers half of 0.5 units,
        // so 100 pixels make 25 units. Without it the same zoom still gives 50.
        Boolean scaleForZoom;
        float nice;
        UInt32 pixels;
    };
    const Case cases[] = {
        { 0.5, 100, true, 50, 100 },
        { 0.37, 100, true, 35, 94 },
        { 1.23, 100, true, 120, 97 },
        { 1.06, 100, true, 110, 103 },
        { 0.0475, 100, true, 5, 105 },
        { 0.025, 100, true, 2, 80 }, // 2.5 rounds to even
        { 0.013, 100, true, 1, 76 },
        { 0.005, 100, true, 1, 200 }, // 0.5 rounds to 0, taken as 1
        { 0.004, 100, true, 0.4f, 100 }, // below 0.5: no rounding
        { 0.5, 200, true, 25, 100 },
        { 0.5, 200, false, 50, 100 },
        { 0.5, 50, true, 100, 100 },
    };
    CScaleBarDrawTool tool(&calibration, 30, 30, 100, 8);
    for (const Case& c : cases) {
        calibration.SetCalibration(c.unitsPerPixel, c.unitsPerPixel);
        view.SetZoom(c.zoom);
        tool.scaleForZoom = c.scaleForZoom;
        // Starts from a value that no case expects, so a call that fails to set the length is
        // noticed.
        float nice = -1;
        EXPECT_EQ(tool.GetNiceScaleBarWidth(nice), c.pixels) << c.unitsPerPixel << " at " << c.zoom;
        EXPECT_FLOAT_EQ(nice, c.nice) << c.unitsPerPixel << " at " << c.zoom;
    }
}

// Margins are 30 vertically and 20 horizontally. In a lower corner the vertical margin runs from
// the visible bottom to the top of the bar: 305 - 30 = 275, and the 8-pixel height ends at 283.
TEST_F(ScaleBarTest, CornersPlaceTheBarAndTheFreeEndIsTheUnanchoredStrip)
{
    calibration.SetCalibration(0.5, 0.5); // 100 pixels make 50 units exactly
    CScaleBarDrawTool tool(&calibration, 30, 20, 100, 8);
    const Rect visible = MakeRect(10, 5, 410, 305);
    struct Case {
        SInt16 corner;
        Rect bar;
        // Both points lie within the bar. For a left corner the strip is at the right end, where
        // 127 is 3 pixels short of the edge at 130 and still counts, while 125 in the last named
        // case is body.
        Point body, freeEnd;
    };
    const Case cases[] = {
        { kScaleBarBottomRight, MakeRect(290, 275, 390, 283), At(350, 278), At(292, 278) },
        { kScaleBarBottomLeft, MakeRect(30, 275, 130, 283), At(60, 278), At(127, 278) },
        { kScaleBarTopRight, MakeRect(290, 35, 390, 43), At(300, 40), At(290, 40) },
        { kScaleBarTopLeft, MakeRect(30, 35, 130, 43), At(125, 42), At(129, 35) },
        { 7, MakeRect(30, 275, 130, 283), At(60, 278), At(127, 278) }, // any other corner draws as 2
    };
    for (const Case& c : cases) {
        tool.corner = c.corner;
        Rect bar = tool.GetScaleBarRect(visible);
        EXPECT_TRUE(SameRect(bar, c.bar)) << "corner " << c.corner << ": " << bar.left << "," << bar.top;
        EXPECT_EQ(tool.GetHitPart(c.body, visible), kScaleBarBody) << "corner " << c.corner;
        EXPECT_EQ(tool.GetHitPart(c.freeEnd, visible), kScaleBarFreeEnd) << "corner " << c.corner;
        // One pixel left of the bar misses, and so does the row at its bottom coordinate: the
        // rectangle includes its top and left edges but not its bottom and right ones.
        EXPECT_EQ(tool.GetHitPart(At(c.bar.left - 1, c.bar.top), visible), kScaleBarNoPart);
        EXPECT_EQ(tool.GetHitPart(At(c.bar.left, c.bar.bottom), visible), kScaleBarNoPart);
        // The text starts level with the bar's left edge whatever the corner. With a height of 8
        // its baseline value is 2 * 8 + 5 = 21 below the top of the bar.
        Point text = tool.GetScaleTextOrigin(100, 8, visible);
        EXPECT_EQ(text.h, c.bar.left);
        EXPECT_EQ(text.v, c.bar.top + 2 * 8 + 5);
    }
    // An empty visible area has no bar to hit, whatever the margins would work out to.
    Rect empty = MakeRect(0, 0, 0, 0);
    EXPECT_EQ(tool.GetHitPart(At(0, 0), empty), kScaleBarNoPart);
}

TEST_F(ScaleBarTest, ScaleStringNamesLengthAndUnit)
{
    CScaleBarDrawTool tool(&calibration, 30, 30, 100, 8);
    // A whole length is written without decimals, while the fractional one below gets five.
    EXPECT_EQ(std::string(tool.GetTheScaleString(120)), "120 microns");
    EXPECT_EQ(std::string(tool.GetTheScaleString(0.4f)), "0.40000 microns");
    // The tool asks the calibration for the unit at each call, so a change made after construction
    // shows up in the text.
    calibration.SetUnits(4);
    EXPECT_EQ(std::string(tool.GetTheScaleString(1)), "1 mm");
    CScaleBarDrawTool uncalibrated(nullptr, 30, 30, 100, 8);
    EXPECT_EQ(std::string(uncalibrated.GetTheScaleString(5)), "");
}

// Counts the pixels of the port that are not white, inside and outside a rectangle.
struct Ink {
    int inside = 0;
    int outside = 0;
};

Ink InkAround(const CGWorld& image, const Rect& r)
{
    Ink ink;
    // The bounds come from the image itself, so ink anywhere in the port is counted, even far from
    // the rectangle.
    Rect bounds;
    image.GetSize(&bounds);
    for (int v = bounds.top; v < bounds.bottom; ++v) {
        for (int h = bounds.left; h < bounds.right; ++h) {
            RGBColor c = image.GetColourValueOfPixel(h, v);
            if (c.red == 255 && c.green == 255 && c.blue == 255) // 8 bits a component
                continue;
            (PtInRect(At(h, v), &r) ? ink.inside : ink.outside)++;
        }
    }
    return ink;
}

TEST_F(ScaleBarTest, DrawsTheBarInItsColourAndTheLengthOnlyWhenAsked)
{
    calibration.SetCalibration(0.5, 0.5);
    CScaleBarDrawTool tool(&calibration, 30, 30, 100, 8);
    tool.colour = { 0xFFFF, 0, 0 };
    const Rect visible = portBounds;
    Rect bar = tool.GetScaleBarRect(visible);
    bar.right += 1; // the pen covers both ends of the line it draws
    for (Boolean showLength : { false, true }) {
        // Wipes the port for each pass, so that the ink counted comes from this call of Draw
        // alone.
        EraseRect(&portBounds);
        tool.showScaleLength = showLength;
        tool.Draw(&visible, false);
        Ink ink = InkAround(port, bar);
        // Equality means the bar is filled without gaps: 101 columns by 8 rows make 808 pixels.
        EXPECT_EQ(ink.inside, (bar.right - bar.left) * (bar.bottom - bar.top));
        // A pixel well inside the bar. The colour was set with 16 bits a component, so 0xFFFF
        // reads back as 255.
        RGBColor c = port.GetColourValueOfPixel(bar.left + 5, bar.top + 3);
        EXPECT_EQ(c.red, 255);
        EXPECT_EQ(c.green, 0);
        if (showLength)
            EXPECT_GT(ink.outside, 0) << "the length text";
        else
            EXPECT_EQ(ink.outside, 0) << "nothing but the bar";
    }
}

TEST_F(ScaleBarTest, DocumentBlockRoundTripsAndBadBlocksChangeNothing)
{
    CScaleBarOverlay overlay(&view);
    CScaleBarDrawTool& tool = overlay.GetTool();
    // Without a preference record the overlay starts hidden, so this switches it on, and it also
    // stores a preference record.
    overlay.ShowHide();
    tool.corner = kScaleBarTopRight;
    tool.colour = { 0x1234, 0xABCD, 0xFFFF };
    tool.showScaleLength = false;
    tool.barWidth = 0x01020304;
    LIFFBlockRecord record {};
    overlay.WriteScaleBarSettingsToLiff(&record);
    ASSERT_NE(record.data, nullptr);
    EXPECT_EQ(record.tag, 76);
    EXPECT_EQ(record.subID, 0);
    // Layout, high byte first: shown flag, two bytes of corner, six of colour, a flag that is 1
    // when the length is not written, then four of width. Note that the length flag is the reverse
    // of showScaleLength.
    std::vector<UInt8> expected = { 1, 0, 3, 0x12, 0x34, 0xAB, 0xCD, 0xFF, 0xFF, 1, 1, 2, 3, 4 };
    // The block has a fixed size of 41 bytes, and those after the 14 in use are zero.
    expected.resize(41, 0);
    EXPECT_EQ(Bytes(record.data), expected);

    CScaleBarOverlay read(&view);
    read.ReadScaleBarSettingsFromLiff(&record);
    EXPECT_TRUE(read.IsShown());
    EXPECT_EQ(read.GetTool().corner, kScaleBarTopRight);
    EXPECT_EQ(read.GetTool().colour.green, 0xABCD);
    EXPECT_FALSE(read.GetTool().showScaleLength);
    EXPECT_EQ(read.GetTool().barWidth, 0x01020304u);

    // A stored width of 0 keeps the current one; the rest is taken.
    std::vector<UInt8> zeroWidth = expected;
    // Byte 2 is the low half of the corner. A corner outside the four named ones is kept as read,
    // and bytes 10 to 13 cleared below are the width.
    zeroWidth[2] = 7;
    std::fill(zeroWidth.begin() + 10, zeroWidth.begin() + 14, 0);
    Handle h = HandleOf(zeroWidth);
    LIFFBlockRecord zero = { 76, 0, h };
    // Differs both from the default of 100 and from the width read before, so finding 140
    // afterwards proves that the value was left alone.
    read.GetTool().barWidth = 140;
    read.ReadScaleBarSettingsFromLiff(&zero);
    EXPECT_EQ(read.GetTool().barWidth, 140u);
    EXPECT_EQ(read.GetTool().corner, 7);
    DisposeHandle(h);

    // Another tag is not ours; a short block fails and leaves everything as it was.
    LIFFBlockRecord other = { 69, 0, record.data };
    // ShowHide above stored a shown overlay; without clearing that, the next one would start out
    // visible and the checks for an unchanged state would fail.
    ClearPreferences();
    CScaleBarOverlay untouched(&view);
    untouched.ReadScaleBarSettingsFromLiff(&other);
    EXPECT_FALSE(untouched.IsShown());
    EXPECT_EQ(untouched.GetTool().corner, kScaleBarBottomLeft);
    // The first 30 bytes hold every used field with valid values, so it is the length alone that
    // makes the read fail, and it must do so before any setting is changed.
    Handle truncated = HandleOf(std::vector<UInt8>(expected.begin(), expected.begin() + 30));
    LIFFBlockRecord shortBlock = { 76, 0, truncated };
    EXPECT_NE(ErrorOf([&] { untouched.ReadScaleBarSettingsFromLiff(&shortBlock); }), 0);
    EXPECT_FALSE(untouched.IsShown());
    EXPECT_EQ(untouched.GetTool().corner, kScaleBarBottomLeft);
    EXPECT_TRUE(untouched.GetTool().showScaleLength);
    DisposeHandle(truncated);
    // WriteScaleBarSettingsToLiff made this handle and left it to the caller. The record with the
    // other tag borrows it, so it goes last.
    DisposeHandle(record.data);
}

TEST_F(ScaleBarTest, PreferenceRecordCarriesTheLastChoicesToNewOverlays)
{
    {
        CScaleBarOverlay fresh(&view);
        EXPECT_FALSE(fresh.IsShown()) << "without a record: hidden, corner 2, black, length written";
        EXPECT_EQ(fresh.GetTool().corner, kScaleBarBottomLeft);
        EXPECT_TRUE(fresh.GetTool().showScaleLength);
        EXPECT_EQ(fresh.GetTool().colour.red, 0);
        EXPECT_EQ(GetPrefResource(kScaleBarPrefType, kScaleBarPrefID, 0), nullptr);

        fresh.GetTool().corner = kScaleBarTopLeft;
        fresh.GetTool().colour = { 0x0102, 0x0304, 0x0506 };
        fresh.GetTool().showScaleLength = false;
        // The constructor has already asked the view for double buffering, so showing the bar must
        // not raise the count a second time.
        short before = view.GetDoubleBufferCount();
        fresh.ShowHide(); // shows, and writes the record
        EXPECT_TRUE(fresh.IsShown());
        EXPECT_EQ(view.GetDoubleBufferCount(), before) << "the constructor's request stands";
    }
    Handle stored = GetPrefResource(kScaleBarPrefType, kScaleBarPrefID, 0);
    ASSERT_NE(stored, nullptr);
    // Layout, high byte first: four bytes of version, the shown flag, two of corner, six of colour
    // and the length flag. Here the last byte is 1 when the length is written, opposite to the
    // document block.
    EXPECT_EQ(Bytes(stored), (std::vector<UInt8> { 0, 0, 0, 1, 1, 0, 4, 1, 2, 3, 4, 5, 6, 0 }));
    DisposeHandle(stored);

    CScaleBarOverlay restored(&view);
    EXPECT_TRUE(restored.IsShown());
    EXPECT_EQ(restored.GetTool().corner, kScaleBarTopLeft);
    EXPECT_EQ(restored.GetTool().colour.blue, 0x0506);
    EXPECT_FALSE(restored.GetTool().showScaleLength);
    EXPECT_EQ(restored.GetTool().barWidth, 100u) << "lengths are not kept in the preferences";

    // Another version or a short record is ignored.
    for (const std::vector<UInt8>& bad : { std::vector<UInt8> { 0, 0, 0, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1 },
             std::vector<UInt8> { 0, 0, 0, 1, 0, 0, 1 } }) {
        Handle h = HandleOf(bad);
        // Both records name corner 1, so an overlay that still has the bottom-left corner has
        // taken nothing from them.
        ASSERT_EQ(UpdateOrAddPrefResource(kScaleBarPrefType, kScaleBarPrefID, h, 0), noErr);
        CScaleBarOverlay ignored(&view);
        EXPECT_FALSE(ignored.IsShown());
        EXPECT_EQ(ignored.GetTool().corner, kScaleBarBottomLeft);
    }
}

TEST_F(ScaleBarTest, DraggingTheBodyMovesToTheQuadrantAndTheFreeEndResizes)
{
    calibration.SetCalibration(0.5, 0.5);
    CScaleBarOverlay overlay(&view);
    CScaleBarDrawTool& tool = overlay.GetTool();
    const Rect visible = overlay.GetExposedImageDestRect();
    ASSERT_TRUE(SameRect(visible, MakeRect(0, 0, 400, 300)));

    EXPECT_FALSE(Drag(overlay, { At(5, 5), At(100, 100) })) << "a press off the bar";

    // Body of a bottom-left bar (30..130 × 270..278) dragged through the lower right, upper right and upper left
    // quadrants; a move within the lower left changes nothing.
    EXPECT_TRUE(Drag(overlay, { At(60, 274), At(61, 250), At(300, 200), At(300, 50), At(100, 60) }));
    EXPECT_EQ(tool.corner, kScaleBarTopLeft);
    EXPECT_EQ(document.changes, 3);

    struct Case {
        SInt16 corner;
        int pressH, toH;
        UInt32 width;
    };
    // A bottom-right bar spans 270..370; its free end is on the left.
    const Case cases[] = {
        { kScaleBarBottomRight, 272, 292, 80 }, // to the right: shorter
        { kScaleBarBottomRight, 272, -300, 200 }, // far left: half the visible width
        { kScaleBarBottomRight, 272, 390, 50 }, // far right: at least 50
        { kScaleBarBottomLeft, 127, 157, 130 }, // 3 pixels from the free end resizes
    };
    // The width changes by the distance dragged from the press: 272 to 292 takes 20 from 100, and
    // 127 to 157 adds 30. Dragging to -300 would give 672, held to 200, and to 390 would give -18,
    // raised to 50.
    for (const Case& c : cases) {
        // The cases are independent, so both settings are put back before each drag.
        tool.corner = c.corner;
        tool.barWidth = 100;
        Drag(overlay, { At(c.pressH, 274), At(c.toH, 274) });
        EXPECT_EQ(tool.barWidth, c.width) << c.corner << " to " << c.toH;
        EXPECT_EQ(tool.corner, c.corner);
    }
    tool.corner = kScaleBarBottomLeft;
    tool.barWidth = 100;
    Drag(overlay, { At(80, 274), At(110, 274) });
    EXPECT_EQ(tool.barWidth, 100u) << "a press in the middle moves";
}

TEST_F(ScaleBarTest, OverlayReportsHandledClicksAndCursorsToThePanorama)
{
    calibration.SetCalibration(0.5, 0.5);
    CScaleBarOverlay overlay(&view);
    Point off = At(5, 5);
    // The flag belongs to the view and is only raised by an overlay that claims the point, so it
    // has to be cleared beforehand.
    view.SetOverlayHandledEvent(false);
    overlay.ProviderChanged(&view, kOverlayCursor, &off);
    EXPECT_FALSE(view.GetOverlayHandledEvent());
    Point onBar = At(60, 274);
    overlay.ProviderChanged(&view, kOverlayCursor, &onBar);
    EXPECT_TRUE(view.GetOverlayHandledEvent());
}

// The dialog works on its controls and touches the tool only when accepted. Both outcomes make the
// same edits, so the closing key is the only difference.
TEST_F(ScaleBarTest, OptionsDialogSetsCornerColourLengthTextAndMarksTheDocument)
{
    CScaleBarDrawTool tool(&calibration, 30, 30, 100, 8);
    const RGBColor red { 0xFFFF, 0, 0 };
    for (bool accept : { false, true }) {
        // The tool and the document outlive each pass, so the starting state is set again for the
        // second one.
        tool.corner = kScaleBarBottomLeft;
        tool.showScaleLength = true;
        tool.colour = RGBColor { 0, 0, 0 };
        document.changes = 0;
        CScaleBarOptionsDialog dialog(&document, tool);
        EXPECT_EQ(dialog.GetControlValue(kScaleBarCornerItem), kScaleBarBottomLeft);
        EXPECT_EQ(dialog.GetControlValue(kScaleBarShowLengthItem), 1);
        CColourPickerPane* picker = dialog.GetColourPicker();
        ASSERT_NE(picker, nullptr);
        LongRect frame;
        Rect inWindow;
        picker->GetFrame(&frame);
        // The frame is in the pane's own coordinates; converting it to the window's shows where
        // the picker really sits.
        picker->FrameToWindR(&frame, &inWindow);
        EXPECT_EQ(std::vector<int>({ inWindow.left, inWindow.top, inWindow.right, inWindow.bottom }),
            std::vector<int>({ 134, 55, 182, 77 }));
        RGBColor shown;
        picker->GetColour(&shown);
        EXPECT_EQ(std::vector<int>({ shown.red, shown.green, shown.blue }), std::vector<int>({ 0, 0, 0 }));

        dialog.SetControlValue(kScaleBarCornerItem, kScaleBarTopRight);
        picker->SetColour(&red);
        dialog.SetControlValue(kScaleBarShowLengthItem, 0);
        // Queued before the modal loop starts, since nothing else could end the dialog once it
        // runs.
        toolbox::PostKey(accept ? kVKReturn : kVKEscape);
        EXPECT_EQ(dialog.DoModalDialog(kOKCommand), accept ? kOKCommand : kCancelCommand);
        EXPECT_EQ(tool.corner, accept ? kScaleBarTopRight : kScaleBarBottomLeft);
        EXPECT_EQ(tool.showScaleLength, !accept);
        EXPECT_EQ(tool.colour.red, accept ? 0xFFFF : 0);
        // Three settings were edited, yet accepting reports a single change, and cancelling
        // reports none.
        EXPECT_EQ(document.changes, accept ? 1 : 0);
    }
}

TEST_F(ScaleBarTest, AcceptedOptionsBecomeThePreference)
{
    CScaleBarOverlay overlay(&view);
    // Cancelling comes first, while no record exists, so the null check below shows that it stores
    // nothing.
    toolbox::PostKey(kVKEscape);
    EXPECT_FALSE(overlay.DoScaleBarOptionsDialog());
    EXPECT_EQ(GetPrefResource(kScaleBarPrefType, kScaleBarPrefID, 0), nullptr);
    toolbox::PostKey(kVKReturn);
    EXPECT_TRUE(overlay.DoScaleBarOptionsDialog());
    Handle stored = GetPrefResource(kScaleBarPrefType, kScaleBarPrefID, 0);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(GetHandleSize(stored), kScaleBarPrefSize);
    DisposeHandle(stored);
    // Accepting counts as a change even though no control was touched; the cancelled run added
    // nothing.
    EXPECT_EQ(document.changes, 1);
}

} // namespace
