#include "AppTestResources.h"
#include "app/CDoranthApp.h"
#include "foundation/MFileSpec.h"
#include "support/TemporaryHome.h"
#include "toolbox/appleevents/AERegistry.h"
#include "toolbox/appleevents/AppleEvents.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Notes the documents its open-documents handler hands it.
class OpeningApp : public CDoranthApp {
public:
    void OpenDocument(MFileSpec* spec) override { opened.push_back(spec->GetPathName()); }
    std::vector<std::string> opened;
};

class CStartUpDocumentsTest : public AppResourcesTest {
protected:
    static void SetUpTestSuite() { OpenResources("start-up-documents"); }
    void SetUp() override
    {
        AppResourcesTest::SetUp();
        toolbox::UseVirtualClock(true);
        toolbox::ResetEvents();
        toolbox::ResetAppleEventManager();
        toolbox::ConnectAppleEvents();
        folder = quorvex_test::TestHome().MakeFolder("start-up");
    }
    void TearDown() override
    {
        toolbox::ResetAppleEventManager();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
    }

    std::string MakeFile(const std::string& name)
    {
        std::string path = folder + "/" + name;
        std::ofstream(path) << "pixels";
        return path;
    }

    // Start-up as the loop runs it, the handlers installed first; then the high-level events it posted.
    static int StartAndHandle(OpeningApp& app, std::vector<std::string> files)
    {
        app.MakeSwitchboard();
        app.SetStartUpDocuments(std::move(files));
        app.StartUpAction(0);
        int handled = 0;
        EventRecord event;
        while (WaitNextEvent(highLevelEventMask, &event, 0, nullptr)) {
            EXPECT_EQ(event.message, kCoreEventClass);
            EXPECT_EQ(AEProcessAppleEvent(&event), noErr);
            ++handled;
        }
        app.Exit();
        return handled;
    }

    std::string folder;
};

// The files named reach the open-documents handler together, in order, as an opened document from a file
// manager would; names that lead to no file (or to a folder) are left out without stopping the others.
TEST_F(CStartUpDocumentsTest, NamedFilesReachTheOpenDocumentsHandler)
{
    std::string first = MakeFile("first.pic");
    std::string second = MakeFile("second name.pic");
    OpeningApp app;
    EXPECT_EQ(StartAndHandle(app, { first, folder + "/missing.pic", folder, second }), 1);
    EXPECT_EQ(app.opened, (std::vector<std::string> { first, second }));
}

TEST_F(CStartUpDocumentsTest, NothingIsPostedWithoutAFileToOpen)
{
    for (const std::vector<std::string>& files : { std::vector<std::string> {}, { folder + "/missing.pic" } }) {
        OpeningApp app;
        EXPECT_EQ(StartAndHandle(app, files), 0);
        EXPECT_TRUE(app.opened.empty());
    }
}

} // namespace
