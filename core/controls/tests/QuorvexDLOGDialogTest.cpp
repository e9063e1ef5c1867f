// The framework's dialogs: radio groups and states from button titles, controls from 'CNTL' templates, group
// frames and engraved lines, 'ictb' text styles, items reached by number, the window placed and remembered, a
// plug-in's resources current while building, and a class registry asked first.

#include "../../views/tests/EventLoopFixture.h"
#include "DialogItemTestSupport.h"

#include "controls/CButton.h"
#include "controls/CCheckBox.h"
#include "controls/CQuorvexDLOGDialog.h"
#include "controls/CQuorvexDLOGDirector.h"
#include "controls/CRadioControl.h"
#include "foundation/CBetterString.h"
#include "foundation/CClassRegistry.h"
#include "foundation/CException.h"
#include "foundation/Preferences.h"
#include "plugin-host/CPlugIn.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "views/C3DPaneBorder.h"
#include "views/CEditText.h"
#include "views/CEmbossedLine.h"
#include "views/CPrefsWindowSaver.h"
#include "views/CViewEnvironment.h"
#include "views/QXModalDialog.h"

#include <memory>
#include <string>

// A pane made by class name that can take the focus.
class CQuorvexProbePane : public CPane {
public:
    // The base call sets the pane up from its template first, so the permission to take the focus
    // is given last and stands.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override
    {
        CPane::IViewTemp(enclosure, supervisor, viewTemplate);
        SetCanBeGopher(true);
    }
};

// The class information lets an item text such as @$CQuorvexProbePane$PNtp$700 find the class by
// its name.
TCL_DECLARE_CLASS_INFO(CQuorvexProbePane)
TCL_DEFINE_CLASS_INFO(CQuorvexProbePane)

namespace {

using namespace event_loop_test;
using namespace dialog_item_test;

// Adds nothing but a type of its own, by which a test can tell that the registry made the pane.
class RegistryPane : public CQuorvexProbePane { };

// The cast comes before the pointer turns into void*, which forgets its type: whoever takes it
// back must cast to CCollaborator*, and with several bases that address may differ from the
// object's own.
void* NewRegistryPane()
{
    return static_cast<CCollaborator*>(new RegistryPane);
}

enum : short { kFrameworkDialog = 640, kModalDialog = 645, kFailingDialog = 646, kPlugInDialog = 650 };
// These are positions in 'DITL' 640, counted from 1, and Cancel is the unnamed 2. An item inserted
// in the middle of the list shifts all the numbers after it.
enum : short {
    kOKItem = 1,
    kRedItem = 3,
    kGreenItem = 4,
    kBlueItem = 5,
    kPlainRadioItem = 6,
    kStyledItem = 7,
    kPlainTextItem = 8,
    kPushControlItem = 9,
    kCheckControlItem = 10,
    kRadioControlItem = 11,
    kOddControlItem = 12,
    kMissingControlItem = 13,
    kLineItem = 14,
    kFrameItem = 15,
    kProbeItem = 16
};

// Each item of 'DITL' 640 sets up one way of building a view. Item 13 names 'CNTL' 649, which is
// left out on purpose to try a missing template, and dialog 645 takes its items from 'DITL' 602,
// so the two numbers need not agree.
const char* const kFrameworkResources = R"(
resource 'DLOG' (640) { {40, 40, 260, 400}, movableDBoxProc, invisible, noGoAway, 0, 640, "Framework" };
resource 'DITL' (640) { {
    {190, 280, 210, 340}, button { enabled, "OK" };
    {190, 200, 210, 260}, button { enabled, "Cancel" };
    {10, 10, 26, 120}, radioButton { enabled, "Red//3*" };
    {30, 10, 46, 120}, radioButton { enabled, "Green//3" };
    {50, 10, 66, 120}, radioButton { enabled, "Blue//" };
    {70, 10, 86, 120}, radioButton { enabled, "Plain#300" };
    {10, 140, 26, 240}, staticText { disabled, "Styled" };
    {30, 140, 46, 240}, editText { enabled, "Plain" };
    {50, 140, 66, 240}, control { enabled, 641 };
    {70, 140, 86, 240}, control { enabled, 642 };
    {90, 140, 106, 240}, control { enabled, 643 };
    {110, 140, 126, 240}, control { enabled, 644 };
    {130, 140, 146, 240}, control { enabled, 649 };
    {180, 10, 181, 180}, userItem { disabled };
    {100, 10, 140, 120}, userItem { disabled };
    {160, 140, 176, 240}, editText { enabled, "@$CQuorvexProbePane$PNtp$700" };
} };
resource 'CNTL' (641) { {0, 0, 16, 100}, 0, visible, 1, 0, pushButProc, 0, "Push" };
resource 'CNTL' (642) { {0, 0, 16, 100}, 0, visible, 1, 0, checkBoxProc, 0, "Check" };
resource 'CNTL' (643) { {0, 0, 16, 100}, 0, visible, 1, 0, radioButProc, 0, "Radio" };
resource 'CNTL' (644) { {0, 0, 16, 100}, 0, visible, 1, 0, scrollBarProc, 0, "Odd" };
resource 'ictb' (640) $"0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0007 0040 0000 0000"
    $"0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000"
    $"0003 0100 0012";
resource 'PNtp' (700) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000";
resource 'DLOG' (645) { {40, 40, 140, 240}, dBoxProc, invisible, noGoAway, 0, 602, "Modal" };
resource 'DITL' (602) { { {10, 10, 26, 60}, checkBox { enabled, "A" }; } };
resource 'DLOG' (646) { {40, 40, 140, 240}, movableDBoxProc, invisible, noGoAway, 0, 646, "Failing" };
resource 'DITL' (646) { { {10, 10, 26, 110}, editText { enabled, "@$CNoSuchPane$PNtp$700" }; } };
)";

const char* const kPlugInResources = R"(
resource 'DLOG' (650) { {40, 40, 140, 240}, movableDBoxProc, invisible, noGoAway, 0, 650, "Plug-in" };
resource 'DITL' (650) { { {10, 10, 26, 60}, checkBox { enabled, "Mine" }; } };
)";

// Owns one director at a time, and the saver through which its window's place is kept between two
// calls of Build.
class QuorvexDLOGDialogTest : public EventLoopTest {
protected:
    static void SetUpTestSuite()
    {
        _TCLForceReferenceCQuorvexProbePane();
        resources = OpenDialogTestResources("quorvex-dlog", kFrameworkResources);
        // Opened later, the plug-in's file is not searched from the framework's.
        plugInResources
            = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("plug-in"), "plugin", kPlugInResources);
    }
    static void TearDownTestSuite()
    {
        // Takes the probe class out of the name table again, so that it does not outlast this
        // suite.
        gClassInfoCQuorvexProbePane.Unregister();
        if (plugInResources != kResFileNotOpened)
            CloseResFile(plugInResources);
        EventLoopTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        EventLoopTest::SetUp();
        StartUp();
        gWindowSaver = &saver;
    }
    void TearDown() override
    {
        // The director goes first, while gWindowSaver still points at the saver, because closing a
        // window stores its place. The preferences are cleared after that; a place left in them
        // would keep the next test's window from opening centred.
        delete director;
        gWindowSaver = nullptr;
        ClearPreferences();
        EventLoopTest::TearDown();
    }

    // Replaces the current dialog. The old one is deleted before the new one is made, so its place
    // is stored in time to be read. The pointer is nulled in between because the constructor can
    // throw, and TearDown would otherwise delete the old director twice. The result stays the
    // fixture's and is valid until the next call.
    CQuorvexDLOGDirector* Build(short dialogID, CPlugIn* plugIn = nullptr, CClassRegistry* registry = nullptr)
    {
        delete director;
        director = nullptr;
        director = new CQuorvexDLOGDirector(dialogID, app.get(), plugIn, registry);
        return director;
    }

    // Gives null, with a failure recorded, both when no view has the number and when the view is
    // of another kind; the test itself goes on.
    template <class Kind> Kind* Item(long id)
    {
        Kind* view = dynamic_cast<Kind*>(director->FindViewByID(id));
        EXPECT_NE(view, nullptr) << "item " << id;
        return view;
    }

    static inline ResFileRefNum plugInResources = kResFileNotOpened;
    CPrefsWindowSaver saver;
    CQuorvexDLOGDirector* director = nullptr;
};

TEST_F(QuorvexDLOGDialogTest, RadioTitlesGiveGroupsStatesAndCommands)
{
    Build(kFrameworkDialog);
    struct Case {
        short item;
        const char* title;
        short group;
        short value;
        long command;
    };
    // Red//3* loses its suffix, joins group 30000 + 3 and starts on because of the star. Blue//
    // has no number after the slashes, so it keeps its whole title and stays in group 1. Plain#300
    // gives command 300 and also stays in group 1.
    const Case cases[] = {
        { kRedItem, "Red", 30003, 1, 0 },
        { kGreenItem, "Green", 30003, 0, 0 },
        { kBlueItem, "Blue//", 1, 0, 0 },
        { kPlainRadioItem, "Plain", 1, 0, 300 },
    };
    for (const Case& c : cases) {
        auto* radio = Item<CRadioControl>(c.item);
        ASSERT_NE(radio, nullptr);
        EXPECT_EQ(Title(radio), c.title);
        EXPECT_EQ(radio->GetGroupID(), c.group) << c.title;
        EXPECT_EQ(radio->GetValue(), c.value) << c.title;
        EXPECT_EQ(radio->GetClickCmd(), c.command) << c.title;
    }
    director->SetControlValue(kGreenItem, 1);
    EXPECT_EQ(director->GetControlValue(kRedItem), 0) << "one group turns off together";
    // Blue is in group 1 and Green in 30003, so turning Blue on must not touch Green.
    director->SetControlValue(kBlueItem, 1);
    EXPECT_EQ(director->GetControlValue(kGreenItem), 1) << "other groups stay as they are";
}

TEST_F(QuorvexDLOGDialogTest, ResourceControlsFollowTheirDefinitionAndUserItemsBecomeFramesOrLines)
{
    Build(kFrameworkDialog);
    auto* push = Item<CButton>(kPushControlItem);
    EXPECT_EQ(dynamic_cast<CCheckBox*>(push), nullptr);
    EXPECT_EQ(Title(push), "Push");
    // The template's own rectangle starts at 0, 0; the item's rectangle is the one that places the
    // control.
    EXPECT_EQ(RectText(InWindow(push)), RectText(Rect { 50, 140, 66, 240 }));
    EXPECT_NE(Item<CCheckBox>(kCheckControlItem), nullptr);
    EXPECT_NE(Item<CRadioControl>(kRadioControlItem), nullptr);
    // A scroll bar is none of the three button kinds, so it falls back to a plain CButton.
    auto* odd = Item<CButton>(kOddControlItem);
    EXPECT_EQ(dynamic_cast<CCheckBox*>(odd), nullptr);
    EXPECT_EQ(dynamic_cast<CRadioControl*>(odd), nullptr);
    // A missing 'CNTL' costs the dialog that one item and does not stop the build.
    EXPECT_EQ(director->FindViewByID(kMissingControlItem), nullptr);

    EXPECT_NE(Item<CEmbossedLine>(kLineItem), nullptr) << "a user item 1 pixel high is an engraved line";
    // From 100 to 140 this user item is 40 pixels high, so it becomes a framed pane and not a
    // line.
    auto* frame = Item<CPane>(kFrameItem);
    EXPECT_NE(dynamic_cast<C3DPaneBorder*>(frame->GetBorder()), nullptr);
    EXPECT_TRUE(frame->GetWantsClicks());
}

TEST_F(QuorvexDLOGDialogTest, TextItemsTakeTheirStyleTableEntries)
{
    Build(kFrameworkDialog);
    short mode = doAll;
    TextStyle style {};
    auto* styled = Item<CEditText>(kStyledItem);
    styled->GetTextStyle(&mode, &style);
    EXPECT_EQ(style.tsFont, 3);
    EXPECT_EQ(style.tsSize, 18);
    EXPECT_EQ(style.tsFace, bold);

    auto* plain = Item<CEditText>(kPlainTextItem);
    // The mode is passed by address and may come back changed, so it is set again before the
    // second question.
    mode = doAll;
    plain->GetTextStyle(&mode, &style);
    EXPECT_EQ(style.tsFont, 0) << "flags 0: the system font";
    EXPECT_EQ(style.tsFace, 0);
    ASSERT_NE(plain->GetEnvironment(), nullptr);
    EXPECT_EQ(plain->GetEnvironment()->GetFlags(), 0);
}

TEST_F(QuorvexDLOGDialogTest, ItemsAreReadAndSetByNumberAndWrongOnesFail)
{
    Build(kFrameworkDialog);
    CBetterString text;
    director->GetTextItemText(kPlainTextItem, text);
    EXPECT_EQ(text, "Plain");
    director->SetTextItemText(kPlainTextItem, reinterpret_cast<const unsigned char*>("\x05Other"));
    Str255 pascal;
    director->GetTextItemText(kPlainTextItem, pascal);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pascal + 1), pascal[0]), "Other");
    director->SetTextItemText(kStyledItem, CBetterString("Label"));
    director->GetTextItemText(kStyledItem, text);
    EXPECT_EQ(text, "Label");

    EXPECT_TRUE(director->GetControlState(kCheckControlItem));
    director->SetControlState(kCheckControlItem, false);
    EXPECT_FALSE(director->GetControlState(kCheckControlItem));
    // The value can still be set while the control is disabled: state and value are kept apart.
    director->SetControlValue(kCheckControlItem, 1);
    EXPECT_EQ(director->GetControlValue(kCheckControlItem), 1);

    // An item of the wrong kind and a number without an item both give paramErr, while
    // RedrawSubview reports a missing item as memFullErr. FailureOf gives 0 when nothing was
    // thrown.
    EXPECT_EQ(FailureOf([&] { director->GetTextItemText(kCheckControlItem, text); }), paramErr);
    EXPECT_EQ(FailureOf([&] { director->GetControlValue(kStyledItem); }), paramErr);
    EXPECT_EQ(FailureOf([&] { director->SetControlValue(99, 1); }), paramErr);
    EXPECT_EQ(FailureOf([&] { director->RedrawSubview(99); }), memFullErr);
    EXPECT_EQ(FailureOf([&] { director->RedrawSubview(kPlainTextItem); }), 0);
}

TEST_F(QuorvexDLOGDialogTest, EnablingAFieldMovesTheFocusInOnlyWhenNothingCouldTakeIt)
{
    Build(kFrameworkDialog);
    auto* probe = Item<CQuorvexProbePane>(kProbeItem);
    director->GetWindow()->Select();
    // Both editable fields are disabled, so nothing in the dialog can take the focus until the
    // probe is enabled again. Only that change may move gGopher; enabling the probe a second time
    // must not.
    director->SetControlState(kPlainTextItem, false);
    director->SetControlState(kProbeItem, false);
    gGopher = director;
    director->SetControlState(kProbeItem, true);
    EXPECT_EQ(gGopher, probe);

    gGopher = director;
    director->SetControlState(kProbeItem, true);
    EXPECT_EQ(gGopher, director) << "the field could already take the focus";
}

TEST_F(QuorvexDLOGDialogTest, AWindowReopensWhereItWasClosedUnlessItIsModal)
{
    Rect screen = (**GetMainDevice()).gdRect;
    Rect bounds;
    Build(kFrameworkDialog)->GetWindow()->GetBounds(&bounds);
    EXPECT_EQ(bounds.left - screen.left, (screen.right - bounds.right)) << "centred the first time";
    director->GetWindow()->Move(50, 80);
    // Build deletes the moved dialog first, which stores 50, 80 for the new one to read.
    Build(kFrameworkDialog)->GetWindow()->GetBounds(&bounds);
    EXPECT_EQ(bounds.left, 50);
    EXPECT_EQ(bounds.top, 80);

    Rect alert;
    Build(kModalDialog)->GetWindow()->GetBounds(&alert);
    // The rectangle goes in with the dialog's own size, and CalcAlertRect works out the alert
    // position for it.
    Rect expected = alert;
    CalcAlertRect(&expected, kAlertPositionStandard);
    EXPECT_EQ(RectText(alert), RectText(expected));
    director->GetWindow()->Move(60, 90);
    Build(kModalDialog)->GetWindow()->GetBounds(&alert);
    EXPECT_EQ(RectText(alert), RectText(expected)) << "modal kinds always open at the alert position";
}

TEST_F(QuorvexDLOGDialogTest, APlugInsDialogIsBuiltFromItsOwnResources)
{
    EXPECT_EQ(FailureOf([&] { Build(kPlugInDialog); }), resNotFound);
    CPlugIn plugIn('PLG+', plugInResources);
    // Building switches to the plug-in's resource file for a while, so the file current before has
    // to be current again afterwards.
    ResFileRefNum current = CurResFile();
    Build(kPlugInDialog, &plugIn);
    EXPECT_EQ(Title(Item<CCheckBox>(1)), "Mine");
    EXPECT_EQ(CurResFile(), current);
    EXPECT_FALSE(plugIn.IsLoaded());
    // The plug-in is a local and the director was built with its address, so the director must go
    // before the test returns rather than in TearDown.
    delete director;
    director = nullptr;
}

TEST_F(QuorvexDLOGDialogTest, TheClassRegistryIsAskedBeforeTheFrameworksClasses)
{
    CClassRegistry registry;
    registry.RegisterClass("CQuorvexProbePane", NewRegistryPane);
    Build(kFrameworkDialog, nullptr, &registry);
    EXPECT_NE(Item<RegistryPane>(kProbeItem), nullptr);
    // This build also deletes the director that was given the local registry, before the registry
    // goes out of scope.
    Build(kFrameworkDialog);
    EXPECT_EQ(dynamic_cast<RegistryPane*>(director->FindViewByID(kProbeItem)), nullptr);
}

TEST_F(QuorvexDLOGDialogTest, AnItemThatCannotBeMadeByNameIsReportedBeforeTheFailureGoesOn)
{
    // An earlier alert must not pass for this one, and the answer is set beforehand because nobody
    // is there to press a button.
    toolbox::ForgetLastAlert();
    toolbox::AnswerNextAlert(1);
    try {
        Build(kFailingDialog);
        ADD_FAILURE() << "the dialog was made";
    } catch (const CException& failure) {
        EXPECT_EQ(failure.error, paramErr);
        EXPECT_EQ(failure.message, 3);
    }
    const toolbox::ShownAlert& alert = toolbox::LastAlert();
    EXPECT_EQ(alert.alertID, 128);
    // The texts are joined, so the message is found whichever item of the alert carries it.
    std::string texts;
    for (const std::string& text : alert.itemTexts)
        texts += text;
    EXPECT_NE(texts.find("%Error creating overloaded item from <$CNoSuchPane$PNtp$700->.  Have references to the "
                         "class been forced?"),
        std::string::npos)
        << texts;
}

} // namespace
