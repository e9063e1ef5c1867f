// The new-window, colour and palette panels driven through their items, each shown alone in the preferences
// dialog's window: what entering shows, which hits count as changes, and what leaving stores.

#include "app/PreferencePanelItems.h"
#include "app/PreferencePanels.h"
#include "app/PreferencesDialog.h"

#include "AppTestResources.h"
#include "ShownPanel.h"

#include "plugin-host/PlugInPrefsHandler.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Windows.h"
#include "views/ColourPopUp.h"
#include "views/DialogUtils.h"

#include <string>

namespace {

// Drives the preference panel handlers by sending them the actions a dialog would, then reads the
// items and the stored record. Each handler first makes its own default record through the init
// action, which needs no dialog, and ShownPanel then shows a panel on that record. Enter fills the
// items, click reports a hit on one item, and exit writes back what is still held only in the
// items. A click that answers 0 counts as a change to the preferences, and any other answer means
// that nothing changed.
Handle DefaultRecord(PrefHandlerProc handler)
{
    Handle made = nullptr;
    EXPECT_EQ(handler(nullptr, 0, kPrefActionInit, nullptr, &made), 0);
    return made;
}

class PreferencePanelItemsTest : public CleanPrefsTest {
protected:
    static void SetUpTestSuite()
    {
        // The colour panel's menu draws on 'clut' 132: red, green, blue and black, in that order.
        // The colour test relies on green being second.
        OpenResources("pref-panel-items",
            FrameworkResourceSource("PreferencePanels.r") + FrameworkResourceSource("Preferences.r")
                + FrameworkResourceSource("ImageSize.r")
                + "resource 'clut' (132) { { 0xFFFF, 0, 0; 0, 0xFFFF, 0; 0, 0, 0xFFFF; 0, 0, 0; } };\n");
    }
    void SetUp() override
    {
        CleanPrefsTest::SetUp();
        toolbox::ResetEvents();
    }
    void TearDown() override
    {
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        // Clicking the ask item sets this global, which would otherwise carry over into the next
        // test.
        gAskNewEnabled = false;
        CleanPrefsTest::TearDown();
    }
};

// Item numbers in the new-window panel only; the colour and palette tests use the numbers of their
// own panels.
enum : short { kWidth = 5, kHeight = 6, kScreenDepth = 9, kChosenDepth = 10, kDepths = 11, kRulers = 14 };
enum : short { kAsk = 15, kDontAsk = 4, kSizes = 16 };

TEST_F(PreferencePanelItemsTest, TheNewWindowPanelShowsItsRecordAndStoresWhatWasChosen)
{
    ShownPanel panel(WindowPrefsHandler, DefaultRecord(WindowPrefsHandler));
    ASSERT_EQ(panel.Send(kPrefActionEnter), 0);
    EXPECT_EQ(panel.Text(kWidth), "512");
    EXPECT_EQ(panel.Text(kHeight), "384");
    EXPECT_EQ(panel.Value(kScreenDepth), 1);
    EXPECT_FALSE(panel.Enabled(kDepths)) << "the screen's depth";
    EXPECT_EQ(panel.Value(kSizes), 0) << "512 x 384 is none of the standard sizes: the pop-up names none";
    EXPECT_TRUE(panel.Enabled(kWidth));
    // Typed sizes show the standard size they are, or none.
    panel.SetText(kWidth, "640");
    panel.SetText(kHeight, "480");
    // Changing the text alone tells the handler nothing. The click on the item makes it compare
    // the two texts with the standard sizes: 640 x 480 is item 3 of the pop-up, and 641 x 480 is
    // none, shown as 0.
    EXPECT_EQ(panel.Send(kPrefActionClick, kHeight), 0);
    EXPECT_EQ(panel.Value(kSizes), 3);
    panel.SetText(kWidth, "641");
    EXPECT_EQ(panel.Send(kPrefActionClick, kWidth), 0);
    EXPECT_EQ(panel.Value(kSizes), 0);
    EXPECT_FALSE(IsMenuItemEnabled(GetDialogPopUpMenu(panel.dialog, PanelItem(&panel.record, kSizes)), 8))
        << "no video source";

    EXPECT_EQ(panel.Send(kPrefActionClick, kChosenDepth), 0);
    EXPECT_TRUE(panel.Enabled(kDepths));
    // Setting the pop-up's value only mimics the user's choice. The first click takes it over, and
    // the second finds the same depth and reports no change.
    panel.Set(kDepths, 5);
    EXPECT_EQ(panel.Send(kPrefActionClick, kDepths), 0);
    EXPECT_NE(panel.Send(kPrefActionClick, kDepths), 0) << "the depth shown already";

    // The pop-up works in the other direction too: choosing item 2 writes 320 and 240 into the
    // texts.
    panel.Set(kSizes, 2);
    EXPECT_EQ(panel.Send(kPrefActionClick, kSizes), 0);
    EXPECT_EQ(panel.Text(kWidth), "320");
    EXPECT_EQ(panel.Text(kHeight), "240");
    EXPECT_NE(panel.Send(kPrefActionClick, kSizes), 0) << "the size shown already";

    EXPECT_EQ(panel.Send(kPrefActionClick, kAsk), 0);
    // The global follows the click at once, without waiting for the exit action.
    EXPECT_TRUE(gAskNewEnabled);
    EXPECT_FALSE(panel.Enabled(kSizes));
    EXPECT_FALSE(panel.Enabled(kWidth));
    EXPECT_EQ(panel.Send(kPrefActionClick, kRulers), 0);
    EXPECT_NE(panel.Send(kPrefActionClick, 1), 0) << "a static text";

    ASSERT_EQ(panel.Send(kPrefActionExit), 0);
    // The size stored is the one chosen last from the pop-up, not the 641 x 480 typed before, and
    // choice 5 of the depth pop-up is stored as the pair 8 and 40.
    EXPECT_EQ(panel.Field(2), 320);
    EXPECT_EQ(panel.Field(4), 240);
    EXPECT_EQ(panel.Field(6), 8);
    EXPECT_EQ(panel.Field(8), 40);
    EXPECT_EQ(panel.Field(10), 1);
    EXPECT_EQ(panel.Field(14), 1);
    EXPECT_EQ(panel.Field(16), 2);
}

TEST_F(PreferencePanelItemsTest, TheNewWindowPanelWithoutVideoShowsAStoredVideoSizeAsTheSizeOfItsTexts)
{
    ShownPanel panel(WindowPrefsHandler, DefaultRecord(WindowPrefsHandler));
    // Stores pop-up item 8, the video size that is disabled without a video source, together with
    // 160 x 120. Entering has to fall back on the texts, which match item 1.
    panel.SetField(16, 8);
    panel.SetField(2, 160);
    panel.SetField(4, 120);
    panel.SetField(6, 16);
    panel.SetField(8, 16);
    ASSERT_EQ(panel.Send(kPrefActionEnter), 0);
    EXPECT_EQ(panel.Value(kSizes), 1);
    EXPECT_EQ(panel.Value(kChosenDepth), 1);
    EXPECT_EQ(panel.Value(kDepths), 7);
    EXPECT_EQ(panel.Send(kPrefActionClick, kScreenDepth), 0);
    EXPECT_FALSE(panel.Enabled(kDepths));
    ASSERT_EQ(panel.Send(kPrefActionExit), 0);
    EXPECT_EQ(panel.Field(6), 0) << "the screen's depth stores 0 in both fields";
    EXPECT_EQ(panel.Field(8), 0);
}

TEST_F(PreferencePanelItemsTest, TypedSizesOutsideAnImagesRangeAreKeptInside)
{
    const struct {
        const char* typed;
        SInt16 stored;
    } cases[] = { { "800", 800 }, { "0", 1 }, { "", 1 }, { "99999", 32767 } };
    // Widths are held between 1 and 32767, the largest SInt16: "0" and an empty text become 1, and
    // "99999" becomes 32767. Each case gets a fresh panel, so none starts from the width of the
    // one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ShownPanel panel(WindowPrefsHandler, DefaultRecord(WindowPrefsHandler));
        ASSERT_EQ(panel.Send(kPrefActionEnter), 0);
        panel.SetText(kWidth, c.typed);
        EXPECT_EQ(panel.Send(kPrefActionClick, kWidth), 0);
        ASSERT_EQ(panel.Send(kPrefActionExit), 0);
        EXPECT_EQ(panel.Field(2), c.stored);
    }
}

TEST_F(PreferencePanelItemsTest, TheColourPanelCyclesTheOutlineAndTakesAColourFromItsMenu)
{
    ShownPanel panel(ColourPrefsHandler, DefaultRecord(ColourPrefsHandler));
    ASSERT_EQ(panel.Send(kPrefActionEnter), 0);
    // The outline starts at 128 and wraps after 130, so four clicks pass the end of the cycle and
    // show that it begins again.
    for (SInt16 next : { 129, 130, 128, 129 }) {
        EXPECT_EQ(panel.Send(kPrefActionClick, 6), 0);
        EXPECT_EQ(panel.Field(34), next);
    }
    EXPECT_NE(panel.Send(kPrefActionClick, 2), 0) << "a static text";

    ShowWindow(GetDialogWindow(panel.dialog));
    Point where = PanelPopUpPoint(panel.dialog, &panel.record, 5);
    // The mouse-up is queued before the click is sent, so that the tracking of the pop-up finds
    // its end there. Moving 17 to the right reaches the second colour, and the extra 8 each way
    // lands inside it.
    toolbox::PostMouseUp(Point { SInt16(where.v + 8), SInt16(where.h + 17 + 8) });
    EXPECT_EQ(panel.Send(kPrefActionClick, 5), 0);
    EXPECT_EQ(panel.Field(18), 0x0000) << "the second marker colour, green";
    EXPECT_EQ(SInt16(panel.Field(20)), SInt16(0xFFFF));
    EXPECT_EQ(panel.Field(32), 2) << "the item chosen";

    // This point lies outside the menu, so tracking ends without a choice; the click reports no
    // change and the stored item stays 0.
    toolbox::PostMouseUp(Point { 2, 2 });
    EXPECT_NE(panel.Send(kPrefActionClick, 3), 0) << "nothing chosen";
    EXPECT_EQ(panel.Field(30), 0);
    EXPECT_EQ(panel.Send(kPrefActionExit), 0);
}

TEST_F(PreferencePanelItemsTest, ThePalettePanelCountsOnlyARealDepthChange)
{
    ShownPanel panel(PalettePrefsHandler, DefaultRecord(PalettePrefsHandler));
    ASSERT_EQ(panel.Send(kPrefActionEnter), 0);
    EXPECT_EQ(panel.Value(2), 1) << "arrangement 2";
    EXPECT_EQ(panel.Value(6), 4) << "32 bits";
    EXPECT_EQ(panel.Value(8), 1);
    // Entering also sets the current background pattern from the record.
    EXPECT_EQ(gCurBkPatIndex, 2);
    EXPECT_NE(panel.Send(kPrefActionClick, 6), 0) << "the stored depth";
    // Choice 2 is stored as a depth of 8, but only on exit, unlike the arrangement below, which
    // reaches the record with the click.
    panel.Set(6, 2);
    EXPECT_EQ(panel.Send(kPrefActionClick, 6), 0);
    EXPECT_EQ(panel.Send(kPrefActionClick, 3), 0);
    EXPECT_EQ(panel.Field(0), 3) << "the arrangement is stored at once";
    EXPECT_EQ(panel.Value(2), 0);
    // The box was on when the panel was entered, so this click turns it off. The pattern item then
    // refuses hits, and exit stores 0 for the box.
    EXPECT_EQ(panel.Send(kPrefActionClick, 8), 0);
    EXPECT_NE(panel.Send(kPrefActionClick, 9), 0) << "no pattern while the box is off";
    ASSERT_EQ(panel.Send(kPrefActionExit), 0);
    EXPECT_EQ(panel.Field(2), 8);
    EXPECT_EQ(panel.Field(6), 0);
}

} // namespace
