#include "DeconvolutionFixture.h"

#include "automation/AutomationRunner.h"
#include "automation/MDoCommandAutoTask.h"
#include "foundation/CBureaucrat.h"
#include "plugin-host/CPlugInHost.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/CallbackDispatch.h"
#include "support/AutomationTestRunner.h"
#include "views/CApplication.h"
#include "views/CBartender.h"

#include <gtest/gtest.h>

#include <vector>

using namespace decon_test;
using quorvex_test::AutomationTestRunner;

namespace {

constexpr short kProcessMenu = 400;
constexpr long kCommand = kBase + 1;

// The host's plug-ins as the task registry sees them: the automation runner is the test's.
class RunnerManager : public CPlugInManager {
public:
    RunnerManager(CDirectorOwner* owner, CPlugIn* runner)
        : CPlugInManager(owner)
        , runner(runner)
    {
    }
    CPlugIn* GetPlugInSignature(OSType signature) const override
    {
        return signature == runner->GetSignature() ? runner : CPlugInManager::GetPlugInSignature(signature);
    }

private:
    CPlugIn* runner;
};

// The application as a plug-in host whose plug-ins hold the runner.
class HostApp : public CApplication, public CPlugInHost {
public:
    explicit HostApp(CPlugIn* runner)
        : CApplication(0, 0, 0, 0)
        , manager(new RunnerManager(this, runner))
    {
    }
    CPlugInManager* GetPlugInManager() const override { return manager; }
    CDocker* GetDocker() const override { return nullptr; }
    CWindowsMenu* GetWindowsMenu() const override { return nullptr; }
    void SplashMessage(unsigned char*) override { }
    void UpdateSplash() override { }
    CBetterString LoggedInUserFolderName() const override { return {}; }

private:
    CPlugInManager* manager; // a director of the application, which deletes it
};

// The command chain's head: it enables the command as the module does for the target document, and takes the
// commands chosen instead of opening the modal dialog.
class CommandSpy : public CBureaucrat {
public:
    void UpdateMenus() override
    {
        if (CIterativeDeconvolution::CanDeconvolve(document))
            gBartender->EnableCmd(kCommand);
    }
    void DoCommand(long command) override { commands.push_back(command); }

    CBenchMainDocument* document = nullptr;
    std::vector<long> commands;
};

class DeconvolutionTask : public DeconvolutionFixture {
protected:
    void SetUp() override
    {
        DeconvolutionFixture::SetUp();
        if (HasFatalFailure())
            return;
        app = std::make_unique<HostApp>(runner.PlugIn());
        bartender = std::make_unique<CBartender>(0);
        Str255 title = { 7, 'P', 'r', 'o', 'c', 'e', 's', 's' };
        bartender->NewMenu(kProcessMenu, title, true, 0);
        gBartender = bartender.get();
        spy.document = document->document.get();
        gGopher = &spy;
        runner.SetTarget(document->document.get());
    }
    void TearDown() override
    {
        gGopher = nullptr;
        gBartender = nullptr;
        bartender.reset();
        app.reset();
        DeconvolutionFixture::TearDown();
    }

    AutomationTestRunner runner;
    std::unique_ptr<HostApp> app;
    std::unique_ptr<CBartender> bartender;
    CommandSpy spy;
};

TEST_F(DeconvolutionTask, TheRegisteredTaskChoosesTheCommandOnlyWhenItIsEnabled)
{
    module->SetCallback(CallbackDispatch);
    module->MakeMenus();
    ASSERT_EQ(module->DispatchPlugMessage(kAutoMsgRegisterTasks, nullptr), noErr);
    auto* task = dynamic_cast<MDoCommandAutoTask*>(runner.FindTask('vrST', 2));
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->GetCommand(), UInt32(kCommand));

    // Two layers are no stack: the command stays disabled and the task fails with the module's code.
    AddStack(2);
    runner.AddStep(task);
    EXPECT_EQ(runner.Run(), kBase);
    EXPECT_TRUE(spy.commands.empty());

    // A third plane enables it: the task chooses it as the user would.
    AddLayer("z3", 8, 2, 3);
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_EQ(spy.commands, std::vector<long> { kCommand });
}

} // namespace
