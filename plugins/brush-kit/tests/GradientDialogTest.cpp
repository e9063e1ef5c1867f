// The gradient dialog driven by posted mouse and key events: the type and colour-count pop-ups, the angle field
// stored modulo 180, a key colour picked from the standard table, Cancel leaving the record alone, and the
// pop-up's order of the types.

#include "GradientDialog.h"

#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Windows.h"
#include "views/ColourPopUp.h"
#include "views/DialogUtils.h"

#include "shared/entry/tests/PlugInTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr short kDialog = 2601;
constexpr short kMenuItemHeight = 18;
constexpr UInt16 kReturnKey = 0x24;
constexpr UInt16 kEscapeKey = 0x35;

// The resource file is opened once for the suite, while each test gets a fresh record with the
// default parameters. The item boxes are measured beforehand because a test has to post all its
// clicks and keys before GradientDialog starts to take them.
class GradientDialogTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("gradient-dialog"), "gradient-dialog",
            plugin_test::FileText("../BrushKit.r"), quorvex_test::TestDataPath(".."));
    }
    static void TearDownTestSuite() { CloseResFile(resources); }

    void SetUp() override
    {
        ASSERT_NE(resources, kResFileNotOpened);
        UseResFile(resources);
        record = NewHandleClear(sizeof(PaintParamRec));
        ASSERT_TRUE(record);
        *Params() = DefaultPaintParams();
        MeasureDialog();
    }
    void TearDown() override { DisposeHandle(record); }

    PaintParamRec* Params() const { return reinterpret_cast<PaintParamRec*>(*record); }

    // Where the dialog's items will lie on the screen: the dialog is placed the same way each time it is made.
    void MeasureDialog()
    {
        // The window value -1 asks for the dialog in front of all others.
        DialogRef dialog = GetNewDialog(kDialog, nullptr, reinterpret_cast<WindowRef>(-1));
        ASSERT_TRUE(dialog);
        Rect content;
        GetWindowBounds(GetDialogWindow(dialog), kWindowContentRgn, &content);
        // Item boxes are relative to the dialog's content, so its top-left corner is added to get
        // screen positions.
        origin = { content.top, content.left };
        // Dialog items count from 1, so boxes has 22 places for 21 items and the first stays
        // unused.
        for (DialogItemIndex item = 1; item <= 21; ++item) {
            boxes[item] = DialogItemBox(dialog, item);
            OffsetRect(&boxes[item], origin.h, origin.v);
        }
        DisposeDialog(dialog);
    }
    Point Centre(DialogItemIndex item) const
    {
        const Rect& r = boxes[item];
        return { short((r.top + r.bottom) / 2), short((r.left + r.right) / 2) };
    }
    // Pops the pop-up at its current item and clicks the item wanted.
    void ChoosePopUpItem(DialogItemIndex popUp, short current, short wanted) const
    {
        // The menu opens with its current item over the pop-up's box, so the wanted one lies a
        // whole number of item heights away. From item 1 to item 3 the second click lands at top +
        // 1 + 2 * 18 + 9 = top + 46.
        const Rect& r = boxes[popUp];
        toolbox::PostClick(Centre(popUp));
        toolbox::PostClick(
            { short(r.top + 1 + (wanted - current) * kMenuItemHeight + kMenuItemHeight / 2), short(r.left + 30) });
    }

    static ResFileRefNum resources;
    Handle record = nullptr;
    Point origin {};
    Rect boxes[22] {};
};

ResFileRefNum GradientDialogTest::resources = kResFileNotOpened;

TEST(GradientTypes, ThePopUpsOrderMapsToTheTypesAndBack)
{
    // Indexed by menu item: item 1 stands for type 3. Items 0 and 11 lie outside the menu and give
    // 0, the value for no type.
    const short typeOfItem[] = { 0, 3, 4, 1, 2, 5, 7, 8, 6, 9, 10, 0 };
    for (short item = 0; item <= 11; ++item)
        EXPECT_EQ(GradientTypeOfItem(item), typeOfItem[item]) << item;
    for (short type = 1; type <= 10; ++type)
        EXPECT_EQ(GradientTypeOfItem(GradientItemOfType(type)), type);
    EXPECT_EQ(GradientItemOfType(0), 0);
    EXPECT_EQ(GradientItemOfType(11), 0);
    EXPECT_EQ(GradientTypeOfItem(-1), 0);
}

TEST(GradientTypes, ATypedAngleIsStoredModulo180WithItsSign)
{
    // The remainder keeps the sign of the typed angle: 200 - 180 = 20 and -200 + 180 = -20, while
    // -180 leaves 0.
    EXPECT_EQ(StoredGradientAngle(200), 20);
    EXPECT_EQ(StoredGradientAngle(-200), -20);
    EXPECT_EQ(StoredGradientAngle(179), 179);
    EXPECT_EQ(StoredGradientAngle(-180), 0);
    EXPECT_EQ(StoredGradientAngle(45), 45);
}

TEST_F(GradientDialogTest, OKKeepsTheChosenTypeColourCountAndAngle)
{
    // The angle field's text is selected when the dialog opens: typing replaces it.
    toolbox::PostText("200");
    // The current item has to match the record's default type, 5 here, or the click would land on
    // another item.
    ChoosePopUpItem(kGradientTypePopUp, GradientItemOfType(5), GradientItemOfType(6));
    ChoosePopUpItem(kGradientCountPopUp, 1, 3);
    toolbox::PostKey(kReturnKey);
    ASSERT_TRUE(GradientDialog(kDialog, record));
    EXPECT_EQ(Params()->gradType, 6);
    // The typed 200 is stored as 200 - 180 = 20.
    EXPECT_EQ(Params()->gradAngle, 20);
    // The third item of the count pop-up stands for 4 colours.
    EXPECT_EQ(Params()->numColours, 4);
    EXPECT_EQ(Params()->colours[0].red, 65535);
    EXPECT_EQ(Params()->colours[1].red, 0);
}

TEST_F(GradientDialogTest, CancelLeavesTheRecordAsItWas)
{
    // The whole record is compared byte by byte, so a change made before Cancel would show in
    // whichever field it reached.
    const PaintParamRec before = *Params();
    toolbox::PostText("-77");
    ChoosePopUpItem(kGradientCountPopUp, 1, 4);
    ChoosePopUpItem(kGradientTypePopUp, GradientItemOfType(5), GradientItemOfType(10));
    toolbox::PostKey(kEscapeKey);
    EXPECT_FALSE(GradientDialog(kDialog, record));
    EXPECT_EQ(std::memcmp(Params(), &before, sizeof before), 0);
}

TEST_F(GradientDialogTest, ASwatchTakesTheColourPickedFromTheStandardTable)
{
    CTabHandle table = GetCTable(8);
    ASSERT_TRUE(table);
    const ColourGrid grid = ColourGridOf(table);
    const DialogItemIndex swatch = kGradientFirstSwatch + 1;
    // The colour menu's top-left corner lies one pixel above the swatch's bottom and one pixel in
    // from its left edge. The test works out the grid from there to know where a colour will be on
    // the screen.
    const Point where { short(boxes[swatch].bottom - 1), short(boxes[swatch].left + 1) };
    const Rect menu { where.v, where.h, short(where.v + grid.rows * grid.cell),
        short(where.h + grid.columns * grid.cell) };
    // Colour items count from 1, so item 36 is entry 35 of the table, while colourIndex keeps the
    // item number itself.
    const short item = 36;
    const Rect cell = ColourCellRect(menu, grid, item);
    toolbox::PostClick(Centre(swatch));
    toolbox::PostClick({ short((cell.top + cell.bottom) / 2), short((cell.left + cell.right) / 2) });
    toolbox::PostKey(kReturnKey);
    ASSERT_TRUE(GradientDialog(kDialog, record));
    const RGBColor expected = (**table).ctTable[item - 1].rgb;
    EXPECT_EQ(Params()->colours[1].red, expected.red);
    EXPECT_EQ(Params()->colours[1].green, expected.green);
    EXPECT_EQ(Params()->colours[1].blue, expected.blue);
    EXPECT_EQ(Params()->colourIndex[1], item);
    EXPECT_EQ(Params()->colours[0].red, 65535) << "the other swatch is untouched";
    DisposeCTable(table);
}

TEST_F(GradientDialogTest, ARecordThatIsNoGradientRecordOpensNoDialog)
{
    // A handle of 4 bytes is too small for a PaintParamRec. Along with it, a null handle and a
    // dialog number without a resource must give false; no events are posted, as none of the calls
    // should wait for input.
    Handle small = NewHandleClear(4);
    EXPECT_FALSE(GradientDialog(kDialog, small));
    DisposeHandle(small);
    EXPECT_FALSE(GradientDialog(kDialog, nullptr));
    EXPECT_FALSE(GradientDialog(9999, record));
}

} // namespace
