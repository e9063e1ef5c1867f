// The text pane: its style, size and font menus with their marks, the shadow dialog's offsets typed by a user,
// the other-size dialog's range, and the broadcasts the text tool follows.

#include "CTextPickerPane.h"

#include "BrushKitResources.h"

#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Fonts.h"
#include "toolbox/ui/TextEdit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks that the text pane's menus, dialogs and stored attributes all arrive at the same set of
// values. Tests choose menu items by number or set attributes directly, then read back the values
// and the menu marks; dialog tests queue the typing first, because the dialog call takes its
// events from that queue. The queue is emptied before and after each test so that unused keys
// cannot reach the next one. The resources member precedes the pane so that BrushKitResources is
// called before the pane is constructed.
class TextPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(BrushKitResources(), kResFileNotOpened);
        toolbox::ResetEvents();
    }
    void TearDown() override { toolbox::ResetEvents(); }

    static short Mark(MenuRef menu, short item)
    {
        CharParameter mark = 0;
        GetItemMark(menu, item, &mark);
        // Going through UInt8 keeps a mark such as 0xA5 at 165; a sign-extended value would be
        // negative and never equal the expected one.
        return short(UInt8(mark));
    }

    const ResFileRefNum resources = BrushKitResources();
    CTextPickerPane pane { nullptr, nullptr, 100, 84, 0, 0 };
};

TEST_F(TextPickerTest, StyleItemsToggleBitsAndChooseFillAndJustification)
{
    pane.ItemToStyle(2);
    EXPECT_EQ(pane.GetAttributes().style, bold);
    pane.ItemToStyle(3);
    EXPECT_EQ(pane.GetAttributes().style, bold | italic);
    // Item 2 is chosen again while italic is also on, which shows that a toggle leaves the other
    // bits alone.
    pane.ItemToStyle(2);
    EXPECT_EQ(pane.GetAttributes().style, italic) << "the second choice clears bold";
    pane.ItemToStyle(8);
    pane.ItemToStyle(1);
    EXPECT_EQ(pane.GetAttributes().style, 0) << "plain clears every bit";

    struct Case {
        short item, justify, fill;
    };
    // The cases run in this order on one pane, so each row also expects what earlier rows left:
    // item 15 sets fill 4 and keeps the justification from item 17. Items 11, 16 and 20 choose
    // nothing, so fill 3 from item 14 stays.
    const Case cases[] = { { 18, teCenter, 1 }, { 19, teFlushRight, 1 }, { 17, teJustLeft, 1 }, { 15, 0, 4 },
        { 12, 0, 1 }, { 14, 0, 3 }, { 11, 0, 3 }, { 16, 0, 3 }, { 20, 0, 3 } };
    for (const Case& c : cases) {
        pane.ItemToStyle(c.item);
        EXPECT_EQ(pane.GetJustify(), c.justify) << c.item;
        EXPECT_EQ(pane.GetTextFill(), c.fill) << c.item;
    }
}

TEST_F(TextPickerTest, TheStyleMenuMarksTheBitsTheJustificationAndTheFill)
{
    MenuRef menu = pane.GetStyleMenu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(CountMenuItems(menu), 19);
    // Marks change only when this is called, so it is repeated after the choices below. A new pane
    // shows plain, item 17 for the justification and item 12 for the fill.
    pane.SetStyleChecks();
    EXPECT_EQ(Mark(menu, 1), 0xA5) << "plain";
    EXPECT_EQ(Mark(menu, 17), 0xA5);
    EXPECT_EQ(Mark(menu, 12), 0xA5);
    pane.ItemToStyle(2);
    pane.ItemToStyle(6);
    pane.ItemToStyle(19);
    pane.ItemToStyle(14);
    pane.SetStyleChecks();
    // Going over all 19 items also proves that the earlier marks on 1, 12 and 17 were taken away.
    for (short item = 1; item <= 19; ++item) {
        const bool marked = item == 2 || item == 6 || item == 19 || item == 14;
        EXPECT_EQ(Mark(menu, item), marked ? 0xA5 : 0) << item;
    }
}

TEST_F(TextPickerTest, SizesMapToTheirItemsAndAnUnlistedSizeIsOther)
{
    // Items count from 1 and the array from 0, so item 4 is sizes[3], 12 points.
    const short sizes[] = { 7, 9, 10, 12, 14, 18, 24, 36, 48, 60, 72 };
    for (short item = 1; item <= 11; ++item) {
        EXPECT_EQ(CTextPickerPane::ItemToSize(item), sizes[item - 1]);
        CTextPickerPane::Attributes a = pane.GetAttributes();
        a.size = sizes[item - 1];
        pane.SetAttributes(a);
        EXPECT_EQ(pane.SizeToItem(), item);
    }
    // 0 stands for no size, for item numbers outside the eleven listed sizes.
    for (short item : { 0, 12, 13, 14 })
        EXPECT_EQ(CTextPickerPane::ItemToSize(item), 0) << item;
    CTextPickerPane::Attributes a = pane.GetAttributes();
    a.size = 11;
    pane.SetAttributes(a);
    EXPECT_EQ(pane.SizeToItem(), 13);
    // A refused size leaves the previous one, here 11, in place.
    for (short bad : { 0, -4, 256, 32767 }) {
        a.size = bad;
        pane.SetAttributes(a);
        EXPECT_EQ(pane.GetAttributes().size, 11) << bad << " is no size";
    }
    pane.CheckRealFonts();
    Style style = 0;
    // Item 4 is a listed size and gets the outline style if the font can really draw it; item 13
    // stands for unlisted sizes and stays normal.
    GetItemStyle(pane.GetSizeMenu(), 4, &style);
    EXPECT_EQ(style, outline) << "every size of an outline font is real";
    GetItemStyle(pane.GetSizeMenu(), 13, &style);
    EXPECT_EQ(style, normal);
}

TEST_F(TextPickerTest, TheFontMenuHoldsTheFontsAndFindsThemByNameFromTheEnd)
{
    MenuRef menu = pane.GetFontMenu();
    ASSERT_TRUE(menu);
    ASSERT_GT(CountMenuItems(menu), 1);
    Str255 first;
    GetMenuItemText(menu, 1, first);
    short number = -1;
    GetFNum(first, &number);
    EXPECT_EQ(pane.GetAttributes().font, number) << "the first item's font at creation";
    // The first byte is the Pascal length. The search ignores case but needs the whole name, so
    // "Time" below finds nothing and gives 0. In these literals a hex escape runs on through any
    // hex digits, so a name beginning with A to F would need splitting from its length.
    const short times = pane.FindFontMenuItem(reinterpret_cast<ConstStr255Param>("\x05tImEs"));
    ASSERT_GT(times, 0);
    Str255 text;
    GetMenuItemText(menu, times, text);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Times");
    EXPECT_EQ(pane.FindFontMenuItem(reinterpret_cast<ConstStr255Param>("\x04Time")), 0);
    EXPECT_EQ(pane.FindFontMenuItem(reinterpret_cast<ConstStr255Param>("")), 0);
}

TEST_F(TextPickerTest, TheShadowDialogTakesTypedOffsetsOnOKAndLeavesThemOnCancel)
{
    // The horizontal offset is typed first and Tab moves on to the vertical one.
    toolbox::PostText("5");
    toolbox::PostKey(kVKTab);
    toolbox::PostText("3");
    toolbox::PostKey(kVKReturn);
    EXPECT_TRUE(pane.DropShadowDialog(CTextPickerPane::kShadowDialog));
    short h = 0, v = 0;
    pane.GetDropShadow(&h, &v);
    EXPECT_EQ(h, 5);
    EXPECT_EQ(v, 3);
    pane.GetSampleShadow(&h, &v);
    EXPECT_EQ(h, 5) << "the sample followed the typing";
    EXPECT_EQ(v, 3);

    toolbox::PostText("9");
    toolbox::PostKey(kVKEscape);
    EXPECT_FALSE(pane.DropShadowDialog(CTextPickerPane::kShadowDialog));
    pane.GetDropShadow(&h, &v);
    EXPECT_EQ(h, 5);
    EXPECT_EQ(v, 3);
    pane.GetSampleShadow(&h, &v);
    // The sample keeps the 9 typed before Cancel while the pane's own shadow stays at 5, so the
    // two are stored apart.
    EXPECT_EQ(h, 9);
}

TEST_F(TextPickerTest, AnotherSizeOutsideWhatFontsDrawKeepsTheDialogOpen)
{
    // Return on 0 is refused and the dialog stays up, so the 11 typed next replaces it and the
    // second Return accepts it.
    toolbox::PostText("0");
    toolbox::PostKey(kVKReturn);
    toolbox::PostText("11");
    toolbox::PostKey(kVKReturn);
    pane.DoOtherFontSize();
    EXPECT_EQ(pane.GetAttributes().size, 11);
    EXPECT_EQ(pane.SizeToItem(), 13);
    toolbox::PostText("99999");
    toolbox::PostKey(kVKReturn);
    // Return does not close the dialog on 99999, so Escape has to end it; without that key the
    // call would have no event left that closes it.
    toolbox::PostKey(kVKEscape);
    pane.DoOtherFontSize();
    EXPECT_EQ(pane.GetAttributes().size, 11);
}

TEST_F(TextPickerTest, StoredAttributesOutOfRangeChangeNothing)
{
    // The values are font, size, style, justification, horizontal and vertical shadow, and fill.
    // The bits 0x180 lie above the seven style bits and are dropped, and the shadow of 300 is held
    // to 255.
    pane.SetAttributes({ kFontIDTimes, 36, bold | 0x180, 2, -3, 300, 4 });
    CTextPickerPane::Attributes a = pane.GetAttributes();
    EXPECT_EQ(a.font, kFontIDTimes);
    EXPECT_EQ(a.size, 36);
    EXPECT_EQ(a.style, bold) << "only the seven style bits";
    EXPECT_EQ(a.justification, 2);
    // The stored justification is the pane's own index, 2 here, which GetJustify turns into the
    // TextEdit constant.
    EXPECT_EQ(pane.GetJustify(), teFlushRight);
    EXPECT_EQ(a.shadowH, -3);
    EXPECT_EQ(a.shadowV, 255);
    EXPECT_EQ(a.fill, 4);
    // Justification 3 and fill 5 are each one past the last valid value, so the 2 and 4 set before
    // must remain.
    pane.SetAttributes({ kFontIDTimes, 36, 0, 3, 0, 0, 5 });
    a = pane.GetAttributes();
    EXPECT_EQ(a.justification, 2);
    EXPECT_EQ(a.fill, 4);
}

} // namespace
