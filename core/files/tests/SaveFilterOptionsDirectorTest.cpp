// The save-options dialog of a file filter, run from inside another modal loop (as from the Save dialog) and on
// its own, driven by posted clicks and keys: its own run ends with its own buttons and the outer one goes on, the
// changed mark comes back after Cancel or an unchangeable run, and failures of single events are reported (or
// not, for code 1) while the dialog stays up.

#include "../../controls/tests/DialogItemTestSupport.h"

#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CQuorvexDLOGDirector.h"
#include "files/CSaveFilterOptionsDirector.h"
#include "foundation/AlertFunctions.h"
#include "foundation/CException.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

// A field: the outer dialog's runs what the test gives it on a key; clicks are counted.
class CSaveOptionsProbePane : public CPane {
public:
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override
    {
        CPane::IViewTemp(enclosure, supervisor, viewTemplate);
        SetCanBeGopher(true);
    }
    void DoKeyDown(char c, UInt8 keyCode, EventRecord* event) override
    {
        if (c == 'o' && onKey) {
            onKey();
            return;
        }
        CPane::DoKeyDown(c, keyCode, event);
    }
    void DoClick(Point, short, long) override { ++clicks; }
    static inline std::function<void()> onKey;
    static inline int clicks = 0;
};

TCL_DECLARE_CLASS_INFO(CSaveOptionsProbePane)
TCL_DEFINE_CLASS_INFO(CSaveOptionsProbePane)

namespace {

using namespace event_loop_test;
using namespace dialog_item_test;

enum : UInt16 { kKeyReturn = 36, kKeyEscape = 53, kKeyM = 46, kKeyF = 3, kKeyG = 5, kKeyO = 31 };
enum : short { kOptionsDialog = 660, kSaveDialog = 661, kFieldItem = 4 };

const char* const kResources = R"(
resource 'DLOG' (660) { {40, 40, 160, 320}, movableDBoxProc, invisible, noGoAway, 0, 660, "Options" };
resource 'DITL' (660) { {
    {80, 200, 100, 260}, button { enabled, "OK#100" };
    {80, 120, 100, 180}, button { enabled, "Cancel#101" };
    {10, 10, 26, 150}, checkBox { enabled, "Compress" };
    {40, 10, 56, 150}, editText { enabled, "@$CSaveOptionsProbePane$PNtp$700" };
} };
resource 'DLOG' (661) { {40, 40, 200, 400}, movableDBoxProc, invisible, noGoAway, 0, 661, "Save" };
resource 'DITL' (661) { {
    {120, 280, 140, 340}, button { enabled, "Save#100" };
    {120, 200, 140, 260}, button { enabled, "Cancel#101" };
    {10, 10, 26, 150}, editText { enabled, "@$CSaveOptionsProbePane$PNtp$700" };
} };
resource 'PNtp' (700) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000";
)";

// A modal loop that does not end fails the test instead of hanging it. The application counts as running, as
// it does when the Save dialog is up, so that the Dialog Manager's loop hands it the events it does not take.
class OptionsApp : public LoopApp {
public:
    short GetPhase() const override { return kPhaseRunning; }
    void Process1Event() override
    {
        if (++dialogPasses > kPassLimit)
            throw std::runtime_error("the modal loop did not end");
        CApplication::Process1Event();
    }
    int dialogPasses = 0;
};

// Keys it does not know reach it from its window: 'm' marks it changed, 'f' fails silently, 'g' fails aloud.
class OptionsDirector : public CSaveFilterOptionsDirector {
public:
    explicit OptionsDirector(CDirectorOwner* owner)
        : CSaveFilterOptionsDirector(kOptionsDialog, owner, nullptr, nullptr)
    {
    }
    void DoKeyDown(char c, UInt8 keyCode, EventRecord* event) override
    {
        windowActive = GetWindow()->IsActive();
        if (c == 'm')
            SetChanged(true);
        else if (c == 'f')
            Failure(kSilentFailure, 0);
        else if (c == 'g')
            Failure(paramErr, 0);
        else
            CSaveFilterOptionsDirector::DoKeyDown(c, keyCode, event);
    }
    Boolean windowActive = false;
};

class SaveFilterOptionsDirectorTest : public EventLoopTest {
protected:
    static void SetUpTestSuite()
    {
        _TCLForceReferenceCSaveOptionsProbePane();
        resources = OpenDialogTestResources("save-options", kResources);
    }
    static void TearDownTestSuite()
    {
        gClassInfoCSaveOptionsProbePane.Unregister();
        EventLoopTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        EventLoopTest::SetUp();
        app = std::make_unique<OptionsApp>();
        StartUp();
    }
    void TearDown() override
    {
        CSaveOptionsProbePane::onKey = nullptr;
        toolbox::AnswerNextAlert(0);
        EventLoopTest::TearDown();
    }

    // The global point at (h, v) of item's pane.
    static Point ItemPoint(CQuorvexDLOGDirector* director, short item, short h, short v)
    {
        auto* pane = dynamic_cast<CPane*>(director->FindViewByID(item));
        EXPECT_NE(pane, nullptr);
        LongRect frame;
        pane->GetFrame(&frame);
        Rect inWindow;
        pane->FrameToWindR(&frame, &inWindow);
        Rect content;
        director->GetWindow()->GetBounds(&content);
        return Point { short(content.top + inWindow.top + v), short(content.left + inWindow.left + h) };
    }
};

TEST_F(SaveFilterOptionsDirectorTest, ANestedRunEndsWithItsOwnButtonsAndTheOuterLoopGoesOn)
{
    Point field;
    {
        OptionsDirector probe(app.get());
        field = ItemPoint(&probe, kFieldItem, 5, 5);
    }
    auto* outer = new CQuorvexDLOGDirector(kSaveDialog, app.get(), nullptr, nullptr);
    long innerResult = 0;
    CSaveOptionsProbePane::clicks = 0;
    Boolean windowActive = false;
    CSaveOptionsProbePane::onKey = [&] {
        OptionsDirector options(app.get());
        // The user acts once the dialog is up: a click in a field, a change, Return; then Return in the Save
        // dialog again.
        options.GetWindow()->Select();
        toolbox::PostClick(field);
        toolbox::PostKey(kKeyM);
        toolbox::PostKey(kKeyReturn);
        toolbox::PostKey(kKeyReturn);
        innerResult = options.DoChangeableModalDialog(kOKCommand, true);
        windowActive = options.windowActive;
        EXPECT_TRUE(options.GetWindow()->IsVisible()) << "the run does not hide the window";
    };
    toolbox::PostKey(kKeyO);
    EXPECT_EQ(outer->DoModalDialog(kOKCommand), kOKCommand);
    EXPECT_EQ(innerResult, kOKCommand);
    EXPECT_EQ(CSaveOptionsProbePane::clicks, 1) << "the click went to the options dialog's field";
    EXPECT_TRUE(windowActive) << "the desktop's front window is active during the run";
    delete outer;
}

TEST_F(SaveFilterOptionsDirectorTest, CancelAndUnchangeableRunsPutTheChangedMarkBack)
{
    struct Case {
        const char* name;
        UInt16 endKey;
        Boolean changeable;
        long result;
        Boolean changed;
    };
    const Case cases[] = {
        { "OK, changeable", kKeyReturn, true, kOKCommand, true },
        { "OK, not changeable", kKeyReturn, false, kOKCommand, false },
        { "Cancel, changeable", kKeyEscape, true, kCancelCommand, false },
    };
    for (const Case& c : cases) {
        OptionsDirector options(app.get());
        toolbox::PostKey(kKeyM);
        toolbox::PostKey(c.endKey);
        EXPECT_EQ(options.DoChangeableModalDialog(kOKCommand, c.changeable), c.result) << c.name;
        EXPECT_EQ(options.GetChanged(), c.changed) << c.name;
    }
}

TEST_F(SaveFilterOptionsDirectorTest, FailuresOfSingleEventsAreReportedUnlessSilentAndTheDialogStaysUp)
{
    OptionsDirector options(app.get());
    toolbox::ForgetLastAlert();
    toolbox::PostKey(kKeyF);
    toolbox::PostKey(kKeyReturn);
    EXPECT_EQ(options.DoChangeableModalDialog(kOKCommand, true), kOKCommand);
    EXPECT_EQ(toolbox::LastAlert().alertID, 0) << "code 1 is shown by nobody";

    toolbox::AnswerNextAlert(1);
    toolbox::PostKey(kKeyG);
    toolbox::PostKey(kKeyReturn);
    EXPECT_EQ(options.DoChangeableModalDialog(kOKCommand, true), kOKCommand);
    EXPECT_EQ(toolbox::LastAlert().alertID, kErrorAlertID);
}

} // namespace
