#include "HubFixture.h"
#include "foundation/CDesktop.h"
#include "views/CWindow.h"

#include <algorithm>

namespace {

// The host's enabling of commands as the module asks for it.
std::vector<long> gEnabled;

short NoteEnabling(short selector, short count, long* params, long* result)
{
    constexpr short kEnableCommandSelector = 2;
    if (selector == kEnableCommandSelector) {
        gEnabled.push_back(params[0]);
        return noErr;
    }
    return CallbackDispatch(selector, count, params, result);
}

class AcquisitionMenuTest : public HubFixture {
protected:
    void SetUp() override
    {
        HubFixture::SetUp();
        hub->SetCallback(NoteEnabling);
        if (!gDesktop) {
            gDesktop = new CDesktop(app.get());
            ownDesktop = true;
        }
    }
    void TearDown() override
    {
        hub->SetCallback(CallbackDispatch);
        if (document && document->GetWindow()) {
            delete document->GetWindow();
            document->SetWindow(nullptr);
        }
        if (ownDesktop) {
            delete gDesktop;
            gDesktop = nullptr;
        }
        HubFixture::TearDown();
    }
    // The commands enabled, counted from the module's resource base.
    std::vector<long> Enabled()
    {
        gEnabled.clear();
        hub->UpdateMenus();
        std::vector<long> commands;
        for (long command : gEnabled)
            if (command >= gRB && command <= gRB + kLastAcquisitionCommand)
                commands.push_back(command - gRB);
        return commands;
    }
    void ImageWindowInFront()
    {
        const Str255 title = { 5, 'I', 'm', 'a', 'g', 'e' };
        auto* window = new CWindow(kDocumentWindowClass, Rect { 80, 300, 280, 500 }, title, document.get());
        document->SetWindow(window);
        window->Select();
    }
    bool ownDesktop = false;
};

TEST_F(AcquisitionMenuTest, CommandsFollowTheGrabberAndTheFrontWindow)
{
    EXPECT_EQ(Enabled(), (std::vector<long> { kSetupVideoCommand })) << "no grabber";
    hub->SetCurrentGrabber(Grabber(1));
    EXPECT_EQ(Enabled(), (std::vector<long> { kSetupVideoCommand })) << "no image window";
    ImageWindowInFront();
    ASSERT_EQ(gDesktop->GetTopWindow(), document->GetWindow());
    // Without a focus manager there are no z-stacks.
    EXPECT_EQ(Enabled(), (std::vector<long> { kSetupVideoCommand, kTimelapseCommand }));
}

} // namespace
