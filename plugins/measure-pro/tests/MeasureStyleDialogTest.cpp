// The overlays' style dialogs, run with their items set as a user would: what they show of the document's
// options, the rules between their items, the area sample, and what OK and Cancel leave in the options.

#include "CLineFeedbackDlg.h"
#include "CPointFeedbackDlg.h"
#include "CROIFeedbackDlg.h"
#include "CROIFeedbackPreviewPane.h"
#include "DirectorFixture.h"

#include "foundation/CBetterString.h"
#include "toolbox/base/Clock.h"
#include "views/CView.h"

#include <chrono>
#include <cstring>
#include <thread>

using namespace measure_test;

namespace {

// Drives the area, line and point style dialogs without a user and compares the document's options
// before and after. SetOptions puts a known style into the director, a dialog built on that
// director shows it, and Click changes an item and sends its command. OK or Cancel then ends the
// dialog, and Options reads back what the director holds. The area tests also look at the preview
// pane, which follows the items while the document's options stay as they were until OK.
class MeasureStyleDialogTest : public DirectorFixture {
protected:
    TMeasureDocOptions Options() const
    {
        // A fresh copy on each call, so a test can compare the director's present state at any
        // point.
        TMeasureDocOptions options;
        director->GetDocOptions(&options);
        return options;
    }
    void SetOptions(UInt8 tagPosition, UInt8 areaStyle, UInt32 lineStyle = 0, UInt32 pointStyle = 0)
    {
        // Starts from the present options, so fields not named here keep their values. The line
        // and point styles do not: left out, they become 0.
        TMeasureDocOptions options = Options();
        options.areaTagPosition = tagPosition;
        options.areaStyle = areaStyle;
        options.lineStyle = lineStyle;
        options.pointStyle = pointStyle;
        director->SetDocOptions(&options);
    }
    static bool Enabled(CQuorvexDLOGDirector& dialog, short item) { return dialog.GetControlState(item) != 0; }
    // A click on a control: its new value, then the command it sends.
    static void Click(CQuorvexDLOGDirector& dialog, short item, short value, short command)
    {
        dialog.SetControlValue(item, value);
        dialog.DoCommand(gRB + command);
    }
};

TEST_F(MeasureStyleDialogTest, TheAreaDialogShowsTheOptionsAndOKWritesOnlyItsBits)
{
    // Every bit of the low byte except the no-box one. That bit is inverted, so leaving it clear
    // shows the box item as on.
    SetOptions(kTagBottomRight, 0xFF & ~kNoBox);
    CROIFeedbackDlg dialog(short(kBase + 2), director);
    EXPECT_EQ(dialog.GetControlValue(kAreaBottomRightItem), 1);
    for (short item : { kAreaSelectionItem, kAreaOutlineItem, kAreaBoxItem, kAreaMeasureNumberItem })
        EXPECT_EQ(dialog.GetControlValue(item), 1) << item;
    // The two numbers share one bit: set means the measure number, clear the creation number, so
    // only one item can be on.
    EXPECT_EQ(dialog.GetControlValue(kAreaCreationNumberItem), 0);
    CBetterString text;
    dialog.GetTextItemText(kAreaTagTextItem, text);
    // The sample tag text comes from the string list, entry 9 for the measure number and entry 8
    // for the creation number.
    EXPECT_EQ(text, CBetterString(kBase, 9));
    CROIFeedbackPreviewPane* preview = dialog.GetPreview();
    EXPECT_EQ(preview->GetTagPos(), kTagBottomRight);
    EXPECT_FALSE(preview->GetShape().Empty()) << "the sample picture gives the shape";

    Click(dialog, kAreaCreationNumberItem, 1, kAreaTextCommand);
    dialog.GetTextItemText(kAreaTagTextItem, text);
    EXPECT_EQ(text, CBetterString(kBase, 8));
    Click(dialog, kAreaOutlineItem, 0, kAreaPreviewCommand);
    Click(dialog, kAreaTopLeftItem, 1, kAreaPreviewCommand);
    // The preview follows each click at once, although the document's options are still the old
    // ones.
    EXPECT_EQ(preview->GetShowOutline(), 0);
    EXPECT_EQ(preview->GetTagPos(), kTagTopLeft);
    EXPECT_EQ(Options().areaStyle, 0xFF & ~kNoBox) << "nothing is written before OK";

    dialog.DoCommand(kOKCommand);
    EXPECT_EQ(dialog.GetDismissCommand(), kOKCommand);
    EXPECT_EQ(Options().areaTagPosition, kTagTopLeft);
    // The outline was switched off, the creation number clears its bit and the box leaves the
    // no-box bit clear, so of the shown choices only the selection bit remains.
    EXPECT_EQ(Options().areaStyle, kMakeSelection) << "bits the dialog does not show are cleared";
}

TEST_F(MeasureStyleDialogTest, ATagPositionOutOfRangeOpensCentredAndOKWritesIt)
{
    // 7 lies outside the known tag positions, and the dialog must still open with one position
    // chosen.
    SetOptions(7, kDrawOutline);
    CROIFeedbackDlg dialog(short(kBase + 2), director);
    EXPECT_EQ(dialog.GetControlValue(kAreaCentredItem), 1);
    dialog.DoCommand(kOKCommand);
    EXPECT_EQ(Options().areaTagPosition, kTagCentred);
    EXPECT_EQ(Options().areaStyle, kDrawOutline);
}

TEST_F(MeasureStyleDialogTest, WithoutTheBoxTheCornersGreyAndTheTagMovesToTheCentre)
{
    struct Case {
        short chosen, after;
    } cases[] = { { kAreaTopRightItem, kAreaCentredItem }, { kAreaBottomLeftItem, kAreaCentredItem },
        { kAreaNoTagItem, kAreaNoTagItem }, { kAreaCentredItem, kAreaCentredItem } };
    // Options and dialog are made anew for each case, starting with the box shown because the
    // no-box bit is clear.
    for (const Case& c : cases) {
        SetOptions(kTagCentred, kDrawOutline);
        CROIFeedbackDlg dialog(short(kBase + 2), director);
        Click(dialog, c.chosen, 1, kAreaPreviewCommand);
        // Sends the buttons command, not the preview one, since switching the box also changes
        // which corner items are enabled.
        Click(dialog, kAreaBoxItem, 0, kAreaButtonsCommand);
        // A corner needs a box to lie against, so corner choices fall back to the centre. No tag
        // and the centred tag do not depend on the box and stay.
        EXPECT_EQ(dialog.GetControlValue(c.after), 1) << c.chosen;
        for (short corner : { kAreaTopLeftItem, kAreaTopRightItem, kAreaBottomLeftItem, kAreaBottomRightItem })
            EXPECT_FALSE(Enabled(dialog, corner)) << c.chosen;
        EXPECT_EQ(dialog.GetPreview()->GetShowBox(), 0);
        Click(dialog, kAreaBoxItem, 1, kAreaButtonsCommand);
        EXPECT_TRUE(Enabled(dialog, kAreaTopLeftItem));
        dialog.DoCommand(kCancelCommand);
        EXPECT_EQ(Options().areaStyle, kDrawOutline) << "Cancel keeps the options";
    }
}

TEST_F(MeasureStyleDialogTest, TheSampleTagLiesAgainstTheBoxAndContrastsWithTheColour)
{
    SetOptions(kTagTopRight, kDrawOutline);
    CROIFeedbackDlg dialog(short(kBase + 2), director);
    CROIFeedbackPreviewPane* preview = dialog.GetPreview();
    Rect box = preview->BoxRect();
    // A negative inset grows the box by one pixel on each side. A box from 10 to 50 becomes 9 to
    // 51, so a right-hand tag must start at 51.
    InsetRect(&box, -1, -1);
    struct Case {
        short position;
        short h, v; // the tag's corner touching the box's, or the centres
    } cases[] = { { kTagTopLeft, 0, 0 }, { kTagTopRight, 1, 0 }, { kTagBottomLeft, 0, 1 }, { kTagBottomRight, 1, 1 } };
    for (const Case& c : cases) {
        preview->SetTagPos(c.position);
        const Rect tag = preview->TagRect();
        // The tag lies beside the box and not over it: its near side meets the grown box, while
        // its top or bottom is level with the box's.
        EXPECT_EQ(c.h ? tag.left : tag.right, c.h ? box.right : box.left) << c.position;
        EXPECT_EQ(c.v ? tag.bottom : tag.top, c.v ? box.bottom : box.top) << c.position;
        EXPECT_EQ(tag.bottom - tag.top, 9);
    }
    preview->SetTagPos(kNoTag);
    // A named copy, because EmptyRect takes an address.
    const Rect none = preview->TagRect();
    EXPECT_TRUE(EmptyRect(&none));

    // The change from white to black lies between 20480 and 20481, so both neighbours are tested
    // along with the two ends of the range.
    struct Shade {
        UInt16 grey;
        bool white;
    } shades[] = { { 0, true }, { 20000, true }, { 20480, true }, { 20481, false }, { 65535, false } };
    for (const Shade& s : shades) {
        const RGBColor contrast = CROIFeedbackPreviewPane::ContrastColour({ s.grey, s.grey, s.grey });
        EXPECT_EQ(contrast.red, s.white ? 0xFFFF : 0) << s.grey;
    }
    // Weighted: green counts most.
    EXPECT_EQ(CROIFeedbackPreviewPane::ContrastColour({ 0, 52000, 0 }).red, 0);
    // The same 52000 gives black on green but white on red: green's weighted share exceeds 20480
    // and red's does not.
    EXPECT_EQ(CROIFeedbackPreviewPane::ContrastColour({ 52000, 0, 0 }).red, 0xFFFF);
}

TEST_F(MeasureStyleDialogTest, TheAntsMarchOnlyWhileTheSelectionStyleIsOn)
{
    SetOptions(kTagCentred, kDrawOutline);
    CROIFeedbackDlg dialog(short(kBase + 2), director);
    CROIFeedbackPreviewPane* preview = dialog.GetPreview();
    // Copied by value, because the getter gives a reference to the pane's own pattern, which later
    // changes.
    const Pattern before = preview->GetAntsPattern();
    const auto idleAfterTicks = [&] {
        // Waits three ticks, about a twentieth of a second, so that a march would be due when
        // Dawdle is called.
        const UInt32 start = TickCount();
        while (TickCount() < start + 3)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        SInt32 sleep = 100;
        dialog.Dawdle(&sleep);
        // The sleep time is cut from 100 to 1 whether or not the ants march.
        EXPECT_EQ(sleep, 1);
    };
    idleAfterTicks();
    EXPECT_EQ(std::memcmp(&before, &preview->GetAntsPattern(), sizeof before), 0);
    Click(dialog, kAreaSelectionItem, 1, kAreaPreviewCommand);
    idleAfterTicks();
    const Pattern& after = preview->GetAntsPattern();
    // One step moves each row down by one and brings the last row to the top. Waiting three ticks
    // still gives a single step per call.
    EXPECT_EQ(after.pat[0], before.pat[7]);
    for (int row = 1; row < 8; ++row)
        EXPECT_EQ(after.pat[row], before.pat[row - 1]) << row;
}

TEST_F(MeasureStyleDialogTest, TheLineDialogOwnsTheWholeLineStyle)
{
    struct Case {
        UInt32 stored;
        short labels; // set before OK; -1 leaves the box as shown
        UInt32 written;
    } cases[] = { { 0xFFFFFFFE, -1, 0 }, { 0xFFFFFFFF, -1, kNoLengthLabels }, { 0xF0, 0, kNoLengthLabels },
        { kNoLengthLabels, 1, 0 } };
    // With 0xFFFFFFFE only the no-labels bit is clear, so the box shows on and OK writes 0. With
    // 0xFFFFFFFF it shows off and only that bit is written. The other stored bits are dropped both
    // times.
    for (const Case& c : cases) {
        SetOptions(kTagCentred, 0, c.stored);
        CLineFeedbackDlg dialog(short(kBase + 3), director);
        EXPECT_EQ(dialog.GetControlValue(kLineLabelsItem), (c.stored & kNoLengthLabels) ? 0 : 1);
        if (c.labels >= 0)
            dialog.SetControlValue(kLineLabelsItem, c.labels);
        dialog.DoCommand(kOKCommand);
        EXPECT_EQ(Options().lineStyle, c.written) << c.stored;
    }
    // Cancel leaves even the bits that OK would have dropped.
    SetOptions(kTagCentred, 0, 0xF0);
    CLineFeedbackDlg cancelled(short(kBase + 3), director);
    cancelled.SetControlValue(kLineLabelsItem, 0);
    cancelled.DoCommand(kCancelCommand);
    EXPECT_EQ(Options().lineStyle, 0xF0u);
}

TEST_F(MeasureStyleDialogTest, ThePointDialogGreysTrackDetailsButKeepsAndWritesThem)
{
    // The no-numbers bit is left clear, so the numbers item starts on; 0x100 belongs to none of
    // the dialog's items.
    SetOptions(kTagCentred, 0, 0, kDrawTracks | kArrowHeads | kSpeedLabels | 0x100);
    CPointFeedbackDlg dialog(short(kBase + 4), director);
    for (short item : { kPointTracksItem, kPointArrowsItem, kPointSpeedItem, kPointNumbersItem })
        EXPECT_EQ(dialog.GetControlValue(item), 1) << item;
    EXPECT_TRUE(Enabled(dialog, kPointArrowsItem));
    Click(dialog, kPointTracksItem, 0, kPointTracksCommand);
    EXPECT_FALSE(Enabled(dialog, kPointArrowsItem));
    EXPECT_FALSE(Enabled(dialog, kPointSpeedItem));
    // Set without a command: OK reads the item's value itself.
    dialog.SetControlValue(kPointNumbersItem, 0);
    dialog.DoCommand(kOKCommand);
    // Arrows and speed are written although greyed, the tracks bit goes, switching the numbers off
    // sets their inverted bit, and 0x100 is dropped.
    EXPECT_EQ(Options().pointStyle, UInt32(kArrowHeads | kSpeedLabels | kNoNumbers));
}

} // namespace
