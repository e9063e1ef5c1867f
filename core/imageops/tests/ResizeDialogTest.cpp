/*
 * Checks the dialog that asks for an image size, both as an object driven item by item and as the
 * modal call that fills in the caller's record. Most tests open a dialog, set an item as a user
 * would, pass on the hit, and read back the fields that should have followed. Width, height,
 * percentage and pop-up depend on each other, so the order of entries matters within a test. The
 * last test queues typed keys instead and runs the whole dialog, including refusal, correction and
 * cancelling.
 */
#include "image/tests/PostedDialogFixture.h"
#include "imageops/CResizeDialog.h"
#include "imageops/ResizeDialog.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Menus.h"
#include "toolbox/ui/Windows.h"
#include "views/DialogUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ResizeDialogTest : public overlay_test::PostedDialogFixture {
protected:
    ResizeDialogTest()
        : PostedDialogFixture("ImageSize", { "Application.r", "ImageSize.r" })
    {
    }
    // The dialog has to go before the base class takes down what it was opened in; left to the
    // member's destructor, it would go only afterwards.
    void TearDown() override
    {
        dialog.reset();
        PostedDialogFixture::TearDown();
    }

    // Opening again replaces the dialog, so a reference from an earlier call is no longer valid.
    // The new dialog is built before the old one is destroyed.
    CResizeDialog& Open(short width, short height, bool newImage = false, short option = 0)
    {
        dialog = std::make_unique<CResizeDialog>(525, ResizeInfo { width, height, option }, newImage);
        return *dialog;
    }
    // What typing into a field or choosing in a control does.
    bool Enter(short item, long value)
    {
        // Setting the value alone recalculates nothing; the hit makes the other items follow. The
        // answer is true once the dialog is finished, as after an accepted OK.
        SetItemValue(dialog->GetDialog(), item, value);
        return dialog->ItemHit(item);
    }
    long Value(short item) const { return dialog->FieldValue(item); }
    // An item that is not a control counts as inactive.
    bool Active(short item) const
    {
        ControlRef control = nullptr;
        GetDialogItemAsControl(dialog->GetDialog(), item, &control);
        return control && IsControlActive(control);
    }
    // Fields are judged by the disable bit in their item type, not by the control state that
    // Active reads.
    bool FieldEnabled(short item) const
    {
        DialogItemType kind = 0;
        GetDialogItem(dialog->GetDialog(), item, &kind, nullptr, nullptr);
        return !(kind & itemDisable);
    }
    bool EntryEnabled(short entry) const
    {
        return IsMenuItemEnabled(GetDialogPopUpMenu(dialog->GetDialog(), CResizeDialog::kSizePopupItem), entry);
    }

    std::unique_ptr<CResizeDialog> dialog;
};

TEST_F(ResizeDialogTest, PercentagesFollowTheWidthAndGiveBothSides)
{
    CResizeDialog& d = Open(512, 384);
    EXPECT_EQ(Value(CResizeDialog::kWidthItem), 512);
    EXPECT_EQ(Value(CResizeDialog::kHeightItem), 384);
    EXPECT_EQ(Value(CResizeDialog::kPercentageItem), 100);
    EXPECT_EQ(Value(CResizeDialog::kPixelsItem), 1);
    EXPECT_TRUE(FieldEnabled(CResizeDialog::kWidthItem));
    EXPECT_FALSE(FieldEnabled(CResizeDialog::kPercentageItem));

    EXPECT_FALSE(Enter(CResizeDialog::kWidthItem, 1000));
    EXPECT_EQ(Value(CResizeDialog::kPercentageItem), 195) << "1000 x 100 / 512, truncated";

    // Choosing percent hands entry over: both size fields are closed and the percentage opens.
    EXPECT_FALSE(d.ItemHit(CResizeDialog::kPercentItem));
    EXPECT_EQ(Value(CResizeDialog::kPercentItem), 1);
    EXPECT_EQ(Value(CResizeDialog::kPixelsItem), 0);
    EXPECT_FALSE(FieldEnabled(CResizeDialog::kWidthItem));
    EXPECT_FALSE(FieldEnabled(CResizeDialog::kHeightItem));
    EXPECT_TRUE(FieldEnabled(CResizeDialog::kPercentageItem));
    Enter(CResizeDialog::kPercentageItem, 50);
    EXPECT_EQ(Value(CResizeDialog::kWidthItem), 256);
    EXPECT_EQ(Value(CResizeDialog::kHeightItem), 192);
    // Taken from the opening size, not from the 256 x 192 now shown, which would give 84. The
    // height is 384 x 33 / 100 = 126.72, cut to 126.
    Enter(CResizeDialog::kPercentageItem, 33);
    EXPECT_EQ(Value(CResizeDialog::kWidthItem), 168) << "512 x 33 / 100 truncated";
    EXPECT_EQ(Value(CResizeDialog::kHeightItem), 126);

    // The two scale choices exclude each other, and keeping the scale comes back as option 1.
    EXPECT_FALSE(d.ItemHit(CResizeDialog::kKeepScaleItem));
    EXPECT_EQ(Value(CResizeDialog::kScaleItem), 0);
    ASSERT_TRUE(d.ItemHit(CResizeDialog::kOKItem));
    EXPECT_TRUE(d.Accepted());
    EXPECT_EQ(d.GetResult().width, 168);
    EXPECT_EQ(d.GetResult().height, 126);
    EXPECT_EQ(d.GetResult().option, 1);
}

TEST_F(ResizeDialogTest, SizesOutsideOneToTheLargestSideAreRefusedWithABeep)
{
    struct Case {
        long width, height;
        long shownWidth, shownHeight;
    };
    // Only the side out of range is changed, to the nearer limit, 1 or 4080; the other stays as
    // typed.
    const Case cases[] = { { 640, 0, 640, 1 }, { 0, 480, 1, 480 }, { 70000, 480, 4080, 480 }, { 640, 4081, 640, 4080 } };
    for (const Case& c : cases) {
        CResizeDialog& d = Open(512, 384);
        Enter(CResizeDialog::kWidthItem, c.width);
        Enter(CResizeDialog::kHeightItem, c.height);
        // Read after the entries, so the difference counts only the beep of the refused OK.
        const UInt32 beeps = toolbox::BeepCount();
        EXPECT_FALSE(d.ItemHit(CResizeDialog::kOKItem)) << c.width << " x " << c.height;
        EXPECT_EQ(toolbox::BeepCount(), beeps + 1);
        EXPECT_EQ(Value(CResizeDialog::kWidthItem), c.shownWidth);
        EXPECT_EQ(Value(CResizeDialog::kHeightItem), c.shownHeight);
        EXPECT_TRUE(d.ItemHit(CResizeDialog::kOKItem)) << "the corrected size is taken";
        EXPECT_EQ(d.GetResult().width, c.shownWidth);
    }
}

TEST_F(ResizeDialogTest, ThePopupGivesStandardVideoAndClipboardSizes)
{
    CResizeDialog& d = Open(512, 384);
    EXPECT_FALSE(EntryEnabled(CResizeDialog::kDividerEntry));
    EXPECT_FALSE(EntryEnabled(CResizeDialog::kVideoEntry)) << "no acquisition manager, no video frame";
    // The clipboard entry can be chosen even when there is no picture to take a size from.
    EXPECT_TRUE(EntryEnabled(10));

    Enter(CResizeDialog::kSizePopupItem, 3);
    EXPECT_EQ(Value(CResizeDialog::kWidthItem), 640);
    EXPECT_EQ(Value(CResizeDialog::kHeightItem), 480);
    // The percentage follows a size from the pop-up as it follows typing: 640 x 100 / 512 = 125.
    EXPECT_EQ(Value(CResizeDialog::kPercentageItem), 125);

    Enter(CResizeDialog::kWidthItem, 100);
    Enter(CResizeDialog::kSizePopupItem, 3);
    EXPECT_EQ(Value(CResizeDialog::kWidthItem), 100) << "the same entry again changes nothing";

    Enter(CResizeDialog::kSizePopupItem, 10);
    EXPECT_EQ(Value(CResizeDialog::kWidthItem), 0) << "no picture on the clipboard";
    EXPECT_EQ(Value(CResizeDialog::kHeightItem), 0);
    // A size of 0 x 0 is outside the limits, so OK is refused.
    EXPECT_FALSE(d.ItemHit(CResizeDialog::kOKItem));
}

// The pop-up names the starting size when one of its entries has it, and no size otherwise; the entry shown counts
// as not chosen yet, so choosing it fills in its size.
TEST_F(ResizeDialogTest, ThePopupFirstShowsTheStartingSize)
{
    struct Case {
        short width, height;
        long entry;
    };
    // Entry 0 means that nothing matches. 120 x 160 has the sides of entry 1 the wrong way round
    // and does not count as a match.
    const Case cases[] = { { 512, 384, 0 }, { 640, 480, 3 }, { 160, 120, 1 }, { 1280, 1024, 7 }, { 120, 160, 0 } };
    for (const Case& c : cases) {
        Open(c.width, c.height);
        EXPECT_EQ(Value(CResizeDialog::kSizePopupItem), c.entry) << c.width << " x " << c.height;
    }

    Open(640, 480);
    Enter(CResizeDialog::kWidthItem, 100);
    Enter(CResizeDialog::kSizePopupItem, 3);
    EXPECT_EQ(Value(CResizeDialog::kWidthItem), 640);

    Open(512, 384, true);
    Enter(CResizeDialog::kSizePopupItem, 1);
    EXPECT_EQ(Value(CResizeDialog::kWidthItem), 160);
    EXPECT_EQ(Value(CResizeDialog::kHeightItem), 120);
}

TEST_F(ResizeDialogTest, EntriesPastAShorterTableGiveNoSize)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("ShortSizes");
    // The Resource Manager searches the file opened last first, so this table hides one of the
    // same type and number in the fixture's files.
    ResFileRefNum shorter
        = OpenCompiledResources(folder, "ShortSizes", "resource 'VSIZ' (128) $\"0002 0280 01E0 0400 0300\";\n");
    // Without the file, the entries below would be read from another table, so the test stops
    // here.
    ASSERT_NE(shorter, kResFileNotOpened);
    Open(512, 384);
    Enter(CResizeDialog::kSizePopupItem, 2);
    EXPECT_EQ(Value(CResizeDialog::kWidthItem), 1024);
    EXPECT_EQ(Value(CResizeDialog::kHeightItem), 768);
    // An entry past the end of the table sets both sides to 0, just as an empty clipboard does,
    // rather than leaving the size of the entry chosen before.
    Enter(CResizeDialog::kSizePopupItem, 5);
    EXPECT_EQ(Value(CResizeDialog::kWidthItem), 0);
    EXPECT_EQ(Value(CResizeDialog::kHeightItem), 0);
    // Closed again so that later lookups no longer meet the short table.
    CloseResFile(shorter);
}

TEST_F(ResizeDialogTest, TheNewImageFormOffersNeitherOptionNorPercentage)
{
    Open(512, 384, true, 0);
    // Pixels remain the only way to give a size for a new image.
    for (short item : { CResizeDialog::kScaleItem, CResizeDialog::kKeepScaleItem, CResizeDialog::kPercentItem })
        EXPECT_FALSE(Active(item)) << item;
    EXPECT_TRUE(Active(CResizeDialog::kPixelsItem));
    Str255 title;
    GetWTitle(GetDialogWindow(dialog->GetDialog()), title);
    // A Str255 holds its length in byte 0 and the text from byte 1, with no terminator to rely on.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "New Image");
    ControlRef ok = nullptr;
    GetDialogItemAsControl(dialog->GetDialog(), CResizeDialog::kOKItem, &ok);
    GetControlTitle(ok, title);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "New");

    Open(640, 480, false, 1);
    // The option in the record decides which of the two scale choices is on at the start.
    EXPECT_EQ(Value(CResizeDialog::kKeepScaleItem), 1);
    EXPECT_EQ(Value(CResizeDialog::kScaleItem), 0);
    EXPECT_TRUE(Active(CResizeDialog::kPercentItem));
}

TEST_F(ResizeDialogTest, TypedSizesAreAskedAgainUntilTheyFitAndCancelKeepsTheRecord)
{
    ResizeInfo info { 512, 384, 0 };
    // The keys are queued first because the call below does not return until the dialog is
    // accepted or cancelled. The first Return is refused, with one beep for both wrong sides, and
    // corrects them to 4080 and 1; the second accepts.
    toolbox::PostText("70000");
    toolbox::PostKey(kVKTab);
    toolbox::PostText("0");
    toolbox::PostKey(kVKReturn);
    toolbox::PostKey(kVKReturn);
    UInt32 beeps = toolbox::BeepCount();
    EXPECT_TRUE(ResizeDialog(525, &info, false));
    EXPECT_EQ(toolbox::BeepCount(), beeps + 1);
    EXPECT_EQ(info.width, 4080);
    EXPECT_EQ(info.height, 1);

    // Typing replaces the 4080 left by the first run, so the width starts out selected. The height
    // is not touched and keeps its 1.
    toolbox::PostText("6x4-0");
    toolbox::PostKey(kVKReturn);
    EXPECT_TRUE(ResizeDialog(525, &info, false));
    EXPECT_EQ(info.width, 640) << "the field takes digits only";
    EXPECT_EQ(info.height, 1);

    toolbox::PostText("99");
    toolbox::PostKey(kVKEscape);
    EXPECT_FALSE(ResizeDialog(525, &info, false));
    // The typed 99 is dropped with the dialog; the record is written only on acceptance.
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(GetWindowList(), nullptr);

    // A dialog that cannot be opened gives the same answer as a cancelled one, so the caller
    // cannot tell them apart by the result.
    EXPECT_FALSE(ResizeDialog(9999, &info, false)) << "no dialog resource";
}

} // namespace
