// Dialog windows and their directors driven by posted keys through the application's own event loop: the focus
// order of Tab, Return, Enter, Escape and Command-period, validation that keeps a dialog up, closing, the changed
// mark, and the menus given back however the modal loop ends.

#include "DialogTestSupport.h"

#include "controls/CButton.h"
#include "controls/CDialog.h"
#include "controls/CDialogDirector.h"
#include "foundation/AlertFunctions.h"
#include "toolbox/appleevents/AppleEvents.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/ui/Windows.h"
#include "views/CBartender.h"
#include "views/CPane.h"
#include "views/CPanorama.h"

#include <new>

namespace {

using namespace event_loop_test;
using dialog_test::DialogApp;

// Drives real modal dialogs with synthetic input and checks what they answer. Tests that run a
// dialog queue their keys first; nothing handles them until the modal loop starts and drains the
// queue in order, so the last input must end the loop, or DialogApp throws once its pass limit is
// exceeded. Panes and director append to one log owned by the fixture, so a single comparison
// proves both who received an event and in which order. A test deletes the director it allocates,
// while the fixture holds the application.
enum : UInt16 { kKeyTab = 48, kKeyReturn = 36, kKeyEnter = 76, kKeyEscape = 53, kKeyPeriod = 47, kKeyB = 11 };
enum : short { kFileMenu = 2, kEditMenu = 3 };

// A field stand-in: takes the focus, notes it, and may refuse to give it up; keys it is told about do things.
class FieldPane : public CPane {
public:
    // The pane is 120 wide and 20 high, 20 from the left of its enclosure and v from its top. The
    // enclosure also serves as supervisor, so keys the pane does not use travel up through it.
    FieldPane(CView* enclosure, const std::string& name, short v, Log* log)
        : CPane(enclosure, enclosure, 120, 20, 20, v)
        , name(name)
        , log(log)
    {
        SetCanBeGopher(true);
        SetWantsClicks(true);
    }
    Boolean BecomeGopher(Boolean become) override
    {
        // Refusing before the base class runs leaves the focus untouched, so gGopher still names
        // this pane.
        if (!become && refusesToLeave)
            return false;
        // Has to be read before the base call, which may change gGopher. A pane asked to take a
        // focus it already has adds no second "focus" entry.
        bool arriving = become && gGopher != this;
        Boolean agreed = CPane::BecomeGopher(become);
        if (arriving && agreed)
            log->push_back("focus " + name);
        return agreed;
    }
    void DoKeyDown(char c, UInt8 keyCode, EventRecord* event) override
    {
        // The 'b' key is the hook through which a test acts from inside the running loop. The
        // order matters: onB runs while the window is still open, and the menu state is noted
        // before either throw, so it is recorded even when the handler is left by an exception.
        if (c == 'b') {
            if (onB)
                onB();
            menusDuringLoop = IsMenuItemEnabled(GetMenuHandle(kFileMenu), 0);
            if (throwBadAlloc)
                throw std::bad_alloc();
            // Zero means no failure, so only nonzero error codes can be simulated.
            if (failWith)
                Failure(failWith, 0);
            if (closeWindow)
                GetWindow()->Close();
            // The window's supervisor is the director, whose GetChanged the test reads after the
            // loop.
            if (marksChanged)
                GetWindow()->GetSupervisor()->SetChanged(true);
            return;
        }
        // Tab, Return, Escape and the rest go up the chain of command, where the dialog can act on
        // them.
        CPane::DoKeyDown(c, keyCode, event);
    }

    std::string name;
    Log* log;
    bool refusesToLeave = false;
    bool throwBadAlloc = false;
    long failWith = 0;
    bool closeWindow = false;
    bool marksChanged = false;
    std::function<void()> onB;
    // Starts true, so finding it false afterwards proves both that the 'b' handler ran and that
    // the File menu was disabled at that moment.
    bool menusDuringLoop = true;
};

class TestDialogDirector : public CDialogDirector {
public:
    TestDialogDirector(CDirectorOwner* owner, Log* log, bool withButtons = true)
        : CDialogDirector(owner)
        , log(log)
    {
        const Rect bounds = { 100, 100, 300, 400 };
        dialog = new CDialog(&bounds, false, movableDBoxProc, true, this);
        itsWindow = dialog;
        first = new FieldPane(dialog, "first", 10, log);
        second = new FieldPane(dialog, "second", 40, log);
        // Hidden and placed between second and third, so a Tab going straight from "second" to
        // "third" proves that panes not shown are skipped.
        hidden = new FieldPane(dialog, "hidden", 70, log);
        hidden->Hide();
        third = new FieldPane(dialog, "third", 100, log);
        if (withButtons) {
            // The octal escape is the Pascal length byte, 2 for "OK" and 6 for "Cancel", and must
            // match the text.
            okButton = new CButton(60, 20, 220, 160, reinterpret_cast<ConstStr255Param>("\002OK"), true,
                kControlPushButtonProc, dialog, this);
            okButton->SetClickCmd(kOKCommand);
            cancelButton = new CButton(60, 20, 140, 160, reinterpret_cast<ConstStr255Param>("\006Cancel"), true,
                kControlPushButtonProc, dialog, this);
            cancelButton->SetClickCmd(kCancelCommand);
        }
    }
    void DoCommand(long command) override
    {
        // Logged before the base class acts, so a command that fails to end the dialog still
        // leaves its entry.
        log->push_back("command " + std::to_string(command));
        CDialogDirector::DoCommand(command);
    }
    // Reached only by keys that neither the focused field nor the dialog used, so a "passed on"
    // entry means no button took the key.
    void DoKeyDown(char c, UInt8 keyCode, EventRecord* event) override
    {
        log->push_back(std::string("passed on ") + (c == '\r' ? "return" : c == 27 ? "escape" : std::string(1, c)));
        CDialogDirector::DoKeyDown(c, keyCode, event);
    }

    Log* log;
    CDialog* dialog = nullptr;
    FieldPane* first = nullptr;
    FieldPane* second = nullptr;
    FieldPane* hidden = nullptr;
    FieldPane* third = nullptr;
    CButton* okButton = nullptr;
    CButton* cancelButton = nullptr;
};

class DialogTest : public EventLoopTest {
protected:
    void SetUp() override
    {
        EventLoopTest::SetUp();
        app = std::make_unique<DialogApp>();
        StartUp();
        gBartender->UpdateAllMenus();
        // Establishes the starting state: the later checks that the menus came back mean something
        // only if the File menu was enabled before the dialog ran.
        ASSERT_TRUE(FileMenuEnabled());
    }
    void TearDown() override
    {
        toolbox::AnswerNextAlert(0);
        EventLoopTest::TearDown();
    }

    // Item 0 stands for the menu as a whole rather than one of its items.
    static bool FileMenuEnabled() { return IsMenuItemEnabled(GetMenuHandle(kFileMenu), 0); }
    static void Key(UInt16 keyCode, UInt16 modifiers = 0) { toolbox::PostKey(keyCode, modifiers); }
};

TEST_F(DialogTest, TabWalksTheShownFieldsInOrderAndWrapsAround)
{
    auto* director = new TestDialogDirector(app.get(), &log);
    Key(kKeyTab);
    Key(kKeyTab);
    Key(kKeyTab);
    Key(kKeyTab, shiftKey);
    Key(kKeyTab, shiftKey);
    Key(kKeyEscape);
    EXPECT_EQ(director->DoModalDialog(kOKCommand), kCancelCommand);
    // The first entry comes from the loop's start, before any Tab. Three Tabs then give second,
    // third and, wrapping, first; two Shift-Tabs wrap back to third and then second. Escape
    // presses Cancel, command 101.
    EXPECT_EQ(log,
        (Log { "focus first", "focus second", "focus third", "focus first", "focus third", "focus second",
            "command 101" }));
    delete director;
}

TEST_F(DialogTest, AFieldThatRefusesToLeaveStopsTabAndKeepsTheDialogUp)
{
    auto* director = new TestDialogDirector(app.get(), &log);
    director->first->refusesToLeave = true;
    Key(kKeyTab);
    Key(kKeyReturn);
    Key(kKeyEscape);
    EXPECT_EQ(director->DoModalDialog(kOKCommand), kCancelCommand);
    // Return pressed OK, which could not end the dialog while the field would not give up the focus.
    EXPECT_EQ(log, (Log { "focus first", "command 100", "command 101" }));
    // Cancel ended the dialog without the field's consent, so the focus never moved.
    EXPECT_EQ(gGopher, director->first);
    delete director;
}

TEST_F(DialogTest, ReturnEnterEscapeAndCommandPeriodPressTheirButtons)
{
    struct Case {
        const char* name;
        UInt16 key, modifiers;
        long dismissed;
        // OK leaves the window showing after the loop, whereas Cancel hides it.
        bool visibleAfter;
    };
    const Case cases[] = {
        { "return", kKeyReturn, 0, kOKCommand, true },
        { "enter", kKeyEnter, 0, kOKCommand, true },
        { "escape", kKeyEscape, 0, kCancelCommand, false },
        { "command-period", kKeyPeriod, cmdKey, kCancelCommand, false },
    };
    for (const Case& c : cases) {
        auto* director = new TestDialogDirector(app.get(), &log);
        Key(c.key, c.modifiers);
        EXPECT_EQ(director->DoModalDialog(kOKCommand), c.dismissed) << c.name;
        EXPECT_EQ(director->GetDismissCommand(), c.dismissed) << c.name;
        EXPECT_EQ(director->dialog->IsVisible(), c.visibleAfter) << c.name;
        EXPECT_TRUE(FileMenuEnabled()) << c.name;
        delete director;
    }
}

TEST_F(DialogTest, WithoutTheirButtonsReturnAndEscapeArePassedOn)
{
    auto* director = new TestDialogDirector(app.get(), &log, false);
    Key(kKeyReturn);
    Key(kKeyEscape);
    Key(kKeyB);
    // With no Cancel button Escape cannot end the loop, so 'b' closes the window instead. Setting
    // this after posting the key is fine, since the key is handled only inside DoModalDialog.
    director->first->closeWindow = true;
    EXPECT_EQ(director->DoModalDialog(kOKCommand), 4);
    EXPECT_EQ(log, (Log { "focus first", "passed on return", "passed on escape" }));
    delete director;
}

TEST_F(DialogTest, SetDefaultCmdZeroKeepsTheDefaultButton)
{
    auto* director = new TestDialogDirector(app.get(), &log);
    director->dialog->SetDefaultCmd(kCancelCommand);
    EXPECT_EQ(director->dialog->GetDefaultButton(), director->cancelButton);
    EXPECT_TRUE(director->cancelButton->IsDefault());
    director->dialog->SetDefaultCmd(0);
    EXPECT_EQ(director->dialog->GetDefaultButton(), director->cancelButton);
    // Only one button is the default at a time: choosing OK takes the mark from Cancel.
    director->dialog->SetDefaultCmd(kOKCommand);
    EXPECT_FALSE(director->cancelButton->IsDefault());
    EXPECT_TRUE(director->okButton->IsDefault());
    EXPECT_EQ(director->dialog->FindButton(12345), nullptr);
    delete director;
}

TEST_F(DialogTest, TheDefaultRingMovesWithItsButton)
{
    // Built without its own buttons, so the only default ring in the window is the one under test.
    auto* director = new TestDialogDirector(app.get(), &log, false);
    // In a pane, as a dialog's items are: the ring shows within the pane's aperture.
    auto* panel = new CPane(director->dialog, director, 300, 200, 0, 0);
    auto* button = new CButton(
        60, 20, 200, 100, reinterpret_cast<ConstStr255Param>("\002OK"), true, kControlPushButtonProc, panel, director);
    button->SetDefault(true);
    director->dialog->Show();
    director->dialog->Update();
    // The middle of the ring's top edge, 3 pixels above the button, on the screen.
    auto ringTop = [director, button] {
        LongRect frame;
        button->GetFrame(&frame);
        Rect inWindow;
        button->FrameToWindR(&frame, &inWindow);
        Rect content;
        GetWindowBounds(director->dialog->GetMacWindow(), kWindowContentRgn, &content);
        return Point { short(content.top + inWindow.top - 3),
            short(content.left + (inWindow.left + inWindow.right) / 2) };
    };
    const Point before = ringTop();
    ASSERT_EQ(toolbox::ScreenPixel(before.h, before.v), 0x000000u);
    button->Offset(0, 30, true);
    director->dialog->Update();
    const Point after = ringTop();
    EXPECT_EQ(toolbox::ScreenPixel(after.h, after.v), 0x000000u) << "the ring where the button is";
    EXPECT_NE(toolbox::ScreenPixel(before.h, before.v), 0x000000u) << "no ring left where it was";
    delete director;
}

TEST_F(DialogTest, CancelRestoresTheChangedMarkAndOKKeepsItOnlyWhenChangeable)
{
    struct Case {
        UInt16 key;
        Boolean changeable;
        Boolean changedAfter;
    };
    const Case cases[] = {
        { kKeyReturn, true, true },
        { kKeyReturn, false, false },
        { kKeyEscape, true, false },
    };
    for (const Case& c : cases) {
        auto* director = new TestDialogDirector(app.get(), &log);
        // Sets a known unchanged state, which 'b' then turns to changed inside the loop. Only OK
        // with changeable true lets that stand; the other two cases must come back to false.
        director->SetChanged(false);
        director->first->marksChanged = true;
        Key(kKeyB);
        Key(c.key);
        director->DoChangeableModalDialog(kOKCommand, c.changeable);
        EXPECT_EQ(director->GetChanged(), c.changedAfter) << c.key << " " << int(c.changeable);
        delete director;
    }
}

TEST_F(DialogTest, EndDialogWithoutAWindowAnswersTrueAndStoresNothing)
{
    // A plain director is used because TestDialogDirector sets itsWindow in its constructor.
    CDialogDirector director(app.get());
    EXPECT_TRUE(director.EndDialog(kOKCommand, true));
    EXPECT_EQ(director.GetDismissCommand(), 0);
}

// However the loop ends, a thrown exception included, the menus come back; a framework failure inside one event is
// reported and the dialog stays up.
TEST_F(DialogTest, EveryExitOfTheModalLoopGivesTheMenusBack)
{
    auto* director = new TestDialogDirector(app.get(), &log);
    director->first->failWith = -43;
    // Must be set before the loop starts, as the failure's alert comes up within it. Escape,
    // queued behind 'b', then shows that the loop went on after the report.
    toolbox::AnswerNextAlert(1);
    Key(kKeyB);
    Key(kKeyEscape);
    EXPECT_EQ(director->DoModalDialog(kOKCommand), kCancelCommand);
    EXPECT_FALSE(director->first->menusDuringLoop);
    // The application's loop is not running: the alert of start-up and quitting.
    EXPECT_EQ(toolbox::LastAlert().alertID, kStartupErrorAlertID);
    EXPECT_TRUE(FileMenuEnabled());
    delete director;

    director = new TestDialogDirector(app.get(), &log);
    director->first->throwBadAlloc = true;
    Key(kKeyB);
    // An exception that is not a framework failure passes out through DoModalDialog, so no key is
    // queued to end the loop.
    EXPECT_THROW(director->DoModalDialog(kOKCommand), std::bad_alloc);
    EXPECT_FALSE(director->first->menusDuringLoop);
    EXPECT_TRUE(FileMenuEnabled());
    delete director;
}

// A field that takes the focus in a panorama with both scroll bars is scrolled into view, 2 pixels to spare.
TEST_F(DialogTest, AFieldTakingTheFocusIsScrolledIntoView)
{
    auto* director = new TestDialogDirector(app.get(), &log, false);
    // Takes the dialog's own fields out of the focus order, leaving only the two in the panorama
    // for Tab to visit.
    for (FieldPane* field : { director->first, director->second, director->third })
        field->SetCanBeGopher(false);
    director->dialog->MakePanorama(true, true, false);
    CPanorama* panorama = director->dialog->GetPanorama();
    ASSERT_NE(panorama, nullptr);
    LongRect bounds = { 0, 0, 1000, 300 };
    panorama->SetBounds(&bounds);
    new FieldPane(panorama, "near", 10, &log);
    auto* far = new FieldPane(panorama, "far", 600, &log);
    LongPt seen {};
    // The position is read inside the loop, before closeWindow takes effect in the same key
    // handler.
    far->onB = [&] { panorama->GetPosition(&seen); };
    far->closeWindow = true;
    Key(kKeyTab);
    Key(kKeyB);
    EXPECT_EQ(director->DoModalDialog(kOKCommand), 4);
    short hSpan = 0, vSpan = 0;
    panorama->GetFrameSpan(&hSpan, &vSpan);
    // The field's bottom is 600 + 20, and 2 more pixels must show below it. With a visible height
    // of 200, for example, the panorama scrolls to 622 - 200 = 422.
    EXPECT_EQ(seen.v, 600 + 20 + 2 - vSpan);
    EXPECT_EQ(seen.h, 0);
    EXPECT_EQ(log, (Log { "focus near", "focus far" }));
    delete director;
}

} // namespace

// A quit asked while the dialog is up (a signal to end the program) cannot close the dialog's window under its
// loop: the dialog ends as its Cancel button would, and the quit is asked again for the event loop.
TEST_F(DialogTest, AQuitAskedDuringTheDialogEndsItAsCancelAndIsAskedAgainAfterwards)
{
    auto* director = new TestDialogDirector(app.get(), &log);
    // Posted from within a key handler, so the quit arrives while the modal loop runs. No Escape
    // is queued, so the quit alone must end the dialog.
    director->first->onB = [] { toolbox::PostQuitAppleEventToSelf(); };
    Key(kKeyB);
    EXPECT_EQ(director->DoModalDialog(kOKCommand), kCancelCommand);
    EXPECT_EQ(log, (Log { "focus first", "command 101" }));
    EXPECT_EQ(toolbox::PendingAppleEventCount(), 1u) << "the quit is asked again";
    EXPECT_FALSE(app->QuitAskedInModalLoop());
    delete director;
}
