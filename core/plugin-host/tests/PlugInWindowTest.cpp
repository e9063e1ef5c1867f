// A plug-in's window on the headless desktop: what it asks of its module and when.

#include "foundation/Failure.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInWindow.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "views/tests/WindowWorld.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

enum : short { kWindowID = 128 };

// A plug-in record whose module notes the messages it gets; it draws by failing when told to.
struct WindowPlugIn : CPlugIn {
    explicit WindowPlugIn(CDirectorOwner* owner)
        : CPlugIn(owner, 1)
    {
        MarkQuitSent();
    }
    // The message number is logged before anything else, so a message that ends in a failure still
    // shows in the log. What data points to depends on the message, so each cast stands behind a
    // test for its own messages.
    short CallPlugIn(short message, void* data) override
    {
        log.push_back(std::to_string(message));
        // Both messages carry the same kind of record; it is copied so that a test can read it
        // after the call has returned.
        if (message == kPlugMsgClickInWindow || message == kPlugMsgAdjustCursor)
            clicks.push_back(*static_cast<PlugInClickRecord*>(data));
        // While dataRect is empty the caller's Rect stays untouched, though the answer is still
        // noErr: this plays a module that does not know the message.
        if (message == kPlugMsgGetDataRect && dataRect)
            *static_cast<Rect*>(data) = *dataRect;
        // Failure does not return here, so the window meets a raised failure and not an error
        // code.
        if (message == kPlugMsgUpdateWindow && failsToDraw)
            Failure(memFullErr, 0);
        return noErr;
    }
    void ActivateWind(CWindow* window) override
    {
        log.push_back("director active");
        CPlugIn::ActivateWind(window);
    }
    void DeactivateWind(CWindow* window) override
    {
        log.push_back("director inactive");
        CPlugIn::DeactivateWind(window);
    }
    std::vector<std::string> log;
    std::vector<PlugInClickRecord> clicks;
    std::optional<Rect> dataRect;
    bool failsToDraw = false;
};

class PlugInWindowTest : public WindowWorld {
protected:
    static void SetUpTestSuite()
    {
        // The window is 200 high and 300 wide (60 to 260, 40 to 340). Its id must equal kWindowID,
        // and it is stored invisible, so whether it shows is left to the flag given to
        // CPlugInWindow.
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("plug-in-window"), "window",
            "resource 'WIND' (128) { {60, 40, 260, 340}, documentProc, invisible, goAway, 0, \"Plug-in\" };\n");
    }
    static void TearDownTestSuite()
    {
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
    }
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test's body but still run TearDown, where
        // deleting the null plugIn does nothing.
        ASSERT_NE(resources, kResFileNotOpened);
        UseResFile(resources);
        WindowWorld::SetUp();
        plugIn = new WindowPlugIn(application.get());
    }
    void TearDown() override
    {
        delete plugIn;
        WindowWorld::TearDown();
    }

    CPlugInWindow* MakeWindow(bool visible)
    {
        auto* window = new CPlugInWindow(kWindowID, visible, plugIn);
        plugIn->AddWindow(window);
        // Drops whatever making and adding the window logged, so a test sees only what its own
        // calls cause. A second window also wipes the messages of the first.
        plugIn->log.clear();
        return window;
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
    WindowPlugIn* plugIn = nullptr;
};

TEST_F(PlugInWindowTest, IsShownAsAskedAndLeavesItsOwnerWhenDeleted)
{
    CPlugInWindow* hidden = MakeWindow(false);
    EXPECT_FALSE(hidden->IsVisible());
    CPlugInWindow* shown = MakeWindow(true);
    EXPECT_TRUE(shown->IsVisible());
    EXPECT_EQ(plugIn->CountWindows(), 2);
    delete shown;
    EXPECT_EQ(plugIn->CountWindows(), 1);
    EXPECT_FALSE(plugIn->OwnsWindow(shown));
}

TEST_F(PlugInWindowTest, ActivationIsToldOnceEachWay)
{
    CPlugInWindow* window = MakeWindow(false);
    window->Deactivate();
    window->Activate();
    window->Activate();
    EXPECT_TRUE(window->IsActive());
    window->Deactivate();
    window->Deactivate();
    EXPECT_FALSE(window->IsActive());
    // Five calls give four entries: the first Deactivate finds the window inactive, and each
    // repeated call adds nothing. The order is mirrored, with the module told first on activation
    // and last on deactivation.
    EXPECT_EQ(plugIn->log, std::vector<std::string>({ "11", "director active", "director inactive", "12" }));
}

TEST_F(PlugInWindowTest, AFailedDrawingStillEndsTheUpdate)
{
    CPlugInWindow* window = MakeWindow(true);
    GrafPtr before;
    GetPort(&before);
    Rect small = { 10, 10, 20, 20 };
    // An update narrows the port's visible region to the invalid area until EndUpdate, so a small
    // invalid square would show up below if the update were left open.
    InvalWindowRect(window->GetMacWindow(), &small);
    plugIn->failsToDraw = true;
    // The failure raised by the module must stop inside Update; if it escaped, the test would end
    // here.
    window->Update();
    EXPECT_EQ(plugIn->log, std::vector<std::string>({ "10" }));
    GrafPtr after;
    GetPort(&after);
    EXPECT_EQ(after, before);
    Rect port;
    GetPortBounds(window->GetMacPort(), &port);
    RgnHandle visible = NewRgn();
    GetPortVisibleRegion(window->GetMacPort(), visible);
    Rect visibleBounds;
    GetRegionBounds(visible, &visibleBounds);
    DisposeRgn(visible);
    EXPECT_TRUE(EqualRect(&visibleBounds, &port)) << "the port sees all of the window again";
}

TEST_F(PlugInWindowTest, ClicksAndCursorsReachTheModuleInWindowCoordinates)
{
    CPlugInWindow* window = MakeWindow(true);
    Rect content;
    GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, &content);
    EventRecord event = {};
    event.what = mouseDown;
    // The event holds a global point, so 30 down and 20 across from the content's corner must
    // reach the module as (30, 20), wherever the window stands.
    event.where = { short(content.top + 30), short(content.left + 20) };
    event.modifiers = shiftKey;
    event.when = 1234;
    window->DispatchClick(&event);
    // This point is already in window coordinates and goes through unchanged. No event lies behind
    // it, hence the time of 0 expected below.
    window->AdjustCursor(Point { 7, 9 }, nullptr);
    ASSERT_EQ(plugIn->clicks.size(), 2u);
    const PlugInClickRecord& click = plugIn->clicks[0];
    EXPECT_EQ(click.where.v, 30);
    EXPECT_EQ(click.where.h, 20);
    EXPECT_EQ(click.window, window);
    EXPECT_EQ(click.port, window->GetMacPort());
    EXPECT_EQ(click.modifiers, shiftKey);
    EXPECT_EQ(click.when, 1234);
    const PlugInClickRecord& cursor = plugIn->clicks[1];
    EXPECT_EQ(cursor.where.v, 7);
    EXPECT_EQ(cursor.where.h, 9);
    EXPECT_EQ(cursor.when, 0);
    EXPECT_EQ(plugIn->log, std::vector<std::string>({ "13", "14" }));
}

TEST_F(PlugInWindowTest, TheBestSizeIsTheModulesOrTheDefault)
{
    CPlugInWindow* window = MakeWindow(false);
    Rect best;
    window->BestDataSize(&best);
    EXPECT_EQ(best.bottom, 20000) << "a module that does not answer";
    plugIn->dataRect = Rect { 0, 0, 300, 400 };
    window->BestDataSize(&best);
    EXPECT_EQ(best.bottom, 300);
    EXPECT_EQ(best.right, 400);
}

} // namespace
