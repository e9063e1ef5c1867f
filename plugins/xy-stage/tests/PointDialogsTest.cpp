// The point dialogs, driven as a user drives them: typed fields, clicks on the style picker and the radio
// buttons, OK and Cancel through posted events; and the placement over the area the settings choose.
#include "StageManagerFixture.h"
#include "XYPointDialogs.h"
#include "XYStylePicker.h"
#include "support/CompiledResources.h"
#include "support/FailureOf.h"
#include "support/TemporaryHome.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/ui/Dialogs.h"
#include "views/ColourPopUp.h"
#include "views/DialogUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

using quorvex_test::FailureOf;
using stage_test::StageManagerTest;

namespace {

constexpr RGBColor kRed = { 0xFFFF, 0, 0 };

// The first byte holds the length and the characters follow without a terminator.
std::string Name(const unsigned char* name)
{
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

// Sets no limit of its own, so callers keep the text short enough for the record's name field.
void SetName(unsigned char* name, const std::string& text)
{
    name[0] = UInt8(text.size());
    std::memcpy(name + 1, text.data(), text.size());
}

// Gives each test the same start: the other stage current, no events waiting, no alert remembered,
// and the picker's style and colour back at zero. These are shared by the whole process, so
// without the reset one test's picks would show up in the next.
class PointDialogsTest : public StageManagerTest {
protected:
    // The framework's alerts first, so that they lie below the module's resources in the search order.
    static void SetUpTestSuite()
    {
        alerts = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("point-dialogs"), "alerts",
            plugin_test::FileText("../../../core/resources/Dialogs.r"));
        StageManagerTest::SetUpTestSuite();
    }
    static void TearDownTestSuite()
    {
        // Closed in the reverse of the opening order, the module's resources before the alerts
        // beneath them.
        StageManagerTest::TearDownTestSuite();
        CloseResFile(alerts);
    }
    // The other stage is current: 1 µm a unit, -5000 to 20000 on both axes.
    void SetUp() override
    {
        StageManagerTest::SetUp();
        StartWithOther();
        toolbox::ResetEvents();
        toolbox::ForgetLastAlert();
        gCurPlotStyle = 0;
        gCurrentPopUpColour = { 0, 0, 0 };
    }
    void TearDown() override
    {
        // Events a failed test never consumed must not reach the dialog of the next one.
        toolbox::ResetEvents();
        StageManagerTest::TearDown();
    }
    // A global point h pixels right of the item's left side, in its vertical middle, where the dialog will open.
    static Point ItemPoint(short dialogID, short item, short h)
    {
        // A second copy of the dialog is opened in front just to measure the item and is disposed
        // of before the real one runs. The point is good only as long as both open at the same
        // place.
        DialogRef probe = GetNewDialog(dialogID, nullptr, WindowRef(-1));
        EXPECT_NE(probe, nullptr);
        Rect box = DialogItemBox(probe, item);
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortDialogPort(probe);
        Point where = { short((box.top + box.bottom) / 2), short(box.left + h) };
        // The conversion uses the current port, which is why the probe's port was set first and
        // the caller's is put back afterwards.
        LocalToGlobal(&where);
        SetPort(saved);
        DisposeDialog(probe);
        return where;
    }
    static XYPointInfoRec Point3()
    {
        XYPointInfoRec record;
        record.x = 10;
        record.y = 20;
        record.style = 2;
        record.colour = kRed;
        record.pathOrder = 4;
        SetName(record.name, "Point 3");
        return record;
    }
    // Style and colour keep the defaults of a new record; only what the placement tests vary is
    // set.
    static XYAutoPlaceRec Placement(bool random, bool inWorkingArea, SInt16 count)
    {
        XYAutoPlaceRec settings;
        settings.count = count;
        settings.random = random;
        settings.inWorkingArea = inWorkingArea;
        SetName(settings.point.name, "Spot");
        return settings;
    }
    // Types into the name field, then the x and the y field, and presses return.
    static void TypePoint(const std::string& name, const std::string& x, const std::string& y)
    {
        // The keys wait in the queue, so this is called before the dialog that will read them. No
        // tab comes before the name because its field is the active one when the dialog opens,
        // with its old text selected.
        toolbox::PostText(name);
        toolbox::PostKey(kVKTab);
        toolbox::PostText(x);
        toolbox::PostKey(kVKTab);
        toolbox::PostText(y);
        toolbox::PostKey(kVKReturn);
    }

    static inline ResFileRefNum alerts = 0;
};

} // namespace

TEST_F(PointDialogsTest, TypedPlacesOutsideTheTravelOrTheRestrictedAreaComeInside)
{
    // The area is 1000 wide but only 500 high, so a mix-up of the two axes would show in the
    // restricted cases.
    XYStagePoint topLeft = { 0, 0 }, bottomRight = { 1000, 500 };
    module->SetWorkingArea(&topLeft, &bottomRight);
    struct Case {
        bool restrict;
        double x, y, insideX, insideY;
    };
    // Without the restriction the limits are the travel, -5000 to 20000; with it they are the
    // working area, so 1500, -10 becomes 1000, 0. Each axis is limited alone, places inside keep
    // their fractions exactly, and 1e300 shows that a value far beyond any integer still ends at
    // the limit.
    const Case cases[] = {
        { false, 123.45, -4999.5, 123.45, -4999.5 },
        { false, 25000, -6000, 20000, -5000 },
        { false, 20000.4, -5000.2, 20000, -5000 },
        { false, 1e300, -1e300, 20000, -5000 },
        { true, 1500, -10, 1000, 0 },
        { true, 700.5, 250, 700.5, 250 },
        { true, 999.9, 500.01, 999.9, 500 },
    };
    for (const Case& c : cases) {
        module->SetRestrict(c.restrict);
        double x = c.x, y = c.y;
        ClampTypedPoint(*module, &x, &y);
        EXPECT_EQ(x, c.insideX) << c.x;
        EXPECT_EQ(y, c.insideY) << c.y;
    }
    // Device 0 means no current stage; the place must then come back unchanged, however far out.
    module->SelectDevice(0);
    double x = 99999, y = -99999;
    ClampTypedPoint(*module, &x, &y);
    EXPECT_EQ(x, 99999) << "without a stage there is no travel to keep to";
    EXPECT_EQ(y, -99999);
}

TEST_F(PointDialogsTest, ThePointDialogChangesTheRecordOnlyOnOK)
{
    XYPointInfoRec record = Point3();
    TypePoint("Slide A", "25000", "-12.5");
    ASSERT_TRUE(DoAddPointDialog(kAddPointDialogID, &record, module));
    EXPECT_EQ(Name(record.name), "Slide A");
    EXPECT_EQ(record.x, 20000) << "brought inside the travel";
    EXPECT_EQ(record.y, -12.5);
    EXPECT_EQ(record.style, 2);
    EXPECT_EQ(record.colour.red, 0xFFFF);
    EXPECT_EQ(record.pathOrder, 4) << "fields the dialog does not show stay";

    const XYPointInfoRec before = record;
    // Item 13 is the picker, with cells 26 pixels wide. The click lands 133 pixels from the left,
    // and (133 + 1) / 26 gives style 5, which differs from the record's 2.
    toolbox::PostClick(ItemPoint(kEditPointDialogID, 13, 26 * 5 + 3));
    toolbox::PostText("Gone");
    toolbox::PostKey(kVKEscape);
    EXPECT_FALSE(DoAddPointDialog(kEditPointDialogID, &record, module));
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
    EXPECT_EQ(gCurPlotStyle, 5) << "the style picked stays picked after a cancel";

    // Only the name typed: the places shown with one decimal, and one beyond the travel, stay exactly as stored.
    record.x = 123.45;
    record.y = 30000;
    // Forty characters are more than a name holds; the first 31 are kept.
    toolbox::PostText(std::string(40, 'n'));
    toolbox::PostKey(kVKReturn);
    ASSERT_TRUE(DoAddPointDialog(kEditPointDialogID, &record, module));
    EXPECT_EQ(Name(record.name), std::string(31, 'n'));
    EXPECT_EQ(record.style, 2) << "the record's own style is shown";
    EXPECT_EQ(record.x, 123.45);
    EXPECT_EQ(record.y, 30000);
}

TEST_F(PointDialogsTest, APlaceThatIsNoNumberIsRefusedAndTheDialogStaysOpen)
{
    struct Case {
        const char *x, *y;
        const char* message;
    };
    // The first two rows have a bad x, the last two a bad y. "12abc" must not pass as 12, a blank
    // is no number, and 1e999 is too large for a double.
    const Case cases[] = { { "abc", "5", "The x position must be a number of micrometres." },
        { "12abc", "5", "The x position must be a number of micrometres." },
        { "7", " ", "The y position must be a number of micrometres." },
        { "7", "1e999", "The y position must be a number of micrometres." } };
    for (const Case& c : cases) {
        XYPointInfoRec record = Point3();
        toolbox::ForgetLastAlert();
        // The alert comes up inside the dialog call below, so its answer has to be waiting
        // beforehand.
        toolbox::AnswerNextAlert(1);
        TypePoint("Typed", c.x, c.y);
        // The refused field has its text selected: typing replaces it, then OK goes through.
        toolbox::PostText("8");
        toolbox::PostKey(kVKReturn);
        ASSERT_TRUE(DoAddPointDialog(kAddPointDialogID, &record, module)) << c.x << " " << c.y;
        ASSERT_FALSE(toolbox::LastAlert().itemTexts.empty());
        EXPECT_NE(std::find(toolbox::LastAlert().itemTexts.begin(), toolbox::LastAlert().itemTexts.end(), c.message),
            toolbox::LastAlert().itemTexts.end())
            << c.x << " " << c.y;
        EXPECT_EQ(Name(record.name), "Typed");
        // An x of "7" marks the rows where y was refused: there the 8 replaces y. In the others it
        // replaces x, and y keeps the 5 typed at first.
        EXPECT_EQ(record.x, std::string(c.x) == "7" ? 7 : 8);
        EXPECT_EQ(record.y, std::string(c.x) == "7" ? 8 : 5);
    }
}

TEST_F(PointDialogsTest, TheStylePickerCellsRunFromTheLeftAndEndAtTheLastStyle)
{
    const Rect box = { 0, 100, 32, 308 };
    struct Case {
        short h, style;
    };
    // The box is 208 wide, so a cell is 26. At 124 the offset plus one is 25, still cell 0; at 125
    // it is 26 and cell 1 begins. At 307 the division gives 8, which is held to 7, as is
    // everything further right.
    for (Case c :
        { Case { 100, 0 }, Case { 124, 0 }, Case { 125, 1 }, Case { 229, 5 }, Case { 307, 7 }, Case { 400, 7 } })
        EXPECT_EQ(StylePickerStyleAt(box, c.h), c.style) << c.h;
    // Seven pixels over eight icons make a cell width of 0.
    EXPECT_EQ(StylePickerStyleAt({ 0, 0, 10, 7 }, 5), 0) << "too narrow for eight cells";
}

TEST_F(PointDialogsTest, ThePlacementDialogTakesTheCountRadiosAndPrefix)
{
    // The dialog has no record of its own for style and colour: it takes both from these globals,
    // and they turn up in the settings after OK.
    gCurPlotStyle = 6;
    gCurrentPopUpColour = kRed;
    XYAutoPlaceRec settings = Placement(true, true, 12);
    const XYAutoPlaceRec before = settings;
    toolbox::PostText("3x0");
    // Items 7 and 8 are the radio buttons that turn off random placement and placement within the
    // working area, both on at the start.
    toolbox::PostClick(ItemPoint(kAutoPlaceDialogID, 7, 5));
    toolbox::PostClick(ItemPoint(kAutoPlaceDialogID, 8, 5));
    toolbox::PostKey(kVKEscape);
    EXPECT_FALSE(DoAutoPlaceDialog(kAutoPlaceDialogID, &settings));
    EXPECT_EQ(std::memcmp(&settings, &before, sizeof settings), 0);

    // The cancelled run kept nothing, so the same input is given again, this time with a prefix
    // and return.
    toolbox::PostText("3x0");
    toolbox::PostClick(ItemPoint(kAutoPlaceDialogID, 7, 5));
    toolbox::PostClick(ItemPoint(kAutoPlaceDialogID, 8, 5));
    toolbox::PostKey(kVKTab);
    toolbox::PostText("Well");
    toolbox::PostKey(kVKReturn);
    ASSERT_TRUE(DoAutoPlaceDialog(kAutoPlaceDialogID, &settings));
    EXPECT_EQ(settings.count, 30) << "the count field takes digits only";
    EXPECT_FALSE(settings.random);
    EXPECT_FALSE(settings.inWorkingArea);
    EXPECT_EQ(Name(settings.point.name), "Well");
    EXPECT_EQ(settings.point.style, 6);
    EXPECT_EQ(settings.point.colour.red, 0xFFFF);

    struct Case {
        const char* typed;
        SInt16 count;
    };
    // Too large a count is held to 9999. Twenty digits with leading zeros are still 7, so it is
    // the value that counts and not the length, while twenty nines would overflow even a 64-bit
    // integer. An empty field means 0.
    for (Case c : { Case { "12345", 9999 }, Case { "00000000000000000007", 7 }, Case { "99999999999999999999", 9999 },
             Case { "", 0 } }) {
        // Deletes the selected count first, so that the last case, which types nothing, really
        // leaves the field empty.
        toolbox::PostKey(kVKDelete);
        toolbox::PostText(c.typed);
        toolbox::PostKey(kVKReturn);
        ASSERT_TRUE(DoAutoPlaceDialog(kAutoPlaceDialogID, &settings)) << c.typed;
        EXPECT_EQ(settings.count, c.count) << c.typed;
    }
}

TEST_F(PointDialogsTest, PlacementAppendsToTheListOverTheChosenArea)
{
    module->AddPoint(1, 2, "Kept");
    XYStagePoint topLeft = { 0, 0 }, bottomRight = { 1000, 1000 };
    module->SetWorkingArea(&topLeft, &bottomRight);

    // Twelve points over a square make three columns and four rows. A column is 333 units wide, so
    // the centres run from 333 / 2 = 166 to 166 + 2 * 333 = 832, and the first row lies at 250 / 2
    // = 125. Entry 5 follows the kept point and a full row, so it is column 0 of row 1.
    AppendPlacedPoints(*module, module->points, Placement(false, true, 12));
    ASSERT_EQ(module->points.GetNumItems(), 13);
    EXPECT_EQ(Name(module->Point(1).name), "Kept");
    EXPECT_EQ(module->Point(2).x, 166);
    EXPECT_EQ(module->Point(4).x, 832);
    EXPECT_EQ(module->Point(4).y, 125);
    EXPECT_EQ(Name(module->Point(5).name), "Spot 0, 1");

    // Four points make two columns of 12500 each, and entry 14 is the first one after the thirteen
    // already there.
    AppendPlacedPoints(*module, module->points, Placement(false, false, 4));
    EXPECT_EQ(module->Point(14).x, -5000 + 12500 / 2) << "over the whole travel, -5000 to 20000";
}

TEST_F(PointDialogsTest, RandomPlacementOverAFlatAreaIsRefusedAndAddsNothing)
{
    // Both corners have the same x, so the area has height but no width.
    XYStagePoint topLeft = { 100, 0 }, bottomRight = { 100, 1000 };
    module->SetWorkingArea(&topLeft, &bottomRight);
    EXPECT_EQ(FailureOf([&] { AppendPlacedPoints(*module, module->points, Placement(true, true, 12)); }),
        XYAutoPlaceRec::kErrNoRandomArea);
    EXPECT_EQ(module->points.GetNumItems(), 0);
}
