// What the application hands its plug-ins: commands nobody handled, blind menu updates, idle time, files no filter
// opens and the preference panels of plug-ins.

#include "AppTestResources.h"
#include "app/CDoranthApp.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/MFileSpec.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/ModuleDescriptor.h"
#include "plugin-host/PlugInPrefsHandler.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Menus.h"
#include "views/CErrorChore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Puts a recording plug-in manager into a real application object and checks which calls reach it,
// in what order and with what data. Each hook of the manager adds a line to one list of calls,
// which the tests compare as a whole, so an extra call fails as surely as a missing one. What the
// manager answers is set through its public fields before the application is driven. The
// preference panel test goes a step further and has the manager hand out a plug-in object that
// records its own messages.
const char* const kMenus = R"(
resource 'MBAR' (1) { 1 };
resource 'MENU' (1) { 1, textMenuProc, allEnabled, enabled, "File", { "Quit#1", noIcon, "Q", noMark, plain } };
)";

// Plug-ins that note what the application routes to them; the module records it answers for are given by the test.
class RoutingPlugInManager : public CPlugInManager {
public:
    explicit RoutingPlugInManager(CDirectorOwner* owner)
        : CPlugInManager(owner)
    {
    }
    // Claims one plug-in although no module is loaded; the hooks below stand in for it.
    short CountPlugIns() const override { return 1; }
    void DoUnhandledCommand(long command) override { calls.push_back("command " + std::to_string(command)); }
    void UpdateMenusBlind() override { calls.push_back("menus"); }
    // Lowers the caller's sleep to idleSleep but never raises it: 60 becomes 5, while an idleSleep
    // of 100000 leaves a smaller value as it is.
    void PlugInIdle(SInt32* sleep) override
    {
        calls.push_back("idle");
        *sleep = std::min<SInt32>(*sleep, idleSleep);
    }
    short TryPlugInOpenFile(const MFileSpec& file) override
    {
        // GetFileName cannot be called on a const spec, hence the cast; the name is only read.
        calls.push_back("open " + std::string(const_cast<MFileSpec&>(file).GetFileName().View()));
        return openAnswer;
    }
    // Knows one ID at a time. Under the matching ID the answer is still null until a test sets
    // record.
    CPlugIn* GetPlugInID(short id) const override { return id == recordID ? record : nullptr; }
    // Makes the chosen file the current resource file and leaves restoring the earlier one to the
    // caller. It does nothing until a test sets lastPlugInResources.
    void LoadPluginAtEndOfChain() override
    {
        if (lastPlugInResources != kResFileNotOpened)
            UseResFile(lastPlugInResources);
    }

    std::vector<std::string> calls;
    SInt32 idleSleep = 5;
    short openAnswer = noErr;
    short recordID = 0;
    // Borrowed from the test that sets it, which must clear it before its plug-in goes out of
    // scope.
    CPlugIn* record = nullptr;
    ResFileRefNum lastPlugInResources = kResFileNotOpened;
};

class PlugInHooksTest : public AppResourcesTest {
protected:
    static void SetUpTestSuite() { OpenResources("plug-in-hooks", kMenus); }
    void SetUp() override
    {
        AppResourcesTest::SetUp();
        toolbox::UseVirtualClock(true);
        toolbox::ResetEvents();
        toolbox::ResetMenus();
        app = std::make_unique<HookedApp>();
        app->MakeHelpers();
        // Comes after MakeHelpers, so that the recording manager is the one left in
        // itsPlugInManager.
        app->Install();
    }
    void TearDown() override
    {
        app.reset();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
    }

    struct HookedApp : CDoranthApp {
        // Keeps the same manager under two pointers: itsPlugInManager is the one the application
        // works with, and manager has the concrete type that the tests need to reach its fields.
        void Install()
        {
            manager = new RoutingPlugInManager(this);
            manager->IDirector(this);
            itsPlugInManager = manager;
        }
        RoutingPlugInManager* manager = nullptr;
    };

    std::vector<std::string>& Calls() { return app->manager->calls; }

    std::unique_ptr<HookedApp> app;
};

TEST_F(PlugInHooksTest, CommandsMenusAndIdleTimeReachThePlugIns)
{
    app->DoCommand(12345);
    app->UpdateMenus();
    gSleepTime = 60;
    app->Idle(nullptr);
    EXPECT_EQ(gSleepTime, 5) << "the plug-ins' shorter sleep";
    // A plug-in asking for a longer sleep must not undo a shorter one, so the second pass offers a
    // value far above the current sleep.
    app->manager->idleSleep = 100000;
    app->Idle(nullptr);
    EXPECT_LT(gSleepTime, 100000) << "a plug-in never lengthens the sleep";
    EXPECT_EQ(Calls(), std::vector<std::string>({ "command 12345", "menus", "idle", "idle" }));
}

TEST_F(PlugInHooksTest, AFileNoFilterOpensIsOfferedToThePlugIns)
{
    const std::string path = quorvex_test::TestHome().MakeFolder("plug-in-files") + "/notes.txt";
    std::ofstream(path) << "no image here";
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    MFileSpec spec(ref);
    // The manager still answers noErr here, which counts as a plug-in having taken the file:
    // nothing is thrown, and no document is added to the application.
    app->OpenDocument(&spec);
    EXPECT_EQ(Calls(), std::vector<std::string>({ "open notes.txt" }));
    EXPECT_EQ(app->GetLastDocAdded(), nullptr);

    app->manager->openAnswer = paramErr;
    // Stays 0 if nothing is thrown, which then fails the comparison with kSilentFailure.
    long error = 0;
    try {
        app->OpenDocument(&spec);
    } catch (const CException& failure) {
        error = failure.error;
    }
    EXPECT_EQ(error, kSilentFailure) << "no plug-in opened it either: reported as before";
}

// A plug-in with a preferences panel that notes the messages it gets.
struct PanelPlugIn : CPlugIn {
    PanelPlugIn()
        : CPlugIn(nullptr, 3)
    {
        ModuleDescriptor descriptor = {};
        // This flag is what gives the plug-in a preferences panel. The plain plug-in further down
        // is described with all flags zero and is refused for that reason alone.
        descriptor.flags[3] = 1;
        Describe(descriptor, MFileSpec(), 128, 0);
        MarkQuitSent();
    }
    short CallPlugIn(short message, void* data) override
    {
        messages.push_back(message);
        this->data.push_back(data);
        // Neither noErr nor paramErr, so a 7 coming out of the handler can only be the plug-in's
        // own answer passed through.
        return 7;
    }
    std::vector<short> messages;
    std::vector<void*> data;
};

TEST_F(PlugInHooksTest, PreferencePanelsReachTheirPlugInOrAnswerParamErr)
{
    PanelPlugIn plugIn;
    app->manager->record = &plugIn;
    app->manager->recordID = 3;
    PrefPanelRecord panel = {};
    panel.plugInID = 3;
    Handle prefs = NewHandle(4);
    for (short action :
        { kPrefActionDescribe, kPrefActionEnter, kPrefActionClick, kPrefActionExit, kPrefActionUpdated })
        EXPECT_EQ(PlugInPrefsHandler(nullptr, 0, action, prefs, &panel), 7) << "action " << action;
    Handle place = nullptr;
    // With no panel record to name the plug-in yet, the init action carries the plug-in's ID in
    // the handle argument. It is a number in disguise and must not be dereferenced.
    EXPECT_EQ(PlugInPrefsHandler(nullptr, 0, kPrefActionInit, reinterpret_cast<Handle>(3L), &place), 7);
    // The messages do not follow the order of the calls: click sends 30 and exit sends 29. The
    // data differs too, as the first four actions pass the panel record, the updated action passes
    // the preferences and init passes the place for the new handle.
    EXPECT_EQ(plugIn.messages, std::vector<short>({ 27, 28, 30, 29, 32, 31 }));
    EXPECT_EQ(plugIn.data, std::vector<void*>({ &panel, &panel, &panel, &panel, prefs, &place }));
    DisposeHandle(prefs);

    // No plug-in under the ID, no preferences, no such action: nothing is sent and no answer looks like success.
    plugIn.messages.clear();
    panel.plugInID = 4;
    EXPECT_EQ(PlugInPrefsHandler(nullptr, 0, kPrefActionDescribe, nullptr, &panel), paramErr);
    EXPECT_EQ(PlugInPrefsHandler(nullptr, 0, kPrefActionInit, reinterpret_cast<Handle>(4L), &place), paramErr);
    panel.plugInID = 3;
    EXPECT_EQ(PlugInPrefsHandler(nullptr, 0, 6, nullptr, &panel), paramErr);
    EXPECT_EQ(PlugInPrefsHandler(nullptr, 0, -1, nullptr, &panel), paramErr);
    PanelPlugIn plain;
    ModuleDescriptor none = {};
    plain.Describe(none, MFileSpec(), 128, 0);
    // The ID is 3 again and the lookup succeeds, so only the missing panel flag can bring about
    // the paramErr.
    app->manager->record = &plain;
    EXPECT_EQ(PlugInPrefsHandler(nullptr, 0, kPrefActionDescribe, nullptr, &panel), paramErr);
    EXPECT_TRUE(plugIn.messages.empty());
    EXPECT_TRUE(plain.messages.empty());
    // Both plug-ins are locals of this test, while the manager lives on until TearDown.
    app->manager->record = nullptr;
}

// The failure alerts, at once and deferred, find the error texts of the plug-ins too: the last plug-in's resources
// are current while the text is looked up, and the file that was current comes back afterwards.
TEST_F(PlugInHooksTest, FailureAlertsFindThePlugInsErrorTexts)
{
    ResFileRefNum texts = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("plug-in-texts"), "plug-in-texts",
        "resource 'Estr' (-4321) { pstring \"The plug-in's own words for it\" };");
    ASSERT_NE(texts, kResFileNotOpened);
    // Makes the test's own file current, so that the text is not found merely because its file was
    // opened last, and so that there is a known file to come back to.
    UseResFile(resources);
    app->manager->lastPlugInResources = texts;
    auto shown = [] {
        const std::vector<std::string>& items = toolbox::LastAlert().itemTexts;
        return std::any_of(items.begin(), items.end(),
            [](const std::string& text) { return text.find("The plug-in's own words for it") != std::string::npos; });
    };

    toolbox::ForgetLastAlert();
    // Prepares the answer beforehand, since nobody is there to dismiss the alert.
    toolbox::AnswerNextAlert(1);
    try {
        Failure(-4321, 0);
    } catch (const CException&) {
    }
    // The code passed is -1, yet the text expected belongs to -4321, so it has to come from the
    // failure raised just before.
    ReportFailure(-1, nullptr);
    EXPECT_TRUE(shown()) << "reported at once";
    EXPECT_EQ(CurResFile(), resources);

    // Clears the first alert, which would otherwise satisfy the second check as well.
    toolbox::ForgetLastAlert();
    toolbox::AnswerNextAlert(1);
    SInt32 sleep = 0;
    (new CErrorChore(-4321, 0))->Perform(&sleep);
    EXPECT_TRUE(shown()) << "deferred";
    EXPECT_EQ(CurResFile(), resources);
    CloseResFile(texts);
}

} // namespace
