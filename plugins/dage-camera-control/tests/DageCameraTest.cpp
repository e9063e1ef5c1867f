// The Dage camera control with a scripted controller on a pseudo-terminal: the script checks that every message
// is one of the controller's and reports every byte it was sent.
#include "CDageDevice.h"
#include "CDageHardware.h"
#include "CDagePalette.h"
#include "controls/CButton.h"
#include "controls/CDialog.h"
#include "controls/CNeoArrowButton.h"
#include "controls/CPaletteDock.h"
#include "controls/CQuorvexDLOGDirector.h"
#include "controls/CTimeEdit.h"
#include "foundation/CFloatVariable.h"
#include "foundation/ScopeGuard.h"
#include "support/AutomationTestRunner.h"
#include "support/FailureOf.h"
#include "support/SerialPeerHost.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/ui/Windows.h"
#include "views/CDesktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using quorvex_test::AutomationTestRunner;
using quorvex_test::FailureOf;
using Lines = std::vector<std::string>;

namespace {

// Runs the module against a scripted peer whose mode picks how it replies: Start brings up host,
// record and module, and the peer's report tells what was sent. Host messages reach the module
// through DispatchPlugMessage. The resource files are shared by the whole suite, while host,
// record and module are made anew by each Start.
class DageTest : public quorvex_test::SerialPeerHost {
protected:
    static void SetUpTestSuite()
    {
        OpenFramework("dage");
        dageResources = OpenResources(QUORVEX_DAGE_RESOURCES);
    }
    static void TearDownTestSuite()
    {
        CloseResFile(dageResources);
        CloseResFile(framework);
    }
    void TearDown() override
    {
        // The order matters: the host holds a hook that calls the module, and the module was built
        // on the record, so they go in the order host, module, record. Tests that run several
        // modes call this between them, so it has to stand being run twice.
        StopHost();
        delete module;
        module = nullptr;
        record.reset();
    }

    // The host with a controller in that mode, and the module started as the program starts it.
    void Start(const std::string& mode, bool givePort = true)
    {
        StartHost({ "/usr/bin/python3", quorvex_test::TestDataPath("dage_peer.py"), mode }, "DAGE", "Dage Camera",
            "9600 2 0 3 0", QUORVEX_SERIAL_SERVER_BUNDLE, givePort);
        record = ModuleRecord('DAGE', dageResources, 16100);
        module = new CDageHardware(record.get());
        module->SetCallback(CallbackDispatch);
        // The hook is in place before start-up, so messages the host sends during it already reach
        // the module.
        Host()->module = [this](short message, void* data) { return module->DispatchPlugMessage(message, data); };
        module->AppStartingUp();
    }
    CDageDevice* Device() const { return module->GetDevice(); }
    bool PaletteShows() const { return module->GetPalette() && !module->GetPalette()->GetDock()->hidden; }
    long long Shown() const
    {
        long long value = 0;
        module->GetPalette()->GetTimeEdit()->GetTimeValue(&value);
        return value;
    }
    MAutomatorTaskData& TaskStep(AutomationTestRunner& runner)
    {
        return runner.AddModuleStep(
            [this](short message, void* data) { return module->DispatchPlugMessage(message, data); }, 1);
    }

    static inline ResFileRefNum dageResources = kResFileNotOpened;
    std::unique_ptr<CPlugIn> record;
    CDageHardware* module = nullptr;
};

} // namespace

TEST(DageExposureCodes, FollowTheControllersTable)
{
    // Above 40 ms the codes count units of 40 ms from 310: 80000 is two units and gives 312, and
    // 10200000 is 255 units and gives 565. A part of a unit is dropped, so 40001 gives 311.
    const struct {
        SInt64 microseconds;
        SInt32 code;
    } toCode[]
        = { { 1000, 7 }, { 39999, 309 }, { 40000, 310 }, { 40001, 311 }, { 80000, 312 }, { 10200000, 565 }, { 0, 0 } };
    for (const auto& c : toCode)
        EXPECT_EQ(CDageDevice::ExposureToCode(c.microseconds), c.code) << c.microseconds;
    // The way back is not one to one: 310 and 311 both stand for 40 ms.
    const struct {
        SInt32 code;
        SInt64 microseconds;
    } toTime[] = { { 7, 1000 }, { 310, 40000 }, { 311, 40000 }, { 312, 80000 }, { 565, 10200000 } };
    for (const auto& c : toTime)
        EXPECT_EQ(CDageDevice::CodeToExposure(c.code), c.microseconds) << c.code;
}

TEST_F(DageTest, StartUpSetsTheCameraAndEveryExposureGoesOutAsItsCode)
{
    Start("answer");
    ASSERT_NE(Device(), nullptr);
    EXPECT_EQ(Device()->GetExposure(), 40000) << "the controller's code 310, read back at start-up";
    EXPECT_EQ(Shown(), 40000);
    EXPECT_EQ(LogLines(1024).back(), "The Dage camera controller answered and is set up.");

    Device()->SetExposure(40000);
    Device()->SetExposure(10200000);
    Device()->SetExposure(1000);
    EXPECT_EQ(Device()->GetExposure(), 1000);
    Device()->SendExposureRequest();
    EXPECT_EQ(Device()->GetExposure(), 1000) << "code 7";
    Device()->SetExposure(80000);
    Device()->SendExposureRequest();
    EXPECT_EQ(Device()->GetExposure(), 80000) << "code 312";
    // The idle pass sends nothing here, as the last presence check is not yet ten seconds old; the
    // list below has no line for it.
    module->Idle();
    EXPECT_TRUE(Device()->CameraAnswers());
    EXPECT_TRUE(module->GetPalette()->ContentEnabled());

    StopHost();
    EXPECT_EQ(PeerLines("line"), Lines { "line 9600 8N1 none" });
    EXPECT_EQ(PeerLines("bad"), Lines {});
    // The presence check and the exposure read send the same bytes, 5 22 255 255. The first line
    // is the check, the next two set the modes, and the fourth is the palette's first read.
    // Exposure codes go out low byte first: 54 1 is 54 + 256 = 310, and 53 2 is 53 + 512 = 565.
    EXPECT_EQ(PeerLines("rx"),
        (Lines { "rx 5 22 255 255", "rx 83 12 2 0", "rx 83 24 255 0", "rx 5 22 255 255", "rx 83 22 54 1",
            "rx 83 22 53 2", "rx 83 22 7 0", "rx 5 22 255 255", "rx 83 22 56 1", "rx 5 22 255 255" }));
}

TEST_F(DageTest, ABadReadBackFailsAndKeepsTheLastExposure)
{
    // In both modes the setting commands are still accepted, so there is a palette to look at
    // although the exposure read fails.
    for (const char* mode : { "noack", "badcode" }) {
        SCOPED_TRACE(mode);
        Start(mode);
        EXPECT_EQ(Shown(), CDageHardware::kMinExposure) << "nothing read at start-up: the palette keeps its minimum";
        Device()->SetExposure(80000);
        module->GetPalette()->ShowExposure(80000);
        EXPECT_EQ(FailureOf([&] { Device()->SendExposureRequest(); }), 12504);
        EXPECT_EQ(Device()->GetExposure(), 80000);
        module->GetPalette()->SetToCameraExposure();
        EXPECT_EQ(Shown(), 80000);
        StopHost();
        EXPECT_EQ(PeerLines("bad"), Lines {});
        TearDown();
        peerLines.clear();
    }
}

// A controller the user has given no port was asked nothing: the session log tells of no silence.
TEST_F(DageTest, WithoutAPortNothingIsLoggedAsNotAnswering)
{
    Start("answer", false);
    module->Idle();
    // The flag starts out true in the device, so false here comes from commands that did not
    // succeed.
    EXPECT_FALSE(Device()->CameraAnswers());
    EXPECT_EQ(LogLines(512), Lines {});
}

TEST_F(DageTest, ASilentCameraIsLoggedAndGetsNoPaletteYet)
{
    Start("silent");
    ASSERT_FALSE(LogLines(512).empty());
    EXPECT_EQ(LogLines(512).back(), "The Dage camera controller did not answer: its palette shows when it does.");
    module->Idle();
    EXPECT_FALSE(Device()->CameraAnswers());
    EXPECT_EQ(module->GetPalette(), nullptr);
    // A direct call passes the failure on to its caller, with another number than the 12504 of a
    // reply that makes no sense.
    EXPECT_EQ(FailureOf([&] { Device()->SetExposure(40000); }), 12501);
}

TEST_F(DageTest, ThePaletteShowsOnlyOnceAControllerAnswers)
{
    const struct {
        const char* mode;
        bool givePort;
        bool shows;
    } cases[] = { { "answer", true, true }, { "silent", true, false }, { "answer", false, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.givePort ? " on its port" : " without a port"));
        Start(c.mode, c.givePort);
        module->Idle();
        EXPECT_EQ(PaletteShows(), c.shows);
        StopHost();
        EXPECT_EQ(PeerLines("bad"), Lines {});
        TearDown();
        peerLines.clear();
    }

    // A controller that was silent at start-up and answers later brings its palette out then, ready for use on
    // that first answer: no presence check is sent for it ahead of its time.
    Start("late");
    module->Idle();
    EXPECT_FALSE(PaletteShows());
    EXPECT_FALSE(Device()->CameraAnswers());
    // The accepted command marks the controller as heard, but the palette waits for the next idle
    // pass.
    Device()->SetExposure(40000);
    EXPECT_TRUE(Device()->CameraAnswers());
    module->Idle();
    EXPECT_TRUE(PaletteShows());
    EXPECT_TRUE(module->GetPalette()->ContentEnabled());
    EXPECT_EQ(Shown(), 40000) << "the palette starts from the camera's exposure";
    StopHost();
    EXPECT_EQ(PeerLines("bad"), Lines {});
    // Four messages in all: the start-up check, the shutter mode that got no answer and so ended
    // the set-up, the exposure of 40 ms, and the palette's first read. The storage mode is not
    // among them.
    EXPECT_EQ(PeerLines("rx"), (Lines { "rx 5 22 255 255", "rx 83 12 2 0", "rx 83 22 54 1", "rx 5 22 255 255" }));
}

// Something on the line that answers every message with bytes that mean nothing: the commands are carried out, but
// the camera is not taken as answering, and the log says why, once.
TEST_F(DageTest, ALineAnsweringJunkIsNoCamera)
{
    Start("junk");
    module->Idle();
    EXPECT_FALSE(Device()->CameraAnswers());
    EXPECT_FALSE(Device()->ControllerHeard());
    EXPECT_FALSE(PaletteShows());
    const std::string nonsense = "The Dage camera line answers with replies that make no sense "
                                 "<ad/1/out:{5,22,255,255}/in:{42,19,254,9}>: it is not taken for a working camera.";
    const Lines warnings = LogLines(512);
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), nonsense), 1) << ::testing::PrintToString(warnings);
    EXPECT_EQ(warnings.back(), "The Dage camera controller did not answer: its palette shows when it does.");

    EXPECT_EQ(FailureOf([&] { Device()->SendExposureRequest(); }), 12504);
    // Setting the exposure does not throw on a junk reply, whereas the read above does; the camera
    // still counts as not answering.
    Device()->SetExposure(40000);
    EXPECT_FALSE(Device()->CameraAnswers());
    module->Idle();
    EXPECT_FALSE(PaletteShows());
    const Lines later = LogLines(512);
    EXPECT_EQ(std::count(later.begin(), later.end(), nonsense), 1) << "said once";
    // The search must give position 0, so the line has to begin with this text; what follows it is
    // left open.
    EXPECT_NE(std::find_if(later.begin(), later.end(),
                  [](const std::string& line) {
                      return line.find("Dage Camera: communication failed: The serial device gave a reply that was "
                                       "not understood. (12504) <s-/2/")
                          == 0;
                  }),
        later.end());
    StopHost();
    EXPECT_EQ(PeerLines("bad"), Lines {});
}

// A controller that hangs up halfway through answering a read fails it with the line's error at once, holds no
// idle pass, and answers the next read once the line is back.
TEST_F(DageTest, AControllerThatHangsUpMidReplyFailsTheReadAndAnswersTheNext)
{
    Start("hangup");
    ASSERT_NE(Device(), nullptr);
    // The timeout is in ticks, 60 to the second, so 120 gives the two seconds that the helper is
    // told.
    ActionHungUp([&] { return FailureOf([&] { Device()->SendExposureRequest(); }); }, [&] { module->Idle(); },
        double(CDageDevice::kCommandTimeout) / 60);
    EXPECT_EQ(Device()->GetExposure(), 40000);
}

TEST_F(DageTest, TheTaskSetsTheExposureInSecondsWithinTheLimits)
{
    Start("answer");
    AutomationTestRunner runner;
    auto* seconds = new CFloatVariable(CBetterString("seconds"), &runner.Globals(), kVarOwnedByDocument, -1);
    *seconds = 20.0;
    // The parameter names the variable, which AutoDoFunction reads as a number while the
    // description shows the name.
    AutomationTestRunner::AddParameter(TaskStep(runner), 1, kParamInput, "seconds");
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_EQ(Device()->GetExposure(), 10200000);
    EXPECT_EQ(runner.Describe(0), "Set the exposure time to \"seconds\" seconds");

    AutomationTestRunner tiny;
    auto* small = new CFloatVariable(CBetterString("small"), &tiny.Globals(), kVarOwnedByDocument, -1);
    *small = 0.0002;
    AutomationTestRunner::AddParameter(TaskStep(tiny), 1, kParamInput, "small");
    EXPECT_EQ(tiny.Run(), 0);
    EXPECT_EQ(Device()->GetExposure(), 1000);

    AutomationTestRunner bare;
    TaskStep(bare);
    EXPECT_EQ(bare.Describe(0), "Set the exposure time to \"0.0\" seconds");
    EXPECT_EQ(GetHandleSize(bare.StepSettings(0)), 12);

    // Without task data the task stops on its assertion.
    taskExecuteRec noData {};
    // Only the number is filled in: the settings stay null, which is what the assertion looks for.
    noData.taskNumber = 1;
    EXPECT_EQ(FailureOf([&] { module->AutoDoFunction(&noData); }), 1037);

    StopHost();
    // Just the last two settings are compared: 53 2 is code 565 for the limited 20 seconds, and 7
    // 0 is code 7 for 1 ms.
    const Lines sent = PeerLines("rx 83 22");
    EXPECT_EQ(Lines(sent.end() - 2, sent.end()), (Lines { "rx 83 22 53 2", "rx 83 22 7 0" }));
}

TEST_F(DageTest, ArrowsStepThePickedPartAndSendIt)
{
    Start("answer");
    CDagePalette* palette = module->GetPalette();
    palette->GetTimeEdit()->SelectEditPart(CTimeEdit::kMillisecondsPart);
    palette->ProviderChanged(palette->GetArrows(), 'ArrB', nullptr);
    EXPECT_EQ(Shown(), 41000) << "1 ms steps at 40 ms";
    EXPECT_EQ(Device()->GetExposure(), 41000);
    // Both are set because the room to step is judged by the camera's value and the step itself is
    // made on the editor's.
    Device()->SetExposure(80000);
    palette->ShowExposure(80000);
    palette->ProviderChanged(palette->GetArrows(), 'ArrC', nullptr);
    EXPECT_EQ(Shown(), 40000) << "40 ms steps above 40 ms";
    EXPECT_EQ(Device()->GetExposure(), 40000);
}

TEST_F(DageTest, TheTypedTimeIsSentOnTheStepsGrid)
{
    Start("answer");
    {
        app->TakeEvents();
        gDesktop = new CDesktop(app.get());
        // Runs on the way out of the block, also after an exception, so no desktop or queued event
        // is left for other tests.
        ScopeGuard noDesktop([&] {
            delete gDesktop;
            gDesktop = nullptr;
            toolbox::ResetEvents();
        });
        toolbox::ResetEvents();
        // The seconds are picked in the editor, so their field has the keyboard first.
        module->GetPalette()->GetTimeEdit()->SelectEditPart(CTimeEdit::kSecondsPart);
        // The keys are queued before the dialog opens, because its modal loop runs inside
        // DoCommand and ends when Return closes it. Tab moves on from the seconds to the
        // milliseconds, giving 5.123 seconds, which the 40 ms grid lowers to 5120000.
        toolbox::PostText("05");
        toolbox::PostKey(kVKTab);
        toolbox::PostText("123");
        toolbox::PostKey(kVKReturn);
        module->GetPalette()->DoCommand(CDagePalette::kTimeDialogCommand);
    }
    EXPECT_EQ(Device()->GetExposure(), 5120000);
    EXPECT_EQ(Shown(), 5120000);
    StopHost();
    // 5120000 is 128 units of 40 ms, so the code is 310 + 128 = 438, sent as 182 + 256.
    EXPECT_EQ(PeerLines("rx 83 22").back(), "rx 83 22 182 1") << "code 438";
}
