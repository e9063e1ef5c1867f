#pragma once

// The zephra-controller module with the real serial server around it and the Prior controller emulator on
// controller 1's line: the device managers are played by the test, which records what each was handed.

#include "CPriorStatusChecker.h"
#include "CZephraHardware.h"
#include "foundation/CThread.h"
#include "foundation/Preferences.h"
#include "plugin-host/CallbackDispatch.h"
#include "support/BroadcastWatcher.h"
#include "support/SerialPeerHost.h"
#include "toolbox/base/Clock.h"

#include <string>
#include <vector>

namespace zephra_test {

using Lines = std::vector<std::string>;
using Watcher = quorvex_test::BroadcastWatcher;

enum : short { kResBase = 19500 };

class ZephraTest : public quorvex_test::SerialPeerHost {
protected:
    static void SetUpTestSuite()
    {
        OpenFramework("zephra");
        zephraResources = OpenResources(QUORVEX_ZEPHRA_RESOURCES);
    }
    static void TearDownTestSuite()
    {
        CloseResFile(zephraResources);
        CloseResFile(framework);
    }
    // Each test starts without a stage record or module preferences kept by an earlier one.
    void SetUp() override
    {
        for (OSType record : { OSType('PRsp'), OSType('ZEpf') })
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

    // The emulator with its options on controller 1's line (38400 baud, no parity, one stop bit, 8 data bits, no
    // handshake, as the serial page stores it), the managers played, the module made and started up (its status
    // checker switches the controller's rate and polls once) unless told otherwise; without givePort the line is
    // stored without a port.
    void Start(std::vector<std::string> options = {}, bool startUp = true, bool givePort = true)
    {
        delete module;
        module = nullptr;
        handed.clear();
        peerLines.clear();
        std::vector<std::string> command = { "/usr/bin/python3", quorvex_test::TestDataPath("prior_controller.py") };
        command.insert(command.end(), options.begin(), options.end());
        StartHost(command, "PRIR", "Prior", "38400 2 0 3 0", QUORVEX_SERIAL_SERVER_BUNDLE, givePort);
        PlayManagers({ OSType('focu'), OSType('fwhl'), OSType('nxys'), OSType('MONO'), OSType('mFCS') });
        record = ModuleRecord('ZEPH', zephraResources, kResBase);
        module = new CZephraHardware(record.get());
        module->SetCallback(CallbackDispatch);
        Host()->module = [this](short message, void* data) { return module->DispatchPlugMessage(message, data); };
        if (startUp)
            module->AppStartingUp();
    }
    short Send(short message) { return module->DispatchPlugMessage(message, nullptr); }

    // What the controller was sent, in order, once the emulator has stopped.
    Lines Received() { return Stripped(PeerLines("rx ")); }
    Lines Bad() { return Stripped(PeerLines("bad ")); }
    static Lines Starting(const Lines& lines, const std::string& prefix)
    {
        return Matching(lines, [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }
    // What the controller was sent but the status polls, the joystick lock-outs and the rate switch.
    Lines Commands()
    {
        return Matching(Received(), [](const std::string& line) {
            return line != "#" && line != "H" && line != "J" && line != "" && line != "baud 38400";
        });
    }
    // The controller once online: its checker has switched the rate and heard a good status (a controller already
    // at 38400 first lets the switch's reply time out), given up to ten seconds on a loaded machine.
    bool Online()
    {
        const auto online = [this] { return module->GetChecker(0) && module->GetChecker(0)->IsOnline(); };
        for (int round = 0; round < 3 && !online(); ++round)
            RunUntil(online);
        return online();
    }

    // Moves the virtual clock on by that many ticks.
    static void Advance(UInt32 ticks) { toolbox::AdvanceClock(UInt64(ticks) * 1000000 / 60 + 1); }

    static inline ResFileRefNum zephraResources = kResFileNotOpened;
    std::unique_ptr<CPlugIn> record;
    CZephraHardware* module = nullptr;
};

} // namespace zephra_test
