#pragma once

// What the event-loop tests share: an application whose real loop runs on posted events and the virtual clock,
// with the framework's resources and a small menu bar, and bureaucrats, windows and directors that log what
// reaches them.

#include "app/CDoranthSwitchboard.h"
#include "foundation/CChore.h"
#include "foundation/CError.h"
#include "foundation/Failure.h"
#include "foundation/MFileSpec.h"
#include "foundation/UDebugging.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/appleevents/AERegistry.h"
#include "toolbox/appleevents/AppleEvents.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Menus.h"
#include "views/CAppleEvent.h"
#include "views/CApplication.h"
#include "views/CBartender.h"
#include "views/CDesktop.h"
#include "views/CDirector.h"
#include "views/CWindow.h"
#include "views/MEventHook.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace event_loop_test {

using Log = std::vector<std::string>;

// US layout virtual key codes of the letters the tests type.
enum : UInt16 { kKeyA = 0, kKeyK = 40, kKeyO = 31, kKeyQ = 12, kKeyX = 7, kKeyZ = 6 };
enum : UInt16 { kKeyF1 = 122, kKeyF2 = 120 };

// The menus the tests use, with an 'aete' whose language code (bytes 2-3) is 11 and whose script code and
// suite count (bytes 4-7) are 0.
inline const char* const kTestResources = R"(
resource 'MBAR' (1) { 1, 2, 3 };
resource 'MENU' (1) { 1, textMenuProc, allEnabled, enabled, "Quorvex", { "About", noIcon, noKey, noMark, plain } };
resource 'MENU' (2) { 2, textMenuProc, allEnabled, enabled, "File", {
    "New#2", noIcon, "N", noMark, plain;
    "Open#3", noIcon, "O", noMark, plain;
    "Close#4", noIcon, "W", noMark, plain;
    "Quit#1", noIcon, "Q", noMark, plain } };
resource 'MENU' (3) { 3, textMenuProc, allEnabled, enabled, "Edit", {
    "Undo#16", noIcon, "Z", noMark, plain;
    "Cut#18", noIcon, "X", noMark, plain } };
resource 'aete' (0) $"0100 000B 0000 0000";
)";

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << path;
    return text.str();
}

inline std::string AlertText(const toolbox::ShownAlert& alert)
{
    std::string text = std::to_string(alert.alertID);
    for (const std::string& item : alert.itemTexts)
        text += "|" + item;
    return text;
}

// Notes the message alerts instead of showing them.
class CountingError : public CError {
public:
    explicit CountingError(std::vector<std::string>* posted)
        : posted(posted)
    {
    }
    void PostAlert(short strListID, short index) override
    {
        posted->push_back(std::to_string(strListID) + "/" + std::to_string(index));
    }
    std::vector<std::string>* posted;
};

// The application under test: the loop may not run for ever, and start-up may be made to fail.
class LoopApp : public CApplication {
public:
    LoopApp()
        : CApplication(0, 20'000, 8'000, 4'000)
    {
    }

    void MakeSwitchboard() override
    {
        if (!withHooks) {
            CApplication::MakeSwitchboard();
            return;
        }
        itsSwitchboard = new CDoranthSwitchboard;
        itsSwitchboard->InitAppleEvents();
    }
    void MakeError() override { gError = new CountingError(&postedAlerts); }
    void MemoryReplenished() override { ++replenished; }
    void OpenDocument(MFileSpec* spec) override { openedFiles.push_back(spec->GetPathName()); }
    void StartUpAction(short) override
    {
        if (startUpError)
            Failure(startUpError, 0);
    }
    void Process1Event() override
    {
        if (++passes > kPassLimit) {
            ADD_FAILURE() << "the loop did not end";
            running = false;
            return;
        }
        CApplication::Process1Event();
    }

    static constexpr int kPassLimit = 500;
    static inline bool withHooks = false;
    int passes = 0;
    long startUpError = 0;
    std::vector<std::string> openedFiles;
    std::vector<std::string> postedAlerts;
    int replenished = 0;
};

// Records what reaches it, fails on the keys it is told to, and enables Cut.
class Clerk : public CBureaucrat {
public:
    Clerk(CBureaucrat* supervisor, Log* log)
        : CBureaucrat(supervisor)
        , log(log)
    {
    }

    void DoCommand(long command) override
    {
        log->push_back("command " + std::to_string(command));
        CBureaucrat::DoCommand(command);
    }
    void DoKeyDown(char c, UInt8 keyCode, EventRecord* event) override
    {
        NoteAlert();
        log->push_back(std::string("key ") + c);
        if (auto failure = failures.find(c); failure != failures.end()) {
            toolbox::AnswerNextAlert(1);
            Failure(failure->second, 0);
        }
        if (foreign.count(c)) {
            toolbox::AnswerNextAlert(1);
            throw std::runtime_error("not the framework's");
        }
        if (auto failure = kitFailures.find(c); failure != kitFailures.end()) {
            toolbox::AnswerNextAlert(1);
            ThrowIfOSErr_(failure->second);
        }
        CBureaucrat::DoKeyDown(c, keyCode, event);
    }
    void UpdateMenus() override
    {
        CBureaucrat::UpdateMenus();
        gBartender->EnableCmd(CApplication::kCutCommand);
    }

    // Logs an alert that was shown since the last look.
    void NoteAlert()
    {
        std::string alert = AlertText(toolbox::LastAlert());
        if (alert != lastAlert)
            log->push_back("alert " + alert);
        lastAlert = alert;
    }

    Log* log;
    std::map<char, long> failures;
    // Keys whose handling throws an exception that is not the framework's.
    std::set<char> foreign;
    // Keys whose handling throws the kit's exception with an error code.
    std::map<char, SInt32> kitFailures;
    std::string lastAlert = AlertText(toolbox::LastAlert());
};

class FunctionChore : public CChore {
public:
    explicit FunctionChore(std::function<void()> action)
        : action(std::move(action))
    {
    }
    void Perform(SInt32*) override { action(); }
    std::function<void()> action;
};

// A window that logs the clicks its dispatch receives.
class ClickWindow : public CWindow {
public:
    ClickWindow(WindowClass windowClass, const Rect& bounds, CDirector* director, Log* log)
        : CWindow(windowClass, bounds, reinterpret_cast<ConstStr255Param>("\x04Test"), director)
        , log(log)
    {
    }
    void DispatchClick(EventRecord* event) override
    {
        log->push_back("click " + std::to_string(event->where.h) + "," + std::to_string(event->where.v));
        CWindow::DispatchClick(event);
    }
    Log* log;
};

// A director with one window that may refuse to close.
class TestDirector : public CDirector {
public:
    TestDirector(CDirectorOwner* owner, Log* log, WindowClass windowClass = kDocumentWindowClass,
        const Rect& bounds = Rect { 100, 100, 300, 400 })
        : CDirector(owner)
    {
        itsWindow = new ClickWindow(windowClass, bounds, this, log);
        itsWindow->Select();
    }
    Boolean Close(Boolean quitting) override
    {
        if (refuse) {
            ++refusals;
            return false;
        }
        return CDirector::Close(quitting);
    }
    bool refuse = false;
    int refusals = 0;
};

class EventLoopTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string source = kTestResources + ReadFile(quorvex_test::TestDataPath("../../resources/Alerts.r"))
            + ReadFile(quorvex_test::TestDataPath("../../resources/Application.r"))
            + ReadFile(quorvex_test::TestDataPath("../../resources/Clipboard.r"));
        std::string folder = quorvex_test::TestHome().MakeFolder("event-loop");
        resources = OpenCompiledResources(folder, "loop", source);
    }
    static void TearDownTestSuite()
    {
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
    }

    void SetUp() override
    {
        ASSERT_NE(resources, kResFileNotOpened);
        UseResFile(resources);
        toolbox::UseVirtualClock(true);
        toolbox::ResetEvents();
        toolbox::ResetMenus();
        toolbox::ResetAppleEventManager();
        toolbox::ConnectAppleEvents();
        app = std::make_unique<LoopApp>();
    }
    void TearDown() override
    {
        LoopApp::withHooks = false;
        app.reset();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
    }

    // Start-up without running the loop, so that tests can set up windows and gophers first.
    void StartUp() { app->MakeHelpers(); }
    static void PostCommandKey(UInt16 keyCode) { toolbox::PostKey(keyCode, cmdKey); }
    static void PostQuit() { PostCommandKey(kKeyQ); }

    static inline ResFileRefNum resources = kResFileNotOpened;
    std::unique_ptr<LoopApp> app;
    Log log;
};

} // namespace event_loop_test
