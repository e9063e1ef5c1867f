#include "CDummyAperture.h"
#include "CDummyFDrive.h"
#include "CDummyFilterwheel.h"
#include "CDummyHardware.h"
#include "CDummyMicrofocus.h"
#include "CDummyMicroscope.h"
#include "CDummyPolychromDevice.h"
#include "CDummyShutter.h"
#include "CDummyXYStage.h"
#include "CFilterwheelAutoModule.h"
#include "app/CDoranthApp.h"
#include "controls/CDocker.h"
#include "foundation/CStringTable.h"
#include "foundation/Preferences.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/CallbackDispatch.h"
#include "plugin-host/ModuleDescriptor.h"
#include "plugin-host/PlugInInterface.h"
#include "shared/devices/DeviceManagers.h"
#include "support/CompiledResources.h"
#include "support/ExternalTools.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A device manager stand-in: keeps what is registered with it.
class Manager : public CPlugIn {
public:
    using CPlugIn::CPlugIn;
    // The message number is ignored, so each call adds an entry whatever it asks for. Entries are
    // untyped and stay after the devices are deleted: compare or count them, but do not
    // dereference them after a delete-all.
    short CallPlugInQuietly(short, void* data) override
    {
        devices.push_back(data);
        return noErr;
    }
    std::vector<void*> devices;
};

// The filter-wheel manager's record: calls reach the real module.
class FilterRecord : public CPlugIn {
public:
    using CPlugIn::CPlugIn;
    // With no module made, the answer is noErr, so simulated wheels, shutters and apertures can
    // still be created in a test that has no filter-wheel manager.
    short CallPlugInQuietly(short message, void* data) override
    {
        return gModule ? gModule->DispatchPlugMessage(message, data) : short(noErr);
    }
};

// Broadcasts reach the simulated instrument and the filter-wheel manager.
class Modules : public CPlugInManager {
public:
    using CPlugInManager::CPlugInManager;
    // The filter-wheel module hears a message before the hardware does. Both results are dropped,
    // so a test cannot learn of a failure from the return value and has to look at the devices
    // instead.
    short SendToEachModule(short message, void* data) override
    {
        if (gModule)
            gModule->DispatchPlugMessage(message, data);
        if (gDummyHardware)
            gDummyHardware->DispatchPlugMessage(message, data);
        return noErr;
    }
    CPlugIn* GetPlugInSignature(OSType signature) const override
    {
        auto found = managers.find(signature);
        return found != managers.end() ? found->second : CPlugInManager::GetPlugInSignature(signature);
    }
    std::map<OSType, CPlugIn*> managers;
};

// A subclass so that a test can set itsPlugInManager and itsDocker directly.
class App : public CDoranthApp {
public:
    void UsePlugIns(CPlugInManager* manager)
    {
        manager->IDirector(this);
        itsPlugInManager = manager;
        // The filter-wheel manager's palettes live in docks.
        itsDocker = new CDocker(this, 2, 130);
    }
};

// Opens the resources held in a file's data fork, which is why the fork's name is fetched first.
// Returns 0 on failure, which the suite setup checks for; a successful open also makes the file
// the current one.
short OpenResources(const char* path)
{
    FSRef ref;
    HFSUniStr255 dataFork;
    FSGetDataForkName(&dataFork);
    ResFileRefNum file = 0;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path), &ref, nullptr) != noErr
        || FSOpenResourceFile(&ref, dataFork.length, dataFork.unicode, fsRdPerm, &file) != noErr)
        return 0;
    return file;
}

// Fills a plug-in record from its 'MDIR' resource. Get1Resource looks only in the current resource
// file, so the caller must choose the right file with UseResFile first. The check is EXPECT and
// not ASSERT because the function returns a value, so a failed read is reported but the record is
// still described and returned.
std::unique_ptr<CPlugIn> Described(std::unique_ptr<CPlugIn> record, short descriptorID)
{
    ModuleDescriptor descriptor;
    EXPECT_TRUE(ModuleDescriptor::Read(Get1Resource('MDIR', descriptorID), &descriptor));
    record->Describe(descriptor, MFileSpec(), descriptorID, 0);
    record->MarkQuitSent();
    return record;
}

// Holds the objects of one test in the order they depend on each other: records and managers
// first, then the hardware or module built on them. The raw pointers hardware and wheels belong to
// the fixture and are deleted in TearDown.
class SimulatedDevicesTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The framework's resource sources are joined into one text and compiled as a single file,
        // opened before the two plug-in files.
        std::string source;
        for (const char* file : { "Alerts.r", "Application.r", "Clipboard.r", "Docks.r", "Files.r", "SessionLog.r",
                 "Shell.r", "Version.r", "Windows.r", "Preferences.r", "Automation.r" }) {
            std::ifstream in(quorvex_test::TestDataPath(std::string("../../../core/resources/") + file));
            std::stringstream text;
            text << in.rdbuf();
            source += text.str();
        }
        framework = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("simulated-resources"),
            "simulated-resources", source, quorvex_test::TestDataPath("../../../core/resources/pictures"));
        wheelTexts = OpenResources(QUORVEX_FILTER_WHEELS_RESOURCES);
        texts = OpenResources(QUORVEX_SIMULATED_DEVICES_RESOURCES);
        ASSERT_NE(wheelTexts, 0);
        ASSERT_NE(texts, 0);
    }
    // Closes the files in the reverse of the order they were opened.
    static void TearDownTestSuite()
    {
        CloseResFile(texts);
        CloseResFile(wheelTexts);
        CloseResFile(framework);
    }

    void SetUp() override
    {
        app = std::make_unique<App>();
        modules = new Modules(app.get());
        app->UsePlugIns(modules);
        for (OSType signature :
            { kFocusDriveManager, kMicroscopeManager, kXYStageManager, kMonochromatorManager, kMicrofocusManager }) {
            managers[signature] = std::make_unique<Manager>(signature, texts);
            modules->managers[signature] = managers[signature].get();
        }
        UseResFile(wheelTexts);
        wheelRecord = Described(std::make_unique<FilterRecord>(kFilterWheelDevice, wheelTexts), 12700);
        modules->managers[kFilterWheelDevice] = wheelRecord.get();
        UseResFile(texts);
        record = Described(std::make_unique<CPlugIn>('Dumy', texts), 13200);
    }
    // The hardware and the module were built from the records, so they go before them, and while
    // the application still exists. Either pointer may be null, which delete accepts.
    void TearDown() override
    {
        delete hardware;
        delete wheels;
        app.reset();
        wheelRecord.reset();
        record.reset();
    }
    // Overwrites the pointer without deleting what it held, so a test that restarts the hardware
    // must delete the old object first. A failed ASSERT here leaves only this helper, not the
    // calling test.
    void StartHardware()
    {
        hardware = new CDummyHardware(record.get());
        ASSERT_EQ(gRB, 13200);
    }
    static std::string Name(CFilterwheel* device)
    {
        CBetterString name;
        device->GetName(name);
        return std::string(name.View());
    }

    static short framework;
    static short wheelTexts;
    static short texts;
    std::unique_ptr<App> app;
    Modules* modules = nullptr;
    std::map<OSType, std::unique_ptr<Manager>> managers;
    std::unique_ptr<CPlugIn> wheelRecord;
    std::unique_ptr<CPlugIn> record;
    CDummyHardware* hardware = nullptr;
    CFilterwheelAutoModule* wheels = nullptr;
};

short SimulatedDevicesTest::framework = 0;
short SimulatedDevicesTest::wheelTexts = 0;
short SimulatedDevicesTest::texts = 0;

} // namespace

TEST_F(SimulatedDevicesTest, EachManagersBroadcastMakesAndRegistersItsDevicesAndDeleteAllDeletesThem)
{
    RemovePrefResources(
        CDummyHardware::kSettingsType, [](SInt16) { return true; }, kUserPrefLevel);
    StartHardware();
    struct Group {
        OSType manager;
        short registerAll;
        short deleteAll;
        size_t count;
    };
    const Group groups[] = { { kFocusDriveManager, kFocusMsgRegisterAll, kFocusMsgDeleteAll, 1 },
        { kMicroscopeManager, kMicroscopeMsgRegisterAll, kMicroscopeMsgDeleteAll, 1 },
        { kXYStageManager, kStageMsgRegisterAll, kStageMsgDeleteAll, 1 },
        { kMonochromatorManager, kMonochromatorMsgRegisterAll, kMonochromatorMsgDeleteAll, 2 },
        { kMicrofocusManager, kMicrofocusMsgRegisterAll, kMicrofocusMsgDeleteAll, 2 } };
    // The lists only grow, so a device registered by an earlier group's broadcast would show up as
    // a count too high in a later group.
    for (const Group& group : groups) {
        EXPECT_EQ(modules->SendToEachModule(group.registerAll, nullptr), 0);
        EXPECT_EQ(managers[group.manager]->devices.size(), group.count) << group.registerAll;
    }
    // The manager kept a void pointer, so the comparison needs the address of the CFocusDrive
    // part, which can differ from that of the derived object.
    EXPECT_EQ(managers[kFocusDriveManager]->devices[0], static_cast<CFocusDrive*>(hardware->GetFocusDrive()));
    EXPECT_EQ(*hardware->GetFocusDrive()->GetName(), CBetterString("Simulated Z Drive"));
    EXPECT_EQ(hardware->GetMicroscope()->GetName(), CBetterString("Simulated Microscope 1"));
    EXPECT_EQ(hardware->GetMicroscope()->GetID(), UInt32('DmM1'));
    CStringTable paths;
    hardware->GetMicroscope()->GetLightPathList(paths);
    EXPECT_EQ(paths.GetNumItems(), 3);
    CBetterString mono;
    hardware->GetMonochromator(2)->GetDeviceName(mono);
    EXPECT_EQ(mono, CBetterString("Dummy Poly. 2"));
    EXPECT_EQ(hardware->GetMonochromator(1)->GetCurrentWavelength(), 300);
    for (const Group& group : groups)
        modules->SendToEachModule(group.deleteAll, nullptr);
    EXPECT_EQ(hardware->GetFocusDrive(), nullptr);
    EXPECT_EQ(hardware->GetStage(), nullptr);
    EXPECT_EQ(hardware->GetMonochromator(1), nullptr);
    EXPECT_EQ(hardware->GetMicrofocus(2), nullptr);
}

TEST_F(SimulatedDevicesTest, TheFilterWheelManagerListsTheSimulatedDevicesAfterItsGenericOnes)
{
    RemovePrefResources(
        CDummyHardware::kSettingsType, [](SInt16) { return true; }, kUserPrefLevel);
    StartHardware();
    // SetUp left texts as the current file, but the module's own resources are in wheelTexts.
    UseResFile(wheelTexts);
    wheels = new CFilterwheelAutoModule(wheelRecord.get());
    wheels->SetCallback(CallbackDispatch);
    wheels->AppStartingUp();
    CPtrArray<CFilterwheel>* list = wheels->GetFWDeviceList();
    // Five generic devices, then two wheels, four shutters and four apertures. NthItem counts from
    // 1, so wheels are items 6 and 7, shutters 8 to 11 and apertures 12 to 15.
    ASSERT_EQ(list->GetNumItems(), 5 + 10);
    EXPECT_EQ(list->NthItem(6), hardware->GetWheel(1));
    EXPECT_EQ(Name(list->NthItem(6)), "Simulated Filter Wheel 1");
    EXPECT_EQ(list->NthItem(6)->GetID(), UInt32('Dmf1'));
    EXPECT_EQ(list->NthItem(6)->GetElementCount(), 4);
    EXPECT_EQ(list->NthItem(7)->GetElementCount(), 6);
    EXPECT_EQ(list->NthItem(8)->GetID(), UInt32('Dms1'));
    EXPECT_EQ(list->NthItem(12)->GetID(), UInt32('Dma1'));
    EXPECT_EQ(list->NthItem(15)->GetApertureRange(), 100);
    EXPECT_EQ(wheels->CountDevices(kShutterDevice), 2 + 4);
    // No record: everything at its start.
    EXPECT_EQ(hardware->GetWheel(2)->GetFilterPosition(), 0);
    EXPECT_EQ(hardware->GetShutter(3)->GetShutterState(), kShutterClosed);
    EXPECT_EQ(hardware->GetAperture(4)->GetAperture(), 0);

    // A capture opens the simulated shutters that follow it.
    hardware->GetShutter(2)->itsSyncWithCapture = true;
    EXPECT_EQ(wheels->DispatchPlugMessage(CFilterwheelAutoModule::kCaptureMsgCaptureStarting, nullptr), 0);
    EXPECT_EQ(hardware->GetShutter(2)->GetShutterState(), kShutterOpen);
    EXPECT_EQ(hardware->GetShutter(1)->GetShutterState(), kShutterClosed);

    // Quitting: the manager's delete-all deletes the devices.
    EXPECT_EQ(wheels->DispatchPlugMessage(kPlugMsgAboutToClose, nullptr), 0);
    EXPECT_EQ(hardware->GetWheel(1), nullptr);
    EXPECT_EQ(hardware->GetAperture(4), nullptr);
}

TEST_F(SimulatedDevicesTest, PositionsComeBackFromTheRecordAnOutsideCoderReadsAndWrites)
{
    RemovePrefResources(
        CDummyHardware::kSettingsType, [](SInt16) { return true; }, kUserPrefLevel);
    StartHardware();
    for (short message :
        std::initializer_list<short> { kFocusMsgRegisterAll, kFilterMsgRegisterAll, kStageMsgRegisterAll })
        modules->SendToEachModule(message, nullptr);
    // The values are chosen to show the record's format: -1234 needs a sign, and 70000 does not
    // fit in 16 bits.
    hardware->GetFocusDrive()->MoveToZPos(-1234, 1);
    hardware->GetWheel(2)->SetFilterPosition(5, 0);
    hardware->GetShutter(3)->SetShutterState(kShutterOpen, 0);
    hardware->GetAperture(1)->SetAperture(42, 0);
    XYStagePoint point = { 300, 70000 };
    hardware->GetStage()->MoveStageTo(&point, 0);
    // Quitting: the managers delete their devices before the module is closed.
    for (short message : std::initializer_list<short> { kFocusMsgDeleteAll, kFilterMsgDeleteAll, kStageMsgDeleteAll })
        modules->SendToEachModule(message, nullptr);
    // The devices are already gone, so the positions written here have to be those kept when each
    // one was deleted.
    hardware->Close();
    const std::string file = quorvex_test::TestHome().MakeFolder("dmpp") + "/record";
    Handle saved = GetPrefResource(CDummyHardware::kSettingsType, 13200, kUserPrefLevel);
    ASSERT_NE(saved, nullptr);
    std::ofstream(file, std::ios::binary).write(*saved, GetHandleSize(saved));
    DisposeHandle(saved);
    // The record is 61 big-endian 32-bit words: focus at 0, wheels from 1, shutters from 11,
    // apertures from 21, stage x and y at 31 and 32. The last figure subtracts the absolute values
    // of the printed words from those of the whole record; both come to 71582, so 0 proves that
    // the other words are zero.
    EXPECT_EQ(quorvex_test::CommandOutput("python3 -c \"import struct; w = struct.unpack('>61i', open('" + file
                  + "', 'rb').read()); print(w[0:3], w[11:15], w[21:25], w[31:33], sum(map(abs, w)) - sum(map(abs, "
                    "w[0:3] + w[11:15] + w[21:25] + w[31:33])))\""),
        "(-1234, 0, 5) (0, 0, 1, 0) (42, 0, 0, 0) (300, 70000) 0\n");

    // Written outside, read at the next start.
    quorvex_test::CommandOutput("python3 -c \"import struct; w = [0] * 61; w[0] = 77; w[1] = 3; w[12] = 1; w[24] = 99; "
                                "w[31] = 150000; w[32] = 12; open('"
        + file + "', 'wb').write(struct.pack('>61i', *w))\"");
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. The bytes are
    // used again below for the shortened record.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    Handle stored = NewHandle(Size(bytes.size()));
    std::memcpy(*stored, bytes.data(), bytes.size());
    ASSERT_EQ(UpdateOrAddPrefResource(CDummyHardware::kSettingsType, 13200, stored, kUserPrefLevel), 0);
    // Deleted only after the outside record is stored, so this also shows that deletion does not
    // write the old positions over it.
    delete hardware;
    StartHardware();
    for (short message :
        std::initializer_list<short> { kFocusMsgRegisterAll, kFilterMsgRegisterAll, kStageMsgRegisterAll })
        modules->SendToEachModule(message, nullptr);
    EXPECT_EQ(hardware->GetFocusDrive()->GetZPosition(), 77);
    EXPECT_EQ(hardware->GetWheel(1)->GetFilterPosition(), 3);
    EXPECT_EQ(hardware->GetShutter(2)->GetShutterState(), kShutterOpen);
    EXPECT_EQ(hardware->GetAperture(4)->GetAperture(), 99);
    hardware->GetStage()->GetStagePosition(&point);
    EXPECT_EQ(point.x, 100000) << "clamped to the stage's reach";
    EXPECT_EQ(point.y, 12);
    // A stage deleted long before the close keeps where it was; a record read at start keeps the words of a
    // group that was never made.
    modules->SendToEachModule(kStageMsgDeleteAll, nullptr);
    hardware->GetFocusDrive()->MoveToZPos(88, 1);
    hardware->Close();
    saved = GetPrefResource(CDummyHardware::kSettingsType, 13200, kUserPrefLevel);
    ASSERT_NE(saved, nullptr);
    // Byte 124 is word 31, the stage's x, and byte 128 is word 32, its y.
    EXPECT_EQ(toolbox::LoadBE32(*saved + 124), 100000u);
    EXPECT_EQ(toolbox::LoadBE32(*saved + 128), 12u);
    EXPECT_EQ(toolbox::LoadBE32(*saved), 88u);
    DisposeHandle(saved);
    delete hardware;
    StartHardware();
    modules->SendToEachModule(kFocusMsgRegisterAll, nullptr);
    hardware->Close();
    saved = GetPrefResource(CDummyHardware::kSettingsType, 13200, kUserPrefLevel);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(toolbox::LoadBE32(*saved + 124), 100000u) << "the stage was never made in this run";
    EXPECT_EQ(toolbox::LoadBE32(*saved + 4), 3u) << "nor the wheels";
    DisposeHandle(saved);
    for (short message : std::initializer_list<short> { kFilterMsgRegisterAll, kStageMsgRegisterAll })
        modules->SendToEachModule(message, nullptr);

    // A record of another length is refused whole.
    Handle cut = NewHandle(240);
    std::memcpy(*cut, bytes.data(), 240);
    ASSERT_EQ(UpdateOrAddPrefResource(CDummyHardware::kSettingsType, 13200, cut, kUserPrefLevel), 0);
    hardware->GetFocusDrive()->MoveToZPos(5, 1);
    hardware->LoadSettings();
    EXPECT_EQ(hardware->GetFocusDrive()->GetZPosition(), 5);
}
