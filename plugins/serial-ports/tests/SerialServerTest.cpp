/*
 * Follows the serial server from a device's registration to the stored settings. A device
 * registers under a signature and an index and gets the one queue for that pair; the user's
 * choices on the port page give the queue its port. Assignments live in a 'serl' preference
 * record, which a Python script writes and reads independently of the C++ code, so tests store a
 * record before StartServer and then see what was restored. The automation tests run tasks through
 * a runner that passes messages to the server, whose six task ports are registered by
 * AppStartingUp.
 */
#include "CIOKitSerialPort.h"
#include "SerialPrefsRecord.h"
#include "SerialTaskData.h"
#include "ServerFixture.h"
#include "foundation/AlertFunctions.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CStringVariable.h"
#include "foundation/FailureReporting.h"
#include "foundation/Preferences.h"
#include "shared/devices/CSerialDevice.h"
#include "shared/serial/CSendOnlySerialCommand.h"
#include "support/AutomationTestRunner.h"
#include "support/ExternalTools.h"
#include "support/PrefFileRecords.h"
#include "toolbox/base/BigEndianReader.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

using quorvex_test::AutomationTestRunner;
using quorvex_test::CommandOutput;
using serial_test::FailureOf;

using serial_test::Config;

namespace {

// Adds nothing; the tests need just the base class's registering and sending.
class Device : public CSerialDevice { };

// Answers the start of a shell command, to which callers add encode or decode with arguments. The
// single quotes keep paths with spaces in one piece.
std::string SerlScript()
{
    return "QUORVEX_TEST_SUPPORT='" QUORVEX_TEST_SUPPORT_DIR "' python3 '"
        + quorvex_test::TestDataPath("serl_record.py") + "'";
}

// Stores the bytes as the 'serl' record, as an earlier run would have left it.
void StoreSerl(const std::vector<UInt8>& bytes)
{
    // Has to happen before StartServer, since the server restores the record as it starts.
    Handle data = NewHandle(Size(bytes.size()));
    std::memcpy(*data, bytes.data(), bytes.size());
    // A failed ASSERT leaves this helper but not the calling test, which goes on after it.
    ASSERT_EQ(UpdateOrAddPrefResource('serl', 12500, data, kMachinePrefLevel), 0);
}

// The fields are the show-all flag, then for each queue its signature, index, name, speed, four
// line settings and port path. The shell splits them at spaces, so each must be a single word. The
// settings 2 0 3 0 mean 8,N,1 without handshaking.
std::vector<UInt8> PythonSerl(const std::string& fields)
{
    std::string file = quorvex_test::TestHome().MakeFolder("serl") + "/record";
    CommandOutput(SerlScript() + " encode '" + file + "' " + fields);
    std::ifstream in(file, std::ios::binary);
    return std::vector<UInt8>(std::istreambuf_iterator<char>(in), {});
}

class SerialServerTest : public serial_test::ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        // Drops the records of every ID, so that no assignment stored by an earlier test is
        // restored in this one.
        RemovePrefResources(
            'serl', [](SInt16) { return true; }, kMachinePrefLevel);
    }

    // A use of one of the server's tasks, its first parameter naming the variable (read by the sending tasks,
    // written by the reading ones).
    MAutomatorTaskData& Step(long task, const char* variable)
    {
        // The server is looked up when a message is sent, not when the step is made, so a step
        // reaches whichever server is running then.
        MAutomatorTaskData& step = runner.AddModuleStep(
            [this](short message, void* data) { return server->DispatchPlugMessage(message, data); }, task);
        if (variable) {
            // Tasks 2 and 5 read from the port and put the result into their variable; the others
            // take their parameter as input. With a null name the step gets no parameter at all.
            short direction = task == 2 || task == 5 ? kParamOutput : kParamInput;
            AutomationTestRunner::AddParameter(step, 1, direction, variable);
        }
        return step;
    }

    AutomationTestRunner runner;
};

} // namespace

TEST_F(SerialServerTest, DeviceWithoutAServerStaysUnregistered)
{
    Device device;
    // Registering fails, yet the device stays usable: it is not busy, has a version text to show
    // and refuses commands with the same code.
    EXPECT_EQ(
        FailureOf([&] { device.RegisterWithServer('dev1', "Wheel", 0, CSerialPortConfig()); }), kErrNoSerialServer);
    EXPECT_EQ(device.GetQueue(), nullptr);
    EXPECT_FALSE(device.SerialQueueBusy());
    CBetterString version;
    device.GetFirmwareVersion(version);
    EXPECT_EQ(version, "n/a");
    CSendOnlySerialCommand command;
    EXPECT_EQ(FailureOf([&] { device.SendCommand(&command); }), kErrNoSerialServer);

    // A server that answers without a queue.
    serial_test::ServerRecord silent(kSerialServerSignature, serverTexts);
    // The manager now points at a record on this test's stack, so the pointer has to be cleared
    // before the record goes.
    Manager()->server = &silent;
    EXPECT_EQ(
        FailureOf([&] { device.RegisterWithServer('dev1', "Wheel", 0, CSerialPortConfig()); }), kErrNoSerialServer);
    EXPECT_EQ(device.GetQueue(), nullptr);
    Manager()->server = nullptr;
}

TEST_F(SerialServerTest, RegistrationAnswersOneQueuePerIdentity)
{
    StartServer();
    Device first;
    Device again;
    CSerialPortConfig wanted = Config(19200, 2, 1, 2, 2);
    first.RegisterWithServer('dev1', "Wheel", 0, wanted);
    ASSERT_NE(first.GetQueue(), nullptr);
    auto* queue = static_cast<CSerialCommandQueue*>(first.GetQueue());
    // The settings of the first registration become both the queue's default and its current ones.
    EXPECT_TRUE(queue->GetDefaultConfig() == wanted);
    EXPECT_TRUE(queue->GetPortConfig() == wanted);
    EXPECT_TRUE(queue->HasClients());
    // A new device gets no port, and nothing is stored until the user accepts the page.
    EXPECT_EQ(queue->GetPort(), nullptr);
    EXPECT_EQ(GetPrefResource('serl', 12500, kMachinePrefLevel), nullptr);

    // Same signature and index, so the same queue: the newer name replaces the old one, but the
    // settings passed here do not.
    again.RegisterWithServer('dev1', "Filter wheel", 0, CSerialPortConfig());
    EXPECT_EQ(again.GetQueue(), queue);
    EXPECT_EQ(queue->GetName(), "Filter wheel");
    EXPECT_TRUE(queue->GetPortConfig() == wanted);
    EXPECT_EQ(server->GetRegisteredQueues().size(), 1u);

    // Without a port every post fails with 12500; the device's queue goes when the server does.
    CSendOnlySerialCommand command;
    EXPECT_EQ(FailureOf([&] { first.SendCommand(&command); }), kErrSerialNoPort);
    // Stopping the server destroys its queues, and the device must be left with a null pointer
    // rather than a stale one.
    StopServer();
    EXPECT_EQ(first.GetQueue(), nullptr);
}

TEST_F(SerialServerTest, StartUpRegistersTheTaskPortsAndQuitStopsTheDevices)
{
    StartServer();
    server->AppStartingUp();
    EXPECT_EQ(Manager()->heard, (std::vector<short> { kSerialMsgServerStarting }));
    ASSERT_EQ(server->GetRegisteredQueues().size(), 6u);
    for (SInt32 n = 0; n < 6; ++n) {
        CSerialCommandQueue* queue = server->GetRegisteredQueues()[size_t(n)];
        EXPECT_EQ(queue->GetSignature(), OSType('ssat'));
        EXPECT_EQ(queue->GetIndex(), n);
        // Indexes run from 0 but names from 1: index 0 is "Task port 1", index 5 is "Task port 6".
        EXPECT_EQ(queue->GetName(), ("Task port " + std::to_string(n + 1)).c_str());
    }
    // The devices are told while the server is still there; the task run below shows that it goes
    // on answering messages.
    server->DispatchPlugMessage(kPlugMsgAboutToClose, nullptr);
    EXPECT_EQ(Manager()->heard.back(), kSerialMsgServerStopping);

    // A task on a port the user gave no line fails with 12500.
    new CStringVariable(CBetterString("text"), &runner.Globals(), kVarOwnedByDocument, CBetterString("hello"));
    Step(1, "text");
    // Run answers the code of the step that failed.
    EXPECT_EQ(runner.Run(), kErrSerialNoPort);
}

TEST_F(SerialServerTest, TasksTalkToTheirPort)
{
    StartServer();
    server->AppStartingUp();
    ChoosePort("Task port 1", lineA.path);
    ASSERT_EQ(server->GetRegisteredQueues()[0]->GetPort(), Ports()->GetPortByName(lineA.path.c_str()));

    new CStringVariable(CBetterString("text"), &runner.Globals(), kVarOwnedByDocument, CBetterString("hello"));
    // The list is read up to its empty entry: " 65, 66,,67" sends 65 and 66, and 67 is never sent.
    new CStringVariable(CBetterString("bytes"), &runner.Globals(), kVarOwnedByDocument, CBetterString(" 65, 66,,67"));
    auto* number = new CFloatVariable(CBetterString("number"), &runner.Globals(), kVarOwnedByDocument, -1);
    *number = 300.0;
    auto* reply
        = new CStringVariable(CBetterString("reply"), &runner.Globals(), kVarOwnedByDocument, CBetterString(""));
    auto* byte = new CFloatVariable(CBetterString("byte"), &runner.Globals(), kVarOwnedByDocument, -1);
    // The steps run in this order on one line, sending before reading, and the peer below relies
    // on it.
    Step(1, "text");
    Step(4, "bytes");
    Step(4, "number");
    Step(3, nullptr);
    Step(2, "reply");
    Step(5, "byte");
    std::string sent;
    std::thread peer([&] {
        // Nine bytes: "hello" with a return added makes six, the list gives A and B, and the
        // number 300 goes out as its low byte, 300 - 256 = 44, a comma.
        sent = lineA.Receive(9);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // One transmission serves two steps: the line read stops at the return and must leave the
        // byte behind it for the byte read.
        lineA.Send("answer\r\xc8");
    });
    EXPECT_EQ(runner.Run(), 0) << (runner.trace.empty() ? "" : runner.trace.back());
    peer.join();
    EXPECT_EQ(sent, "hello\rAB,");
    EXPECT_EQ(reply->GetAsCString(), "answer");
    // The byte 0xC8 is read as unsigned; a signed reading would give -56.
    EXPECT_EQ(byte->GetAsDouble(), 200.0);
    const std::vector<std::string> shown = { "show: Sent \"hello\".", "show: Sent the bytes 65 (0x41), 66 (0x42).",
        "show: Sent the bytes 44 (0x2C).", "show: Read \"answer\".", "show: Read the byte 200 (0xC8)." };
    // Looks for each message anywhere in the trace, so other entries between them do no harm.
    for (const std::string& line : shown)
        EXPECT_NE(std::find(runner.trace.begin(), runner.trace.end(), line), runner.trace.end()) << line;
}

TEST_F(SerialServerTest, ReadTimeOutComesFromTheSecondParameter)
{
    StartServer();
    server->AppStartingUp();
    ChoosePort("Task port 1", lineA.path);
    new CStringVariable(CBetterString("reply"), &runner.Globals(), kVarOwnedByDocument, CBetterString(""));
    MAutomatorTaskData& step = Step(2, "reply");
    // Given in seconds: 0.5 becomes 30 ticks, which is the lower bound checked below.
    AutomationTestRunner::AddParameter(step, 2, kParamInput, "0.5");
    UInt32 start = TickCount();
    EXPECT_EQ(runner.Run(), kErrSerialTimeout);
    EXPECT_GE(TickCount() - start, 30u);
    EXPECT_LT(TickCount() - start, 90u);
    EXPECT_EQ(runner.Describe(0),
        "Read a line of text from the serial port \"Task port 1\" with a timeout of <0.5> seconds, and and put the "
        "result into \"reply\"");
}

TEST_F(SerialServerTest, TaskDataIsCheckedAndVersionOneIsUpgraded)
{
    StartServer();
    server->AppStartingUp();
    // A version 1 block, built by hand with big-endian numbers: the version in bytes 0 to 3, the
    // signature in 4 to 7, the index in 8 to 11, the rest zero.
    Handle settings = NewHandleClear(32);
    (*settings)[3] = 1;
    std::memcpy(*settings + 4, "ssat", 4);
    (*settings)[11] = 1;
    // Upgrades the block in place as well as answering its data: the version becomes 2 and byte
    // 12, still zero in version 1, is set for the added return.
    SerialTaskData data = SerialTaskData::Ensure(settings);
    EXPECT_EQ(data.index, 1);
    EXPECT_TRUE(data.appendReturn);
    toolbox::BigEndianReader in(*settings, 32);
    EXPECT_EQ(in.Long(), 2u);
    EXPECT_EQ(in.Long(), UInt32('ssat'));
    EXPECT_EQ(in.Long(), 1u);
    EXPECT_EQ(in.Byte(), 1);
    // Short, long or of an unknown version: the defaults.
    for (Size size : { 0, 13, 31, 33 }) {
        SetHandleSize(settings, size);
        SerialTaskData fallback = SerialTaskData::Read(settings);
        EXPECT_EQ(fallback.signature, OSType('ssat'));
        EXPECT_EQ(fallback.index, 0);
    }
    DisposeHandle(settings);
}

TEST_F(SerialServerTest, AssignmentsAreStoredAndFoundAfterARestart)
{
    StartServer();
    server->AppStartingUp();
    Device wheel;
    wheel.RegisterWithServer('dev1', "Wheel", 0, CSerialPortConfig());
    ChoosePort("Wheel", lineB.path);
    Ports()->BeginChoices();
    // Row 6 is the Wheel: the six task ports, registered earlier, take rows 0 to 5. Edits to a
    // chosen configuration reach the line with ApplyChoices.
    Ports()->ChosenConfig(6) = Config(2400, 2, 1, 2, 0);
    Ports()->ApplyChoices();
    Ports()->EndChoices();
    termios line = lineB.Settings();
    EXPECT_EQ(cfgetospeed(&line), speed_t(B2400));

    std::string file = quorvex_test::PrefFilePath(true);
    // Read back from the preference file by the Python script, so an error shared by the C++
    // encoder and decoder would still show.
    std::string decoded = CommandOutput(SerlScript() + " decode '" + file + "' 12500");
    // Seven entries: six task ports and the Wheel. Queues without a port are stored too, with a
    // dash for the path.
    EXPECT_NE(decoded.find("show 1 count 7\n"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("ssat 0 Task port 1 9600 2 0 3 0 -\n"), std::string::npos) << decoded;
    // The record orders the line settings differently from Config: Config(2400, 2, 1, 2, 0) is
    // stored as 2400 1 2 2 0.
    EXPECT_NE(decoded.find("dev1 0 Wheel 2400 1 2 2 0 " + lineB.path + "\n"), std::string::npos) << decoded;
    EXPECT_EQ(decoded.find("trailing"), std::string::npos) << decoded;

    StopServer();
    EXPECT_EQ(wheel.GetQueue(), nullptr);
    StartServer();
    // The queue exists again before its device has registered, with its port attached but closed.
    CSerialCommandQueue* restored = Ports()->FindQueue('dev1', 0);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetPortName(), lineB.path.c_str());
    EXPECT_FALSE(restored->GetPort()->IsOpen());
    // Registering takes over the restored queue and opens its port. The default settings passed
    // here do not replace the stored ones.
    wheel.RegisterWithServer('dev1', "Wheel", 0, CSerialPortConfig());
    EXPECT_EQ(wheel.GetQueue(), restored);
    EXPECT_TRUE(restored->GetPort()->IsOpen());
    EXPECT_TRUE(restored->GetPortConfig() == Config(2400, 2, 1, 2, 0));
}

TEST_F(SerialServerTest, RecordWrittenOutsideIsRestoredAndAPortServesOneQueue)
{
    // Wheel and Shutter both claim the first line. The earlier entry keeps it; the later one is
    // restored without a port, and so is Stage, whose path is not to be had.
    StoreSerl(PythonSerl("0 dev1 0 Wheel 19200 1 2 2 1 " + lineA.path + " dev2 3 Shutter 9600 2 0 3 0 " + lineA.path
        + " dev3 0 Stage 9600 2 0 3 0 /dev/quorvex-gone"));
    StartServer();
    EXPECT_FALSE(Ports()->GetShowAll());
    ASSERT_EQ(Ports()->GetQueues().size(), 3u);
    CSerialCommandQueue* wheel = Ports()->FindQueue('dev1', 0);
    CSerialCommandQueue* shutter = Ports()->FindQueue('dev2', 3);
    EXPECT_EQ(wheel->GetName(), "Wheel");
    EXPECT_TRUE(wheel->GetPortConfig() == Config(19200, 2, 1, 2, 1));
    EXPECT_EQ(wheel->GetPortName(), lineA.path.c_str());
    EXPECT_EQ(shutter->GetPort(), nullptr);
    EXPECT_TRUE(Logged("Shutter is left without a serial port: " + lineA.path + " already serves Wheel."));
    EXPECT_EQ(Ports()->FindQueue('dev3', 0)->GetPort(), nullptr);
    // Only devices that registered in this run are listed while show-all is off.
    EXPECT_TRUE(Ports()->ListedQueues().empty());
}

TEST_F(SerialServerTest, DamagedRecordsFallBackToNoAssignments)
{
    std::vector<UInt8> good = PythonSerl("1 dev1 0 Wheel 19200 1 2 2 1 " + lineA.path);
    // Makes sure that the changed byte 4 and the cut after 12 bytes below fall inside the record.
    ASSERT_GT(good.size(), 20u);
    std::vector<UInt8> huge = good;
    huge[4] = 0x7F;
    std::vector<UInt8> unterminated(good.begin(), good.begin() + 12);
    // Four forms of damage: the last byte missing, one byte changed near the start, a cut in the
    // middle, and a single byte. Decode has to refuse each without reading past the given size.
    for (const std::vector<UInt8>& bytes :
        { std::vector<UInt8>(good.begin(), good.end() - 1), huge, unterminated, std::vector<UInt8> { 1 } }) {
        EXPECT_FALSE(SerialPrefsRecord::Decode(bytes.data(), bytes.size()));
    }
    std::optional<SerialPrefsRecord> decoded = SerialPrefsRecord::Decode(good.data(), good.size());
    ASSERT_TRUE(decoded);
    // Encoding the decoded record must give the script's bytes exactly, which ties both writers to
    // one format.
    EXPECT_EQ(decoded->Encode(), good);
    // The server must start all the same, with no queues and a line in the log.
    StoreSerl(huge);
    StartServer();
    EXPECT_TRUE(Ports()->GetQueues().empty());
    EXPECT_TRUE(Logged("The stored serial port assignments are damaged"));
    // A record without entries restores only the flag.
    StopServer();
    // Five zero bytes are a complete record: the flag is off and no entry follows, so this is not
    // damage.
    StoreSerl({ 0, 0, 0, 0, 0 });
    StartServer();
    EXPECT_TRUE(Ports()->GetQueues().empty());
    EXPECT_FALSE(Ports()->GetShowAll());
}

TEST_F(SerialServerTest, EachTaskPortOpensOnItsOwn)
{
    StoreSerl(PythonSerl(
        "1 ssat 0 Task_port_1 9600 2 0 3 0 /dev/quorvex-missing-line ssat 1 Task_port_2 9600 2 0 3 0 " + lineB.path));
    StartServer();
    server->AppStartingUp();
    // The first task port's failure to open must not end the loop over the others: all six are
    // registered.
    EXPECT_EQ(server->GetRegisteredQueues().size(), 6u);
    EXPECT_TRUE(Logged("Task port 1 could not open the serial port /dev/quorvex-missing-line"));
    EXPECT_TRUE(Ports()->FindQueue('ssat', 1)->GetPort()->IsOpen());
    // The second task port serves.
    CSendOnlySerialCommand command;
    command.SetCommandString("ok\r");
    command.SetType(CSerialCommand::kSynchronous);
    // Posted straight to the queue, since the task ports have no device object to send through.
    Ports()->FindQueue('ssat', 1)->Post(&command);
    EXPECT_EQ(lineB.Receive(3), "ok\r");
}

TEST_F(SerialServerTest, PortPageKeepsAPortToOneDevice)
{
    StartServer();
    Device one;
    Device two;
    one.RegisterWithServer('dev1', "One", 0, CSerialPortConfig());
    two.RegisterWithServer('dev2', "Two", 0, CSerialPortConfig());
    Ports()->BeginChoices();
    CSerialPort* portA = Ports()->GetPortByName(lineA.path.c_str());
    Ports()->ChoosePort(0, portA);
    // Choosing a port already chosen in another row moves it: row 0 loses it and row 1 has it.
    // These are pending choices, and nothing is applied in this test.
    Ports()->ChoosePort(1, portA);
    EXPECT_EQ(Ports()->ChosenPort(0), nullptr);
    EXPECT_EQ(Ports()->ChosenPort(1), portA);
    // Menu items count from 1, and 1 stands for no port. Listed ports start at 3, so the first
    // port in the list is item 3 and the second is item 4.
    EXPECT_EQ(Ports()->PortToMenuIndex(nullptr), 1);
    const std::vector<CSerialPort*>& ports = Ports()->GetPorts();
    EXPECT_EQ(Ports()->PortToMenuIndex(portA), short(std::find(ports.begin(), ports.end(), portA) - ports.begin() + 3));
    // A port that is not in the list cannot be shown, so it maps to the item for no port.
    CIOKitSerialPort stranger("Elsewhere", "/dev/null");
    EXPECT_EQ(Ports()->PortToMenuIndex(&stranger), 1);
    Ports()->EndChoices();
}

// A device whose adapter is not plugged in when it registers gets its queue with the failure; the port opens on a
// later command once the adapter is there. Unplugged and plugged back in, the port opens again when the user
// chooses it again. Every failure is logged in words, the server's own texts found whatever file is current.
TEST_F(SerialServerTest, ADevicesPortComesBackWhenPluggedInOrChosenAgain)
{
    const std::string link = quorvex_test::TestHome().MakeFolder("adapters") + "/wheel";
    ::unlink(link.c_str());
    ::setenv("QUORVEX_SERIAL_PORTS", link.c_str(), 1);
    StoreSerl(PythonSerl("1 dev1 0 Wheel 9600 2 0 3 0 " + link));
    StartServer();
    // Makes another resource file current, so the messages checked below are found only if the
    // server looks in its own.
    UseResFile(framework);
    Device wheel;
    // The failure reaches the caller, but the queue is handed over all the same; without it no
    // later command could open the port.
    EXPECT_NE(FailureOf([&] { wheel.RegisterWithServer('dev1', "Wheel", 0, CSerialPortConfig()); }), 0);
    EXPECT_TRUE(Logged("Wheel could not open the serial port " + link + ": No such file or directory (2)"));
    ASSERT_NE(wheel.GetQueue(), nullptr);
    auto* queue = static_cast<CSerialCommandQueue*>(wheel.GetQueue());
    EXPECT_EQ(server->GetRegisteredQueues().size(), 1u);
    auto send = [&](const char* text) {
        CSendOnlySerialCommand command;
        command.SetCommandString(text);
        command.SetType(CSerialCommand::kSynchronous);
        return FailureOf([&] { wheel.SendCommand(&command); });
    };
    EXPECT_EQ(send("early"), kErrSerialNoPort);

    auto adapter = std::make_unique<serial_test::PtyPair>();
    ASSERT_EQ(::symlink(adapter->path.c_str(), link.c_str()), 0);
    // The same call failed a moment ago; now the link leads to a terminal, and the post opens the
    // port before sending.
    EXPECT_EQ(send("on\r"), 0);
    EXPECT_EQ(adapter->Receive(3), "on\r");
    EXPECT_TRUE(Logged("Wheel uses the serial port " + link + " (9600,8,N,1,no handshaking)."));

    // A plain command expects a reply, and none comes, so it fails after 6 ticks. The line itself
    // stays up.
    CSerialCommand quiet;
    quiet.SetType(CSerialCommand::kSynchronous);
    quiet.SetTimeout(6);
    EXPECT_EQ(FailureOf([&] { wheel.SendCommand(&quiet); }), kErrSerialTimeout);
    EXPECT_TRUE(Logged("Wheel: communication failed: The serial device did not answer in time. (12501)"));

    adapter->CloseMaster();
    // The hang-up is noticed by the command that meets it: it fails with the system's input/output
    // error, and the queue reports its line as down.
    EXPECT_EQ(send("lost"), EIO);
    EXPECT_TRUE(queue->LineDown());
    adapter = std::make_unique<serial_test::PtyPair>();
    ::unlink(link.c_str());
    ASSERT_EQ(::symlink(adapter->path.c_str(), link.c_str()), 0);
    // Choosing the port the queue already has is not skipped as no change: it opens the line
    // again, before any command is sent.
    ChoosePort("Wheel", link);
    EXPECT_FALSE(queue->LineDown());
    EXPECT_EQ(send("back\r"), 0);
    EXPECT_EQ(adapter->Receive(5), "back\r");
}

// A port that cannot be opened, when its device registers or when its lost line is opened again, fails with the
// system's error and a text naming the port and the system's reason, which the error alert and a device's failure
// line show; the queue's own line keeps naming the port once.
TEST_F(SerialServerTest, APortThatCannotBeOpenedIsToldByItsPathAndTheSystemsReason)
{
    const std::string link = quorvex_test::TestHome().MakeFolder("gone-adapters") + "/stage";
    ::unlink(link.c_str());
    ::setenv("QUORVEX_SERIAL_PORTS", link.c_str(), 1);
    StoreSerl(PythonSerl("1 dev1 0 Stage 9600 2 0 3 0 " + link));
    StartServer();
    UseResFile(framework);
    const std::string told = "The serial port " + link + " could not be opened: No such file or directory.";
    // Builds the text an error alert would show from the last error and message, so it must be
    // called before another failure replaces them. Byte 0 of a Str255 is its length and the text
    // starts at byte 1.
    const auto failureText = [] {
        Str255 text;
        GetErrorMsgText(short(gLastError), gLastMessage, text);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    };
    // Logs the last failure as a device would and answers the newest log entry; messages are
    // numbered from 1, so the count is the number of the last one.
    const auto deviceLine = [] {
        CBetterString prefix("Stage could not be set up: ");
        LogFailure(&prefix, nullptr, nullptr);
        return std::string(gSessionLog->GetMessage(gSessionLog->CountMessages())->GetText().View());
    };
    Device stage;
    EXPECT_EQ(FailureOf([&] { stage.RegisterWithServer('dev1', "Stage", 0, CSerialPortConfig()); }), ENOENT);
    EXPECT_EQ(failureText(), told);
    // The log line adds the system's number, 2 for ENOENT, which the alert text leaves out.
    EXPECT_EQ(deviceLine(), "Stage could not be set up: " + told + " (2)");
    EXPECT_TRUE(Logged("Stage could not open the serial port " + link + ": No such file or directory (2)"));

    // Plugged in and used, then pulled out for good: the command after the lost line fails the same way.
    auto adapter = std::make_unique<serial_test::PtyPair>();
    ASSERT_EQ(::symlink(adapter->path.c_str(), link.c_str()), 0);
    const auto send = [&](const char* text) {
        CSendOnlySerialCommand command;
        command.SetCommandString(text);
        command.SetType(CSerialCommand::kSynchronous);
        return FailureOf([&] { stage.SendCommand(&command); });
    };
    EXPECT_EQ(send("on\r"), 0);
    adapter->CloseMaster();
    // This command finds the line dead and reports the hang-up; opening it again is left to the
    // next one.
    EXPECT_EQ(send("lost"), EIO);
    ::unlink(link.c_str());
    // The reopening finds no link, so the error changes from EIO to ENOENT and the text is the
    // same as at registration.
    EXPECT_EQ(send("gone"), ENOENT);
    EXPECT_EQ(failureText(), told);
    EXPECT_EQ(deviceLine(), "Stage could not be set up: " + told + " (2)");
}
