// The image intensifier control with a scripted intensifier on a pseudo-terminal: the script checks that every
// message is one of the intensifier's framed commands and reports each one it was sent.
#include "CImageIntensifier.h"
#include "CIntensifierModule.h"
#include "CIntensifierPalette.h"
#include "controls/CCheckBox.h"
#include "controls/CClickIconPane.h"
#include "controls/CSliderPanel.h"
#include "controls/CStaticText.h"
#include "foundation/CFloatVariable.h"
#include "foundation/Failure.h"
#include "support/AutomationTestRunner.h"
#include "support/FailureOf.h"
#include "support/SerialPeerHost.h"
#include "toolbox/base/Clock.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using quorvex_test::AutomationTestRunner;
using quorvex_test::FailureOf;
using Lines = std::vector<std::string>;

namespace {

// The module's own errors, numbered on from the resource base 16200 that the tests use. The 125xx
// codes expected further down belong to the serial layer.
constexpr long kNotAcknowledged = 16201, kNoValue = 16202, kOutOfRange = 16203;
// What the peer receives, in this order, from a start-up that succeeds. Sent checks these lines
// and strips them, so the tests list only what follows.
const Lines kStartUp = { "rx REMOTE:2", "rx GATE:0", "rx ILLUMINATION:0", "rx BIASMODE:1" };

// The fields start at -1, which none of the expected statuses contains, so a field that GetStatus
// left unwritten shows up in a comparison.
struct Status {
    SInt32 first = -1, highVoltage = -1, bias = -1;
    double sensitivity = -1;
};

Status StatusOf(CImageIntensifier& device)
{
    Status status;
    device.GetStatus(status.first, status.sensitivity, status.highVoltage, status.bias);
    return status;
}

// Runs the real module against a peer process. The resource files are opened once for the suite;
// the host, the plug-in record and the module are made by Start and taken down after each test. A
// test that needs a second intensifier calls TearDown itself and then Start again.
class IntensifierTest : public quorvex_test::SerialPeerHost {
protected:
    static void SetUpTestSuite()
    {
        OpenFramework("intensifier");
        resources = OpenResources(QUORVEX_INTENSIFIER_RESOURCES);
    }
    static void TearDownTestSuite()
    {
        // Closed in the reverse of the order in which they were opened.
        CloseResFile(resources);
        CloseResFile(framework);
    }
    void TearDown() override
    {
        // The host goes first, because its module callback dispatches to the module deleted next.
        // The record goes after the module that was built on it. Tests that already stopped the
        // host or called TearDown come through here again, so each step has to bear being
        // repeated.
        StopHost();
        delete module;
        module = nullptr;
        record.reset();
        peerLines.clear();
    }

    // The host with an intensifier in that mode (and those status answers), and the module started as the
    // program starts it, unless told otherwise.
    void Start(const Lines& peerArguments, bool givePort = true, bool startUp = true)
    {
        std::vector<std::string> command = { "/usr/bin/python3", quorvex_test::TestDataPath("intensifier_peer.py") };
        // The first argument is the peer's mode; further ones script its successive status
        // replies.
        command.insert(command.end(), peerArguments.begin(), peerArguments.end());
        StartHost(command, "HHMI", "Image Intensifier", "4800 2 0 3 1", QUORVEX_SERIAL_SERVER_BUNDLE, givePort);
        record = ModuleRecord('HHMI', resources, 16200);
        module = new CIntensifierModule(record.get());
        module->SetCallback(CallbackDispatch);
        // The lambda reads the module member at each call rather than a copied pointer. It is
        // installed before AppStartingUp, so messages the host sends during start-up already find
        // the module.
        Host()->module = [this](short message, void* data) { return module->DispatchPlugMessage(message, data); };
        if (startUp)
            module->AppStartingUp();
    }
    CImageIntensifier& Device() const { return *module->GetDevice(); }
    std::string LabelText() const
    {
        // The length comes from the handle's size, since text in a handle carries no terminating
        // zero.
        Handle text = Palette().GetLabel()->GetTextHandle();
        return text ? std::string(*text, size_t(GetHandleSize(text))) : std::string();
    }
    CIntensifierPalette& Palette() const { return *module->GetPalette(); }
    // What the peer was sent after start-up.
    Lines Sent()
    {
        // Callers stop the host first, so the list is complete and ends with the REMOTE:0 the
        // device sends as it goes.
        Lines sent = PeerLines("rx");
        EXPECT_GE(sent.size(), kStartUp.size());
        // The min keeps the iterators inside the list when the peer received less than a full
        // start-up; the test then fails on the expectations instead of reading past the end.
        EXPECT_EQ(Lines(sent.begin(), sent.begin() + long(std::min(sent.size(), kStartUp.size()))), kStartUp);
        return Lines(sent.begin() + long(std::min(sent.size(), kStartUp.size())), sent.end());
    }
    // The nth step of the runner: a use of the task with that choice.
    MAutomatorTaskData& TaskStep(AutomationTestRunner& runner, size_t n, long task, SInt32 choice)
    {
        // The step is appended, so n has to equal the number of steps added before it; otherwise
        // the choice below lands in another step's settings.
        MAutomatorTaskData& step = runner.AddModuleStep(
            [this](short message, void* data) { return module->DispatchPlugMessage(message, data); }, task);
        (*runner.StepSettings(n))[3] = char(choice);
        return step;
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
    std::unique_ptr<CPlugIn> record;
    CIntensifierModule* module = nullptr;
};

} // namespace

TEST(IntensifierCodes, SensitivityAndStatusFollowTheDevicesScale)
{
    // The expected codes fit 1 + 25.4 times the sensitivity with the fraction dropped: 5.0 gives
    // 128, and 0.1 gives 3.54, so 3. Values beyond either end are clamped to 1 and 255.
    const struct {
        double sensitivity;
        SInt32 code;
    } toCode[] = { { 5.0, 128 }, { 0.0, 1 }, { 10.0, 255 }, { 0.1, 3 }, { 12.0, 255 }, { -1.0, 1 } };
    for (const auto& c : toCode)
        EXPECT_EQ(CImageIntensifier::SensitivityToCode(c.sensitivity), c.code) << c.sensitivity;
    // NaN compares false with both limits, so clamping cannot catch it; it has to be refused
    // outright.
    EXPECT_EQ(FailureOf([] { CImageIntensifier::SensitivityToCode(std::nan("")); }), paramErr);
    // The way back is rounded to a tenth: code 3 is 2 / 25.4, about 0.08, and reads as 0.1. Code 0
    // lies below the scale and reads as 0.0, not as a negative value.
    const struct {
        SInt32 code;
        double sensitivity;
    } toValue[] = { { 128, 5.0 }, { 1, 0.0 }, { 255, 10.0 }, { 3, 0.1 }, { 0, 0.0 } };
    for (const auto& c : toValue)
        EXPECT_DOUBLE_EQ(CImageIntensifier::CodeToSensitivity(c.code), c.sensitivity) << c.code;

    // The literal is split after the start byte because a hex escape takes in every hex digit that
    // follows: written together, the 1 would become part of the escape.
    const TIntensifierStatus status = CImageIntensifier::ParseStatus("\x02"
                                                                     "1:128:0:1\x03");
    EXPECT_EQ(status.first, 1);
    EXPECT_DOUBLE_EQ(status.sensitivity, 5.0);
    EXPECT_EQ(status.highVoltage, 0) << "high voltage on";
    EXPECT_EQ(status.bias, 1);
}

TEST(IntensifierCodes, AStatusWithAFaultAnywhereIsRefusedWhole)
{
    // No module is started here to set the resource base, and the expected 16201 counts from it.
    gRB = 16200;
    // Each row breaks one thing: the frame, the number of fields, an empty field, a range or a
    // character. 65536 is one past 16 bits and 9999999999 does not fit 32 bits, so a parser that
    // let numbers wrap would be caught. The last row has no start byte and is therefore reported
    // as not acknowledged rather than as not understood.
    const struct {
        std::string reply;
        long error;
    } cases[] = {
        { "\x02"
          "1:128:0:1",
            12504 }, // cut before its end
        { "\x02"
          "1:12",
            12504 },
        { "", 12504 }, { "\x03", 12504 }, { "\x02\x03", 12504 },
        { "\x02"
          "1:128:0\x03",
            12504 }, // a field missing
        { "\x02"
          "1:128:0:1:5\x03",
            12504 }, // one too many
        { "\x02"
          "1::0:1\x03",
            12504 },
        { "\x02"
          "1:128:0:\x03",
            12504 },
        { "\x02"
          "1:256:0:1\x03",
            12504 }, // past the sensitivity's codes
        { "\x02"
          "1:128:0:300\x03",
            12504 },
        { "\x02"
          "1:128:65536:1\x03",
            12504 },
        { "\x02"
          "1:128:9999999999:1\x03",
            12504 },
        { "\x02"
          "-1:128:0:1\x03",
            12504 },
        { "\x02"
          "1:12a:0:1\x03",
            12504 },
        { "\x02"
          "1: 128:0:1\x03",
            12504 },
        { "1:128:0:1\x03", kNotAcknowledged }, // framed at its end only
    };
    // Printing the reply tells which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(FailureOf([&] { CImageIntensifier::ParseStatus(c.reply); }), c.error) << c.reply;
}

TEST(IntensifierWithoutServer, EveryCommandFailsWithoutTouchingALine)
{
    // This is a plain test without the fixture, so no host has been started and there is no serial
    // server to reach.
    auto device = std::make_unique<CImageIntensifier>();
    EXPECT_EQ(FailureOf([&] { device->InitialiseSerialComms(); }), 12506);
    EXPECT_FALSE(device->IsInitialised());
    EXPECT_EQ(FailureOf([&] { device->SetGate(1); }), 12506);
    // A setting is stored only once the device has taken it, so the refused 1 must not show here.
    EXPECT_EQ(device->GetGate(), 0) << "a gate the device never took is not kept";
    EXPECT_EQ(FailureOf([&] { device->IsHVOn(); }), 12506);
    device.reset(); // leaving remote mode fails quietly
}

TEST_F(IntensifierTest, StartUpTakesRemoteModeAndTheDeviceLeavesItWhenItGoes)
{
    Start({ "answer" });
    EXPECT_TRUE(Device().IsInitialised());
    // The tests read successes and recoveries from the log with 1024, and failures with 512.
    EXPECT_EQ(LogLines(1024).back(), "The image intensifier answered and is in remote mode.");
    // Stopping the host makes the device go, which is what sends the REMOTE:0 expected at the end.
    StopHost();
    EXPECT_EQ(module->GetDevice(), nullptr) << "the device goes while its queue still stands";
    EXPECT_EQ(PeerLines("line"), Lines { "line 4800 8N1 xonxoff" });
    EXPECT_EQ(PeerLines("bad"), Lines {});
    EXPECT_EQ(Sent(), Lines { "rx REMOTE:0" });
}

TEST_F(IntensifierTest, SensitivityAndHighVoltageGoOutAndReadBack)
{
    Start({ "answer" });
    Device().SetSensitivity(5.0);
    Status status = StatusOf(Device());
    EXPECT_DOUBLE_EQ(status.sensitivity, 5.0);
    EXPECT_NE(status.highVoltage, 0);
    // The high voltage is still off, so this only reads the status and sends no ASC command.
    // SetHV(true) sends the kept setting, which is why ASC:1 follows HVON in the list below.
    Device().SetASC(1);
    EXPECT_EQ(Device().GetASC(), 1) << "kept for when the high voltage comes on";
    Device().SetHV(true);
    EXPECT_TRUE(Device().IsHVOn());
    // With the high voltage on, the same call reads the status and then does send ASC:0.
    Device().SetASC(0);
    Device().SetHV(false);
    Device().SetBias(1);
    EXPECT_EQ(StatusOf(Device()).bias, 1);
    Device().SetBiasMode(0);
    EXPECT_EQ(Device().GetBiasMode(), 0);
    // Closing the module releases the device while the host still runs; REMOTE:0 must be sent
    // here, and not a second time when the host stops.
    module->Close();
    EXPECT_EQ(module->GetDevice(), nullptr);
    StopHost();
    EXPECT_EQ(PeerLines("bad"), Lines {});
    EXPECT_EQ(Sent(),
        (Lines { "rx SENSITIVITY:128", "rx STATUS", "rx STATUS", "rx HVON", "rx ASC:1", "rx STATUS", "rx STATUS",
            "rx ASC:0", "rx HVOFF", "rx Bias:1", "rx STATUS", "rx BIASMODE:0", "rx REMOTE:0" }));
}

// An intensifier the user has given no port was asked nothing: the session log tells of no failure and no silence,
// and its palette says it has no port.
TEST_F(IntensifierTest, WithoutAPortNothingIsSentNorLoggedAndEveryCommandFails)
{
    // The false withholds the port, so start-up has no line to ask on.
    Start({ "answer" }, false);
    EXPECT_FALSE(Device().IsInitialised());
    EXPECT_EQ(LogLines(512), Lines {});
    for (auto command :
        std::vector<std::function<void()>> { [&] { Device().SetSensitivity(5); }, [&] { Device().SetHV(true); },
            [&] { Device().SetGate(1); }, [&] { Device().SetASC(1); }, [&] { StatusOf(Device()); } })
        EXPECT_EQ(FailureOf(command), 12500);
    // Idle has to run first: ContentEnabled is true from construction until the first pass looks
    // at the device.
    Palette().Idle();
    EXPECT_FALSE(Palette().ContentEnabled());
    StopHost();
    // Uses PeerLines and not Sent, which would insist on the start-up commands.
    EXPECT_EQ(PeerLines("rx"), Lines {});
}

// A chosen port that cannot be opened (an adapter not plugged in) is told, and so is the intensifier not answering.
TEST_F(IntensifierTest, AChosenPortThatIsGoneIsToldAtStartUp)
{
    // Start-up is held back so that the port can be removed between choosing it and opening it.
    Start({ "answer" }, true, false);
    ASSERT_EQ(std::remove(peer->path.c_str()), 0) << "the port chosen is gone";
    module->AppStartingUp();
    EXPECT_FALSE(Device().IsInitialised());
    EXPECT_TRUE(Logged("could not open the serial port " + peer->path));
    ASSERT_FALSE(LogLines(512).empty());
    // The log holds two facts: the port that could not be opened, and after it the palette being
    // disabled.
    EXPECT_EQ(LogLines(512).back(), "The image intensifier did not answer: its palette is disabled until it does.");
}

TEST_F(IntensifierTest, ErrorLinesTellEachFailureInItsOwnWords)
{
    // Without a port start-up logs nothing, and the device object still exists to call
    // LogIntensifierError on.
    Start({ "answer" }, false);
    // 12509 is one past the last serial code and stands for any number without a text of its own.
    const struct {
        SInt32 error;
        const char* text;
    } cases[] = {
        { 12500, "The serial port is not open." },
        { 12501, "The serial device did not answer in time." },
        { 12502, "The serial command was stopped." },
        { 12503, "The serial device is busy." },
        { 12504, "The serial device gave a reply that was not understood." },
        { 12505, "The serial command was cancelled before it ran." },
        { 12506, "The serial server is not available." },
        { 12507, "A serial command cannot wait on its own queue." },
        { 12508, "Too many serial commands are waiting." },
        { kNotAcknowledged, "The image intensifier did not acknowledge the command, or its status was not framed." },
        { kOutOfRange, "The sensitivity must lie between 0 and 10." },
        { 12509, "unknown error" },
        // A port's failed system call, by the C library's error number.
        { EIO, "Input/output error" },
    };
    for (const auto& c : cases) {
        // The globals are set by hand to stand in for a failed command. The message is cleared so
        // that the text can come from the error code alone.
        gLastError = c.error;
        gLastMessage = 0;
        Device().LogIntensifierError();
        const std::string expected = "Image intensifier: " + std::string(c.text) + " (" + std::to_string(c.error) + ")";
        EXPECT_EQ(LogLines(512).back(), expected);
    }
}

TEST_F(IntensifierTest, ASilentOrRefusingIntensifierFailsAndChangesNothing)
{
    Start({ "silent" });
    EXPECT_FALSE(Device().IsInitialised());
    // No further line reaches the peer: the device repeats the error that ended its start-up, and
    // the peer's record below still holds the single REMOTE:2.
    EXPECT_EQ(FailureOf([&] { Device().SetGate(1); }), 12501) << "what kept it from starting";
    Palette().Idle();
    EXPECT_FALSE(Palette().ContentEnabled());
    StopHost();
    EXPECT_EQ(PeerLines("rx"), Lines { "rx REMOTE:2" });
    // Called by hand so that Start can run a second time with another peer; the framework calls it
    // once more at the end.
    TearDown();

    // In this mode the peer lets the start-up through and refuses the settings sent after it, so
    // the start-up values are what must survive: gate 0 and bias mode 1.
    Start({ "nak" });
    EXPECT_TRUE(Device().IsInitialised());
    EXPECT_EQ(Device().GetBiasMode(), 1);
    EXPECT_EQ(FailureOf([&] { Device().SetGate(1); }), kNotAcknowledged);
    EXPECT_EQ(Device().GetGate(), 0);
    EXPECT_EQ(FailureOf([&] { Device().SetBiasMode(0); }), kNotAcknowledged);
    EXPECT_EQ(Device().GetBiasMode(), 1);
    EXPECT_EQ(FailureOf([&] { Device().SetSensitivity(3); }), kNotAcknowledged);
    // The refused command's box goes back.
    Palette().Idle();
    CCheckBox* gate = Palette().GetBox(CIntensifierPalette::kGateBox);
    // Stands in for the click, which changes the box before its command is sent.
    gate->SetValue(1);
    EXPECT_EQ(FailureOf([&] { Palette().DoCommand(16200 + CIntensifierPalette::kGateBox); }), kNotAcknowledged);
    EXPECT_EQ(gate->GetValue(), 0);
    const std::string error = LogLines(512).back();
    // An rfind that may only match at position 0 tests for a prefix without searching the rest of
    // the line.
    EXPECT_EQ(error.rfind("Image intensifier: ", 0), 0u) << error;
    EXPECT_NE(error.find("(16201)"), std::string::npos) << error;
}

TEST_F(IntensifierTest, APaletteWithoutAnIntensifierSaysWhyAndComesOnWithItsFirstAnswer)
{
    // Checks one control of each kind; the label has to be the exception and stay enabled.
    const auto disabledWith = [&](const std::string& label) {
        CIntensifierPalette& palette = Palette();
        EXPECT_FALSE(palette.ContentEnabled());
        EXPECT_EQ(LabelText(), label);
        EXPECT_TRUE(palette.GetLabel()->GetEnabled()) << "the reason stays legible";
        EXPECT_FALSE(palette.GetOnButton()->GetEnabled());
        EXPECT_FALSE(palette.GetSlider()->GetEnabled());
        EXPECT_FALSE(palette.GetBox(CIntensifierPalette::kGateBox)->GetEnabled());
    };

    // No port: asking again on every idle touches no line and writes nothing more to the session log.
    Start({ "answer" }, false);
    // Counted before the idle passes, so that anything they add to the log shows.
    const size_t logged = LogLines(512).size();
    for (int n = 0; n < 3; ++n)
        module->Idle();
    disabledWith("No serial port");
    EXPECT_EQ(LogLines(512).size(), logged);
    StopHost();
    EXPECT_EQ(PeerLines("rx"), Lines {});
    TearDown();

    // An intensifier switched on after start-up is asked again after the back-off, not on every idle, and the
    // palette comes on with its first answer.
    Start({ "late" });
    // The module's idle is used, not the palette's: the palette only looks at whether the device
    // is initialised and never tries to initialise it.
    module->Idle();
    module->Idle();
    disabledWith("Not answering");
    toolbox::UseVirtualClock(true);
    // 1800 ticks at 60 a second, in microseconds: 30,000,000, or 30 seconds. The real clock is put
    // back before the next idle, because the peer is a separate process that answers in real time.
    toolbox::AdvanceClock(UInt64(CIntensifierPalette::kSilentRetryTicks) * 1000000 / 60);
    toolbox::UseVirtualClock(false);
    module->Idle();
    EXPECT_TRUE(Device().IsInitialised());
    EXPECT_TRUE(Palette().ContentEnabled());
    EXPECT_TRUE(Palette().GetOnButton()->GetEnabled());
    EXPECT_EQ(LabelText(), "High voltage");
    const Lines info = LogLines(1024);
    EXPECT_NE(std::find(info.begin(), info.end(), "The image intensifier answers again."), info.end());
    StopHost();
    EXPECT_EQ(PeerLines("bad"), Lines {});
    // REMOTE:2 appears twice only: once from start-up and once after the back-off. The two idle
    // passes in between sent nothing, and the rest of the start-up follows the first answer.
    EXPECT_EQ(PeerLines("rx"),
        (Lines { "rx REMOTE:2", "rx REMOTE:2", "rx GATE:0", "rx ILLUMINATION:0", "rx BIASMODE:1", "rx STATUS",
            "rx REMOTE:0" }));
}

TEST_F(IntensifierTest, APaletteKeepsItsLastValuesWhenAStatusIsBad)
{
    const std::string missingField = "0602313a3132383a3003";
    // One scripted reply for each status request: a good one, then every bad kind twice, because
    // the loop below spends one on Idle and one on StatusOf, and last a status with a fault.
    Start({ "answer", "0602313a3132383a303a3103", "cut", "cut", "flood", "flood", "15", "15", missingField,
        missingField, "0602313a3132383a3236383a3003" });
    CIntensifierPalette& palette = Palette();
    palette.Idle();
    ASSERT_TRUE(palette.ContentEnabled());
    EXPECT_DOUBLE_EQ(palette.GetSlider()->GetValue(), 5.0);
    EXPECT_TRUE(palette.GetOnButton()->value);
    EXPECT_FALSE(palette.GetOffButton()->value);
    EXPECT_EQ(palette.GetBox(CIntensifierPalette::kBiasBox)->GetValue(), 1);

    for (long error : { 12504L, 12504L, 12504L, 12504L }) {
        // Idle drops the failure, so only the controls can be checked after it; the StatusOf below
        // draws the second copy of the same bad reply to see the error. A bad reply must not count
        // as silence, or the back-off would keep the next Idle from asking and the pairs would
        // fall out of step.
        palette.Idle();
        EXPECT_DOUBLE_EQ(palette.GetSlider()->GetValue(), 5.0);
        EXPECT_TRUE(palette.GetOnButton()->value);
        EXPECT_EQ(palette.GetBox(CIntensifierPalette::kBiasBox)->GetValue(), 1);
        // What the gap left of a cut reply comes later, and goes before the next command.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_EQ(FailureOf([&] { StatusOf(Device()); }), error);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    // A fault switches the high voltage off.
    palette.Idle();
    EXPECT_FALSE(palette.GetOnButton()->value);
    EXPECT_TRUE(palette.GetOffButton()->value);
    EXPECT_EQ(Device().GetGate(), 0);
    StopHost();
    EXPECT_EQ(PeerLines("bad"), Lines {});
}

TEST_F(IntensifierTest, AnIntensifierThatFallsSilentCostsOneWaitAndComesBackOnItsNextAnswer)
{
    const std::string good = "0602313a3132383a303a3103";
    // Scripted replies go to status requests only, so the gate command further down uses none up.
    // Once the list is spent the peer answers normally, which is what the last back-off finds.
    Start({ "answer", good, "quiet", good, "quiet", "quiet" });
    CIntensifierPalette& palette = Palette();
    // Counts the log lines for a reply that did not come in time. Each silence may add one,
    // however often the device is asked during it.
    const auto lost = [&] {
        Lines lines;
        for (const std::string& line : LogLines(512))
            if (line.find("(12501)") != std::string::npos)
                lines.push_back(line);
        return lines.size();
    };
    const auto back = [&] {
        const Lines lines = LogLines(1024);
        return std::count(lines.begin(), lines.end(), "The image intensifier answers again.");
    };
    // Idle time over some seconds of a clock that stands still otherwise: no status is asked for.
    const auto idleFor = [&](int seconds) {
        toolbox::UseVirtualClock(true);
        for (int n = 0; n < seconds; ++n) {
            // One second per pass. Twenty of them stay below the 30 seconds of the back-off, so
            // none may ask for the status.
            toolbox::AdvanceClock(1000000);
            palette.Idle();
        }
        toolbox::UseVirtualClock(false);
    };
    // The back-off passes; the idle that asks again runs on the real clock.
    const auto afterBackOff = [&] {
        toolbox::UseVirtualClock(true);
        // On the virtual clock the delay moves the time on without a real wait.
        Delay(CIntensifierPalette::kSilentRetryTicks, nullptr);
        toolbox::UseVirtualClock(false);
        palette.Idle();
    };

    palette.Idle();
    palette.Idle();
    EXPECT_TRUE(palette.ShowsSilence());
    EXPECT_EQ(lost(), 1u);
    // Silence is not the same as never having started: the device stays initialised, so the
    // controls stay enabled and a command can find it again.
    EXPECT_TRUE(palette.ContentEnabled());
    EXPECT_DOUBLE_EQ(palette.GetSlider()->GetValue(), 5.0) << "the last values stay";
    EXPECT_TRUE(palette.GetOnButton()->value);
    idleFor(20);
    EXPECT_EQ(lost(), 1u);

    // The user's command finds the device again.
    palette.GetBox(CIntensifierPalette::kGateBox)->SetValue(1);
    // The command's answer ends the silence in the device; the palette's own flag follows only at
    // its next idle, which then asks for the status at once.
    palette.DoCommand(16200 + CIntensifierPalette::kGateBox);
    EXPECT_EQ(back(), 1);
    palette.Idle();
    EXPECT_FALSE(palette.ShowsSilence());

    // Silent again, and still silent when asked after the back-off: one line for the loss.
    palette.Idle();
    EXPECT_TRUE(palette.ShowsSilence());
    afterBackOff();
    EXPECT_TRUE(palette.ShowsSilence());
    // The failed request started a new back-off, so these twenty seconds again pass without one.
    idleFor(20);
    afterBackOff();
    EXPECT_FALSE(palette.ShowsSilence());
    EXPECT_EQ(lost(), 2u);
    EXPECT_EQ(back(), 2);
    StopHost();
    EXPECT_EQ(PeerLines("bad"), Lines {});
    // Two status requests before the gate command and four after it: the good reply, the loss, the
    // retry that fails and the retry that succeeds. The forty simulated seconds add none.
    EXPECT_EQ(Sent(),
        (Lines { "rx STATUS", "rx STATUS", "rx GATE:1", "rx STATUS", "rx STATUS", "rx STATUS", "rx STATUS",
            "rx REMOTE:0" }));
}

// An intensifier that hangs up halfway through its status fails the read with the line's error at once, holds no
// idle pass, and answers the next read once the line is back.
TEST_F(IntensifierTest, AnIntensifierThatHangsUpMidReplyFailsTheReadAndAnswersTheNext)
{
    Start({ "answer", "hangup" });
    // The limit is in seconds: the acknowledge timeout is in ticks, hence the division by 60, with
    // half a second of margin.
    ActionHungUp([&] { return FailureOf([&] { StatusOf(Device()); }); }, [&] { Palette().Idle(); },
        double(CImageIntensifier::kAckTimeout) / 60 + 0.5);
    EXPECT_EQ(StatusOf(Device()).bias, 0);
}

TEST_F(IntensifierTest, PaletteControlsSendOnlyTheirOwnSetting)
{
    Start({ "answer" });
    CIntensifierPalette& palette = Palette();
    palette.Idle();
    EXPECT_TRUE(palette.ContentEnabled());
    EXPECT_FALSE(palette.GetBox(CIntensifierPalette::kBiasBox)->GetEnabled()) << "bias mode is on";

    // Set by hand, because a real click has already put the button down by the time it notifies
    // the palette.
    palette.GetOnButton()->value = true;
    palette.ProviderChanged(palette.GetOnButton(), kClickIconClicked, nullptr);
    EXPECT_FALSE(palette.GetOffButton()->value);
    double value = 7.5;
    palette.ProviderChanged(palette.GetSlider(), 'SPVl', &value);
    // Bias mode comes before bias: its box is checked from the start, and unchecking it is what
    // enables the bias box.
    const struct {
        short box;
        const char* sent;
    } boxes[] = { { CIntensifierPalette::kGateBox, "rx GATE:1" },
        { CIntensifierPalette::kIlluminationBox, "rx ILLUMINATION:1" },
        { CIntensifierPalette::kBiasModeBox, "rx BIASMODE:0" }, { CIntensifierPalette::kBiasBox, "rx Bias:1" } };
    for (const auto& b : boxes) {
        // Flips the box as a click would, so bias mode goes from 1 to 0 while the others go from 0
        // to 1.
        palette.GetBox(b.box)->SetValue(1 - palette.GetBox(b.box)->GetValue());
        palette.DoCommand(16200 + b.box);
    }
    EXPECT_TRUE(palette.GetBox(CIntensifierPalette::kBiasBox)->GetEnabled());
    // Comes after the slider's step, since automatic sensitivity disables the slider.
    palette.GetBox(CIntensifierPalette::kASCBox)->SetValue(1);
    palette.DoCommand(16200 + CIntensifierPalette::kASCBox);
    EXPECT_FALSE(palette.GetSlider()->GetEnabled());
    EXPECT_EQ(Device().GetASC(), 1);

    palette.GetOffButton()->value = true;
    palette.ProviderChanged(palette.GetOffButton(), kClickIconClicked, nullptr);
    EXPECT_FALSE(palette.GetOnButton()->value);
    palette.Idle();
    // 7.5 went out as code 191, from 191.5 with the fraction dropped; 190 / 25.4 is about 7.48 and
    // reads back as 7.5.
    EXPECT_DOUBLE_EQ(palette.GetSlider()->GetValue(), 7.5);
    EXPECT_EQ(palette.GetBox(CIntensifierPalette::kGateBox)->GetValue(), 1);
    StopHost();
    // HVON is followed by ASC:0, as switching on sends the kept setting along. The status before
    // ASC:1 is SetASC checking the high voltage. No control sends a line for another one's
    // setting.
    EXPECT_EQ(Sent(),
        (Lines { "rx STATUS", "rx HVON", "rx ASC:0", "rx SENSITIVITY:191", "rx GATE:1", "rx ILLUMINATION:1",
            "rx BIASMODE:0", "rx Bias:1", "rx STATUS", "rx ASC:1", "rx HVOFF", "rx STATUS", "rx REMOTE:0" }));
}

TEST_F(IntensifierTest, TheFourTasksRunThroughTheRunner)
{
    Start({ "answer" });
    AutomationTestRunner runner;
    auto* sensitivity = new CFloatVariable(CBetterString("gain"), &runner.Globals(), kVarOwnedByDocument, -1);
    *sensitivity = 5.0;
    // Task 1 with choice 1 takes its value from the parameter, here a variable holding 5.0, which
    // goes out as code 128.
    AutomationTestRunner::AddParameter(TaskStep(runner, 0, 1, 1), 1, kParamInput, "gain");
    TaskStep(runner, 1, 2, 2);
    // The same task with choice 2 turns automatic sensitivity on and needs no parameter. It runs
    // after the high voltage came on, so ASC:1 is sent at once.
    TaskStep(runner, 2, 1, 2);
    TaskStep(runner, 3, 3, 2);
    TaskStep(runner, 4, 4, 2);
    TaskStep(runner, 5, 2, 1);
    EXPECT_EQ(runner.Run(), 0);
    EXPECT_EQ(Device().GetIllumination(), 1);
    EXPECT_EQ(Device().GetGate(), 1);

    AutomationTestRunner defaults;
    defaults.AddModuleStep([this](short message, void* data) { return module->DispatchPlugMessage(message, data); }, 3);
    Handle settings = defaults.StepSettings(0);
    ASSERT_EQ(GetHandleSize(settings), 12);
    // The length is given because the bytes contain zeros, which would end a plain C string. The
    // default choice is 1, in the byte that TaskStep overwrites.
    EXPECT_EQ(std::string(*settings, 12), std::string("\0\0\0\1\0\0\0\0\0\0\0\0", 12));

    AutomationTestRunner tooHigh;
    auto* high = new CFloatVariable(CBetterString("high"), &tooHigh.Globals(), kVarOwnedByDocument, -1);
    *high = 12.5;
    AutomationTestRunner::AddParameter(TaskStep(tooHigh, 0, 1, 1), 1, kParamInput, "high");
    // The task refuses 12.5 where SensitivityToCode alone would clamp it to 255, so the user is
    // told instead of getting another value.
    EXPECT_EQ(tooHigh.Run(), kOutOfRange);
    EXPECT_EQ(tooHigh.trace,
        (Lines {
            "show: The sensitivity 12.5 is outside the range the intensifier takes, 0 to 10.", "failure: 16203" }));

    AutomationTestRunner noValue;
    // Choice 1 without a parameter has no value to send and must fail rather than fall back on
    // one.
    TaskStep(noValue, 0, 1, 1);
    EXPECT_EQ(noValue.Run(), kNoValue);

    // A missing handle and one of 4 bytes, shorter than the 12 a task's settings take. Both must
    // be refused before any setting is read from them.
    for (Size size : { Size(0), Size(4) }) {
        taskExecuteRec task {};
        task.taskNumber = 3;
        task.settings = size ? NewHandleClear(size) : nullptr;
        EXPECT_EQ(FailureOf([&] { module->AutoDoFunction(&task); }), memFullErr) << size;
        if (task.settings)
            DisposeHandle(task.settings);
    }
    StopHost();
    // The two statuses before REMOTE:0 come from the runs that failed on their value: each got as
    // far as reading the status, and neither sent a sensitivity. The calls with unusable settings
    // leave no line at all.
    EXPECT_EQ(Sent(),
        (Lines { "rx STATUS", "rx SENSITIVITY:128", "rx HVON", "rx ASC:0", "rx STATUS", "rx ASC:1", "rx ILLUMINATION:1",
            "rx GATE:1", "rx HVOFF", "rx STATUS", "rx STATUS", "rx REMOTE:0" }));
}
