#pragma once

// The acquisition manager under test with the host around it: an application with its plug-in manager (and a spy
// plug-in that notes the capture broadcasts), two docks, an image document, and the module started as the host
// starts it.

#include "CCaptureHub.h"
#include "CGrabberRegistry.h"
#include "CTestFrameGrabber.h"
#include "CVideoSliderPalette.h"
#include "SpyMessages.h"
#include "app/CDoranthApp.h"
#include "app/CSessionLog.h"
#include "app/CTimeStampMsg.h"
#include "controls/CDocker.h"
#include "controls/CPaletteDock.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CRegion.h"
#include "foundation/CTimeStamp.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/CallbackDispatch.h"
#include "plugin-host/MStateSaverManager.h"
#include "plugin-host/ModuleDescriptor.h"
#include "support/CompiledResources.h"
#include "support/FailureOf.h"
#include "support/KillWhileSaving.h"
#include "support/TemporaryHome.h"
#include "views/CDesktop.h"
#include "views/CSwitchboard.h"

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
    for (const char* file :
        { "Alerts.r", "Application.r", "Clipboard.r", "Docks.r", "Files.r", "SessionLog.r", "Shell.r", "Version.r",
            "Windows.r", "Preferences.r", "StateSaving.r", "VideoControls.r", "Automation.r", "ImageWindowFrame.r",
            "ImageWindow.r", "Calibration.r", "Panorama.r" }) {
        std::ifstream in(quorvex_test::TestDataPath(std::string("../../../core/resources/") + file));
        std::stringstream text;
        text << in.rdbuf();
        source += text.str();
    }
    // The framework's arrows beside numbers, which the value fields of the camera panes show.
    source += "resource 'cicn' (352) png \"LayerArrows.png\";\n"
              "resource 'cicn' (353) png \"LayerArrows-up.png\";\n"
              "resource 'cicn' (354) png \"LayerArrows-down.png\";\n";
    return source;
}

MFileSpec SpecOf(const std::string& path)
{
    FSRef ref;
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr) << path;
    return MFileSpec(ref);
}

// The acquisition manager's record: its messages reach the module under test, as they reach the module the host
// loaded from the bundle.
class HubRecord : public CPlugIn {
public:
    using CPlugIn::CPlugIn;
    short CallPlugInQuietly(short message, void* data) override
    {
        if (message >= kCaptureMsgGetGrabber && gCaptureHub)
            return gCaptureHub->DispatchPlugMessage(message, data);
        return CPlugIn::CallPlugInQuietly(message, data);
    }
};

// The host's plug-ins with the acquisition manager under test among them: it hears every broadcast and is found
// by its signature.
class HubManager : public CPlugInManager {
public:
    using CPlugInManager::CPlugInManager;
    short SendToEachModule(short message, void* data) override
    {
        if (gCaptureHub)
            gCaptureHub->DispatchPlugMessage(message, data);
        return CPlugInManager::SendToEachModule(message, data);
    }
    CPlugIn* GetPlugInSignature(OSType signature) const override
    {
        if (signature == kCaptureHubSignature && hub)
            return hub;
        for (CPlugIn* module : others)
            if (module->GetSignature() == signature)
                return module;
        return CPlugInManager::GetPlugInSignature(signature);
    }
    CPlugIn* hub = nullptr;
    // Modules of the tests (device managers), found by their signatures; the tests own them.
    std::vector<CPlugIn*> others;
};

class HubApp : public CDoranthApp {
public:
    void UsePlugIns(CPlugInManager* manager)
    {
        manager->IDirector(this);
        itsPlugInManager = manager;
        // The docks the module's control palette goes into.
        itsDocker = new CDocker(this, 2, 130);
    }
    // Events reach the windows as in the running application (modal dialogs take them).
    void TakeEvents()
    {
        if (!itsSwitchboard)
            itsSwitchboard = new CSwitchboard;
    }
    // As at the end of the start-up action: live video may begin.
    void MarkStartedUp(bool done = true) { running = done; }
};

class HubFixture : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("hub-resources"), "hub-resources",
            FrameworkResources(), quorvex_test::TestDataPath("../../../core/resources/pictures"));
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
        if (ownDesktop) {
            delete gDesktop;
            gDesktop = nullptr;
            ownDesktop = false;
        }
    }

    // The screen the windows are on, as the running application has it. It goes only after the application, as
    // it does when the program ends: its directors delete their windows first, the docks' windows with the
    // palettes in them, which the desktop would otherwise delete under the docks and the module.
    void UseDesktop()
    {
        if (!gDesktop) {
            gDesktop = new CDesktop(app.get());
            ownDesktop = true;
        }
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
        record = std::make_unique<HubRecord>(kCaptureHubSignature, hubResources);
        UseResFile(hubResources);
        Handle descriptorHandle = Get1Resource('MDIR', 10900);
        ModuleDescriptor descriptor;
        ASSERT_TRUE(ModuleDescriptor::Read(descriptorHandle, &descriptor));
        record->Describe(descriptor, MFileSpec(), 10900, 0);
        record->MarkQuitSent();
        UseResFile(resources);
        Manager()->hub = record.get();
        hub = new CCaptureHub(record.get());
        hub->SetCallback(CallbackDispatch);
        hub->AppStartingUp();
    }
    void StopHub()
    {
        hub->DispatchPlugMessage(kPlugMsgAboutToClose, nullptr);
        // The next start makes a palette of its own; the dock it leaves empty goes back to the pool, as the
        // docker does with a dock whose last palette leaves.
        if (CVideoSliderPalette* palette = hub->GetControlPalette()) {
            CPaletteDock* dock = palette->GetDock();
            dock->RemovePalette(palette);
            delete palette;
            if (dock->GetPaletteCount() == 0)
                app->GetDocker()->PutDockInPool(dock);
        }
        delete hub;
        Manager()->hub = nullptr;
        record.reset();
    }
    HubManager* Manager() const { return static_cast<HubManager*>(app->GetPlugInManager()); }

    Notes SpyNotes()
    {
        Notes notes;
        Spy()->CallPlugIn(kSpyTakeNotes, &notes);
        return notes;
    }
    CPlugIn* Spy() const { return app->GetPlugInManager()->GetPlugInSignature('Spy '); }
    CLayerManager* Layers() const { return document->GetLayerManager(); }
    CFrameGrabber* Grabber(long n) const { return hub->GetRegistry()->NthItem(n); }

    std::vector<std::string> LayerNames() const
    {
        std::vector<std::string> names;
        for (long n = 1; n <= Layers()->CountLayers(); ++n) {
            CBetterString name;
            Layers()->GetNthLayer(n)->GetLayerName(name);
            names.emplace_back(name.View());
        }
        return names;
    }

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
    bool ownDesktop = false;
};

} // namespace
