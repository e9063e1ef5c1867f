// Dialog Manager dialogs run by the framework's own modal step and alerts, driven by posted events through the
// application's loop: alert stages and their beeps, default and cancel buttons, placement, typed fields, the
// Edit keys, clicks outside the dialog, and the menus, the dialog count and the dialog itself given back however an
// alert ends.

#include "../../views/tests/EventLoopFixture.h"

#include "toolbox/quickdraw/Screen.h"
#include "toolbox/ui/Scrap.h"
#include "views/CBartender.h"
#include "views/CZoomChore.h"
#include "views/DialogUtils.h"
#include "views/QXModalDialog.h"

#include <new>

namespace {

using namespace event_loop_test;

enum : UInt16 { kKeyReturn = 36, kKeyEscape = 53, kKeyV = 9, kKeyA = 0, kKeyHome = 115, kKeyEnd = 119 };
enum : short { kFileMenu = 2 };

// Stages from the fourth down to the first: shown and silent; shown with one beep; shown with Cancel the
// default and two beeps; not shown, three beeps.
const char* const kAlertResources = R"(
resource 'ALRT' (400) { {0, 0, 100, 200}, 400,
    { OK, invisible, sound3, Cancel, visible, sound2, OK, visible, sound1, OK, visible, silent } };
resource 'DITL' (400) { {
    {70, 120, 90, 190}, button { enabled, "OK" };
    {70, 40, 90, 110}, button { enabled, "Cancel" };
    {10, 10, 50, 190}, staticText { disabled, "^0" };
    {60, 10, 61, 190}, userItem { disabled };
} };
resource 'ALRT' (401) { {0, 0, 100, 200}, 401,
    { Cancel, visible, silent, Cancel, visible, silent, Cancel, visible, silent, Cancel, visible, silent } };
resource 'DITL' (401) { {
    {70, 120, 90, 190}, button { enabled, "OK" };
    {10, 10, 50, 190}, staticText { disabled, "Item 2 is no button" };
} };
resource 'ALRT' (402) { {0, 0, 100, 200}, 499,
    { OK, visible, silent, OK, visible, silent, OK, visible, silent, OK, visible, silent } };
resource 'DLOG' (410) { {100, 100, 200, 300}, movableDBoxProc, visible, noGoAway, 0, 410, "Typed" };
resource 'DITL' (410) { {
    {70, 120, 90, 190}, button { enabled, "OK" };
    {70, 40, 90, 110}, button { enabled, "Cancel" };
    {10, 10, 26, 190}, editText { enabled, "" };
} };
)";

class ModalDialogTest : public EventLoopTest {
protected:
    static void SetUpTestSuite()
    {
        EventLoopTest::SetUpTestSuite();
        std::string folder = quorvex_test::TestHome().MakeFolder("modal-dialogs");
        alertResources = OpenCompiledResources(
            folder, "alerts", kAlertResources + ReadFile(quorvex_test::TestDataPath("../../resources/Dialogs.r")));
    }
    static void TearDownTestSuite()
    {
        if (alertResources != kResFileNotOpened)
            CloseResFile(alertResources);
        EventLoopTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        EventLoopTest::SetUp();
        ASSERT_NE(alertResources, kResFileNotOpened);
        UseResFile(alertResources);
        StartUp();
        gBartender->UpdateAllMenus();
        ASSERT_TRUE(FileMenuEnabled());
        toolbox::ForgetLastAlert();
        // Another alert first, so that the stages of the alerts under test start at the first.
        toolbox::PostKey(kKeyReturn);
        QXAlert(401);
    }

    static bool FileMenuEnabled() { return IsMenuItemEnabled(GetMenuHandle(kFileMenu), 0); }

    // One modal step after another until OK (item 1), or a hundred steps; the last item hit.
    static DialogItemIndex StepUntilOK()
    {
        DialogItemIndex item = 0;
        for (int steps = 0; item != 1 && steps < 100; ++steps) {
            item = 0;
            QXModalDialog(gDialogFilter, &item);
        }
        return item;
    }
    static std::string FieldText(DialogRef dialog, DialogItemIndex field)
    {
        unsigned char text[256];
        BetterGetIText(dialog, field, text);
        return std::string(reinterpret_cast<char*>(text + 1), text[0]);
    }

    static inline ResFileRefNum alertResources = kResFileNotOpened;
};

TEST_F(ModalDialogTest, TheStagesOfOneAlertAdvanceAndBeepAndAnotherAlertStartsAgain)
{
    struct Step {
        SInt16 alertID;
        DialogItemIndex answered; // to Return
        UInt32 beeps;
    };
    const Step steps[] = {
        { 400, 1, 0 }, // first stage
        { 400, 1, 1 }, { 400, 2, 2 }, // Cancel is the default
        { 400, 0, 3 }, // not shown
        { 400, 0, 3 }, // the fourth stage stays
        { 401, 1, 0 }, { 400, 1, 0 }, // first stage again
    };
    for (const Step& step : steps) {
        toolbox::ResetEvents();
        toolbox::PostKey(kKeyReturn);
        UInt32 before = toolbox::BeepCount();
        EXPECT_EQ(QXAlert(step.alertID), step.answered);
        EXPECT_EQ(toolbox::BeepCount() - before, step.beeps);
        EXPECT_EQ(GetDialogFromWindow(FrontWindow()), nullptr);
    }
}

TEST_F(ModalDialogTest, WithCancelTheDefaultButItemTwoNoButtonItemOneStaysTheDefaultWithoutCancel)
{
    toolbox::PostKey(kKeyEscape);
    toolbox::PostKey(kKeyReturn);
    EXPECT_EQ(QXAlert(401), 1);
}

TEST_F(ModalDialogTest, AMissingAlertOrItemListShowsNothing)
{
    EXPECT_EQ(QXAlert(999), 0);
    EXPECT_EQ(QXAlert(402), 0);
    EXPECT_EQ(app->CountDialogsUp(), 0);
}

Rect gShownBounds;

Boolean NoteBounds(DialogRef dialog, EventRecord*, DialogItemIndex*)
{
    GetWindowBounds(GetDialogWindow(dialog), kWindowContentRgn, &gShownBounds);
    return false;
}

TEST_F(ModalDialogTest, TheAlertIsPlacedByCalcAlertRect)
{
    Rect expected = { 0, 0, 100, 200 };
    CalcAlertRect(&expected, kAlertPositionStandard);
    Rect screen = toolbox::ScreenBounds();
    EXPECT_EQ(expected.left, (screen.right - 200) / 2);
    EXPECT_EQ(expected.top, GetMBarHeight() + (screen.bottom - GetMBarHeight() - 100) / 4);
    Rect centred = { 50, 60, 150, 260 };
    CalcAlertRect(&centred, kAlertPositionCentred);
    EXPECT_EQ(centred.top, GetMBarHeight() + (screen.bottom - GetMBarHeight() - 100) / 2);
    EXPECT_EQ(centred.right - centred.left, 200);

    gShownBounds = Rect {};
    toolbox::PostKey(kKeyReturn);
    EXPECT_EQ(QXAlert(400, NoteBounds), 1);
    EXPECT_EQ(gShownBounds.top, expected.top);
    EXPECT_EQ(gShownBounds.left, expected.left);
    EXPECT_EQ(gShownBounds.bottom, expected.bottom);
    EXPECT_EQ(gShownBounds.right, expected.right);
}

bool gMenusDuringAlert = true;
long gDialogsDuringAlert = 0;

Boolean ThrowOnFirstKey(DialogRef, EventRecord* event, DialogItemIndex*)
{
    gMenusDuringAlert = IsMenuItemEnabled(GetMenuHandle(kFileMenu), 0);
    gDialogsDuringAlert = gApplication->CountDialogsUp();
    if (event->what == keyDown)
        throw std::bad_alloc();
    return false;
}

// The menus and the dialog count come back, the dialog goes and the port and resource file are put back when
// the alert ends by a button, and when a filter throws.
TEST_F(ModalDialogTest, EveryExitOfAnAlertGivesTheMenusBackAndDisposesOfTheDialog)
{
    GrafPtr port = nullptr;
    GetPort(&port);
    SInt16 resFile = CurResFile();

    toolbox::PostKey(kKeyReturn);
    gMenusDuringAlert = true;
    EXPECT_EQ(QXAlert(400,
                  [](DialogRef d, EventRecord* e, DialogItemIndex* i) -> Boolean {
                      gMenusDuringAlert = IsMenuItemEnabled(GetMenuHandle(kFileMenu), 0);
                      return NoteBounds(d, e, i);
                  }),
        1);
    EXPECT_FALSE(gMenusDuringAlert);
    EXPECT_TRUE(FileMenuEnabled());

    toolbox::PostKey(kKeyReturn);
    gMenusDuringAlert = true;
    EXPECT_THROW(QXAlert(400, ThrowOnFirstKey), std::bad_alloc);
    EXPECT_FALSE(gMenusDuringAlert);
    EXPECT_EQ(gDialogsDuringAlert, 1);
    EXPECT_TRUE(FileMenuEnabled());
    EXPECT_EQ(app->CountDialogsUp(), 0);
    EXPECT_EQ(GetDialogFromWindow(FrontWindow()), nullptr);
    GrafPtr portAfter = nullptr;
    GetPort(&portAfter);
    EXPECT_EQ(portAfter, port);
    EXPECT_EQ(CurResFile(), resFile);
}

Boolean NoteDialogsUp(DialogRef, EventRecord*, DialogItemIndex*)
{
    gDialogsDuringAlert = gApplication->CountDialogsUp();
    return false;
}

// The framework's alerts under the toolbox names run through QXAlert; StdAlert shows its message as ^0.
TEST_F(ModalDialogTest, StopAlertAndStdAlertRunThroughQXAlert)
{
    toolbox::PostKey(kKeyReturn);
    gDialogsDuringAlert = 0;
    EXPECT_EQ(StopAlert(400, NoteDialogsUp), 1);
    EXPECT_EQ(gDialogsDuringAlert, 1);

    toolbox::PostKey(kKeyReturn);
    EXPECT_EQ(StdAlert(CBetterString("Nothing to save.")), 1);
    EXPECT_EQ(AlertText(toolbox::LastAlert()), "132|OK|Nothing to save.");
}

// One modal step at a time on a Dialog Manager dialog: a digits field refuses a letter and a plain V with a beep,
// Command-V pastes the scrap's text, a click outside the dialog beeps, Return gives the default item.
TEST_F(ModalDialogTest, TypedFieldsTakeOnlyTheirCharactersAndCommandVPastes)
{
    DialogRef dialog = GetNewDialog(410, nullptr, WindowRef(-1));
    ASSERT_NE(dialog, nullptr);
    SetDialogDefaultItem(dialog, 1);
    NewFieldInfo();
    SetEditFieldType(dialog, 3, kFieldDigits);
    SelectDialogItemText(dialog, 3, 0, 0);
    ScrapRef scrap = nullptr;
    ClearCurrentScrap();
    GetCurrentScrap(&scrap);
    PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, 2, "77");

    ASSERT_TRUE(toolbox::PostText("1a2"));
    toolbox::PostKey(kKeyV, cmdKey);
    toolbox::PostKey(kKeyV);
    toolbox::PostClick(Point { 700, 20 });
    toolbox::PostKey(kKeyReturn);
    UInt32 before = toolbox::BeepCount();
    // Each key typed into the enabled field answers the field's item; the loop goes on until OK.
    EXPECT_EQ(StepUntilOK(), 1);
    EXPECT_EQ(FieldText(dialog, 3), "1277");
    EXPECT_EQ(toolbox::BeepCount() - before, 3u);
    DisposeFieldInfo();
    DisposeDialog(dialog);
}

// Command-A selects the whole of the focused field, so that typing replaces it; Home and End take the caret to
// its ends and type nothing.
TEST_F(ModalDialogTest, CommandASelectsTheFieldAndHomeAndEndMoveTheCaret)
{
    DialogRef dialog = GetNewDialog(410, nullptr, WindowRef(-1));
    ASSERT_NE(dialog, nullptr);
    SetDialogDefaultItem(dialog, 1);
    SelectDialogItemText(dialog, 3, 0, 0);

    ASSERT_TRUE(toolbox::PostText("0.0"));
    toolbox::PostKey(kKeyA, cmdKey);
    ASSERT_TRUE(toolbox::PostText("2000"));
    toolbox::PostKey(kKeyHome);
    ASSERT_TRUE(toolbox::PostText("-"));
    toolbox::PostKey(kKeyEnd);
    ASSERT_TRUE(toolbox::PostText(".5"));
    toolbox::PostKey(kKeyReturn);
    EXPECT_EQ(StepUntilOK(), 1);
    EXPECT_EQ(FieldText(dialog, 3), "-2000.5");
    DisposeDialog(dialog);
}

// A zoom chore animates on the first idle pass after it is assigned and is then gone: off the idle chores and
// deleted, so that the next pass neither runs nor touches it.
TEST_F(ModalDialogTest, AZoomChoreRunsOnceAndRemovesItself)
{
    static int deleted = 0;
    struct CountedZoom : CZoomChore {
        using CZoomChore::CZoomChore;
        ~CountedZoom() override { ++deleted; }
    };
    const Rect from { 10, 10, 20, 20 }, to { 100, 100, 300, 400 };
    app->AssignIdleChore(new CountedZoom(&from, &to, 16, 0));
    app->Idle(nullptr);
    EXPECT_EQ(deleted, 1);
    app->Idle(nullptr);
    EXPECT_EQ(deleted, 1);
}

} // namespace
