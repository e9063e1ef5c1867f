#include "AcquisitionFakes.h"
#include "HubFixture.h"
#include "foundation/CArray.h"
#include "foundation/CVoidPtrArray.h"
#include "plugin-host/MStateSaver.h"
#include "support/ExternalTools.h"
#include "views/CDesktop.h"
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
        UseDesktop();
    }
    void TearDown() override
    {
        hub->SetCallback(CallbackDispatch);
        if (document && document->GetWindow()) {
            delete document->GetWindow();
            document->SetWindow(nullptr);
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

using namespace acquisition_test;

// Which commands the focus manager, the filter devices and the saved states enable, with a grabber and an image
// window in front.
TEST_F(AcquisitionMenuTest, TheMultiChannelCommandsNeedFilterDevicesOrSavedStates)
{
    hub->SetCurrentGrabber(Grabber(1));
    ImageWindowInFront();
    FakeFocusDrive drive;
    FakeWheel wheel;
    CFilterwheel* device = &wheel;
    CArray noDevices(sizeof(CFilterwheel*)), devices(sizeof(CFilterwheel*));
    devices.Add(&device);
    MStateSaver saved("Green", 0);
    Handle state = saved.SaveToHandle();
    CVoidPtrArray noStates, states;
    states.Add(state);
    const struct {
        bool focus;
        CArray* filters; // null: no filter-wheel manager
        CVoidPtrArray* states; // null: no saved-state module
        std::vector<long> enabled;
    } cases[] = {
        { true, &noDevices, &noStates, { 0, 1, 2 } },
        { true, nullptr, nullptr, { 0, 1, 2 } },
        { true, &noDevices, &states, { 0, 1, 2, 3, 4 } },
        { false, &noDevices, &states, { 0, 1, 4 } },
        { true, &devices, nullptr, { 0, 1, 2, 3, 4 } },
        { false, &devices, &noStates, { 0, 1, 4 } },
        { false, nullptr, nullptr, { 0, 1 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "focus " << c.focus << " filters " << c.filters << " states " << c.states);
        std::vector<std::unique_ptr<CPlugIn>> modules;
        if (c.focus)
            modules.push_back(std::make_unique<FakeDeviceModule>('focu', 9005, &drive));
        if (c.filters)
            modules.push_back(std::make_unique<FakeDeviceModule>('fwhl', 12703, c.filters));
        if (c.states)
            modules.push_back(std::make_unique<FakeDeviceModule>('Stat', 15300, c.states));
        for (auto& module : modules)
            Manager()->others.push_back(module.get());
        EXPECT_EQ(Enabled(), c.enabled);
        Manager()->others.clear();
    }
    DisposeHandle(state);
}

// The module's own record: the new-layer depth choice and the video offset, in 88 bytes, as Python's struct reads
// them; read back at the next start, and the defaults when it is missing.
TEST_F(AcquisitionMenuTest, TheVideoPreferencesRecord)
{
    hub->SetNewLayerDepthChoice(11);
    hub->SetVideoOffset(Point { -3, 517 });
    hub->SavePrefs();
    Handle record = GetPrefResource('VidX', gRB, kUserPrefLevel);
    ASSERT_NE(record, nullptr);
    std::string path = quorvex_test::TestHome().MakeFolder("video-prefs") + "/VidX";
    std::ofstream(path, std::ios::binary).write(*record, GetHandleSize(record));
    DisposeHandle(record);
    EXPECT_EQ(quorvex_test::CommandOutput("/usr/bin/python3 -c \"import struct,sys; d=open(sys.argv[1],'rb').read(); "
                                          "print(len(d), *struct.unpack_from('>ihh', d), d[8:] == bytes(80))\" '"
                  + path + "' 2>&1"),
        "88 11 -3 517 True\n");

    StopHub();
    StartHub();
    EXPECT_EQ(hub->GetNewLayerDepthChoice(), 11);
    EXPECT_EQ(hub->GetVideoOffset().v, -3);
    EXPECT_EQ(hub->GetVideoOffset().h, 517);

    StopHub();
    ClearPreferences();
    StartHub();
    EXPECT_EQ(hub->GetNewLayerDepthChoice(), 4);
    EXPECT_EQ(hub->GetVideoOffset().v, 0);
    EXPECT_EQ(hub->GetVideoOffset().h, 0);
}

std::string AlertTexts()
{
    std::string text = std::to_string(toolbox::LastAlert().alertID);
    for (const std::string& item : toolbox::LastAlert().itemTexts)
        text += "|" + item;
    return text;
}

// A failure is shown once, with the text of its error when there is one, else with its number only.
TEST_F(AcquisitionMenuTest, AFailureIsReportedOnceWithItsTextOrItsNumber)
{
    const struct {
        SInt32 error;
        std::string alert;
    } cases[] = {
        { gRB + 16, "10901|OK|No frame grabber is chosen.|Error number 10916." },
        { 31999, "10902|OK|The camera or the acquisition met an error that has no explanation (error 31999)." },
    };
    for (const auto& c : cases) {
        gLastError = c.error;
        gLastMessage = 0;
        toolbox::ForgetLastAlert();
        toolbox::AnswerNextAlert(1);
        hub->ReportFailure();
        EXPECT_EQ(AlertTexts(), c.alert);
        EXPECT_EQ(gLastError, kSilentFailure);
        toolbox::ForgetLastAlert();
        hub->ReportFailure();
        EXPECT_EQ(toolbox::LastAlert().alertID, 0) << "told twice";
    }
}

// A grabber whose frames cannot be had.
class BrokenGrabber : public CFrameGrabber {
public:
    BrokenGrabber() { frameRect = maxRect = Rect { 0, 0, 64, 96 }; }
    void CalcRects() override { }
    void CaptureFrame(CGWorld*, Rect*, Rect*) override { Failure(gRB + 16, 0); }
};

// The host takes only the module's answer to a command: a command that fails is told to the user by the module,
// once, and goes no further.
TEST_F(AcquisitionMenuTest, ACommandThatFailsIsToldOnce)
{
    ImageWindowInFront();
    BrokenGrabber grabber;
    hub->SetCurrentGrabber(&grabber);
    gLastError = 0;
    toolbox::ForgetLastAlert();
    toolbox::AnswerNextAlert(1);
    EXPECT_NO_THROW(hub->DoCommand(kCmdCaptureOne));
    EXPECT_EQ(AlertTexts(), "10901|OK|No frame grabber is chosen.|Error number 10916.");
    EXPECT_EQ(gLastError, kSilentFailure);
    hub->SetCurrentGrabber(nullptr);
}

} // namespace
