#pragma once

// The ludl-devices module with the real serial server around it and the controller emulator on controller 1's
// line: the device managers are played by the test, which records what each was handed and whatever a device
// broadcast.

#include "CLudl.h"
#include "CLudlStatusChecker.h"
#include "foundation/CThread.h"
#include "foundation/Preferences.h"
#include "plugin-host/CallbackDispatch.h"
#include "shared/serial/CSerialQueue.h"
#include "support/BroadcastWatcher.h"
#include "support/SerialPeerHost.h"
#include "toolbox/base/Clock.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace ludl_test {

using Lines = std::vector<std::string>;

using Watcher = quorvex_test::BroadcastWatcher;

class LudlTest : public quorvex_test::SerialPeerHost {
protected:
    static void SetUpTestSuite()
    {
        OpenFramework("ludl");
        ludlResources = OpenResources(QUORVEX_LUDL_RESOURCES);
    }
    static void TearDownTestSuite()
    {
        CloseResFile(ludlResources);
        CloseResFile(framework);
    }
    // Each test starts without a stage record or module preferences kept by an earlier one.
    void SetUp() override
    {
        for (OSType record : { OSType('LUsp'), OSType('LUpf') })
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

    // The emulator with its options on controller 1's line, as the serial page stores the controller's settings
    // (9600 baud, odd parity, one stop bit, 8 data bits, no handshake), the managers played, the module made and
    // started up (its status checker polls once) unless told otherwise. A test may start again after StopHost.
    void Start(std::vector<std::string> options = {}, bool givePort = true, bool startUp = true)
    {
        delete module;
        module = nullptr;
        handed.clear();
        peerLines.clear();
        std::vector<std::string> command = { "/usr/bin/python3", quorvex_test::TestDataPath("ludl_controller.py") };
        command.insert(command.end(), options.begin(), options.end());
        StartHost(command, "ludl", "Ludl", "9600 0 0 3 0", QUORVEX_SERIAL_SERVER_BUNDLE, givePort);
        PlayManagers({ OSType('focu'), OSType('fwhl'), OSType('nxys') });
        record = ModuleRecord('Ludl', ludlResources, 19300);
        module = new CLudl(record.get());
        module->SetCallback(CallbackDispatch);
        Host()->module = [this](short message, void* data) { return module->DispatchPlugMessage(message, data); };
        if (startUp)
            module->AppStartingUp();
    }
    short Send(short message) { return module->DispatchPlugMessage(message, nullptr); }
    // Idles the module until controller 1's cards are probed, or about five seconds passed.
    bool IdleUntilSurveyed()
    {
        for (int n = 0; n < 300 && module->Surveying(0); ++n) {
            module->Idle();
            CThread::SleepTicks(1);
        }
        return !module->Surveying(0);
    }

    // What the controller was sent, in order ("text <line>", "bin <bytes>", "bin+ <bytes>"), once the emulator
    // has stopped.
    Lines Received() { return Stripped(PeerLines("rx ")); }
    Lines Bad() { return Stripped(PeerLines("bad ")); }
    // The lines that start with the prefix.
    static Lines Starting(const Lines& lines, const std::string& prefix)
    {
        return Matching(lines, [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }
    // What the controller was sent but its status polls.
    Lines Commands()
    {
        return Matching(Received(), [](const std::string& line) { return line != "text STATUS"; });
    }

    // Moves the virtual clock on by that many ticks.
    static void Advance(UInt32 ticks) { toolbox::AdvanceClock(UInt64(ticks) * 1000000 / 60 + 1); }

    // After a text command timed out, controller 1's line is silent: what waits for it fails at once until the
    // status checker's next poll, taken past its time on the virtual clock, hears it again.
    bool HeardAgain()
    {
        CLudlStatusChecker* checker = module->GetChecker(0);
        const bool wasVirtual = toolbox::UsingVirtualClock();
        toolbox::UseVirtualClock(true);
        Advance(CLudlStatusChecker::kPollInterval + 1);
        module->Idle();
        const bool heard = RunUntil([&] { return !checker->PollPending() && !checker->GetQueue()->IsSilent(); });
        toolbox::UseVirtualClock(wasVirtual);
        return heard;
    }

    static inline ResFileRefNum ludlResources = kResFileNotOpened;
    std::unique_ptr<CPlugIn> record;
    CLudl* module = nullptr;
};

} // namespace ludl_test
