// The application's switchboard: the event hooks around each fetch, and the sleep time while a progress display is
// up.

#include "AppTestResources.h"
#include "app/CDoranthApp.h"
#include "app/CDoranthSwitchboard.h"
#include "controls/ProgressDialog.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Events.h"
#include "views/MEventHook.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Builds an application with its own switchboard for each test, on a virtual clock and an emptied
// event queue, then calls the switchboard directly instead of running the main loop. Hooks note
// their names in a list owned by the test, so order and omissions both show. Hooks are locals of
// the test body and are gone before TearDown destroys the application that they reach through
// gApplication.
class SwitchboardTest : public AppResourcesTest {
protected:
    static void SetUpTestSuite() { OpenResources("switchboard"); }
    void SetUp() override
    {
        AppResourcesTest::SetUp();
        toolbox::UseVirtualClock(true);
        toolbox::ResetEvents();
        app = std::make_unique<CDoranthApp>();
        app->MakeSwitchboard();
        switchboard = static_cast<CDoranthSwitchboard*>(app->GetSwitchboard());
    }
    void TearDown() override
    {
        app.reset();
        gProgressUp = false;
        toolbox::UseVirtualClock(false);
    }

    std::unique_ptr<CDoranthApp> app;
    CDoranthSwitchboard* switchboard = nullptr;
};

class LeavingHook : public MEventHook {
public:
    LeavingHook(std::vector<std::string>* seen, std::string name, bool leaves)
        : seen(seen)
        , name(std::move(name))
        , leaves(leaves)
    {
    }
    bool HandleEvent(EventRecord*) override
    {
        seen->push_back(name);
        // Removing itself here changes the set of hooks while ExecuteEventHooks is still going
        // through it, which is the situation under test.
        if (leaves)
            static_cast<CDoranthSwitchboard*>(gApplication->GetSwitchboard())->RemoveEventHook(this);
        return true;
    }
    std::vector<std::string>* seen;
    std::string name;
    bool leaves;
};

TEST_F(SwitchboardTest, AHookThatLeavesWhileTheHooksRunKeepsNoOtherFromRunning)
{
    std::vector<std::string> seen;
    // No call here registers the hooks: constructing one is enough for ExecuteEventHooks to reach
    // it, in order of construction.
    LeavingHook first(&seen, "first", true), second(&seen, "second", false), third(&seen, "third", false);
    EventRecord event = {};
    EXPECT_TRUE(switchboard->ExecuteEventHooks(&event));
    EXPECT_EQ(seen, (std::vector<std::string> { "first", "second", "third" }));
    seen.clear();
    EXPECT_TRUE(switchboard->ExecuteEventHooks(&event));
    EXPECT_EQ(seen, (std::vector<std::string> { "second", "third" }));
}

// With a progress display up the fetch does not wait; otherwise it waits at least 6 ticks.
TEST_F(SwitchboardTest, TheLoopSleepsOnlyWhileNoProgressIsShown)
{
    EventRecord event;
    for (bool progressUp : { true, false }) {
        gProgressUp = progressUp;
        // 3 lies between the two results, so either branch has to change it: down to 0 or up to 6.
        gSleepTime = 3;
        switchboard->GetAnEvent(&event);
        EXPECT_EQ(gSleepTime, progressUp ? 0 : 6) << progressUp;
    }
}

} // namespace
