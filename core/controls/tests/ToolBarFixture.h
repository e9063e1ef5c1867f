#pragma once

// The tool bar resources of ToolBars.r opened once per suite, a window on the headless desktop whose port the
// tool sets draw in, and helpers to post clicks at a window's local points.

#include "foundation/Preferences.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/ui/Menus.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"
#include "views/CBartender.h"
#include "views/CDesktop.h"
#include "views/CDirector.h"
#include "views/CSwitchboard.h"
#include "views/CWindow.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace toolbartest {

constexpr short kTools = 128;
constexpr short kCutShortTools = 129;
constexpr short kSizesMenu = 200;
constexpr short kShapesMenu = 300;

inline ResFileRefNum OpenToolBarResources(const std::string& name)
{
    std::ifstream in(quorvex_test::TestDataPath("ToolBars.r"));
    std::stringstream source;
    source << in.rdbuf();
    return OpenCompiledResources(quorvex_test::TestHome().MakeFolder(name), name, source.str());
}

class ToolBarFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { resources = OpenToolBarResources("toolbars"); }
    static void TearDownTestSuite()
    {
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
        resources = kResFileNotOpened;
    }
    void SetUp() override
    {
        ASSERT_NE(resources, kResFileNotOpened);
        UseResFile(resources);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::ResetMenus();
        savedSeed = gMenuIDSeed;
    }
    void TearDown() override
    {
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::ResetMenus();
        gMenuIDSeed = savedSeed;
    }

    // A window's local point in global coordinates.
    static Point Global(WindowRef window, short h, short v)
    {
        Rect content;
        GetWindowBounds(window, kWindowContentRgn, &content);
        return Point { short(content.top + v), short(content.left + h) };
    }
    // Posts a press at the point and takes it from the queue, as the event loop does before a click is handled;
    // the release and anything in between are posted by the caller.
    static EventRecord Press(Point global, UInt16 modifiers = 0)
    {
        toolbox::PostMouseDown(global, modifiers);
        EventRecord event {};
        EXPECT_TRUE(GetNextEvent(mDownMask, &event));
        return event;
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
    short savedSeed = 0;
};

// Records the commands that reach it and enables those of enabled when the menus are updated; its window is a
// document window on the desktop.
class CommandDirector : public CDirector {
public:
    explicit CommandDirector(CDirectorOwner* owner)
        : CDirector(owner)
    {
        itsWindow = new CWindow(kDocumentWindowClass, Rect { 100, 100, 300, 400 }, nullptr, this);
    }
    void DoCommand(long command) override { commands.push_back(command); }
    void UpdateMenus() override
    {
        for (long command : enabled)
            gBartender->EnableCmd(command);
    }
    std::vector<long> commands;
    std::vector<long> enabled;
};

// An application with a desktop and the shown window of a command director; posted events run through a
// switchboard as the event loop runs them.
class WindowFixture : public ToolBarFixture {
protected:
    void SetUp() override
    {
        ToolBarFixture::SetUp();
        application = std::make_unique<CApplication>(0, 1000, 500, 200);
        gDesktop = new CDesktop(application.get());
        director = new CommandDirector(application.get());
        window = director->GetWindow();
        window->Show();
        Pump();
    }
    void TearDown() override
    {
        application.reset();
        delete gDesktop;
        gDesktop = nullptr;
        gGopher = nullptr;
        ClearPreferences();
        ToolBarFixture::TearDown();
    }
    void Pump()
    {
        EventRecord event;
        while (GetNextEvent(everyEvent, &event))
            switchboard.DispatchEvent(&event);
    }

    std::unique_ptr<CApplication> application;
    CommandDirector* director = nullptr;
    CWindow* window = nullptr;
    CSwitchboard switchboard;
};

} // namespace toolbartest
