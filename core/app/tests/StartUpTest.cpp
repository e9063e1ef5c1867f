// The application object started and ended as the program does it, headless: the order of start-up, the plug-in
// messages, the Apple events that arrive before the loop runs, and the debug mode kept between sessions.

#include "AppTestResources.h"
#include "app/CDoranthApp.h"
#include "app/CSessionLog.h"
#include "foundation/CClassRegistry.h"
#include "foundation/Preferences.h"
#include "plugin-host/CPlugInManager.h"
#include "toolbox/appleevents/AppleEvents.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/HostSystem.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/ui/Menus.h"
#include "views/ApplicationFonts.h"
#include "views/CAppleEvent.h"
#include "views/CBartender.h"
#include "views/CWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Trace = std::vector<std::string>;

// Virtual key codes, which name the key and not its character. In a key event's message the code
// sits in bits 8 to 15, above the character code.
enum : UInt16 { kKeyD = 2, kKeyQ = 12 };

// A small menu bar with Quit, and the application font named "Monaco" at size 12; no dialog font.
const char* const kTestResources = R"(
resource 'MBAR' (1) { 1, 2 };
resource 'MENU' (1) { 1, textMenuProc, allEnabled, enabled, "Quorvex", { "About", noIcon, noKey, noMark, plain } };
resource 'MENU' (2) { 2, textMenuProc, allEnabled, enabled, "File", { "Quit#1", noIcon, "Q", noMark, plain } };
resource 'FONZ' (128) $"064D 6F6E 6163 6F00 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 000C";
)";

// Plug-ins that note every message they are sent.
class RecordingPlugInManager : public CPlugInManager {
public:
    // The trace is borrowed, not owned. It has to outlive this manager, because messages are still
    // noted while the application ends.
    RecordingPlugInManager(CDirectorOwner* owner, Trace* trace)
        : CPlugInManager(owner)
        , trace(trace)
    {
    }
    // Claims two plug-ins although none is loaded, so that start-up takes the path it has for
    // plug-ins that were found.
    short CountPlugIns() const override { return 2; }
    short SendToEachModule(short message, void*) override
    {
        trace->push_back("message " + std::to_string(message));
        return 2;
    }
    Trace* trace;
};

// The real application object, noting the steps of start-up it reaches. Two Apple events arrive while the splash
// screen is first shown; the loop ends at Command-Q.
class ScriptedApp : public CDoranthApp {
public:
    // The base constructor has already run when this body notes its line, so the line tells
    // whether the class registry exists by the end of CDoranthApp's own construction.
    explicit ScriptedApp(bool withPlugIns)
        : withPlugIns(withPlugIns)
    {
        trace.push_back(std::string("constructed, classes ") + (gAppClassRegistry ? "registered" : "missing"));
    }

    void MakeSwitchboard() override
    {
        trace.push_back("switchboard");
        CDoranthApp::MakeSwitchboard();
    }
    // The flag limits the trace line and the two events to the first call, while each call still
    // goes on to the base. The events are sent before the base shows anything, and so well before
    // the loop runs.
    void ShowSplashScreen() override
    {
        if (!sentEvents) {
            sentEvents = true;
            trace.push_back("splash");
            SendAppleEvent('one ');
            SendAppleEvent('two ');
        }
        CDoranthApp::ShowSplashScreen();
    }
    // Notes which globals exist at this point, which pins the menu bar and the session log as made
    // before the plug-ins. With plug-ins wanted, the recording manager takes the place of the one
    // the base would make; otherwise the base looks for real ones.
    void InstallPlugIns() override
    {
        trace.push_back(std::string("plug-ins, menu bar ") + (gBartender ? "made" : "missing") + ", session log "
            + (gSessionLog ? "made" : "missing"));
        if (!withPlugIns) {
            CDoranthApp::InstallPlugIns();
            return;
        }
        auto* manager = new RecordingPlugInManager(this, &trace);
        manager->IDirector(this);
        itsPlugInManager = manager;
    }
    void StartUpAction(short count) override
    {
        trace.push_back("start-up action");
        CDoranthApp::StartUpAction(count);
    }
    // Until the application runs, events go to the base, which keeps them for later. Once it runs,
    // an event is only noted, together with whether the yield timer exists yet, and is not passed
    // on to the base.
    void DoAppleEvent(CAppleEvent* event, AEDesc* result) override
    {
        if (!IsRunning()) {
            CDoranthApp::DoAppleEvent(event, result);
            return;
        }
        OSType id = event->GetEventID();
        // Unpacks the four characters, high byte first. The array has no closing zero, so the
        // length 4 is given below; 'one ' keeps its trailing space, which is why the expected
        // trace has two spaces after the name.
        const char name[] = { char(id >> 24), char(id >> 16), char(id >> 8), char(id) };
        trace.push_back(std::string("event ") + std::string(name, 4)
            + (HasYieldTimer() ? " after the timer" : " before the timer"));
    }
    void Process1Event() override
    {
        // Stops a loop that Command-Q failed to end: the 201st pass reports a failure and clears
        // running, so that the test fails instead of hanging.
        if (++passes > 200) {
            ADD_FAILURE() << "the loop did not end";
            running = false;
            return;
        }
        CDoranthApp::Process1Event();
    }

    // Hands an event straight to the base class; the qualified call goes past this class's own
    // DoAppleEvent, so an arrival leaves no trace line. Wrapper and event are both gone when this
    // returns, so what the loop answers later has to be the application's own copy.
    void SendAppleEvent(OSType id)
    {
        AppleEvent event;
        ASSERT_EQ(AECreateAppleEvent('test', id, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &event), noErr);
        AEDesc reply = { typeNull, nullptr };
        {
            CAppleEvent wrapper(&event, &reply, long(id));
            CDoranthApp::DoAppleEvent(&wrapper);
        }
        AEDisposeDesc(&event);
    }

    bool withPlugIns;
    bool sentEvents = false;
    int passes = 0;
    // Static, so that it can be cleared before an application exists and read after one has gone.
    // All applications of the suite share it, which is why SetUp empties it.
    static inline Trace trace;
};

class StartUpTest : public AppResourcesTest {
protected:
    static void SetUpTestSuite() { OpenResources("start-up", kTestResources); }
    void SetUp() override
    {
        AppResourcesTest::SetUp();
        toolbox::UseVirtualClock(true);
        toolbox::ResetEvents();
        toolbox::ResetMenus();
        ClearPreferences();
        ScriptedApp::trace.clear();
    }
    void TearDown() override
    {
        // The application goes first, while the virtual clock is still in use and before the
        // preferences are cleared, so that nothing it stores on its way out reaches the next test.
        app.reset();
        ClearPreferences();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
    }

    // Starts the application and runs its loop until Command-Q.
    void RunUntilQuit(bool withPlugIns)
    {
        app = std::make_unique<ScriptedApp>(withPlugIns);
        // Posted before Run, so the key is already waiting when the loop starts. It matches the
        // key of the "Quit#1" item in the test's File menu. Run returns after it, but the
        // application object stays for the test to look at until Exit.
        toolbox::PostKey(kKeyQ, cmdKey);
        app->Run();
    }

    // The texts of the session log's messages at a level.
    static std::vector<std::string> LogLines(short level)
    {
        std::vector<std::string> lines;
        for (long index = 1; index <= gSessionLog->CountMessages(); ++index) {
            CTimeStampMsg* message = gSessionLog->GetMessage(index);
            // The whole level is compared, so a message with style bits in the low byte would not
            // be listed under its plain kind.
            if (message->GetLevel() == level)
                lines.emplace_back(message->GetText().View());
        }
        return lines;
    }

    std::unique_ptr<ScriptedApp> app;
};

TEST_F(StartUpTest, StartsInOrderAnswersEarlyAppleEventsAfterTheTimerAndEndsWithThePlugIns)
{
    RunUntilQuit(true);
    ASSERT_NE(gSessionLog, nullptr);
    // The log window's build-date line only: the plug-ins were found.
    EXPECT_EQ(LogLines(1024).size(), 1u);
    ASSERT_NE(gSessionLog->GetWindow(), nullptr);
    EXPECT_FALSE(gSessionLog->GetWindow()->IsVisible());
    ASSERT_EQ(LogLines(8192).size(), 1u);
    EXPECT_EQ(LogLines(8192)[0], "System " + toolbox::HostSystemName() + " on " + toolbox::HostMachineName());
    EXPECT_EQ(gSignature, OSType('KDVA'));
    // Run has brought the application to its ended phase, but the session log is still there. Exit
    // removes it, so all checks of the log come before that call.
    EXPECT_EQ(app->GetPhase(), CApplication::kPhaseEnded);
    app->Exit();
    EXPECT_EQ(gSessionLog, nullptr);
    // Compared after Exit, so messages sent on the way out count too. The two events arrived
    // during "splash" yet are answered only after the start-up action and messages 20, 19 and 21,
    // in the order they came.
    const Trace expected = { "constructed, classes registered", "switchboard", "splash",
        "plug-ins, menu bar made, session log made", "message 5", "start-up action", "message 20", "message 19",
        "message 21", "event one  after the timer", "event two  after the timer", "message 45", "message 2" };
    EXPECT_EQ(ScriptedApp::trace, expected);
    EXPECT_EQ(app->GetPlugInManager(), nullptr);
}

TEST_F(StartUpTest, WithoutPlugInsNoMessageIsSentAndTheLogSaysSo)
{
    RunUntilQuit(false);
    EXPECT_EQ(app->GetPlugInManager(), nullptr);
    ASSERT_NE(gSessionLog, nullptr);
    const std::vector<std::string> lines = LogLines(1024);
    // The first line is the build date that the log also has when plug-ins are found; the second
    // is the notice about their absence.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "No plug-ins were found: the application runs without them.");
    app->Exit();
    // A search backwards from position 0 can match only at the start, so this asks whether the
    // step begins with "message".
    for (const std::string& step : ScriptedApp::trace)
        EXPECT_EQ(step.rfind("message", 0), std::string::npos) << step;
}

// The D key held while the application starts turns debug mode on with one beep, whatever was stored; the mode is
// stored at exit.
TEST_F(StartUpTest, DebugModeComesFromThePreferenceOrTheDKey)
{
    struct Case {
        SInt32 stored;
        bool keyHeld;
        bool debugMode;
        UInt32 beeps;
    };
    const Case cases[] = { { 0, false, false, 0 }, { 1, false, true, 0 }, { 0, true, true, 1 } };
    for (const Case& c : cases) {
        ClearPreferences();
        WriteSInt32Pref('Dbug', 128, c.stored, 1);
        if (c.keyHeld) {
            // Posting the key and taking it off the queue again leaves D held, since no key-up
            // follows, and leaves no event behind for the application to handle.
            EventRecord event = {};
            event.what = keyDown;
            event.message = UInt32(kKeyD) << 8 | 'd';
            PostEvent(keyDown, event.message);
            GetNextEvent(keyDownMask, &event);
        }
        // The count runs on from case to case, so only the difference across the construction is
        // compared.
        UInt32 beeps = toolbox::BeepCount();
        app = std::make_unique<ScriptedApp>(false);
        EXPECT_EQ(app->GetDebugMode(), c.debugMode) << c.stored << c.keyHeld;
        EXPECT_EQ(toolbox::BeepCount() - beeps, c.beeps) << c.stored << c.keyHeld;
        // Overwrites the stored value with 7, which Exit has no reason to write. Reading 0 or 1
        // afterwards proves that Exit stored the mode itself and that the value is not left over
        // from the start of the case.
        WriteSInt32Pref('Dbug', 128, 7, 1);
        app->Exit();
        EXPECT_EQ(ReadSInt32Pref('Dbug', 128, -1, 1), c.debugMode ? 1 : 0) << c.stored << c.keyHeld;
        app.reset();
        toolbox::ResetEvents();
    }
}

// The application font comes from 'FONZ' 128; the dialog font, without 'FONZ' 129, is font 3 at size 9.
TEST_F(StartUpTest, FontsComeFromTheirResourcesOrTheDefaults)
{
    app = std::make_unique<ScriptedApp>(false);
    // The fonts are set by construction alone, without Run. The size 12 is the last two bytes,
    // 000C, of the 'FONZ' resource above.
    EXPECT_EQ(gAppFontSize, 12);
    EXPECT_EQ(gDialogFontID, 3);
    EXPECT_EQ(gDialogFontSize, 9);
}

} // namespace
