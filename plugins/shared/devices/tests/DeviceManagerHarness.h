#pragma once

// What the device managers' tests set up alike: the framework's texts, the module's and the simulated
// instrument's resources, an application whose plug-in manager hands every broadcast to the module under test,
// to the simulated instrument and to any stand-in the test adds, and a user-data module that keeps the display
// formats offered to it.

#include "CDummyHardware.h"
#include "app/CDoranthApp.h"
#include "app/CSessionLog.h"
#include "controls/CDocker.h"
#include "foundation/CException.h"
#include "foundation/Preferences.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/CUserDataFormatStrategy.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/entry/tests/PlugInTestSupport.h"
#include "support/CompiledResources.h"
#include "support/KillWhileSaving.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace manager_test {

using Dispatch = std::function<short(short message, void* data)>;

// A plug-in record whose calls go to a function: the module under test or a stand-in.
class RoutedPlugIn : public CPlugIn {
public:
    RoutedPlugIn(OSType signature, ResFileRefNum resources, Dispatch dispatch)
        : CPlugIn(signature, resources)
        , dispatch(std::move(dispatch))
    {
    }
    short CallPlugInQuietly(short message, void* data) override { return dispatch ? dispatch(message, data) : 0; }
    Dispatch dispatch;
};

using plugin_test::UserDataPlugIn;

class Modules : public CPlugInManager {
public:
    using CPlugInManager::CPlugInManager;
    short SendToEachModule(short message, void* data) override
    {
        heard.push_back(message);
        for (auto& [signature, plugIn] : plugIns) {
            if (auto* routed = dynamic_cast<RoutedPlugIn*>(plugIn))
                routed->CallPlugInQuietly(message, data);
        }
        if (gDummyHardware)
            gDummyHardware->DispatchPlugMessage(message, data);
        return noErr;
    }
    CPlugIn* GetPlugInSignature(OSType signature) const override
    {
        auto found = plugIns.find(signature);
        return found != plugIns.end() ? found->second : nullptr;
    }
    std::map<OSType, CPlugIn*> plugIns;
    std::vector<short> heard;
};

class App : public CDoranthApp {
public:
    void UsePlugIns(CPlugInManager* manager)
    {
        manager->IDirector(this);
        itsPlugInManager = manager;
    }
    // Palette docks, for the managers that show palettes.
    void MakeDocks()
    {
        if (!itsDocker)
            itsDocker = new CDocker(this, 2, 130);
    }
};

// One test suite's resources: the framework's, the module's own and the simulated instrument's.
struct SuiteResources {
    void Open(const char* folder, const char* moduleResources, const char* simulatedResources)
    {
        framework = plugin_test::OpenFrameworkResources(folder);
        simulated = plugin_test::OpenResourceFile(simulatedResources);
        module = plugin_test::OpenResourceFile(moduleResources);
        ASSERT_NE(simulated, 0);
        ASSERT_NE(module, 0);
    }
    void Close()
    {
        CloseResFile(module);
        CloseResFile(simulated);
        CloseResFile(framework);
    }
    ResFileRefNum framework = 0;
    ResFileRefNum simulated = 0;
    ResFileRefNum module = 0;
};

// The application, the plug-in manager, the user-data module and a session log, for one test.
class Host {
public:
    explicit Host(const SuiteResources& resources)
        : resources(resources)
    {
        gSessionLog = new CSessionLog;
        app = std::make_unique<App>();
        modules = new Modules(app.get());
        app->UsePlugIns(modules);
        userData = std::make_unique<UserDataPlugIn>(kUserDataSignature, resources.module);
        modules->plugIns[kUserDataSignature] = userData.get();
    }
    ~Host()
    {
        delete hardware;
        app.reset();
        records.clear();
        userData.reset();
        delete gSessionLog;
        gSessionLog = nullptr;
    }
    // The record of the module under test, described from its descriptor at its resource base.
    CPlugIn* AddModule(OSType signature, short base, Dispatch dispatch)
    {
        UseResFile(resources.module);
        auto record = std::make_unique<RoutedPlugIn>(signature, resources.module, std::move(dispatch));
        ModuleDescriptor descriptor;
        EXPECT_TRUE(ModuleDescriptor::Read(Get1Resource('MDIR', base), &descriptor));
        record->Describe(descriptor, MFileSpec(), base, 0);
        record->MarkQuitSent();
        return Keep(std::move(record));
    }
    // A stand-in module that sees every broadcast and the calls to its signature.
    CPlugIn* AddStandIn(OSType signature, Dispatch dispatch)
    {
        return Keep(std::make_unique<RoutedPlugIn>(signature, resources.module, std::move(dispatch)));
    }
    // The simulated instrument, which makes its devices when a manager invites them.
    void StartSimulatedDevices()
    {
        UseResFile(resources.simulated);
        simulatedRecord = plugin_test::DescribedPlugIn('Dumy', resources.simulated, 13200);
        hardware = new CDummyHardware(simulatedRecord.get());
        UseResFile(resources.module);
    }
    static std::vector<std::string> LogLines() { return plugin_test::SessionLogLines(); }
    static bool Logged(const std::string& text)
    {
        for (const std::string& line : LogLines()) {
            if (line == text)
                return true;
        }
        return false;
    }

    const SuiteResources& resources;
    std::unique_ptr<App> app;
    Modules* modules = nullptr;
    std::unique_ptr<UserDataPlugIn> userData;
    std::unique_ptr<CPlugIn> simulatedRecord;
    CDummyHardware* hardware = nullptr;

private:
    CPlugIn* Keep(std::unique_ptr<RoutedPlugIn> record)
    {
        CPlugIn* kept = record.get();
        modules->plugIns[record->GetSignature()] = kept;
        records.push_back(std::move(record));
        return kept;
    }
    std::vector<std::unique_ptr<RoutedPlugIn>> records;
};

// A manager module under test with its host: SetUp clears the records named, starts the host and lists the module
// under its signature; Start makes the module and starts it as the application does.
template <class Module> class ManagerFixture : public testing::Test {
protected:
    ManagerFixture(OSType signature, short base, std::initializer_list<OSType> records)
        : signature(signature)
        , base(base)
        , records(records)
    {
    }
    void StartHost(const SuiteResources& resources)
    {
        for (OSType type : records)
            RemovePrefResources(type, [](SInt16) { return true; }, kUserPrefLevel);
        host = std::make_unique<Host>(resources);
        host->AddModule(signature, base,
            [this](short message, void* data) { return module ? module->DispatchPlugMessage(message, data) : 0; });
    }
    void TearDown() override
    {
        delete module;
        module = nullptr;
        host.reset();
    }
    void Start()
    {
        module = new Module(host->modules->GetPlugInSignature(signature));
        module->AppStartingUp();
    }
    // Closes the module on a full disk, in a child process: 0 when the close raised the disk's failure after the
    // module broadcast its delete-all message and the log told of the record left unsaved, and released (the
    // test's own look at what the module let go) answers 0; else the first check that failed (1 to 3) or
    // released's answer.
    int CloseOnFullDisk(short deleteAll, OSType record, const std::function<int()>& released)
    {
        return quorvex_test::OnFullDisk([&] {
            short error = 0;
            try {
                module->DispatchPlugMessage(kPlugMsgAboutToClose, nullptr);
            } catch (const CException& failure) {
                error = short(failure.error);
            }
            if (error != dskFulErr)
                return 1;
            const std::vector<short>& heard = host->modules->heard;
            if (std::find(heard.begin(), heard.end(), deleteAll) == heard.end())
                return 2;
            const char type[5] = { char(record >> 24), char(record >> 16), char(record >> 8), char(record), 0 };
            const std::string unsaved = std::string("The preference record '") + type + "' " + std::to_string(base)
                + " could not be saved: the preference file cannot be written (error -34).";
            if (!Host::Logged(unsaved))
                return 3;
            return released();
        });
    }
    // Stores the bytes as the module's record of that type.
    void StoreRecord(OSType type, const std::vector<UInt8>& bytes) const
    {
        Handle record = NewHandle(Size(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<UInt8*>(*record));
        StoreManagerRecord(type, base, record);
    }

    const OSType signature;
    const short base;
    const std::vector<OSType> records;
    std::unique_ptr<Host> host;
    Module* module = nullptr;
};

} // namespace manager_test
