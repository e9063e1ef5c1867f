#include "foundation/AlertFunctions.h"
#include "foundation/CBetterString.h"
#include "foundation/CError.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CApplication.h"
#include "views/CErrorChore.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The framework's own alert resources, with a few test templates and a message list of their own.
std::string Sources()
{
    std::ifstream in(quorvex_test::TestDataPath("../../resources/Alerts.r"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str() + R"(
resource 'STR#' (140) { "first"; "second"; };
resource 'ALRT' (900) { {0, 0, 200, 300}, 128, 0x7777 };
resource 'ALRT' (901) { {0, 0, 790, 300}, 128, 0x7777 };
resource 'ALRT' (902) { {0, 0, 780, 300}, 128, 0x7777 };
resource 'ALRT' (903) { {0, 0, 785, 300}, 128, 0x7777 };
resource 'DLOG' (904) { {40, 40, 140, 1320}, dBoxProc, visible, noGoAway, 0, 128, "" };
resource 'ALRT' (905) $"0000 0000";
)";
}

std::string Text(ConstStr255Param s)
{
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// An application whose phase the test sets.
class PhasedApplication : public CApplication {
public:
    PhasedApplication()
        : CApplication(0, 0, 0, 0)
    {
    }
    void SetPhase(short newPhase) { phase = newPhase; }
};

class Alerts : public testing::Test {
protected:
    void SetUp() override
    {
        std::string folder = quorvex_test::TestHome().MakeFolder("alerts-" + std::to_string(++sCount));
        file = OpenCompiledResources(folder, "Alerts", Sources());
        ASSERT_NE(file, kResFileNotOpened);
        toolbox::ForgetLastAlert();
        ResetAlertStage();
        gLastError = 0;
        gLastMessage = 0;
    }

    void TearDown() override
    {
        application.reset();
        if (file != kResFileNotOpened)
            CloseResFile(file);
    }

    PhasedApplication& Application(short phase)
    {
        application = std::make_unique<PhasedApplication>();
        application->SetPhase(phase);
        return *application;
    }

    // The alert shown last: its id, then its item texts.
    static std::vector<std::string> Shown()
    {
        std::vector<std::string> shown { std::to_string(toolbox::LastAlert().alertID) };
        for (const std::string& text : toolbox::LastAlert().itemTexts)
            shown.push_back(text);
        return shown;
    }

    ResFileRefNum file = kResFileNotOpened;
    std::unique_ptr<PhasedApplication> application;
    static inline int sCount = 0;
};

TEST_F(Alerts, MessageTextComesFromTheReferenceElseFromTheErrorsText)
{
    struct Case {
        short error;
        long message;
        const char* text;
    } cases[] = {
        { -43, 0, "The file could not be found." },
        { -4321, 0, "" },
        { -43, 3, "The data names a kind of object that this program does not know." },
        { -4321, SpecifyMsg(140, 2), "second" },
        { -43, SpecifyMsg(140, 9), "The file could not be found." }, // no such item
        { -4321, SpecifyMsg(140, 9), "" },
        { -43, 0xFFFF, "The file could not be found." }, // a negative index names nothing
        // List 1024 reads as 131.
        { -4321, SpecifyMsg(1024, 4), "The document has too many pages to print: 999 is the most." },
        { -43, 6, "The file could not be found." }, // an empty entry leaves the error's own text
        { -50, 8, "The operation was stopped by an unexpected internal error." },
        { 134, SpecifyMsg(134, 2), "The object data ends before the object is complete." },
    };
    for (const Case& c : cases) {
        Str255 text = { 3, 'o', 'l', 'd' };
        GetErrorMsgText(c.error, c.message, text);
        EXPECT_EQ(Text(text), c.text) << c.error << " " << c.message;
    }
}

TEST_F(Alerts, ErrorAlertShowsTextAndNumberInTheAlertOfThePhase)
{
    toolbox::AnswerNextAlert(1);
    EXPECT_EQ(ErrorAlert(-43, 0), 1);
    EXPECT_EQ(Shown(), (std::vector<std::string> { "252", "OK", "The file could not be found.", "Error number -43." }))
        << "no application yet: the start-up alert";

    Application(CApplication::kPhaseStarting);
    toolbox::AnswerNextAlert(1);
    ErrorAlert(-108, SpecifyMsg(140, 1));
    EXPECT_EQ(Shown(), (std::vector<std::string> { "252", "OK", "first", "Error number -108." }));

    application->SetPhase(CApplication::kPhaseRunning);
    toolbox::AnswerNextAlert(1);
    ErrorAlert(-4321, 0);
    EXPECT_EQ(Shown(),
        (std::vector<std::string> { "251", "OK", "The operation could not be completed.", "Error number -4321." }))
        << "no text: 'STR ' 301";

    application->SetPhase(CApplication::kPhaseEnded);
    toolbox::AnswerNextAlert(1);
    ErrorAlert(-50, 0);
    EXPECT_EQ(toolbox::LastAlert().alertID, 252);
}

TEST_F(Alerts, MessageAlertsShowAStringListItem)
{
    toolbox::AnswerNextAlert(1);
    EXPECT_FALSE(FalseAlert(kMessageAlertID, 140, 2));
    EXPECT_EQ(Shown(), (std::vector<std::string> { "128", "OK", "second" }));
    toolbox::AnswerNextAlert(1);
    EXPECT_TRUE(TrueAlert(kMessageAlertID, 140, 1));
    CError error;
    toolbox::AnswerNextAlert(1);
    error.PostAlert(131, 2);
    EXPECT_EQ(
        Shown(), (std::vector<std::string> { "128", "OK", "There is not enough memory to complete the operation." }));
    EXPECT_THROW(ShowAlert(777, 140, 1), CException) << "no such alert";
}

TEST_F(Alerts, DialogsArePlacedAThirdDownBelowTheMenuBar)
{
    ASSERT_EQ(Point({ kMainDeviceHeight, kMainDeviceWidth }).v, 854);
    struct Case {
        ResType type;
        short id;
        Point where;
    } cases[] = {
        { 'ALRT', 900, { 218, 490 } }, // (854 - 200) / 3
        { 'ALRT', 901, { 23, 490 } }, // above the menu bar: just below it
        { 'ALRT', 903, { 23, 490 } }, // exactly at it
        { 'ALRT', 902, { 24, 490 } }, { 'DLOG', 904, { 251, 0 } }, // as wide as the screen
    };
    for (const Case& c : cases) {
        Point where = { -1, -1 };
        FindDlogPosition(c.type, c.id, &where);
        EXPECT_EQ(where.v, c.where.v) << c.id;
        EXPECT_EQ(where.h, c.where.h) << c.id;
        EXPECT_NO_THROW(PositionDialog(c.type, c.id));
    }
    for (short id : { 999, 905 }) {
        Point where;
        try {
            FindDlogPosition('ALRT', id, &where);
            ADD_FAILURE() << id;
        } catch (const CException& e) {
            EXPECT_EQ(e.error, -108) << id;
        }
        try {
            PositionDialog('ALRT', id);
            ADD_FAILURE() << id;
        } catch (const CException& e) {
            EXPECT_EQ(e.error, -192) << id;
        }
    }
}

TEST_F(Alerts, TheDeferredAlertShowsOnceOrNotAtAllAndGoesAway)
{
    PhasedApplication& app = Application(CApplication::kPhaseRunning);
    app.AssignIdleChore(new CErrorChore(1, SpecifyMsg(140, 1)));
    app.Idle();
    EXPECT_EQ(toolbox::LastAlert().alertID, 0) << "code 1 was reported already";

    app.AssignIdleChore(new CErrorChore(-43, 0));
    toolbox::AnswerNextAlert(1);
    app.Idle();
    EXPECT_EQ(Shown(), (std::vector<std::string> { "251", "OK", "The file could not be found.", "Error number -43." }));
    app.AssignIdleChore(new CErrorChore(-4321, 0));
    toolbox::AnswerNextAlert(1);
    app.Idle();
    EXPECT_EQ(
        Shown(), (std::vector<std::string> { "251", "OK", "The document could not be opened", "Error number -4321." }));

    // The reason given with the failure is shown, though later failures replaced the last message.
    app.AssignIdleChore(new CErrorChore(-4321, SpecifyMsg(140, 2)));
    gLastMessage = 0;
    toolbox::AnswerNextAlert(1);
    app.Idle();
    EXPECT_EQ(Shown(), (std::vector<std::string> { "251", "OK", "second", "Error number -4321." }));

    toolbox::ForgetLastAlert();
    app.Idle();
    EXPECT_EQ(toolbox::LastAlert().alertID, 0) << "each chore ran once and left";
}

TEST_F(Alerts, ReportFailureEndsTheTextWithAStopAndSilencesTheFailure)
{
    struct Case {
        long error;
        long message;
        std::optional<std::string> fallback;
        std::string shown;
    } cases[] = {
        { -4321, 0, std::nullopt, "The document could not be opened." },
        { -4321, 0, "Saving failed.", "Saving failed." }, { -43, 0, "Saving failed", "The file could not be found." },
        { -4321, SpecifyMsg(140, 2), std::nullopt, "second." }, { -4321, 0, "", "." },
        { -4321, 0, std::string(255, 'x'), std::string(254, 'x') + "." }, // a full text loses a character
    };
    for (const Case& c : cases) {
        SetFailInfo(short(c.error), c.message);
        gLastMessage = SInt32(c.message);
        CBetterString fallback(c.fallback.value_or("").c_str());
        toolbox::AnswerNextAlert(1);
        ReportFailure(-1, c.fallback ? &fallback : nullptr);
        EXPECT_EQ(Shown(),
            (std::vector<std::string> { "251", "OK", c.shown, "Error number " + std::to_string(c.error) + "." }))
            << c.shown;
        EXPECT_EQ(gLastError, 1);
        toolbox::ForgetLastAlert();
        ReportFailure(-1, nullptr);
        EXPECT_EQ(toolbox::LastAlert().alertID, 0) << "reported once";
    }
    SetFailInfo(-50, 0);
    toolbox::AnswerNextAlert(1);
    ReportFailure(kMessageAlertID, nullptr);
    EXPECT_EQ(
        Shown(), (std::vector<std::string> { "128", "OK", "A value was out of range or the data is malformed." }));
}

TEST_F(Alerts, ReportFailureOfAMissingAlertShowsNothing)
{
    SetFailInfo(-43, 0);
    ReportFailure(777, nullptr);
    EXPECT_EQ(toolbox::LastAlert().alertID, 0);
    EXPECT_EQ(gLastError, 1);
}

// Without its alert the application tells of the missing resources, waits for a key and quits.
TEST(AlertsDeathTest, AMissingErrorAlertQuits)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CError error;
            gError = &error;
            toolbox::PostKey(0x24);
            ErrorAlert(-43, 0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            gError = nullptr;
            ErrorAlert(-43, 0);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
