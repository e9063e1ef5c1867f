// The message-sized question: its answers, its button titles, and the dialog growing for a long message.

#include "../../controls/tests/DialogItemTestSupport.h"
#include "../../views/tests/EventLoopFixture.h"

#include "controls/CButton.h"
#include "controls/CQuorvexDLOGDirector.h"
#include "controls/MAlert.h"
#include "controls/MUtils.h"
#include "views/CEmbossedLine.h"
#include "views/CPrefsWindowSaver.h"
#include "views/CWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace event_loop_test;
using namespace dialog_item_test;

// These numbers are the item IDs that FindViewByID is asked for, so they have to agree with the
// items of the alert's dialog resource.
enum : short { kMessageItem = 1, kOKItem = 2, kCancelItem = 3, kSeparatorItem = 4 };

class MAlertTest : public EventLoopTest {
protected:
    void SetUp() override
    {
        EventLoopTest::SetUp();
        StartUp();
        // The global points at a member of this fixture, which is a new object for each test.
        gWindowSaver = &saver;
    }
    void TearDown() override
    {
        // The pointer is cleared while the saver still exists; left set, it would dangle once the
        // fixture is destroyed.
        gWindowSaver = nullptr;
        toolbox::DisposeAllWindows();
        EventLoopTest::TearDown();
    }

    CPrefsWindowSaver saver;
};

TEST_F(MAlertTest, ReturnAnswersOKAndEscapeCancels)
{
    struct Case {
        UInt16 key;
        const char* cancelTitle;
        bool cancelled;
    };
    // The last case has an empty cancel title and shows that Return still gives the OK answer
    // then.
    const Case cases[] = { { kVKReturn, "Cancel", false }, { kVKEscape, "Cancel", true }, { kVKReturn, "", false } };
    for (const Case& c : cases) {
        // The key has to be waiting before the alert is made: the constructor runs the question to
        // its end, and the answer is read straight after it.
        toolbox::PostKey(c.key);
        MAlert alert(CBetterString("Replace the file?"), CBetterString("Replace"), CBetterString(c.cancelTitle));
        EXPECT_EQ(alert.mCancelled, c.cancelled) << c.key << " " << c.cancelTitle;
    }
}

TEST_F(MAlertTest, AShortMessageKeepsTheResourceSizeAndALongOneGrowsTheDialogDownwards)
{
    struct Case {
        std::string message;
        bool grows;
    };
    // A carriage return starts a new line. One and two lines fit the message item as it stands,
    // while five do not.
    const Case cases[] = {
        { "Replace it?", false },
        { "Replace?\rline two", false },
        { "Replace?\rline two\rline three\rline four\rline five", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.substr(0, 20));
        // The director is made directly from the dialog's ID and no question is run, so the panes
        // can be measured before and after the resize.
        CQuorvexDLOGDirector director(kMAlertDialogID, app.get(), nullptr, nullptr);
        auto* message = dynamic_cast<CPane*>(director.FindViewByID(kMessageItem));
        auto* ok = dynamic_cast<CButton*>(director.FindViewByID(kOKItem));
        auto* cancel = dynamic_cast<CButton*>(director.FindViewByID(kCancelItem));
        auto* line = dynamic_cast<CEmbossedLine*>(director.FindViewByID(kSeparatorItem));
        // Each cast gives null for an item that is missing or of another class; stopping here
        // keeps the lines below from using a null pane.
        ASSERT_TRUE(message && ok && cancel && line);
        CWindow* window = message->GetWindow();
        LongRect before;
        window->GetFrame(&before);
        Rect messageBefore = InWindow(message);
        Rect okBefore = InWindow(ok);
        Rect cancelBefore = InWindow(cancel);
        Rect lineBefore = InWindow(line);

        // The text goes in first, because ResizeToMessage is handed just the director and has to
        // find the message there.
        director.SetTextItemText(kMessageItem, CBetterString(c.message.c_str()));
        MAlert::ResizeToMessage(&director);

        LongRect after;
        window->GetFrame(&after);
        // Heights are compared, not bottom edges, so a window that was also moved on the screen
        // would not upset the result.
        long delta = (after.bottom - after.top) - (before.bottom - before.top);
        EXPECT_EQ(after.right - after.left, before.right - before.left);
        if (!c.grows) {
            EXPECT_EQ(delta, 0);
            continue;
        }
        // Five lines where the item holds two: three lines more.
        message->Prepare(true);
        // The height is measured in the current port's font, which is why the message pane is
        // prepared just before.
        short lineHeight = MUtils::GetThemeTextHeight(CBetterString("x"), kThemeCurrentPortFont, kThemeStateActive,
            false, 0);
        // The growth is the height of five lines less the height the item had. With lines of 16
        // pixels and an item of 32, that would be 80 - 32 = 48.
        EXPECT_EQ(delta, 5 * lineHeight - (messageBefore.bottom - messageBefore.top));
        Rect messageAfter = InWindow(message);
        EXPECT_EQ(messageAfter.top, messageBefore.top);
        // The message keeps its top and takes up the whole growth at its bottom edge; the panes
        // below it then move down by the same amount.
        EXPECT_EQ(messageAfter.bottom, messageBefore.bottom + delta);
        // The first element spells out the pair's type, which lets the buttons and the line stand
        // in one list as plain panes.
        for (auto [pane, was] : { std::pair<CPane*, Rect> { ok, okBefore }, { cancel, cancelBefore }, { line, lineBefore } }) {
            Rect now = InWindow(pane);
            EXPECT_EQ(now.top, was.top + delta);
            EXPECT_EQ(now.left, was.left);
        }
    }
}

} // namespace
