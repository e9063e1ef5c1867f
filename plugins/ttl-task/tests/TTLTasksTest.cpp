// The port tasks under the tests' automation runner over a device that records every call, the module's own
// device without a controller, the descriptions, the records read back by Python's struct and bad input.

#include "CTTLTasksAutoModule.h"
#include "shared/devices/CZephra2QuilletDevice.h"
#include "task-runner/CSessionTaskRunner.h"

#include "automation/AutomationRunner.h"
#include "automation/CParameter.h"
#include "foundation/CFloatVariable.h"
#include "support/AutomationTestRunner.h"
#include "support/CompiledResources.h"
#include "support/NumpyScript.h"
#include "support/ScreenPictures.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Dialogs.h"
#include "views/DialogUtils.h"

#include "shared/entry/tests/PlugInTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using quorvex_test::AutomationTestRunner;

namespace {

// A controller whose every call is written down as text; answers can be set per call kind.
class RecordingDevice : public CZephra2Device {
public:
    // Three ports, numbered from 0: the module's ports B, C and D (1, 2 and 3 in its own count)
    // arrive here as 0, 1 and 2.
    UInt32 GetTTLPortCount() const override { return 3; }
    long SetTTLDirection(UInt32 port, TDirection direction) override
    {
        calls.push_back("dir " + std::to_string(port) + " " + std::to_string(int(direction)));
        return directionAnswer;
    }
    long WriteTTLPort(UInt32 port, UInt8 value) override
    {
        calls.push_back("ttl " + std::to_string(port) + " " + std::to_string(value));
        return writeAnswer;
    }
    // The answer differs per port, so a value stored for the wrong port shows up: port 2 reads 12.
    UInt8 ReadTTLPort(UInt32 port) const override
    {
        calls.push_back("read " + std::to_string(port));
        return UInt8(10 + port);
    }
    UInt32 GetADCPortCount() const override { return adcCount; }
    UInt32 GetDACPortCount() const override { return 2; }
    // std::to_string writes six decimals, hence texts such as "dac 0 0.000000" in the expected
    // calls.
    long WriteDAC(UInt32 port, double volts) override
    {
        calls.push_back("dac " + std::to_string(port) + " " + std::to_string(volts));
        return writeAnswer;
    }
    // One number carries both arguments: channel 2 with gain 10 reads 2 + 10 / 1000 = 2.010.
    double ReadADC(UInt32 channel, UInt32 gain) const override
    {
        calls.push_back("adc " + std::to_string(channel) + " " + std::to_string(gain));
        return channel + gain / 1000.0;
    }
    // Mutable because the const read methods record their calls too.
    mutable std::vector<std::string> calls;
    long writeAnswer = 0;
    long directionAnswer = 0;
    UInt32 adcCount = 8;
};

// The module lent the test's device, or (with no device) left to make its own.
class TestModule : public CTTLTasksAutoModule {
public:
    using CTTLTasksAutoModule::CTTLTasksAutoModule;
    // Stands in for the message to the other modules. A null lend leaves the slot empty, which
    // sends the module on to MakeOwnDevice.
    void AskForDevice(CZephra2Device** slot) override { *slot = lend; }
    std::unique_ptr<CZephra2Device> MakeOwnDevice() override
    {
        if (failOwn)
            return nullptr;
        return CTTLTasksAutoModule::MakeOwnDevice();
    }
    CZephra2Device* lend = nullptr;
    bool failOwn = false;
};

// Every test gets a started module with a recording device lent to it. Members are destroyed in
// reverse order, so the runner with its steps goes first, then the module, and only then the
// device and the plug-in record the module points to.
class TTLTasksTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("ttl-resources"), "ttl-resources",
            plugin_test::FileText("../TTLTask.r"));
    }
    static void TearDownTestSuite() { CloseResFile(resources); }
    void SetUp() override
    {
        ASSERT_NE(resources, kResFileNotOpened);
        // Get1Resource looks in the current resource file only, so the panel test finds its item
        // list through this call.
        UseResFile(resources);
        record = plugin_test::DescribedPlugIn(OSType('TTLt'), resources, 11900);
        ASSERT_NE(record, nullptr);
        module = std::make_unique<TestModule>(record.get());
        // The device must be lent before start-up, because that is when the module looks for one.
        module->lend = &device;
        module->AppStartingUp();
        // Drops the calls made by start-up, so a test compares only those it causes itself.
        device.calls.clear();
    }
    AutomationTestRunner::ModuleMessage Dispatch()
    {
        // The lambda holds this fixture's pointer and looks up module at each call, so a step must
        // not run after the fixture is gone.
        return [this](short message, void* data) { return module->DispatchPlugMessage(message, data); };
    }
    MAutomatorTaskData& Step(long task) { return runner.AddModuleStep(Dispatch(), task); }
    // Points straight into the handle's block, so fetch it again after anything that may resize or
    // replace the settings.
    UInt8* Record(size_t n) { return reinterpret_cast<UInt8*>(*runner.StepSettings(n)); }
    CFloatVariable* Number(const char* name, double value)
    {
        auto* variable = new CFloatVariable(CBetterString(name), &runner.Globals(), kVarOwnedByDocument, value);
        return variable;
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
    std::unique_ptr<CPlugIn> record;
    RecordingDevice device;
    std::unique_ptr<TestModule> module;
    AutomationTestRunner runner;
};

using Calls = std::vector<std::string>;

} // namespace

TEST_F(TTLTasksTest, StartUpResetsTheLentDeviceAndKeepsItTheControllers)
{
    RecordingDevice fresh;
    module->lend = &fresh;
    module->AppStartingUp();
    EXPECT_EQ(module->GetDevice(), &fresh);
    EXPECT_FALSE(module->OwnsDevice());
    // The first eight calls are the device's reset: each port made an output (direction 1) and set
    // to 0, then both analogue outputs to 0 volts. The last six are the module's own clearing,
    // which sends all directions before any value.
    EXPECT_EQ(fresh.calls,
        Calls({ "dir 0 1", "ttl 0 0", "dir 1 1", "ttl 1 0", "dir 2 1", "ttl 2 0", "dac 0 0.000000", "dac 1 0.000000",
            "dir 0 1", "dir 1 1", "dir 2 1", "ttl 0 0", "ttl 1 0", "ttl 2 0" }));
}

TEST_F(TTLTasksTest, WithoutTheControllersModuleTheOwnDeviceFailsWithNotConnected)
{
    module->lend = nullptr;
    try {
        module->AppStartingUp();
        ADD_FAILURE() << "a reset without a controller succeeded";
    } catch (const CException&) {
        EXPECT_EQ(gLastError, kErrControllerNotConnected);
    }
    // The reset threw after the module had taken the device, so the module still owns it. The
    // second start-up below must let go of it.
    EXPECT_TRUE(module->OwnsDevice());
    CZephra2QuilletDevice own;
    EXPECT_EQ(own.GetTTLPortCount(), 3u);
    EXPECT_EQ(own.GetDACPortCount(), 2u);
    EXPECT_EQ(own.GetADCPortCount(), 0u);
    // Calls on a device that was never connected return quietly, even for DAC 7, which lies beyond
    // the two it counts.
    EXPECT_EQ(own.WriteTTLPort(0, 5), 0) << "port 0 does nothing";
    EXPECT_EQ(own.ReadTTLPort(0), 0);
    EXPECT_EQ(own.WriteDAC(7, 1.0), 0);

    module->failOwn = true;
    try {
        module->AppStartingUp();
        ADD_FAILURE() << "no device at all was accepted";
    } catch (const CException&) {
        EXPECT_EQ(gLastError, kErrNoTTLDevice);
    }
    EXPECT_EQ(module->GetDevice(), nullptr);
    Step(kTTLTaskSetPorts);
    Step(kTTLTaskAnalogueOut);
    EXPECT_EQ(runner.Run(), 0) << "without a device the tasks do nothing";
}

TEST_F(TTLTasksTest, SetPortsWritesOutputsOnlyAndKeepsUnusedValues)
{
    // The values are cut to a whole number and then to its low eight bits: 300 gives 300 - 256 =
    // 44, -1 gives 255 and 7.9 gives 7.
    MAutomatorTaskData& vars = Step(kTTLTaskVarPorts);
    Number("b", 300);
    Number("c", -1);
    Number("d", 7.9);
    AutomationTestRunner::AddParameter(vars, 1, kParamInput, "b");
    AutomationTestRunner::AddParameter(vars, 2, kParamInput, "c");
    AutomationTestRunner::AddParameter(vars, 3, kParamInput, "d");
    EXPECT_EQ(runner.Run(), 0);
    // The three direction calls come from preparing the run, before the task writes its values.
    EXPECT_EQ(device.calls, Calls({ "dir 0 1", "dir 1 1", "dir 2 1", "ttl 0 44", "ttl 1 255", "ttl 2 7" }));
    EXPECT_FALSE(module->IsPrepared()) << "clean-up ends the run";

    // Port C unused keeps 255; port D an input is read but never written.
    AutomationTestRunner second;
    second.prepareWholeSequence = true;
    second.AddModuleStep(Dispatch(), kTTLTaskDirections);
    second.AddModuleStep(Dispatch(), kTTLTaskSetPorts);
    second.AddModuleStep(Dispatch(), kTTLTaskGetPorts);
    UInt8* directions = reinterpret_cast<UInt8*>(*second.StepSettings(0));
    // A port record is a two-byte word, then six values from byte 2, six directions from byte 8
    // and six use flags from byte 14. The index in each group is the port's number, so 8 + 3 is
    // port D's direction.
    directions[8 + 3] = 0;
    UInt8* set = reinterpret_cast<UInt8*>(*second.StepSettings(1));
    set[2 + 1] = 1;
    set[2 + 2] = 2;
    set[2 + 3] = 3;
    // With its use flag off, port C's 2 in the record is ignored. The port is still written, with
    // the 255 the module kept from the first run.
    set[14 + 2] = 0;
    device.calls.clear();
    EXPECT_EQ(second.Run(), 0);
    // The first three calls prepare the run and the next three are the directions task. Port D is
    // then missing from the writes, yet all three ports are read.
    EXPECT_EQ(device.calls,
        Calls({ "dir 0 1", "dir 1 1", "dir 2 1", "dir 0 1", "dir 1 1", "dir 2 0", "ttl 0 1", "ttl 1 255", "read 0",
            "read 1", "read 2" }));
    // The read replaces the module's kept value: TTL port 2 answers 10 + 2.
    EXPECT_EQ(module->GetPortValue(CTTLTasksAutoModule::kPortD), 12);
    // The next run starts with every port an output again.
    device.calls.clear();
    EXPECT_EQ(second.Run(), 0);
    EXPECT_EQ(Calls(device.calls.begin(), device.calls.begin() + 3), Calls({ "dir 0 1", "dir 1 1", "dir 2 1" }));
}

// The program's runner prepares the module once a run, as it plays a list a step at a time: a port made an input
// by the directions task is never written by the tasks after it.
TEST_F(TTLTasksTest, APortMadeAnInputUnderTheProgramsRunnerStaysAnInputToTheEndOfTheRun)
{
    CSessionTaskRunner session;
    session.logTrace = false;
    session.AddModuleStep(Dispatch(), kTTLTaskDirections);
    reinterpret_cast<UInt8*>(*session.StepSettings(0))[8 + 3] = 0;
    for (size_t n = 1; n <= 2; ++n) {
        session.AddModuleStep(Dispatch(), kTTLTaskSetPorts);
        UInt8* set = reinterpret_cast<UInt8*>(*session.StepSettings(n));
        set[2 + 1] = 1;
        set[2 + 2] = 2;
        set[2 + 3] = 3;
    }
    device.calls.clear();
    session.BeginRun();
    while (session.RunNextStep()) { }
    EXPECT_EQ(session.LastStatus(), 0);
    // No direction calls appear between the two pairs of writes. Preparing again before a later
    // step would make port D an output and let its 3 through.
    EXPECT_EQ(device.calls,
        Calls({ "dir 0 1", "dir 1 1", "dir 2 1", "dir 0 1", "dir 1 1", "dir 2 0", "ttl 0 1", "ttl 1 2", "ttl 0 1",
            "ttl 1 2" }));
    EXPECT_FALSE(module->IsPrepared()) << "the run's end cleaned up";
}

// Both ends of the range are allowed and values just outside are refused. The 0/0 case must be
// refused as well; a check written as v < 0 || v > 10 would pass a NaN, since its comparisons are
// false.
TEST_F(TTLTasksTest, AnalogueOutputAcceptsZeroToTenVolts)
{
    for (const auto& [value, result] :
        std::vector<std::pair<const char*, long>> { { "0", 0 }, { "10", 0 }, { "10.01", kErrVoltageOutOfRange },
            { "-0.001", kErrVoltageOutOfRange }, { "0/0", kErrVoltageOutOfRange } }) {
        AutomationTestRunner out;
        MAutomatorTaskData& step = out.AddModuleStep(Dispatch(), kTTLTaskAnalogueOut);
        AutomationTestRunner::AddParameter(step, 1, kParamInput, value);
        device.calls.clear();
        EXPECT_EQ(out.Run(), result) << value;
        // rfind with position 0 matches only at the start of the text. Analogue output B is DAC 1,
        // and a refused voltage must fail before anything is written to it.
        const bool wrote = !device.calls.empty() && device.calls.back().rfind("dac 1 ", 0) == 0;
        EXPECT_EQ(wrote, result == 0) << value;
    }
}

TEST_F(TTLTasksTest, FailedWritesAndRequestsTheDeviceCannotServeFailTheTask)
{
    Step(kTTLTaskClearPorts);
    device.writeAnswer = -36;
    EXPECT_EQ(runner.Run(), -36);
    // Cleared first, so that the -50 below can only come from setting a direction.
    device.writeAnswer = 0;
    device.directionAnswer = -50;
    EXPECT_EQ(runner.Run(), -50) << "a refused direction fails at the run's first task";
    device.directionAnswer = 0;

    AutomationTestRunner analogue;
    MAutomatorTaskData& step = analogue.AddModuleStep(Dispatch(), kTTLTaskAnalogueIn);
    UInt8* data = reinterpret_cast<UInt8*>(*analogue.StepSettings(0));
    // An analogue input record is a two-byte word, eight use flags from byte 2 and eight
    // big-endian gain words from byte 10. Index 2 is the third channel: its flag is at 2 + 2, its
    // gain word at 10 + 2 * 2, and its variable is parameter 3.
    data[2 + 2] = 1;
    toolbox::StoreBE16(data + 10 + 4, 4);
    auto* channel = new CFloatVariable(CBetterString("v"), &analogue.Globals(), kVarOwnedByDocument, 0);
    AutomationTestRunner::AddParameter(step, 3, kParamOutput, "v");
    EXPECT_EQ(analogue.Run(), 0);
    // The gain word holds a menu item, not the gain: item 4 stands for gain 10, so the device
    // answers 2 + 10 / 1000.
    EXPECT_DOUBLE_EQ(channel->GetAsDouble(), 2.010);
    // The same step now asks for a channel the device does not have, which must end in an error
    // instead of a reading.
    device.adcCount = 0;
    EXPECT_EQ(analogue.Run(), paramErr);
}

TEST_F(TTLTasksTest, DescriptionsOfEveryTask)
{
    Step(kTTLTaskSetPorts);
    Record(0)[2 + 1] = 5;
    Record(0)[14 + 2] = 0;
    MAutomatorTaskData& get = Step(kTTLTaskGetPorts);
    AutomationTestRunner::AddParameter(get, 1, kParamOutput, "b");
    // Port D drops out of the text because its flag is off. Port C stays in use but has no
    // parameter, so it is described as "None".
    Record(1)[14 + 3] = 0;
    MAutomatorTaskData& vars = Step(kTTLTaskVarPorts);
    AutomationTestRunner::AddParameter(vars, 2, kParamInput, "\"x\"");
    Step(kTTLTaskDirections);
    // Only inputs are named: port C keeps the default direction 1, an output, and is left out.
    Record(3)[8 + 1] = 0;
    Record(3)[8 + 3] = 0;
    MAutomatorTaskData& out = Step(kTTLTaskAnalogueOut);
    AutomationTestRunner::AddParameter(out, 1, kParamInput, "\"2.5\"");
    MAutomatorTaskData& in = Step(kTTLTaskAnalogueIn);
    Record(5)[2] = 1;
    Record(5)[2 + 7] = 1;
    // The eighth gain word, at 10 + 7 * 2. Item 7 is described as gain 100, while the first
    // channel keeps the default item 1, gain 1. Channels count from 1 in the text.
    toolbox::StoreBE16(Record(5) + 10 + 14, 7);
    AutomationTestRunner::AddParameter(in, 1, kParamOutput, "v1");
    Step(kTTLTaskClearPorts);
    EXPECT_EQ(
        runner.Describe(0), "When this task is executed, change port B to 5, don't change port C, change port D to 0");
    EXPECT_EQ(runner.Describe(1), "Read port B into \"b\", Read port C into \"None\"");
    EXPECT_EQ(runner.Describe(2),
        "When this task is executed, change port B to \"\", change port C to \"x\", change port D to \"\"");
    EXPECT_EQ(runner.Describe(3), "Port B is an input, port D is an input");
    EXPECT_EQ(runner.Describe(4), "Set the output voltage on analogue port B to \"2.5\" volts");
    EXPECT_EQ(runner.Describe(5),
        "Read channel 1 into \"v1\", with gain = 1, and read channel 8 into \"None\", with gain = 100");
    EXPECT_EQ(runner.Describe(6), "");
}

TEST_F(TTLTasksTest, RecordsReadBackWithStructAndShortOnesTakeTheDefaults)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not installed";
    Step(kTTLTaskSetPorts);
    Step(kTTLTaskAnalogueIn);
    // Both records go into one array of 52 + 92 = 144 bytes, so the second starts at offset 52.
    std::vector<UInt8> bytes(Record(0), Record(0) + kPortInfoSize);
    bytes.insert(bytes.end(), Record(1), Record(1) + kAInTaskInfoSize);
    // The > prefix means big-endian without padding, so the formats cover 2 + 18 = 20 and 2 + 8 +
    // 16 = 26 bytes. The two sums check that the rest of each record is zero.
    const std::string out = quorvex_test::NumpyOutput("import struct\n"
                                                      "b = bytes(record)\n"
                                                      "print(struct.unpack_from('>H6B6B6B', b, 0))\n"
                                                      "print(struct.unpack_from('>H8B8H', b, 52))\n"
                                                      "print(len(b), sum(b[20:52]), sum(b[52 + 26:]))\n",
        { quorvex_test::ArrayOf("record", "uint8", bytes) });
    // By default a port record has values 0, every port an output and every port in use; an input
    // record has no channel in use and gain item 1 throughout.
    EXPECT_EQ(out,
        "(1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)\n"
        "(1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1)\n144 0 0\n");

    // A short record is the default one: every port used, values 0.
    AutomationTestRunner shortRecord;
    shortRecord.AddModuleStep(Dispatch(), kTTLTaskSetPorts);
    // Three bytes end inside the values, well before the directions and use flags, so reading the
    // record as it stands would run past the block.
    SetHandleSize(shortRecord.StepSettings(0), 3);
    device.calls.clear();
    EXPECT_EQ(shortRecord.Run(), 0);
    EXPECT_EQ(device.calls.back(), "ttl 2 0");
}

TEST_F(TTLTasksTest, SetPortsPanelShowsTheBitsAndKeepsThemBack)
{
    Rect bounds = { 40, 40, 240, 320 };
    Str255 title = { 0 };
    Handle items = Get1Resource('DITL', 11951);
    ASSERT_NE(items, nullptr);
    DialogRef dialog = NewColorDialog(nullptr, &bounds, title, true, movableDBoxProc, WindowPtr(-1), false, 0, items);
    ASSERT_NE(dialog, nullptr);
    taskSetupRec setup {};
    setup.header[0] = kTTLTaskSetPorts;
    setup.dialog = dialog;
    module->AutoSetupDefaultState(&setup);
    UInt8* data = reinterpret_cast<UInt8*>(*setup.settings);
    // 0x81 has bits 0 and 7 set. Port B's bits are items 1 to 8, lowest first, so items 1 and 8
    // are on and item 2 is off.
    data[2 + 1] = 0x81;
    data[14 + 2] = 0;
    module->AutoEnterSetupPanel(&setup);
    EXPECT_EQ(std::vector<long>({ GetItemValue(dialog, 1), GetItemValue(dialog, 2), GetItemValue(dialog, 8) }),
        std::vector<long>({ 1, 0, 1 }));
    // The box has the opposite sense to the record: a use flag of 0 shows as 1, and clearing the
    // box below must bring the flag back to 1.
    EXPECT_EQ(GetItemValue(dialog, 32), 1) << "port C is not to be changed";
    // Item 17 is the lowest bit of port D, so accepting the panel must store 0x01 there.
    SetItemValue(dialog, 17, 1);
    SetItemValue(dialog, 32, 0);
    DrawDialog(dialog);
    (void)quorvex_test::ScreenPicture(bounds);
    module->AutoAcceptSetupPanel(&setup);
    // Fetched again, since accepting the panel may have moved or replaced the settings.
    data = reinterpret_cast<UInt8*>(*setup.settings);
    EXPECT_EQ(data[2 + 1], 0x81);
    EXPECT_EQ(data[2 + 3], 0x01);
    EXPECT_EQ(data[14 + 2], 1);
    module->AutoExitSetupPanel(&setup);
    DisposeHandle(setup.settings);
    DisposeDialog(dialog);
}
