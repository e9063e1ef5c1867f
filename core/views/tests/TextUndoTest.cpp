// Undo and redo of a text pane's edit and style tasks, with the keys typed as posted events, and the limit of a
// text's length.

#include "TextPaneFixture.h"

#include "views/CTextEditTask.h"
#include "views/CTextStyleTask.h"

namespace text_pane_test {
namespace {

using Selected = std::pair<long, long>;

// The tests below drive one undo slot: Undo() takes the last task back, and a second Undo() brings
// it in again, so there is no separate redo call.
class TextUndoTest : public TextPaneTest {
protected:
    // Undo, then Redo, then Undo again: each must give the state asked for.
    void ExpectUndoAndRedo(const std::string& before, Selected selBefore, const std::string& after, Selected selAfter)
    {
        // Four calls in all, ending in the after state, so a test can go on typing or selecting
        // from there. The second round shows that a redo leaves the task able to be undone again.
        for (int round = 0; round < 2; ++round) {
            Undo();
            EXPECT_EQ(Text(), before) << "undo " << round;
            EXPECT_EQ(Selection(), selBefore) << "undo " << round;
            Undo();
            EXPECT_EQ(Text(), after) << "redo " << round;
            EXPECT_EQ(Selection(), selAfter) << "redo " << round;
        }
    }
};

TEST_F(TextUndoTest, TypingOverASelectedWordIsOneTask)
{
    // Offsets 3 to 5 hold "ox". The three letters typed over it start at 3, so the caret ends at 3
    // + 3 = 6.
    SetText("an ox ran");
    Select(3, 5);
    Type("cow");
    EXPECT_EQ(Text(), "an cow ran");
    EXPECT_EQ(Selection(), Selected(6, 6));
    auto* task = dynamic_cast<CTextEditTask*>(app->GetLastTask());
    ASSERT_NE(task, nullptr);
    // The index tells the kinds of task apart: 1 is typing here, and the later tests find 2 for
    // cut, 3 for copy, 4 for paste, 5 for clear and 6 for bold.
    EXPECT_EQ(task->GetNameIndex(), 1);
    EXPECT_EQ(text->GetTypingTask(), task);
    EXPECT_TRUE(director->GetChanged());
    ExpectUndoAndRedo("an ox ran", { 3, 5 }, "an cow ran", { 6, 6 });

    // After redo the same task takes more typing.
    Type("s");
    // The same task object now covers "cows", so one undo still goes all the way back to the
    // selected "ox", not to "cow".
    EXPECT_EQ(app->GetLastTask(), task);
    ExpectUndoAndRedo("an ox ran", { 3, 5 }, "an cows ran", { 7, 7 });
}

TEST_F(TextUndoTest, UndoIsAlsoTheCommandKey)
{
    SetText("abc");
    Select(3, 3);
    Type("de");
    Press(kZKey, cmdKey);
    EXPECT_EQ(Text(), "abc");
    // The same key is both ways: the second press redoes what the first undid.
    Press(kZKey, cmdKey);
    EXPECT_EQ(Text(), "abcde");
}

TEST_F(TextUndoTest, BackspacesPastWhereTypingStartedAreUndoneToo)
{
    SetText("abc");
    Select(3, 3);
    Type("xy");
    // The text is "abcxy" here. Three backspaces take y, x and then c, which stood before the
    // start of the typing, so the task has to keep that c as well to give "abc" back.
    Press(kDeleteKey, 0, 3);
    EXPECT_EQ(Text(), "ab");
    EXPECT_EQ(app->GetLastTask(), text->GetTypingTask()) << "one task for the whole run";
    ExpectUndoAndRedo("abc", { 3, 3 }, "ab", { 2, 2 });
}

TEST_F(TextUndoTest, ForwardDeletesAfterTypedLettersAreUndoneToo)
{
    SetText("abcdef");
    Select(2, 2);
    Type("XY");
    // From "abXYcdef" with the caret at 4 the two presses take c and d. They are old text behind
    // the typed letters, and undo must put them back while it removes XY.
    Press(kForwardDeleteKey, 0, 2);
    EXPECT_EQ(Text(), "abXYef");
    ExpectUndoAndRedo("abcdef", { 2, 2 }, "abXYef", { 4, 4 });
}

TEST_F(TextUndoTest, ForwardDeleteOfASelectionAndAtTheEnd)
{
    SetText("abcd");
    Select(1, 3);
    // With a selection the key removes just the selected "bc", and no further character after it.
    Press(kForwardDeleteKey);
    EXPECT_EQ(Text(), "ad");
    ExpectUndoAndRedo("abcd", { 1, 3 }, "ad", { 1, 1 });

    // At the end of the text there is nothing after the caret: nothing goes.
    Select(2, 2);
    Press(kForwardDeleteKey);
    EXPECT_EQ(Text(), "ad");
    // The useless key press must not disturb the next task: undoing the "e" gives "ad" with the
    // caret at 2.
    Type("e");
    ExpectUndoAndRedo("ad", { 2, 2 }, "ade", { 3, 3 });
}

TEST_F(TextUndoTest, ASelectionChangeEndsTheTypingRun)
{
    SetText("abc");
    Select(0, 0);
    Type("x");
    // The caret moves from 1 to 2, so the y lands behind the a and begins a new task. Undo then
    // takes away the y alone and leaves the x.
    Press(kRightArrowKey);
    Type("y");
    EXPECT_EQ(Text(), "xaybc");
    ExpectUndoAndRedo("xabc", { 2, 2 }, "xaybc", { 3, 3 });
}

TEST_F(TextUndoTest, CutPutsTheTextOnTheClipboardAndUndoPutsTheOldClipboardBack)
{
    // A known earlier content is needed, because undoing a cut has to restore the clipboard along
    // with the text.
    PutClipboard("old");
    SetText("hello world");
    Select(6, 11);
    Command(CAbstractText::cmdCut);
    EXPECT_EQ(Text(), "hello ");
    EXPECT_EQ(Clipboard(), "world");
    EXPECT_EQ(app->GetLastTask()->GetNameIndex(), 2);
    Undo();
    EXPECT_EQ(Text(), "hello world");
    EXPECT_EQ(Selection(), Selected(6, 11));
    EXPECT_EQ(Clipboard(), "old");
    Undo();
    EXPECT_EQ(Text(), "hello ");
    EXPECT_EQ(Selection(), Selected(6, 6));
    EXPECT_EQ(Clipboard(), "world");
}

TEST_F(TextUndoTest, CopyChangesOnlyTheClipboardAndNotTheDocument)
{
    PutClipboard("old");
    SetText("hello world");
    Select(0, 5);
    Command(CAbstractText::cmdCopy);
    EXPECT_EQ(Clipboard(), "hello");
    // Copy still leaves a task to undo, but that task touches the clipboard alone, so the document
    // must not count as changed.
    EXPECT_FALSE(director->GetChanged());
    EXPECT_EQ(app->GetLastTask()->GetNameIndex(), 3);
    Undo();
    EXPECT_EQ(Clipboard(), "old");
    EXPECT_EQ(Text(), "hello world");
    Undo();
    EXPECT_EQ(Clipboard(), "hello");
    EXPECT_EQ(Text(), "hello world");
}

TEST_F(TextUndoTest, PasteAndClearUndoToTheTextAndSelection)
{
    PutClipboard("XYZ");
    SetText("abc");
    Select(1, 2);
    Command(CAbstractText::cmdPaste);
    // XYZ replaces the b at offset 1, so the caret ends at 1 + 3 = 4.
    EXPECT_EQ(Text(), "aXYZc");
    EXPECT_EQ(app->GetLastTask()->GetNameIndex(), 4);
    ExpectUndoAndRedo("abc", { 1, 2 }, "aXYZc", { 4, 4 });
    EXPECT_EQ(Clipboard(), "XYZ");

    // The redo left "aXYZc", so this selects "aX".
    Select(0, 2);
    Command(CAbstractText::cmdClear);
    EXPECT_EQ(Text(), "YZc");
    EXPECT_EQ(app->GetLastTask()->GetNameIndex(), 5);
    ExpectUndoAndRedo("aXYZc", { 0, 2 }, "YZc", { 0, 0 });
}

TEST_F(TextUndoTest, StyleCommandsSwapWithTheStyleBefore)
{
    // Reads the face alone, as an int so that it compares with combined bits such as bold |
    // italic.
    auto face = [this] {
        short mode = doFace;
        TextStyle style {};
        text->GetTextStyle(&mode, &style);
        return int(style.tsFace);
    };
    SetText("styled");
    Command(CAbstractText::cmdBold);
    EXPECT_EQ(face(), bold);
    EXPECT_EQ(app->GetLastTask()->GetNameIndex(), 6);
    Undo();
    EXPECT_EQ(face(), normal);
    Undo();
    EXPECT_EQ(face(), bold);

    // The command after cmdBold adds italic to the bold already there. Plain then clears both at
    // once, so its undo has to bring back the whole earlier face, not a single bit.
    Command(CAbstractText::cmdBold + 1);
    EXPECT_EQ(face(), bold | italic);
    Command(CAbstractText::cmdPlain);
    EXPECT_EQ(face(), normal);
    for (int round = 0; round < 2; ++round) {
        Undo();
        EXPECT_EQ(face(), bold | italic);
        Undo();
        EXPECT_EQ(face(), normal);
    }
}

TEST_F(TextUndoTest, FontSizeAndAlignmentChoicesUndo)
{
    auto style = [this] {
        short mode = doAll;
        TextStyle current {};
        text->GetTextStyle(&mode, &current);
        return current;
    };
    SetText("chosen");
    // These two are set directly and not by command, which gives the undo below a known font and
    // size to return to.
    text->SetFontNumber(kFontIDGeneva);
    text->SetFontSize(9);
    // A menu choice is passed as a negative number: the menu in the high word and the item, here
    // 2, in the low word.
    Command(-(CAbstractText::kFontMenu * 65536L + 2)); // Monaco
    EXPECT_EQ(style().tsFont, kFontIDMonaco);
    Undo();
    EXPECT_EQ(style().tsFont, kFontIDGeneva);
    Undo();
    EXPECT_EQ(style().tsFont, kFontIDMonaco);

    Command(-(CAbstractText::kSizeMenu * 65536L + 3)); // 18
    EXPECT_EQ(style().tsSize, 18);
    Undo();
    EXPECT_EQ(style().tsSize, 9);

    Command(CAbstractText::cmdCenter);
    EXPECT_EQ(text->GetAlignCmd(), CAbstractText::cmdCenter);
    // The alignment is held twice, as the pane's command and in the TextEdit record, and undo has
    // to change both together.
    EXPECT_EQ((**text->GetMacTE()).just, teCenter);
    for (int round = 0; round < 2; ++round) {
        Undo();
        EXPECT_EQ(text->GetAlignCmd(), CAbstractText::cmdFlushDefault);
        EXPECT_EQ((**text->GetMacTE()).just, teFlushDefault);
        Undo();
        EXPECT_EQ(text->GetAlignCmd(), CAbstractText::cmdCenter);
    }
}

TEST_F(TextUndoTest, DeletingThePaneDropsItsUndoTask)
{
    Type("gone");
    EXPECT_NE(app->GetLastTask(), nullptr);
    // A task left behind would act on a deleted pane at the next undo.
    delete text;
    text = nullptr;
    EXPECT_EQ(app->GetLastTask(), nullptr);
}

// ---- The length limit -----------------------------------------------------------------------------------------

class TextLimitTest : public TextUndoTest {
protected:
    // The failure raised, here or in the event loop.
    void ExpectRefused(const std::string& before, Selected selection)
    {
        EXPECT_EQ(Text(), before);
        EXPECT_EQ(Selection(), selection);
        // Exactly one beep since the last check. The count and the list are brought up to date at
        // the end, so each call judges a single refusal.
        EXPECT_EQ(toolbox::BeepCount(), beepsBefore + 1);
        ASSERT_FALSE(failures.empty());
        EXPECT_EQ(failures.back().error, paramErr);
        EXPECT_EQ(failures.back().message, CEditText::kTooLongMessage);
        beepsBefore = toolbox::BeepCount();
        failures.clear();
    }
    // Direct calls throw to the test, while typed keys fail inside the event loop. Putting the
    // caught failure in the same list lets ExpectRefused check both alike.
    void Refused(const std::function<void()>& action)
    {
        try {
            action();
            ADD_FAILURE() << "not refused";
        } catch (const CException& failure) {
            failures.push_back(failure);
        }
    }
    std::string full = std::string(CEditText::kMaxTextLength, 'a');
};

TEST_F(TextLimitTest, AFullTextCanBeSetButNotOneCharacterMore)
{
    SetText(full);
    EXPECT_EQ(text->GetLength(), CEditText::kMaxTextLength);
    std::string longer = full + "b";
    Refused([&] { SetText(longer); });
    ExpectRefused(full, { 32000, 32000 });
    // Inserting has to keep the limit as well as setting the whole text.
    Refused([&] { text->InsertTextPtr("b", 1, true); });
    ExpectRefused(full, { 32000, 32000 });
}

TEST_F(TextLimitTest, TypingIntoAFullTextIsRefusedButTypingOverOneCharacterWorks)
{
    SetText(full);
    Type("c");
    ExpectRefused(full, { 32000, 32000 });
    EXPECT_EQ(app->GetLastTask(), nullptr) << "the refused key left no task";
    // Where char is signed this code arrives as a negative number, and it must still be refused
    // like any other letter.
    EventRecord key = { keyDown, 0x8E, TickCount(), {}, 0 };
    Refused([&] { text->DoKeyDown(char(0x8E), 0, &key); }); // e acute, above 127
    ExpectRefused(full, { 32000, 32000 });

    // One character goes and one comes, so the length stays at 32000 and the key is accepted.
    Select(10, 11);
    Type("c");
    EXPECT_EQ(text->GetLength(), CEditText::kMaxTextLength);
    EXPECT_EQ(Text()[10], 'c');
    Undo();
    EXPECT_EQ(Text(), full);
}

TEST_F(TextLimitTest, APasteThatWouldPassTheLimitChangesNothing)
{
    std::string nearly(CEditText::kMaxTextLength - 5, 'a');
    SetText(nearly);
    Select(0, 0);
    Type("x");
    CTask* typing = app->GetLastTask();
    // Typing the x marked the document as changed. The mark is cleared so that the check below
    // sees the effect of the paste alone.
    director->SetChanged(false);
    PutClipboard("0123456789");
    Select(3, 6);
    // The text has 31995 + 1 = 31996 characters. Replacing 3 of them with 10 would give 32003,
    // over the limit of 32000.
    Refused([&] { Command(CAbstractText::cmdPaste); });
    ExpectRefused("x" + nearly, { 3, 6 });
    // The refused paste must not push out the typing task, which can still be undone.
    EXPECT_EQ(app->GetLastTask(), typing);
    EXPECT_FALSE(director->GetChanged());

    // Replacing enough of the selection makes room.
    Select(0, 6);
    // Now 6 characters go: 31996 - 6 + 10 = 32000, exactly the limit.
    Command(CAbstractText::cmdPaste);
    EXPECT_EQ(text->GetLength(), CEditText::kMaxTextLength);
}

} // namespace
} // namespace text_pane_test
