#pragma once

// The filter-wheel manager under test: the application with its docks and plug-in manager, the manager's plug-in
// record with its resources, and stand-ins for the devices and the user-data module.

#include "CFilterwheelAutoModule.h"
#include "CFilterwheelPalette.h"
#include "MFilterState.h"
#include "MFilterwheelDevicePrefsHelper.h"
#include "app/CDoranthApp.h"
#include "app/CSessionLog.h"
#include "controls/CDocker.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CHandleStream.h"
#include "foundation/CTimeStamp.h"
#include "foundation/CVariable.h"
#include "foundation/Preferences.h"
#include "foundation/StreamMakers.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/CUserDataFormatStrategy.h"
#include "plugin-host/CallbackDispatch.h"
#include "plugin-host/MStateSaverManager.h"
#include "plugin-host/MStateStrategy.h"
#include "plugin-host/ModuleDescriptor.h"
#include "shared/devices/MGenericFilterwheel.h"
#include "shared/entry/tests/PlugInTestSupport.h"
#include "support/CompiledResources.h"
#include "support/ExternalTools.h"
#include "support/FailureOf.h"
#include "support/KillWhileSaving.h"
#include "support/TemporaryHome.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using quorvex_test::FailureOf;

namespace {

// A shutter that notes what it is told and can be made to fail.
class Shutter : public CFilterwheel {
public:
    // A nonzero failure is raised by every later SetShutterState; follows decides whether the
    // shutter takes part in captures.
    explicit Shutter(const char* name, bool follows = true, short failure = 0)
        : CFilterwheel(kShutterDevice)
        , failure(failure)
    {
        Str255 text;
        CBetterString(name).GetPStr(text);
        SetName(text);
        itsSyncWithCapture = follows;
    }
    void SetShutterState(ShutterState state, long mode) override
    {
        // Raised before anything is noted, so a failed call leaves both the list of states and the
        // current state as they were.
        if (failure)
            Failure(failure, 0);
        states.emplace_back(state, mode);
        current = state;
    }
    ShutterState GetShutterState() override { return current; }
    short failure;
    ShutterState current = kShutterClosed;
    std::vector<std::pair<ShutterState, long>> states;
};

class Wheel : public CFilterwheel {
public:
    Wheel(const char* name, short position)
        : CFilterwheel(kFilterWheelDevice)
        , position(position)
    {
        Str255 text;
        CBetterString(name).GetPStr(text);
        SetName(text);
        itsElementCount = 6;
        // Every wheel starts with this same id, so a test with a second wheel has to give that one
        // another.
        SetID('RW01');
    }
    short GetFilterPosition() override { return position; }
    void SetFilterPosition(short newPosition, long mode) override
    {
        // As with the shutter, a failing move is not recorded and does not change the position.
        if (failure)
            Failure(failure, 0);
        moves.emplace_back(newPosition, mode);
        position = newPosition;
    }
    short position;
    short failure = 0;
    std::vector<std::pair<short, long>> moves;
};

// The manager's plug-in record: calls reach the module under test.
class ManagerRecord : public CPlugIn {
public:
    using CPlugIn::CPlugIn;
    short CallPlugInQuietly(short message, void* data) override
    {
        // gModule is looked up on each call, so a module made in the middle of a test receives the
        // calls from then on. Without a module the base class answers.
        return gModule ? gModule->DispatchPlugMessage(message, data) : CPlugIn::CallPlugInQuietly(message, data);
    }
};

// Broadcasts reach the module and a device plug-in stand-in.
class Modules : public CPlugInManager {
public:
    using CPlugInManager::CPlugInManager;
    short SendToEachModule(short message, void* data) override
    {
        // The module has its turn before the device plug-in, which lets a test see what the module
        // has already done when a message reaches the plug-ins. The module's answer is dropped: a
        // broadcast always returns noErr.
        if (gModule)
            gModule->DispatchPlugMessage(message, data);
        if (devicePlugIn)
            devicePlugIn(message);
        return noErr;
    }
    CPlugIn* GetPlugInSignature(OSType signature) const override
    {
        // The user-data module is found here only while a test has set one; otherwise the request
        // goes on to the base class.
        if (signature == kUserDataSignature && userData)
            return userData;
        return signature == kFilterWheelDevice ? record : CPlugInManager::GetPlugInSignature(signature);
    }
    CPlugIn* record = nullptr;
    CPlugIn* userData = nullptr;
    std::function<void(short)> devicePlugIn;
};

class App : public CDoranthApp {
public:
    // Gives the application the plug-in manager and docker without a full start-up. The fixture
    // keeps only a plain pointer to the manager and does not delete it.
    void UsePlugIns(CPlugInManager* manager)
    {
        manager->IDirector(this);
        itsPlugInManager = manager;
        itsDocker = new CDocker(this, 2, 130);
    }
};

class FilterManagerTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        framework = plugin_test::OpenFrameworkResources("filter-resources");
        texts = plugin_test::OpenResourceFile(QUORVEX_FILTER_WHEELS_RESOURCES);
        // Resource file reference 0 means that the file was not opened, and nothing in the suite
        // could run without its texts.
        ASSERT_NE(texts, 0);
    }
    static void TearDownTestSuite()
    {
        CloseResFile(texts);
        CloseResFile(framework);
    }

    void SetUp() override
    {
        // Get1Resource below searches the current resource file only, and an earlier test may have
        // left another one current.
        UseResFile(texts);
        // Device settings saved by an earlier test would otherwise be applied to this one's
        // devices, which reuse the same ids.
        RemovePrefResources(
            MFilterwheelDevicePrefsHelper::kRecordType, [](SInt16) { return true; }, kUserPrefLevel);
        gSessionLog = new CSessionLog;
        app = std::make_unique<App>();
        modules = new Modules(app.get());
        app->UsePlugIns(modules);
        record = std::make_unique<ManagerRecord>(kFilterWheelDevice, texts);
        ModuleDescriptor descriptor;
        ASSERT_TRUE(ModuleDescriptor::Read(Get1Resource('MDIR', 12700), &descriptor));
        record->Describe(descriptor, MFileSpec(), 12700, 0);
        record->MarkQuitSent();
        modules->record = record.get();
        NewModule();
    }
    // A module whose palettes get their docks from the application.
    void NewModule()
    {
        // Does not delete a previous module, so a test that restarts the manager deletes the old
        // one first.
        module = new CFilterwheelAutoModule(record.get());
        module->SetCallback(CallbackDispatch);
    }
    void TearDown() override
    {
        // The module goes first because it was built from the record, which has to outlive it.
        delete module;
        // The function may refer to locals of the test body, which are gone by now, so it is
        // dropped before the application is destroyed.
        modules->devicePlugIn = nullptr;
        // The plug-in manager holds a plain pointer to the record, so the application is released
        // before the record is.
        app.reset();
        record.reset();
        delete gSessionLog;
        gSessionLog = nullptr;
    }
    // Starts the manager with a device plug-in that registers these devices when invited.
    void Start(const std::vector<CFilterwheel*>& devices)
    {
        // The list of pointers is copied into the function, so the caller may pass a temporary
        // list. The devices themselves must live as long as the manager uses them. They register
        // in the order given, which decides their places in the device list.
        modules->devicePlugIn = [devices](short message) {
            if (message == kFilterMsgRegisterAll) {
                for (CFilterwheel* device : devices)
                    EXPECT_EQ(device->RegisterFilterWheel(), 0);
            }
        };
        module->AppStartingUp();
    }
    static bool Logged(const std::string& text)
    {
        const std::vector<std::string> lines = plugin_test::SessionLogLines();
        // Compares whole lines, so the text must be the complete message, with its final stop.
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    CPtrArray<CFilterwheel>* List()
    {
        CPtrArray<CFilterwheel>* list = nullptr;
        // The message's data is the address of a pointer, which the module fills with its list.
        EXPECT_EQ(module->DispatchPlugMessage(CFilterwheelAutoModule::kFilterMsgGetDeviceList, &list), 0);
        return list;
    }

    static inline short framework = 0;
    static inline short texts = 0;
    std::unique_ptr<App> app;
    Modules* modules = nullptr;
    std::unique_ptr<ManagerRecord> record;
    CFilterwheelAutoModule* module = nullptr;
};


} // namespace

inline void WriteFile(Handle h, const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out.write(*h, GetHandleSize(h));
}

// The caller owns the handle returned and has to dispose of it, unless it is passed on.
inline Handle ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// Runs a separate Python reader and writer, so the stored layout is not checked by the code that
// produced it. The path stands between single quotes and must not contain one.
inline std::string Records(const std::string& verb, const std::string& file)
{
    return quorvex_test::CommandOutput(
        "python3 '" + quorvex_test::TestDataPath("filter_records.py") + "' " + verb + " '" + file + "'");
}

inline Handle StoredState(MState& state)
{
    std::unique_ptr<CHandleStream> out(NewBetterOutputHandleStream(nullptr));
    state.PutTo(*out);
    // The position is taken before the stream is closed. The handle is then cut to that length, so
    // that spare room in it does not count as part of the record. The caller disposes of the
    // handle.
    const long size = out->Position();
    out->Close();
    Handle h = out->GetStreamHandle();
    SetHandleSize(h, size);
    return h;
}

inline std::string UserName(CFilterwheel& device)
{
    Str255 name;
    device.GetUserName(name);
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

inline std::string Title(CKVPalette* palette)
{
    Str255 title;
    palette->GetPaletteTitle(title);
    return std::string(reinterpret_cast<const char*>(title + 1), title[0]);
}

inline std::string FilterName(COpticalFilter* filter)
{
    Str255 name;
    filter->GetName(name);
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

