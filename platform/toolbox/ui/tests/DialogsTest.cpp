/*
 * Tests dialogs and alerts on a headless screen under a virtual clock. The resources are compiled
 * from a text block, the user's events are posted in advance, and a modal call then takes them
 * from the queue until an item or a filter ends it. So the order in a test is to open the dialog,
 * post events including one that ends the loop, run the loop, and only then check hits, texts or
 * pixels. Filters and drawing procedures are plain functions, so they hand what they saw to the
 * test through globals. Windows, events, menus and the alert stage outlive a test, and the fixture
 * resets them. Two further tests feed byte vectors straight to the parsers for item lists and
 * style tables, without the fixture.
 */
#include "toolbox/ui/Dialogs.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/DialogItemList.h"
#include "toolbox/ui/DialogItemStyles.h"
#include "toolbox/ui/Menus.h"
#include "toolbox/ui/Windows.h"

#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// These are codes of keys, not characters: PostKey takes them, while PostText takes the characters
// themselves.
constexpr UInt16 kTabKey = 0x30;
constexpr UInt16 kReturnKey = 0x24;
constexpr UInt16 kEscapeKey = 0x35;
constexpr UInt16 kPeriodKey = 0x2F;
// Zero is a real key here, so it cannot be used to mean "no key".
constexpr UInt16 kAKey = 0x00;

// Rectangles are top, left, bottom, right. Items are numbered from 1 in the order listed, and the
// tests use those numbers directly, so an item inserted in the middle shifts the later ones. An
// ALRT lists its stages from the fourth back to the first: in 300 the last triple, OK visible
// silent, is stage 1, and the invisible one is stage 4. Item list 202 is shared by the dialogs 202
// and 210 to 213.
constexpr const char* kResources = R"(
resource 'DLOG' (200) { {100, 100, 260, 400}, movableDBoxProc, visible, noGoAway, 0, 200, "Settings" };
resource 'DITL' (200) { {
    {120, 220, 140, 290}, button { enabled, "OK" };
    {120, 140, 140, 210}, button { enabled, "Cancel" };
    {20, 100, 36, 200}, editText { enabled, "1" };
    {50, 100, 66, 200}, editText { enabled, "" };
    {20, 10, 36, 90}, staticText { disabled, "Name:" };
    {80, 10, 96, 200}, checkBox { enabled, "Keep" };
} };
resource 'ALRT' (300) { {100, 100, 200, 400}, 300,
    { OK, invisible, silent, OK, visible, sound2, Cancel, visible, sound1, OK, visible, silent } };
resource 'DITL' (300) { {
    {70, 220, 90, 290}, button { enabled, "OK" };
    {70, 140, 90, 210}, button { enabled, "Cancel" };
    {10, 10, 50, 290}, staticText { disabled, "Could not open ^0: ^1 (^9)." };
} };
resource 'DLOG' (202) { {100, 100, 200, 300}, dBoxProc, invisible, noGoAway, 0, 202, "" };
resource 'DITL' (202) { {
    {10, 10, 30, 190}, userItem { disabled };
    {40, 10, 56, 190}, editText { enabled, "copy me" };
} };
resource 'DLOG' (201) { {100, 100, 200, 300}, dBoxProc, visible, noGoAway, 0, 201, "Broken" };
resource 'DITL' (201) $"0000 00000000 0000 0000 0010 0010 10 04 4F4B";
resource 'ALRT' (301) $"0000 0000 0064";
resource 'DLOG' (210) { {10, 10, 110, 210}, movableDBoxProc, invisible, noGoAway, 0, 202, "Alert", alertPositionMainScreen };
resource 'DLOG' (211) { {10, 10, 110, 210}, dBoxProc, invisible, noGoAway, 0, 202, "", centerMainScreen };
resource 'DLOG' (212) { {10, 10, 110, 210}, dBoxProc, invisible, noGoAway, 0, 202, "Over", centerParentWindow };
resource 'DLOG' (213) { {5000, 10, 5100, 210}, dBoxProc, invisible, noGoAway, 0, 202, "", staggerMainScreen };
resource 'WIND' (214) { {10, 10, 110, 210}, documentProc, invisible, noGoAway, 0, "Centred", centerMainScreen };
resource 'WIND' (215) { {40, 30, 140, 230}, documentProc, invisible, noGoAway, 0, "Odd", noAutoCenter };
resource 'ictb' (200) $"0000 0000 0000 0000 0006 0018 0004 7000 0000 0000 0000 0000 0000 0100 0012";
)";

// Byte 0 of a Pascal string is its length and the characters start at byte 1, with no terminator
// to rely on: "\x03new" gives "new".
std::string Text(ConstStr255Param text)
{
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// Works for static text as well as for edit fields. The handle belongs to the dialog, so it is not
// disposed of here.
std::string ItemText(DialogRef dialog, DialogItemIndex itemNo)
{
    Handle item = nullptr;
    GetDialogItem(dialog, itemNo, nullptr, &item, nullptr);
    Str255 text;
    GetDialogItemText(item, text);
    return Text(text);
}

// The global point at the centre of an item.
Point ItemCentre(DialogRef dialog, DialogItemIndex itemNo)
{
    Rect box {};
    GetDialogItem(dialog, itemNo, nullptr, nullptr, &box);
    Rect content {};
    GetWindowBounds(GetDialogWindow(dialog), kWindowContentRgn, &content);
    // Item boxes are relative to the dialog's content, while posted clicks are global, hence the
    // sum. For item 6 of dialog 200, {80, 10, 96, 200} with the content at (100, 100), v is 100 +
    // 88 = 188 and h is 100 + 105 = 205. Point takes v first.
    return Point { SInt16(content.top + (box.top + box.bottom) / 2),
        SInt16(content.left + (box.left + box.right) / 2) };
}

// Runs the modal loop until an item other than an edit field is hit; the hits in order.
std::vector<DialogItemIndex> Answer(ModalFilterUPP filter = nullptr)
{
    std::vector<DialogItemIndex> hits;
    DialogItemIndex hit = 0;
    // Items 3 and 4 are the edit fields of item list 200, and ModalDialog returns for each
    // character typed in them, so one call is not a whole answer. In a dialog whose field has
    // another number, such as 202, the loop would stop at the first character. The limit of 100
    // hits stops a run that never leaves the fields.
    do {
        ModalDialog(filter, &hit);
        hits.push_back(hit);
    } while ((hit == 3 || hit == 4) && hits.size() < 100);
    return hits;
}

// Written by RecordMessage while the alert is open, read by the test after it has closed.
std::string gSeenText;

// The message has to be read from inside the filter, because the alert's dialog no longer exists
// once Alert returns. Returning false leaves the event to the normal handling, so watching does
// not change the answer.
Boolean RecordMessage(DialogRef dialog, EventRecord*, DialogItemIndex*)
{
    gSeenText = ItemText(dialog, 3);
    return false;
}

// Gives each test an empty desktop and its own open resource file, from which GetNewDialog,
// GetNewCWindow and the alert calls take their templates.
class DialogsTest : public testing::Test {
protected:
    void SetUp() override
    {
        toolbox::UseVirtualClock(true);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::ResetMenus();
        // The stage is kept between alert calls, so one left over from an earlier test would
        // change the default button, the beeps and even whether the alert is drawn.
        ResetAlertStage();
        std::string folder = quorvex_test::TestHome().MakeFolder("dialogs-" + std::to_string(++sCount));
        file = OpenCompiledResources(folder, "Dialogs", kResources);
        // A failure here skips the test's body, but TearDown still runs, which is why it checks
        // the file before closing it.
        ASSERT_NE(file, kResFileNotOpened);
    }

    void TearDown() override
    {
        if (file != kResFileNotOpened)
            CloseResFile(file);
        toolbox::DisposeAllWindows();
        toolbox::ResetMenus();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
    }

    ResFileRefNum file = kResFileNotOpened;
    // Static because googletest builds a new fixture object for each test: the count must go on so
    // that folder names do not repeat.
    static inline int sCount = 0;
};

// One dialog stays open through all the steps, so each step starts with the focus, texts and item
// settings that the one before it left behind.
TEST_F(DialogsTest, DialogFromResourcesAnsweredByPostedEvents)
{
    // With no storage passed, the Dialog Manager allocates the record and DisposeDialog releases
    // it. WindowRef(-1) asks for a place in front of all other windows.
    DialogRef dialog = GetNewDialog(200, nullptr, WindowRef(-1));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(GetDialogFromWindow(GetDialogWindow(dialog)), dialog);
    EXPECT_EQ(CountDITL(dialog), 6);
    // The constants ok and cancel are the item numbers 1 and 2, so the two buttons must stay first
    // in the item list.
    SetDialogDefaultItem(dialog, ok);
    SetDialogCancelItem(dialog, cancel);

    // Typing replaces the first field's text; Tab moves to the second; Return is the default button.
    ASSERT_TRUE(toolbox::PostText("abc"));
    toolbox::PostKey(kTabKey);
    ASSERT_TRUE(toolbox::PostText("42"));
    toolbox::PostKey(kReturnKey);
    std::vector<DialogItemIndex> hits = Answer();
    // One hit for each character: three in field 3, two in field 4, then the button. Tab moves the
    // focus without being reported as a hit.
    EXPECT_EQ(hits, (std::vector<DialogItemIndex> { 3, 3, 3, 4, 4, ok }));
    EXPECT_EQ(ItemText(dialog, 3), "abc");
    EXPECT_EQ(ItemText(dialog, 4), "42");
    // The focus outlasts the modal loop, and the next step relies on it being in the last field.
    EXPECT_EQ(GetDialogKeyboardFocusItem(dialog), 4);
    EXPECT_EQ(ItemText(dialog, 5), "Name:");

    // Tab wraps around to the first field and selects all of it.
    toolbox::PostKey(kTabKey);
    ASSERT_TRUE(toolbox::PostText("z"));
    toolbox::PostKey(kEscapeKey);
    EXPECT_EQ(Answer(), (std::vector<DialogItemIndex> { 3, cancel }));
    EXPECT_EQ(ItemText(dialog, 3), "z");

    // Command-A selects the whole field, so that typing replaces it.
    ASSERT_TRUE(toolbox::PostText("yx"));
    toolbox::PostKey(kAKey, cmdKey);
    ASSERT_TRUE(toolbox::PostText("w"));
    toolbox::PostKey(kEscapeKey);
    // The hits are y, x and w; Command-A selects without reporting one.
    EXPECT_EQ(Answer(), (std::vector<DialogItemIndex> { 3, 3, 3, cancel }));
    EXPECT_EQ(ItemText(dialog, 3), "w");

    // Command-period gives the cancel item just as Escape does, so this must come before that item
    // is set to 0 below.
    toolbox::PostKey(kPeriodKey, cmdKey);
    EXPECT_EQ(Answer(), std::vector<DialogItemIndex> { cancel });

    // A click in the check box is that item; the application sets its value.
    toolbox::PostClick(ItemCentre(dialog, 6));
    EXPECT_EQ(Answer(), std::vector<DialogItemIndex> { 6 });

    // Without a cancel item Escape, and with a disabled default item Return, are typing in the field.
    SetDialogCancelItem(dialog, 0);
    // SetDialogItem replaces type, handle and box together, so all three are read first and passed
    // back. The variable type keeps the enabled value, which is used further down to restore the
    // button.
    DialogItemType type = 0;
    Handle handle = nullptr;
    Rect box {};
    GetDialogItem(dialog, ok, &type, &handle, &box);
    SetDialogItem(dialog, ok, DialogItemType(type | itemDisable), handle, &box);
    toolbox::PostKey(kEscapeKey);
    toolbox::PostKey(kReturnKey);
    toolbox::PostClick(ItemCentre(dialog, cancel));
    // Escape and Return each count as a hit in field 3, which has the focus. Only the click on
    // Cancel ends the loop.
    EXPECT_EQ(Answer(), (std::vector<DialogItemIndex> { 3, 3, cancel }));

    // So is Return while the default button's control is dimmed, as a dialog dims OK until there is a change.
    SetDialogItem(dialog, ok, type, handle, &box);
    ControlRef okButton = nullptr;
    ASSERT_EQ(GetDialogItemAsControl(dialog, ok, &okButton), noErr);
    // The item itself is enabled again at this point, so it is the control's inactive state alone
    // that holds the button back.
    HiliteControl(okButton, kControlInactivePart);
    toolbox::PostKey(kReturnKey);
    toolbox::PostClick(ItemCentre(dialog, ok));
    toolbox::PostClick(ItemCentre(dialog, cancel));
    // Return is typing in field 3 and the click on the dimmed OK reports nothing, so two hits come
    // from three events.
    EXPECT_EQ(Answer(), (std::vector<DialogItemIndex> { 3, cancel }));
    HiliteControl(okButton, kControlNoPart);
    toolbox::PostKey(kReturnKey);
    EXPECT_EQ(Answer(), std::vector<DialogItemIndex> { ok });
    DisposeDialog(dialog);
    EXPECT_EQ(GetDialogFromWindow(FrontWindow()), nullptr);
}

// Changes only the itemDisable bit and writes the item's kind, handle and box back as they were
// read, since SetDialogItem sets them all.
void SetItemEnabled(DialogRef dialog, DialogItemIndex itemNo, bool enabled)
{
    DialogItemType type = 0;
    Handle handle = nullptr;
    Rect box {};
    GetDialogItem(dialog, itemNo, &type, &handle, &box);
    SetDialogItem(dialog, itemNo, DialogItemType(enabled ? type & ~itemDisable : type | itemDisable), handle, &box);
}

TEST_F(DialogsTest, DisabledFieldIsDimmedAndTakesNoFocusNorTyping)
{
    DialogRef dialog = GetNewDialog(200, nullptr, WindowRef(-1));
    ASSERT_NE(dialog, nullptr);
    SetDialogCancelItem(dialog, cancel);
    // The frame of field 3 ({20, 100, 36, 200}) runs 3 pixels outside it; the content is at global (100, 100).
    auto framePixel = [] { return toolbox::ScreenPixel(100 + 150, 100 + 17); };
    // The sampled point is on the top edge of the frame: 17 is the field's top, 20, less 3, and
    // 150 is halfway between its sides at 100 and 200, away from the corners.
    DrawDialog(dialog);
    EXPECT_EQ(framePixel(), 0x000000u);
    ASSERT_EQ(GetDialogKeyboardFocusItem(dialog), 3);

    SetItemEnabled(dialog, 3, false);
    EXPECT_EQ(GetDialogKeyboardFocusItem(dialog), 4) << "the disabled field gives up the focus";
    DrawDialog(dialog);
    // Grey in place of black is the dimmed frame. The dialog has to be drawn again first, because
    // the test reads the screen and not the item's state.
    EXPECT_EQ(framePixel(), 0x888888u);

    // Tab does not land on it, a click on it gives it no focus: the typing goes to field 4.
    toolbox::PostKey(kTabKey);
    toolbox::PostClick(ItemCentre(dialog, 3));
    ASSERT_TRUE(toolbox::PostText("7"));
    toolbox::PostKey(kEscapeKey);
    // Field 4 is the only field left that can take the focus, so Tab and the click both leave it
    // there. Neither is reported, and the one 4 is the typed character.
    EXPECT_EQ(Answer(), (std::vector<DialogItemIndex> { 4, cancel }));
    EXPECT_EQ(ItemText(dialog, 3), "1");
    EXPECT_EQ(ItemText(dialog, 4), "7");

    // Even given the focus by the program, it takes no typing.
    SelectDialogItemText(dialog, 3, 0, 32767);
    ASSERT_TRUE(toolbox::PostText("9"));
    toolbox::PostKey(kEscapeKey);
    EXPECT_EQ(Answer(), std::vector<DialogItemIndex> { cancel });
    EXPECT_EQ(ItemText(dialog, 3), "1");

    SetItemEnabled(dialog, 3, true);
    DrawDialog(dialog);
    EXPECT_EQ(framePixel(), 0x000000u);
    DisposeDialog(dialog);
}

TEST_F(DialogsTest, AlertStagesWithParamText)
{
    // The texts for ^0 and ^1 start with their length. The second literal is split after \x09
    // because the d of "disk" is a hexadecimal digit and would be read as part of the escape; the
    // s of "scan" is not one, so the first needs no split.
    ParamText(reinterpret_cast<ConstStr255Param>("\x08scan.tif"),
        reinterpret_cast<ConstStr255Param>("\x09"
                                           "disk full"),
        nullptr, nullptr);
    // The count of beeps runs on through the whole process, so the checks below compare with this
    // starting value.
    UInt32 beeps = toolbox::BeepCount();

    // Stage 1: OK is the default, silent; answered by a click on Cancel.
    toolbox::PostClick(Point { 100 + 80, 100 + 175 });
    // The click is at v 80, h 175 within the alert, the centre of Cancel at {70, 140, 90, 210},
    // plus the content's global (100, 100).
    EXPECT_EQ(Alert(300, RecordMessage), cancel);
    // ^9 stands for no parameter and stays in the text as it is.
    EXPECT_EQ(gSeenText, "Could not open scan.tif: disk full (^9).");
    EXPECT_EQ(toolbox::BeepCount(), beeps);
    EXPECT_EQ(GetDialogFromWindow(FrontWindow()), nullptr) << "the alert is gone";

    // Stage 2: Cancel is the default and Return gives it; one beep.
    toolbox::PostKey(kReturnKey);
    // The stage goes with the alert's number and not with the routine: StopAlert carries on from
    // the Alert call above because both show 300.
    EXPECT_EQ(StopAlert(300, nullptr), cancel);
    EXPECT_EQ(toolbox::BeepCount(), beeps + 1);

    // Stage 3: answered by the hook, two beeps.
    toolbox::AnswerNextAlert(ok);
    // The answer must be prepared before the call, as nothing is posted here that could end the
    // alert. The beeps still sound: 1 from stage 2 and 2 now make 3.
    EXPECT_EQ(NoteAlert(300, nullptr), ok);
    EXPECT_EQ(toolbox::BeepCount(), beeps + 3);

    // Stage 4 is not drawn, and it stays the stage for later alerts.
    EXPECT_EQ(CautionAlert(300, nullptr), -1);
    // Asked a second time to show that the stage stays at the fourth and does not start again at
    // the first.
    EXPECT_EQ(CautionAlert(300, nullptr), -1);
    ResetAlertStage();
    toolbox::AnswerNextAlert(cancel);
    EXPECT_EQ(Alert(300, nullptr), cancel);
    // After the reset the alert is at its silent first stage, so the total does not change.
    EXPECT_EQ(toolbox::BeepCount(), beeps + 3);
}

// Numbers of the user items drawn, in order; cleared by the test before the first drawing it
// counts.
std::vector<DialogItemIndex> gDrawn;

void DrawUserItem(DialogRef, DialogItemIndex itemNo)
{
    gDrawn.push_back(itemNo);
}

TEST_F(DialogsTest, UserItemsHiddenItemsAndEditing)
{
    DialogRef dialog = GetNewDialog(202, nullptr, WindowRef(-1));
    ASSERT_NE(dialog, nullptr);
    DialogItemType type = 0;
    Handle handle = nullptr;
    Rect box {};
    GetDialogItem(dialog, 1, &type, &handle, &box);
    EXPECT_EQ(type, userItem | itemDisable);
    // For a user item the handle slot holds the drawing procedure, hence the cast. The type is
    // passed back unchanged, so the item stays disabled, and a disabled item is still drawn.
    SetDialogItem(dialog, 1, type, reinterpret_cast<Handle>(NewUserItemUPP(DrawUserItem)), &box);
    gDrawn.clear();
    DrawDialog(dialog);
    EXPECT_EQ(gDrawn, std::vector<DialogItemIndex> { 1 });
    HideDialogItem(dialog, 1);
    DrawDialog(dialog);
    EXPECT_EQ(gDrawn.size(), 1u) << "a hidden item is not drawn";
    ShowDialogItem(dialog, 1);
    DrawDialog(dialog);
    EXPECT_EQ(gDrawn.size(), 2u);

    // Copy the first word and paste it over the whole text.
    SelectDialogItemText(dialog, 2, 0, 4);
    // Copy and paste work on the field with the focus and its selection; characters 0 to 4 of
    // "copy me" are "copy".
    DialogCopy(dialog);
    // 32767 is the largest end a 16-bit position can give, so the selection covers the whole text
    // whatever its length.
    SelectDialogItemText(dialog, 2, 0, 32767);
    DialogPaste(dialog);
    EXPECT_EQ(ItemText(dialog, 2), "copy");
    // The variable held item 1's handle until now and has to be fetched again for the field.
    GetDialogItem(dialog, 2, nullptr, &handle, nullptr);
    SetDialogItemText(handle, reinterpret_cast<ConstStr255Param>("\x03new"));
    EXPECT_EQ(ItemText(dialog, 2), "new");
    DisposeDialog(dialog);
}

TEST_F(DialogsTest, MalformedResourcesAreRefused)
{
    EXPECT_EQ(GetNewDialog(201, nullptr, WindowRef(-1)), nullptr) << "item text runs past the end";
    EXPECT_EQ(GetNewDialog(999, nullptr, WindowRef(-1)), nullptr);
    EXPECT_EQ(Alert(301, nullptr), -1) << "stages word missing";
    EXPECT_EQ(Alert(999, nullptr), -1);
    // A refused template must leave no window behind; the fixture started with none, so any window
    // found here would come from a failed call.
    EXPECT_EQ(FrontWindow(), nullptr);
}

TEST_F(DialogsTest, ItemsMoveAndResizeWithTheirObjects)
{
    DialogRef dialog = GetNewDialog(200, nullptr, WindowRef(-1));
    ASSERT_NE(dialog, nullptr);
    // Taken before the move, because ItemCentre reads the item's present box.
    Point oldCentre = ItemCentre(dialog, 6);
    // The arguments are the new left and top. The check box was 96 - 80 = 16 high, so with its top
    // at 100 its bottom is at 116.
    MoveDialogItem(dialog, 6, 10, 100);
    Rect box {};
    GetDialogItem(dialog, 6, nullptr, nullptr, &box);
    EXPECT_EQ(box.top, 100);
    EXPECT_EQ(box.bottom, 116) << "the size stays";
    // A click where the check box was hits nothing; one where it is now hits it.
    toolbox::PostClick(oldCentre);
    toolbox::PostClick(ItemCentre(dialog, 6));
    EXPECT_EQ(Answer(), std::vector<DialogItemIndex> { 6 });

    SizeDialogItem(dialog, 4, 50, 20);
    Handle field = nullptr;
    GetDialogItem(dialog, 4, nullptr, &field, &box);
    // The handle of an edit field is its TextEdit record, which has rectangles of its own. They
    // must follow the item's box, or the text would still be wrapped and clipped to the old size.
    TEHandle te = reinterpret_cast<TEHandle>(field);
    EXPECT_EQ(box.right - box.left, 50);
    EXPECT_EQ((**te).viewRect.right, box.right);
    EXPECT_EQ((**te).destRect.bottom, box.bottom);

    ControlRef control = nullptr;
    EXPECT_EQ(GetDialogItemAsControl(dialog, 6, &control), noErr);
    EXPECT_NE(control, nullptr);
    // A static text has no control behind it, and that is reported as an error of its own.
    EXPECT_EQ(GetDialogItemAsControl(dialog, 5, &control), errItemNotControl);
    DisposeDialog(dialog);
}

TEST_F(DialogsTest, TextItemsTakeTheirStyleTable)
{
    DialogRef dialog = GetNewDialog(200, nullptr, WindowRef(-1));
    ASSERT_NE(dialog, nullptr);
    Handle styled = nullptr;
    Handle plain = nullptr;
    GetDialogItem(dialog, 3, nullptr, &styled, nullptr);
    GetDialogItem(dialog, 4, nullptr, &plain, nullptr);
    // The style table, 'ictb' 200, has the number of the dialog's item list and is applied while
    // GetNewDialog builds the fields, so the records can be checked at once.
    EXPECT_EQ((**reinterpret_cast<TEHandle>(styled)).txSize, 18);
    EXPECT_EQ((**reinterpret_cast<TEHandle>(styled)).txFace, bold);
    // Item 4's record lies outside the table: it keeps the port's text.
    EXPECT_NE((**reinterpret_cast<TEHandle>(plain)).txSize, 18);
    EXPECT_EQ((**reinterpret_cast<TEHandle>(plain)).txFace, normal);
    DisposeDialog(dialog);
}

std::vector<ThemeCursor> gCursors;

// Only keys are recorded, which gives one entry for each key posted however many other events the
// loop sees.
Boolean RecordCursor(DialogRef, EventRecord* event, DialogItemIndex*)
{
    if (event->what == keyDown)
        gCursors.push_back(toolbox::CurrentCursor().theme);
    return false;
}

TEST_F(DialogsTest, TrackedCursorIsAnIBeamOverFields)
{
    DialogRef dialog = GetNewDialog(200, nullptr, WindowRef(-1));
    ASSERT_NE(dialog, nullptr);
    SetDialogDefaultItem(dialog, ok);
    EXPECT_EQ(SetDialogTracksCursor(dialog, true), noErr);
    toolbox::PostMouseMove(ItemCentre(dialog, 4));
    toolbox::PostText("a");
    toolbox::PostMouseMove(ItemCentre(dialog, 6));
    toolbox::PostText("b");
    toolbox::PostKey(kReturnKey);
    gCursors.clear();
    // The keys are a, b and Return. The move to field 4 comes before a but shows only at b, as the
    // I-beam; the move to the check box shows at Return, as the arrow again.
    Answer(RecordCursor);
    // Each key is seen after the cursor was set for where the mouse was before it.
    EXPECT_EQ(gCursors, (std::vector<ThemeCursor> { kThemeArrowCursor, kThemeIBeamCursor, kThemeArrowCursor }));
    // Moving the mouse over field 4 changed the cursor but not the focus: the dialog's TextEdit
    // record is still that of field 3.
    EXPECT_EQ(GetDialogTextEditHandle(dialog), reinterpret_cast<TEHandle>([&] {
        Handle field = nullptr;
        GetDialogItem(dialog, 3, nullptr, &field, nullptr);
        return field;
    }()));
    DisposeDialog(dialog);
}

// What an alert shows once drawn: a pixel of its icon's body (clear of the mark on it) and one on the
// default button's ring.
UInt32 gIconPixel = 0;
UInt32 gRingPixel = 0;
// The alert's plain ground just outside the ring, for comparison with the other two samples.
UInt32 gBackgroundPixel = 0;

// Waits for a null event, which comes when nothing else is pending, so the alert has been drawn by
// then. It then ends the alert itself by setting the item and returning true, so no click or key
// is needed.
Boolean SampleAlert(DialogRef, EventRecord* event, DialogItemIndex* itemHit)
{
    if (event->what != nullEvent)
        return false;
    // The alert's content is at global (100, 100); its OK button at (220, 70)-(290, 90).
    gIconPixel = toolbox::ScreenPixel(100 + 28, 100 + 33);
    // The button's bottom is at 90 and its centre at h 255: 93 is 3 pixels below it, on the ring,
    // and 97 is past the ring.
    gRingPixel = toolbox::ScreenPixel(100 + 255, 100 + 93);
    gBackgroundPixel = toolbox::ScreenPixel(100 + 255, 100 + 97);
    *itemHit = ok;
    return true;
}

TEST_F(DialogsTest, AlertsDrawTheirIconAndTheDefaultRing)
{
    struct Case {
        const char* what;
        // The four alert routines share this signature, so one loop can run them all.
        DialogItemIndex (*show)(SInt16, ModalFilterUPP);
        UInt32 mainColour; // of the icon's body: 0xFF0000 red, 0x0000FF blue, 0xFFFF00 yellow
    };
    const Case cases[] = {
        { "stop", StopAlert, 0xFF0000 },
        { "note", NoteAlert, 0x0000FF },
        { "caution", CautionAlert, 0xFFFF00 },
        { "plain", Alert, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases all show alert 300, so without this the second would be at stage 2, with the
        // ring around Cancel, and the fourth at stage 4, which is not drawn and so gives nothing
        // to sample.
        ResetAlertStage();
        EXPECT_EQ(c.show(300, SampleAlert), ok);
        EXPECT_EQ(gRingPixel, 0x000000u);
        EXPECT_NE(gBackgroundPixel, 0x000000u);
        // A plain alert has no icon, so the place of the icon must look like the ground.
        if (!c.mainColour) {
            EXPECT_EQ(gIconPixel, gBackgroundPixel);
            continue;
        }
        // The main channel dominates: the icon is clearly that colour.
        auto channel = [](UInt32 pixel, int shift) { return (pixel >> shift) & 0xFF; };
        // Takes red, green and blue in turn. For caution, 0xFFFF00, red and green must be above
        // 0xA0 and blue below 0x60; the wide limits leave room for shading in the icon.
        for (int shift : { 16, 8, 0 }) {
            bool main = (c.mainColour >> shift) & 0xFF;
            if (main)
                EXPECT_GT(channel(gIconPixel, shift), 0xA0u);
            else
                EXPECT_LT(channel(gIconPixel, shift), 0x60u);
        }
    }
}

TEST_F(DialogsTest, TheProgramsAlertRoutineTakesOverTheAlerts)
{
    // A lambda passed as a plain function pointer cannot capture, so the list has to be static. It
    // is cleared because it would keep its entries if the test ran again in the same process.
    static std::vector<std::pair<SInt16, SInt16>> calls;
    calls.clear();
    toolbox::SetAlertRoutine([](SInt16 alertID, ModalFilterUPP, SInt16 icon) -> DialogItemIndex {
        calls.emplace_back(alertID, icon);
        return 7;
    });
    // The routine is asked before any resource is needed: 301 is malformed and 302 and 303 do not
    // exist, yet all of them give 7.
    EXPECT_EQ(Alert(300, nullptr), 7);
    EXPECT_EQ(StopAlert(301, nullptr), 7);
    EXPECT_EQ(NoteAlert(302, nullptr), 7);
    EXPECT_EQ(CautionAlert(303, nullptr), 7);
    // TearDown does not remove the routine, so leaving it in place would take over the alerts of
    // later tests.
    toolbox::SetAlertRoutine(nullptr);
    EXPECT_EQ(calls,
        (std::vector<std::pair<SInt16, SInt16>> {
            { 300, -1 }, { 301, kStopIcon }, { 302, kNoteIcon }, { 303, kCautionIcon } }));

    // An alert drawn by other means is noted and takes the prepared answer once.
    toolbox::AnswerNextAlert(cancel);
    // Only the drawing is left to others here: the call records the alert's number and item texts
    // and returns the prepared answer. With none prepared it returns 0, as the second call shows.
    EXPECT_EQ(toolbox::NoteAlertDrawn(300, GetResource('DITL', 300)), cancel);
    EXPECT_EQ(toolbox::LastAlert().alertID, 300);
    EXPECT_EQ(toolbox::LastAlert().itemTexts.size(), 3u);
    EXPECT_EQ(toolbox::NoteAlertDrawn(300, GetResource('DITL', 300)), 0);

    // A parameter's own markers are replaced once: a message given as ^0 shows the numbers given as ^1.
    ParamText(reinterpret_cast<ConstStr255Param>("\x0Cmore than ^1"),
        reinterpret_cast<ConstStr255Param>("\x02"
                                           "3^"),
        nullptr, nullptr);
    toolbox::NoteAlertDrawn(300, GetResource('DITL', 300));
    // Index 2 is item 3, the message. ^0 becomes "more than ^1", whose marker then becomes "3^",
    // and the message's own ^1 becomes "3^" too. The caret that came with the parameter is left
    // alone.
    EXPECT_EQ(toolbox::LastAlert().itemTexts[2], "Could not open more than 3^: 3^ (^9).");
}

TEST(DialogItemStylesTest, RecordsAreCheckedAgainstTheTable)
{
    struct Case {
        const char* name;
        std::vector<UInt8> bytes;
        // Counted from 1, as dialog items are.
        size_t itemNo;
        bool ok;
        // Separate from ok because an item without a style is no error: it gives true and no
        // value.
        bool styled;
    };
    // Entry 1: the flags and the offset 4 of a record right after it.
    auto table = [](UInt16 flags, const std::vector<UInt8>& record) {
        // The words are stored high byte first, so flags 0x8001 become 0x80, 0x01. These four
        // bytes go in front of the record, which is what makes its offset 4.
        std::vector<UInt8> bytes = record;
        bytes.insert(bytes.begin(), { UInt8(flags >> 8), UInt8(flags), 0, 4 });
        return bytes;
    };
    // The font name's offset counts from the start of the table: in {0, 6, 2, 'a', 'b'} it is 6,
    // which after the four bytes of entry 1 is the length byte 2, with the two letters behind it.
    // A length of 9 runs past the end. Nine words of colours need 18 bytes and the case has 16.
    const Case cases[] = {
        { "size", table(0x0004, { 0, 0, 0, 0, 0, 9 }), 1, true, true },
        { "size record cut short", table(0x0004, { 0, 0, 0, 0 }), 1, false, false },
        { "colours need nine words", table(0x2000, std::vector<UInt8>(16, 0)), 1, false, false },
        { "font name in range", table(0x8001, { 0, 6, 2, 'a', 'b' }), 1, true, true },
        { "font name past the end", table(0x8001, { 0, 6, 9, 'a', 'b' }), 1, false, false },
        { "item past the table", table(0x0004, { 0, 0, 0, 0, 0, 9 }), 3, true, false },
        { "flags zero", table(0, {}), 1, true, false },
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that a style from one case cannot pass for the result of the
        // next.
        std::optional<toolbox::DialogItemStyle> style;
        EXPECT_EQ(toolbox::DialogItemStyles::ReadItem(c.bytes.data(), c.bytes.size(), c.itemNo, style), c.ok) << c.name;
        EXPECT_EQ(style.has_value(), c.styled) << c.name;
    }
}

TEST(DialogItemListTest, LengthsAreChecked)
{
    struct Case {
        const char* name;
        std::vector<UInt8> bytes;
        bool ok;
        size_t count;
    };
    const std::vector<UInt8> header = { 0, 0, 0, 0, 0, 10, 0, 10, 0, 30, 0, 90 };
    // One item: a zero count word, the header, then the item's kind, length and data.
    auto item = [&header](const std::vector<UInt8>& tail) {
        // The vector starts as zeros, and its first two bytes stay so. The count word holds the
        // number of items less one, so zero means one item.
        std::vector<UInt8> bytes(2 + header.size() + tail.size(), 0);
        std::copy(header.begin(), header.end(), bytes.begin() + 2);
        std::copy(tail.begin(), tail.end(), bytes.begin() + 2 + long(header.size()));
        return bytes;
    };
    // By the same rule 0xFFFF is a valid empty list and {0, 1} announces two items that are not
    // there. Other negative counts, such as 0x8000, are refused. An odd length is followed by a
    // pad byte, which may be missing after the last item.
    const Case cases[] = {
        { "empty", {}, false, 0 },
        { "no items", { 0xFF, 0xFF }, true, 0 },
        { "count beyond the data", { 0, 1 }, false, 0 },
        { "button", item({ 4, 2, 'O', 'K' }), true, 1 },
        { "odd text, last pad missing", item({ 8, 1, 'A' }), true, 1 },
        { "text past the end", item({ 8, 9, 'A' }), false, 0 },
        { "icon id one byte", item({ 32, 1, 5, 0 }), false, 0 },
        { "negative count", { 0x80, 0x00 }, false, 0 },
    };
    for (const Case& c : cases) {
        std::vector<toolbox::DialogItemSpec> items;
        EXPECT_EQ(toolbox::DialogItemList::Parse(c.bytes.data(), c.bytes.size(), items), c.ok) << c.name;
        // Checked for the refused lists too: they must leave no half-read items behind.
        EXPECT_EQ(items.size(), c.count) << c.name;
    }
}

// A template's position word places the window: centred, where alerts go or staggered on the screen's space
// for windows, or centred over the front window; none leaves the template's bounds.
TEST_F(DialogsTest, TemplatesPlaceTheirWindowsByTheirPositionWord)
{
    Rect space;
    ASSERT_EQ(GetAvailableWindowPositioningBounds(GetMainDevice(), &space), noErr);
    const Rect parentBounds { 300, 400, 500, 800 };
    const unsigned char parentTitle[] = "\x06Parent";
    // Made visible and in front, because dialog 212 is placed over the front window. The dialogs
    // in the loop stay hidden and are disposed of, so this window remains the front one.
    WindowRef parent = NewCWindow(nullptr, &parentBounds, parentTitle, true, documentProc, WindowRef(-1), false, 0);
    Rect parentFrame;
    GetWindowBounds(parent, kWindowStructureRgn, &parentFrame);
    // Placement goes by the whole frame with its title bar, so the structure region is measured
    // and not the content.
    auto structureOf = [](WindowRef window) {
        Rect frame {};
        GetWindowBounds(window, kWindowStructureRgn, &frame);
        return frame;
    };
    auto centreH = [](const Rect& r) { return (r.left + r.right) / 2; };
    auto centreV = [](const Rect& r) { return (r.top + r.bottom) / 2; };
    // 213 has its top at 5000 in the template, so it also shows that a position off the screen is
    // corrected.
    for (SInt16 id : { 210, 211, 212, 213 }) {
        DialogRef dialog = GetNewDialog(id, nullptr, WindowRef(-1));
        ASSERT_NE(dialog, nullptr) << id;
        Rect frame = structureOf(GetDialogWindow(dialog));
        short height = short(frame.bottom - frame.top);
        const Rect& over = id == 212 ? parentFrame : space;
        if (id == 213) {
            EXPECT_GE(frame.top, space.top) << "staggered, and brought onto the screen";
            EXPECT_LE(frame.bottom, space.bottom);
        } else {
            // Halving whole numbers can round the two centres differently, so one pixel of
            // difference is allowed.
            EXPECT_LE(std::abs(centreH(frame) - centreH(over)), 1) << id;
        }
        if (id == 210) {
            // A third of the free height goes above the frame. With 600 pixels of space and a
            // frame 120 high, 480 are free and the frame starts 160 below the top.
            EXPECT_EQ(frame.top, space.top + (space.bottom - space.top - height) / 3) << "a third of the way down";
        }
        if (id == 211 || id == 212) {
            EXPECT_LE(std::abs(centreV(frame) - centreV(over)), 1) << id;
        }
        EXPECT_FALSE(IsWindowVisible(GetDialogWindow(dialog))) << "placed, still hidden";
        DisposeDialog(dialog);
    }
    // The position word works for plain window templates as well as for dialogs. These windows are
    // left for TearDown to dispose of.
    WindowRef centred = GetNewCWindow(214, nullptr, WindowRef(-1));
    ASSERT_NE(centred, nullptr);
    EXPECT_LE(std::abs(centreV(structureOf(centred)) - centreV(space)), 1);
    WindowRef unplaced = GetNewCWindow(215, nullptr, WindowRef(-1));
    Rect content;
    GetWindowBounds(unplaced, kWindowContentRgn, &content);
    // The template's bounds are those of the content, so here the content region is compared.
    EXPECT_EQ(content.top, 40);
    EXPECT_EQ(content.left, 30);
}

} // namespace

namespace {

// Counts the dark and the light pixels of a dialog item on the screen, once the dialog has been drawn.
int gDarkPixels = 0;
int gLightPixels = 0;

// Like SampleAlert it waits for a null event, so that the field has been drawn, and then ends the
// dialog with OK. Item 2 is the edit field of item list 202.
Boolean SampleFirstField(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit)
{
    if (event->what != nullEvent)
        return false;
    Rect box {};
    GetDialogItem(dialog, 2, nullptr, nullptr, &box);
    Rect content {};
    GetWindowBounds(GetDialogWindow(dialog), kWindowContentRgn, &content);
    gDarkPixels = gLightPixels = 0;
    // Only the left 30 columns are counted, where a short text stands: 16 rows of 30 make 480
    // pixels, against 180 columns in the whole field.
    for (short v = box.top; v < box.bottom; ++v)
        for (short h = box.left; h < box.left + 30; ++h) {
            // The item's box is turned into global positions first. The green channel alone then
            // serves as the brightness, with 0x80 as the border between dark and light.
            UInt32 pixel = toolbox::ScreenPixel(SInt16(content.left + h), SInt16(content.top + v));
            (((pixel >> 8) & 0xFF) < 0x80 ? gDarkPixels : gLightPixels) += 1;
        }
    *itemHit = ok;
    return true;
}

} // namespace

TEST_F(DialogsTest, AFieldWhoseTextIsSetBeforeTheDialogShowsDrawsItsText)
{
    // As the program's dialogs do: the text is set and selected while the dialog is still hidden.
    DialogRef dialog = GetNewDialog(202, nullptr, WindowRef(-1));
    ASSERT_NE(dialog, nullptr);
    Handle field = nullptr;
    GetDialogItem(dialog, 2, nullptr, &field, nullptr);
    SetDialogItemText(field,
        reinterpret_cast<ConstStr255Param>("\x03"
                                           "512"));
    SelectDialogItemText(dialog, 2, 0, 32767);
    // Must come after the text and the selection are set, as that order is what the test is about.
    ShowWindow(GetDialogWindow(dialog));
    DialogItemIndex hit = 0;
    // ModalDialog is called directly and not through Answer: the filter ends it with one hit and
    // nothing is posted.
    ModalDialog(SampleFirstField, &hit);
    // The selected text shows as light characters on a dark band: both are there.
    EXPECT_GT(gDarkPixels, 20);
    EXPECT_GT(gLightPixels, 5);
    DisposeDialog(dialog);
}
