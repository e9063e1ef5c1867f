#pragma once

// The nikon-scope module with the real serial server around it and a stand emulator on the E1000's line: the
// device managers are played by the test, which records what each was handed.

#include "CNikonHardware.h"
#include "CNikonStatusChecker.h"
#include "MNikonE1000DeviceSet.h"
#include "MNikonTE2000DeviceSet.h"
#include "MNikonTE2000StatusChecker.h"
#include "foundation/CThread.h"
#include "foundation/Preferences.h"
#include "plugin-host/CallbackDispatch.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/CSerialQueue.h"
#include "shared/serial/SerialErrors.h"
#include "support/BroadcastWatcher.h"
#include "support/FailureOf.h"
#include "support/SerialPeerHost.h"
#include "toolbox/base/Clock.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace nikon_test {

using Lines = std::vector<std::string>;
using Watcher = quorvex_test::BroadcastWatcher;

class NikonTest : public quorvex_test::SerialPeerHost {
protected:
    static constexpr short kBase = 19700;

    static void SetUpTestSuite()
    {
        OpenFramework("nikon");
        nikonResources = OpenResources(QUORVEX_NIKON_RESOURCES);
    }
    static void TearDownTestSuite()
    {
        CloseResFile(nikonResources);
        CloseResFile(framework);
    }
    void SetUp() override
    {
        for (OSType record : { OSType('NIKf'), OSType('NT2f'), OSType('NKpf') })
            RemovePrefResources(
                record, [](SInt16) { return true; }, kUserPrefLevel);
    }
    void TearDown() override
    {
        toolbox::UseVirtualClock(false);
        if (app)
            StopHost();
        delete module;
        module = nullptr;
        record.reset();
    }

    // The E1000 emulator with its options on the E1000's line (9600 baud, no parity, one stop bit, 8 data bits,
    // no handshake), the managers played, the module made; the serial server's start-up reaches it as in the
    // program, so that its checkers poll once. Without givePort the line is stored without a port; without startUp
    // the server's start-up is left to the test.
    void StartE1000(std::vector<std::string> options = {}, bool givePort = true, bool startUp = true)
    {
        std::vector<std::string> command = { "/usr/bin/python3", quorvex_test::TestDataPath("nikon_stand.py") };
        command.insert(command.end(), options.begin(), options.end());
        Start(command, "NNE1", "Nikon E1000", givePort, startUp);
    }
    // The TE2000 emulator on the TE2000's line, the same way.
    void StartTE2000(std::vector<std::string> options = {}, bool givePort = true, bool startUp = true)
    {
        std::vector<std::string> command
            = { "/usr/bin/python3", quorvex_test::TestDataPath("nikon_stand.py"), "--te2000" };
        command.insert(command.end(), options.begin(), options.end());
        Start(command, "NTE2", "Nikon TE2000", givePort, startUp);
    }
    void Start(const std::vector<std::string>& command, const std::string& signature, const std::string& name,
        bool givePort = true, bool startUp = true)
    {
        delete module;
        module = nullptr;
        handed.clear();
        peerLines.clear();
        StartHost(command, signature, name, "9600 2 0 3 0", QUORVEX_SERIAL_SERVER_BUNDLE, givePort);
        PlayManagers({ OSType('micr'), OSType('focu'), OSType('fwhl') });
        record = ModuleRecord('NIKN', nikonResources, kBase);
        module = new CNikonHardware(record.get());
        module->SetCallback(CallbackDispatch);
        Host()->module = [this](short message, void* data) { return module->DispatchPlugMessage(message, data); };
        if (startUp)
            Send(kSerialMsgServerStarting);
    }
    short Send(short message) { return module->DispatchPlugMessage(message, nullptr); }
    MNikonTE2000DeviceSet& TE2000() { return *static_cast<MNikonTE2000DeviceSet*>(module->GetSet(1)); }
    MNikonE1000DeviceSet& E1000() { return *static_cast<MNikonE1000DeviceSet*>(module->GetSet(0)); }

    // Idles the module until the condition holds or about two seconds passed.
    bool IdleUntil(const std::function<bool()>& done)
    {
        for (int n = 0; n < 200 && !done(); ++n) {
            module->Idle();
            CThread::SleepTicks(1);
        }
        return done();
    }

    // After a time-out the stand's line is silent: commands fail at once until the status checker's idle poll (every
    // 500 ticks) hears the stand again.
    bool HeardAgain(CSerialDevice& device)
    {
        for (int n = 0; n < 700 && device.GetQueue()->IsSilent(); ++n) {
            module->Idle();
            CThread::SleepTicks(1);
        }
        return !device.GetQueue()->IsSilent();
    }

    // What the stand was sent, in order, once the emulator has stopped.
    Lines Received() { return Stripped(PeerLines("rx ")); }
    Lines Bad() { return Stripped(PeerLines("bad ")); }
    // What the stand was sent but the status polls.
    Lines Commands()
    {
        return Matching(Received(), [](const std::string& line) { return line != "Q0" && line != "rVER"; });
    }

    // The session log's lines of the stands' versions.
    static Lines VersionLines()
    {
        return Matching(
            LogLines(1024), [](const std::string& line) { return line.find(" stand") != std::string::npos; });
    }

    static void Advance(UInt32 ticks) { toolbox::AdvanceClock(UInt64(ticks) * 1000000 / 60 + 1); }

    // The checker's next poll now, and its outcome in: the virtual clock taken past the poll's time.
    void PollNow(CNikonStatusChecker& checker)
    {
        toolbox::UseVirtualClock(true);
        Advance(CNikonStatusChecker::kPollInterval + 1);
        module->Idle();
        RunUntil([&] { return !checker.GetQueue()->IsSilent(); });
        toolbox::UseVirtualClock(false);
    }

    // How a stand answers once it has come online, and what follows: the cues given then (";" between two; none: it
    // answers well),
    // the cue given before the user's command, the filter devices handed over, the command's failure, whether
    // the line was found silent, so that a poll must hear the stand again before the command goes through, and a
    // text the session log must then hold.
    struct Mode {
        const char* name;
        const char* cue;
        const char* commandCue;
        size_t registered;
        long commandError;
        bool silences;
        const char* logged = nullptr;
    };
    // For each mode: the stand is switched on after start-up, so that it comes online from idle time, and the
    // longest idle pass is measured from then until the work of its coming online is done; then the user's command
    // on the device is timed (one reply time-out at most), and once the stand answers again it goes through.
    void ComeOnlineInEachMode(bool te2000, const std::vector<Mode>& modes, const std::function<CFilterwheel*()>& make,
        const std::function<void(CFilterwheel&)>& command, SInt32 timeout)
    {
        for (const Mode& mode : modes) {
            SCOPED_TRACE(mode.name);
            if (te2000)
                StartTE2000({ "--mute" });
            else
                StartE1000({ "--mute" });
            CNikonStatusChecker* checker
                = te2000 ? static_cast<CNikonStatusChecker*>(TE2000().GetChecker()) : E1000().GetChecker();
            auto busy = [&] { return te2000 ? TE2000().Busy() : E1000().Busy(); };
            ASSERT_TRUE(RunUntil([&] { return checker->GetQueue()->IsSilent(); })) << "the first poll is not heard";
            Send(kMicroscopeMsgRegisterAll);
            Send(kFocusMsgRegisterAll);
            Send(kFilterMsgRegisterAll);
            EXPECT_TRUE(Handed<CFilterwheel>('fwhl', 12702).empty());
            Cue("unmute");
            PollNow(*checker);
            ASSERT_TRUE(RunUntil([&] { return checker->IsOnline(); }));
            for (std::string cues = mode.cue ? mode.cue : ""; !cues.empty();) {
                const size_t end = cues.find(';');
                Cue(cues.substr(0, end));
                cues = end == std::string::npos ? std::string() : cues.substr(end + 1);
            }
            double longest = 0;
            for (int n = 0; n < 1500 && (n == 0 || busy()); ++n) {
                longest = std::max(longest, Seconds([&] { module->Idle(); }));
                CThread::SleepTicks(1);
            }
            EXPECT_FALSE(busy());
            RecordProperty(std::string("longest idle, ") + mode.name, std::to_string(longest));
            EXPECT_LT(longest, 0.1);
            EXPECT_EQ(Handed<CFilterwheel>('fwhl', 12702).size(), mode.registered);
            EXPECT_EQ(VersionLines().size(), 1u);
            if (mode.logged) {
                EXPECT_TRUE(Logged(mode.logged));
            }
            const bool hangsUp = std::string(mode.name) == "hang-up";
            if (hangsUp) {
                ASSERT_TRUE(peer->Await("hung up"));
            }

            std::unique_ptr<CFilterwheel> device(make());
            device->InitialiseSerialComms();
            RunUntil([&] { return !device->SerialQueueBusy(); });
            if (mode.commandCue)
                Cue(mode.commandCue);
            long error = 0;
            const double took = Seconds([&] { error = quorvex_test::FailureOf([&] { command(*device); }); });
            EXPECT_EQ(error, mode.commandError);
            RecordProperty(std::string("longest action, ") + mode.name, std::to_string(took));
            EXPECT_LT(took, double(timeout) / 60 + 0.5);
            EXPECT_EQ(Logged("Input/output error"), hangsUp) << "the hang-up is logged";
            // The stand is back once the peer has its new terminal behind the line's path.
            if (hangsUp) {
                ASSERT_TRUE(peer->Await("hung up"));
            }
            if (mode.silences) {
                Cue("unmute");
                PollNow(*checker);
            }
            EXPECT_EQ(quorvex_test::FailureOf([&] { command(*device); }), 0) << "the stand is usable again";
            device.reset();
            StopHost();
        }
    }

    static inline ResFileRefNum nikonResources = kResFileNotOpened;
    std::unique_ptr<CPlugIn> record;
    CNikonHardware* module = nullptr;
};

} // namespace nikon_test
