// A directed plug-in window: its data rectangle as its best size, its Windows-menu entry following its title,
// and the gopher handed to the application when it goes.

#include "app/CDoranthApp.h"
#include "plugin-host/CDirectedPluginWindow.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/ui/Windows.h"
#include "views/CDesktop.h"
#include "views/CDirector.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// The ID of the 'WIND' resource that SetUpTestSuite compiles.
constexpr short kPlugInWindow = 310;

// Stands in for the application and keeps the title a window has at each update of its menu entry,
// so a test can count the updates as well as read them.
class EntryRecordingApp : public CDoranthApp {
public:
    void UpdateWindowEntry(CWindow* window) override
    {
        Str255 title;
        window->GetTitle(title);
        entries.emplace_back(reinterpret_cast<const char*>(title + 1), title[0]);
    }
    std::vector<std::string> entries;
};

// Owns the window it makes, as a plug-in module's director does.
class PlugInDirector : public CDirector {
public:
    using CDirector::CDirector;
    CDirectedPluginWindow* Make()
    {
        auto* window = new CDirectedPluginWindow(kPlugInWindow, false, this);
        itsWindow = window;
        // The window is also returned, so that a test can delete it or rename it directly.
        return window;
    }
};

class DirectedPluginWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The application object names the file formats from the framework's file texts.
        std::ifstream files(quorvex_test::TestDataPath("../../resources/Files.r"));
        std::stringstream source;
        // The window is 200 high and 300 wide, unlike any size the tests expect, so a best size
        // taken from the window itself would show up.
        source << "resource 'WIND' (310) { {60, 40, 260, 340}, documentProc, invisible, goAway, 0, \"Ratios\" };\n"
               << files.rdbuf();
        resources
            = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("directed-window"), "directed", source.str());
    }
    static void TearDownTestSuite()
    {
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
    }
    void SetUp() override
    {
        // Stops a test early when the resources did not compile or open, before any window is made
        // from them.
        ASSERT_NE(resources, kResFileNotOpened);
        UseResFile(resources);
        // Clears windows left over from before, so each test starts with none.
        toolbox::DisposeAllWindows();
        application = std::make_unique<EntryRecordingApp>();
        gDesktop = new CDesktop(application.get());
        director = new PlugInDirector(application.get());
    }
    void TearDown() override
    {
        // The application goes first, while the desktop made for it still exists.
        application.reset();
        delete gDesktop;
        gDesktop = nullptr;
        // The last test leaves the application as the gopher; without this the global would point
        // to a deleted object.
        gGopher = nullptr;
        toolbox::DisposeAllWindows();
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
    std::unique_ptr<EntryRecordingApp> application;
    PlugInDirector* director = nullptr;
};

TEST_F(DirectedPluginWindowTest, ReportsItsDataRectangleAsItsBestSize)
{
    auto* window = director->Make();
    Rect best;
    window->BestDataSize(&best);
    // Until a data rectangle is set, the best size is 10000 each way.
    EXPECT_EQ(best.bottom, 10000);
    EXPECT_EQ(best.right, 10000);
    Rect data { 0, 0, 480, 640 };
    window->SetDataRect(&data);
    window->BestDataSize(&best);
    EXPECT_EQ(best.bottom, 480);
    EXPECT_EQ(best.right, 640);
    EXPECT_EQ(window->GetPlugIn(), nullptr);
}

TEST_F(DirectedPluginWindowTest, RenamingUpdatesItsWindowsMenuEntry)
{
    auto* window = director->Make();
    const unsigned char title[] = { 7, 'R', 'a', 't', 'i', 'o', ' ', '2' };
    window->SetTitle(title);
    // Exactly one entry shows that making the window reported nothing and the renaming reported
    // once.
    ASSERT_EQ(application->entries.size(), 1u);
    EXPECT_EQ(application->entries[0], "Ratio 2");
}

TEST_F(DirectedPluginWindowTest, TheGopherGoesToTheApplicationAndTheWindowLeavesTheList)
{
    auto* window = director->Make();
    application->RegisterWindow(window);
    // The window is made the gopher so that its deletion has something to hand over. Left in
    // place, the global would point to the deleted window.
    gGopher = window;
    delete window;
    EXPECT_EQ(gGopher, application.get());
    EXPECT_EQ(application->CountRegisteredWindows(), 0);
}

} // namespace
