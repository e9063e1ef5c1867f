#include "CCaptureHub.h"
#include "CGrabberRegistry.h"
#include "CTestFrameGrabber.h"
#include "SpyMessages.h"
#include "app/CDoranthApp.h"
#include "app/CSessionLog.h"
#include "app/CTimeStampMsg.h"
#include "app/Preferences.h"
#include "automation/CVariable.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/Failure.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/CTimeStamp.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/ModuleDescriptor.h"
#include "support/CompiledResources.h"
#include "support/FailureOf.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using quorvex_test::FailureOf;
using Notes = std::vector<std::string>;

// The framework's resources that the application object and the preferences need.
std::string FrameworkResources()
{
    std::string source;
    for (const char* file : { "Alerts.r", "Application.r", "Clipboard.r", "Docks.r", "Files.r", "SessionLog.r",
             "Shell.r", "Version.r", "Windows.r", "Preferences.r" }) {
        std::ifstream in(quorvex_test::TestDataPath(std::string("../../../core/resources/") + file));
        std::stringstream text;
        text << in.rdbuf();
        source += text.str();
    }
    return source;
}

MFileSpec SpecOf(const std::string& path)
{
    FSRef ref;
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr) << path;
    return MFileSpec(ref);
}

// The host's plug-ins with the acquisition manager under test among them: it hears every broadcast, as it does
// when the host has loaded it from its bundle.
class HubManager : public CPlugInManager {
public:
    using CPlugInManager::CPlugInManager;
    short SendToEachModule(short message, void* data) override
    {
        if (gCaptureHub)
            gCaptureHub->DispatchPlugMessage(message, data);
        return CPlugInManager::SendToEachModule(message, data);
    }
};

class HubApp : public CDoranthApp {
public:
    void UsePlugIns(CPlugInManager* manager)
    {
        manager->IDirector(this);
        itsPlugInManager = manager;
    }
};

class CaptureHubTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        resources = OpenCompiledResources(
            quorvex_test::TestHome().MakeFolder("hub-resources"), "hub-resources", FrameworkResources());
        folder = quorvex_test::TestHome().MakeFolder("hub-plugins");
        fs::copy(
            std::string(QUORVEX_SPY_PLUGINS_DIR) + "/Spy.plugin", folder + "/Spy.plugin", fs::copy_options::recursive);
        FSRef ref;
        HFSUniStr255 dataFork;
        FSGetDataForkName(&dataFork);
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(QUORVEX_CAPTURE_HUB_RESOURCES), &ref, nullptr), noErr);
        ASSERT_EQ(FSOpenResourceFile(&ref, dataFork.length, dataFork.unicode, fsRdPerm, &hubResources), noErr);
    }
    static void TearDownTestSuite()
    {
        CloseResFile(hubResources);
        CloseResFile(resources);
    }

    void SetUp() override
    {
        UseResFile(resources);
        CTimeStamp::InitTimeStamps();
        ForgetGrabberSettings();
        app = std::make_unique<HubApp>();
        gSessionLog = new CSessionLog;
        auto* manager = new HubManager(app.get());
        manager->ScanPlugInFolder(SpecOf(folder));
        app->UsePlugIns(manager);
        StartHub();
        document = std::make_unique<CBenchMainDocument>(nullptr, 96, 64, nullptr);
    }
    void TearDown() override
    {
        document.reset();
        StopHub();
        app.reset();
    }

    // A settings record without entries, as if no grabber had ever been chosen.
    static void ForgetGrabberSettings()
    {
        Handle none = NewHandleClear(3);
        (*none)[0] = 1;
        if (UpdateOrAddPrefResource('VidS', 10900, none, kUserPrefLevel) != noErr)
            DisposeHandle(none);
    }

    void StartHub()
    {
        record = std::make_unique<CPlugIn>(kCaptureHubSignature, hubResources);
        UseResFile(hubResources);
        Handle descriptorHandle = Get1Resource('MDIR', 10900);
        ModuleDescriptor descriptor;
        ASSERT_TRUE(ModuleDescriptor::Read(descriptorHandle, &descriptor));
        record->Describe(descriptor, MFileSpec(), 10900, 0);
        record->MarkQuitSent();
        UseResFile(resources);
        hub = new CCaptureHub(record.get());
        hub->AppStartingUp();
    }
    void StopHub()
    {
        hub->DispatchPlugMessage(kPlugMsgAboutToClose, nullptr);
        delete hub;
        record.reset();
    }

    Notes SpyNotes()
    {
        Notes notes;
        Spy()->CallPlugIn(kSpyTakeNotes, &notes);
        return notes;
    }
    CPlugIn* Spy() const { return app->GetPlugInManager()->GetPlugInSignature('Spy '); }
    CLayerManager* Layers() const { return document->GetLayerManager(); }
    CFrameGrabber* Grabber(long n) const { return hub->GetRegistry()->NthItem(n); }

    std::vector<std::string> LogLines(short level) const
    {
        std::vector<std::string> lines;
        for (long index = 1; index <= gSessionLog->CountMessages(); ++index) {
            if (gSessionLog->GetMessage(index)->GetLevel() == level)
                lines.emplace_back(gSessionLog->GetMessage(index)->GetText().View());
        }
        return lines;
    }

    CLayer* Capture(const char* name = "", short depth = 0x90)
    {
        Str255 text;
        text[0] = (unsigned char)std::strlen(name);
        std::memcpy(text + 1, name, text[0]);
        return hub->CaptureToNewLayer(Layers(), text, depth);
    }

    static inline std::string folder;
    static inline ResFileRefNum resources = kResFileNotOpened;
    static inline ResFileRefNum hubResources = kResFileNotOpened;
    std::unique_ptr<HubApp> app;
    std::unique_ptr<CPlugIn> record;
    CCaptureHub* hub = nullptr;
    std::unique_ptr<CBenchMainDocument> document;
};

TEST_F(CaptureHubTest, RegistersItsTestGrabberFirstAndSkipsAnEntryThatFails)
{
    CGrabberRegistry* registry = hub->GetRegistry();
    ASSERT_EQ(registry->GetNumItems(), 3);
    EXPECT_NE(dynamic_cast<CTestFrameGrabber*>(Grabber(1)), nullptr);
    EXPECT_EQ(Grabber(1)->GetName(), "Test Grabber");
    EXPECT_EQ(Grabber(2)->GetName(), "Spy One");
    EXPECT_EQ(Grabber(3)->GetName(), "Spy Three");
    EXPECT_EQ(Grabber(3)->GetManufacturer(), 'SPY ');
    EXPECT_EQ(Grabber(3)->GetCardID(), 3u);
    EXPECT_EQ(Grabber(3)->GetFlags(), 1);
    const std::vector<std::string> failures = LogLines(512);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].rfind("The frame grabber Spy Two could not be registered (error -43): ", 0), 0u)
        << failures[0];
    EXPECT_EQ(LogLines(1024).size(), 3u);
    EXPECT_EQ(hub->GetCurrentGrabber(), nullptr) << "no settings were saved yet";
}

TEST_F(CaptureHubTest, ACaptureMakesANamedLayerWithTheGrabbersSettingsBetweenTheBroadcasts)
{
    hub->SetCurrentGrabber(Grabber(1));
    SpyNotes();
    const long number = Layers()->GetNextLayerID();
    CLayer* layer = Capture();
    ASSERT_NE(layer, nullptr);
    const std::string name = "Capture " + std::to_string(number);
    CBetterString layerName;
    layer->GetLayerName(layerName);
    EXPECT_EQ(layerName, name.c_str());
    EXPECT_EQ(SpyNotes(), (Notes { "start", "frame " + name, "finish" }));
    for (const char* control : { "Exposure", "Gain", "Offset", "Digital gain", "Levels", "Binning" })
        EXPECT_NE(layer->GetUserDataByName(CBetterString(control)), nullptr) << control;
    EXPECT_EQ(layer->GetUserDataByName(CBetterString("Exposure"))->GetAsDouble(), 60000);

    // The frame itself: the deep grey layer shows the test card at the default exposure.
    auto* image = dynamic_cast<CDeepGrayGWorld*>(layer->GetImage());
    ASSERT_NE(image, nullptr);
    CGWLocker lock(image, false);
    EXPECT_GT(image->FindBiggestPixelValue(), 0);

    CLayer* named = Capture("Dapi", 8);
    layer->GetLayerName(layerName);
    named->GetLayerName(layerName);
    EXPECT_EQ(layerName, "Dapi") << "a caller's name is kept";
    EXPECT_EQ(Capture("Marker", 1)->GetLayerType(), kMarkerLayer);
}

TEST_F(CaptureHubTest, NestedCapturesAreOneBracketAndAnUnbalancedStopSendsNothing)
{
    hub->SetCurrentGrabber(Grabber(1));
    SpyNotes();
    hub->SendStartMessage();
    Capture("inner");
    hub->SendStopMessage();
    EXPECT_EQ(SpyNotes(), (Notes { "start", "start", "frame inner", "finish" }));
    EXPECT_EQ(FailureOf([&] { hub->SendStopMessage(); }), kAssertionFailure);
    EXPECT_EQ(hub->GetStartStopMessageCount(), 0);
    EXPECT_EQ(SpyNotes(), Notes {});
}

TEST_F(CaptureHubTest, WithoutAGrabberTheLayerIsClearedAndNoFrameIsAnnounced)
{
    SpyNotes();
    CLayer* layer = Capture("empty");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetUserDataByName(CBetterString("Exposure")), nullptr);
    EXPECT_EQ(SpyNotes(), (Notes { "start", "finish" }));
    Rect frame = { 1, 1, 1, 1 };
    EXPECT_EQ(hub->DispatchPlugMessage(kCaptureMsgGetFrameRect, &frame), noErr);
    EXPECT_TRUE(EmptyRect(&frame) && frame.right == 0);
    const Rect small = { 0, 0, 4, 4 };
    CGWorld image(&small, 8, nullptr, 0);
    EXPECT_EQ(FailureOf([&] { hub->CaptureFrame(image, nullptr, nullptr); }), gRB + 16);
    EXPECT_EQ(FailureOf([&] { hub->DispatchPlugMessage(kCaptureMsgGetCurrentGrabber, nullptr); }), memFullErr);
}

TEST_F(CaptureHubTest, SelectingAnotherGrabberCarriesCapturesAndPreviewOver)
{
    hub->SetCurrentGrabber(Grabber(2));
    Grabber(2)->SetupPreview();
    Grabber(2)->StartCapture();
    Grabber(2)->StartCapture();
    EXPECT_EQ(hub->DispatchPlugMessage(kCaptureMsgSetCurrentGrabber, Grabber(3)), noErr);
    CFrameGrabber* current = nullptr;
    hub->DispatchPlugMessage(kCaptureMsgGetCurrentGrabber, &current);
    EXPECT_EQ(current, Grabber(3));
    EXPECT_EQ(Grabber(3)->GetCaptureLockCount(), 2);
    EXPECT_TRUE(Grabber(3)->IsPreviewRunning());
    EXPECT_EQ(Grabber(2)->GetCaptureLockCount(), 0);
    EXPECT_FALSE(Grabber(2)->IsPreviewRunning());
}

TEST_F(CaptureHubTest, TheSavedSettingsMakeTheLastGrabberCurrentAtTheNextStart)
{
    hub->SetCurrentGrabber(Grabber(3));
    Grabber(3)->SetFlags(kSubSampleBy2);
    StopHub();
    StartHub();
    ASSERT_NE(hub->GetCurrentGrabber(), nullptr);
    EXPECT_EQ(hub->GetCurrentGrabber()->GetName(), "Spy Three");
    EXPECT_EQ(hub->GetCurrentGrabber(), Grabber(3));
}

TEST_F(CaptureHubTest, DamagedOrNewerSettingsRecordsAreReadAsFarAsTheyGo)
{
    CGrabberRegistry* registry = hub->GetRegistry();
    Handle saved = registry->SaveGrabberSettings();
    ASSERT_EQ(registry->GetEntries().size(), 3u);
    // Version 2: ignored.
    Handle newer = saved;
    HandToHand(&newer);
    (*newer)[0] = 2;
    registry->RestoreGrabberSettings(newer);
    EXPECT_EQ(registry->GetEntries().size(), 3u);
    // Cut inside the second entry: one entry read.
    SetHandleSize(saved, 1 + 2 + 19 + 10);
    registry->RestoreGrabberSettings(saved);
    EXPECT_EQ(registry->GetEntries().size(), 1u);
    registry->RestoreGrabberSettings(nullptr);
    DisposeHandle(newer);
    DisposeHandle(saved);
}

TEST_F(CaptureHubTest, DepthChoicesGiveTheirDepthCodes)
{
    hub->SetCurrentGrabber(Grabber(1));
    const std::pair<long, short> cases[] = { { 3, 8 }, { 4, 32 }, { 6, 1 }, { 7, 0x82 }, { 8, 0x84 }, { 9, 4 },
        { 10, 0x88 }, { 11, 8 }, { 12, 15 }, { 13, 32 }, { 15, 0x90 }, { 1, 0 }, { 2, 0 }, { 5, 0 }, { 14, 0 } };
    for (auto [choice, depth] : cases) {
        hub->SetNewLayerDepthChoice(choice);
        EXPECT_EQ(hub->GetNewLayerDepth(), depth) << choice;
    }
}

TEST_F(CaptureHubTest, SettingUpADocumentAddsTheLiveLayerOnceWithoutMarkingItChanged)
{
    document->SetChanged(false);
    hub->SetupImageDoc(document.get());
    EXPECT_EQ(Layers()->CountLayers(0x800), 1);
    EXPECT_FALSE(document->GetChanged());
    hub->SetupImageDoc(document.get());
    EXPECT_EQ(Layers()->CountLayers(0x800), 1);
}

TEST_F(CaptureHubTest, TheVideoRectangleIsCentredAndMovedByTheOffset)
{
    hub->SetCurrentGrabber(Grabber(1));
    Rect frames[2] = { { 0, 0, 0, 0 }, { 0, 0, 256, 384 } };
    hub->SetVideoOffset({ 5, -7 });
    EXPECT_EQ(hub->DispatchPlugMessage(kCaptureMsgGetFrameAndVideoRects, frames), noErr);
    EXPECT_EQ((std::vector<short> { frames[0].top, frames[0].left, frames[0].bottom, frames[0].right }),
        (std::vector<short> { 133, 185, 389, 569 }));
    EXPECT_EQ((std::vector<short> { frames[1].top, frames[1].left, frames[1].bottom, frames[1].right }),
        (std::vector<short> { 0, 0, 256, 384 }));
}

} // namespace
