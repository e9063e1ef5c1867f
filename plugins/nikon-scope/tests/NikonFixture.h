#pragma once

// The nikon-scope module with the real serial server around it and a stand emulator on the E1000's line: the
// device managers are played by the test, which records what each was handed.

#include "CNikonHardware.h"
#include "MNikonE1000DeviceSet.h"
#include "MNikonTE2000DeviceSet.h"
#include "foundation/CThread.h"
#include "foundation/Preferences.h"
#include "plugin-host/CallbackDispatch.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/CSerialQueue.h"
#include "shared/serial/SerialErrors.h"
#include "support/BroadcastWatcher.h"
#include "support/SerialPeerHost.h"
#include "toolbox/base/Clock.h"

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
    // program, so that its checkers poll once.
    void StartE1000(std::vector<std::string> options = {})
    {
        std::vector<std::string> command = { "/usr/bin/python3", quorvex_test::TestDataPath("nikon_stand.py") };
        command.insert(command.end(), options.begin(), options.end());
        Start(command, "NNE1", "Nikon E1000");
    }
    // The TE2000 emulator on the TE2000's line, the same way.
    void StartTE2000(std::vector<std::string> options = {})
    {
        std::vector<std::string> command
            = { "/usr/bin/python3", quorvex_test::TestDataPath("nikon_stand.py"), "--te2000" };
        command.insert(command.end(), options.begin(), options.end());
        Start(command, "NTE2", "Nikon TE2000");
    }
    void Start(const std::vector<std::string>& command, const std::string& signature, const std::string& name)
    {
        delete module;
        module = nullptr;
        handed.clear();
        peerLines.clear();
        StartHost(command, signature, name, "9600 2 0 3 0", QUORVEX_SERIAL_SERVER_BUNDLE);
        PlayManagers({ OSType('micr'), OSType('focu'), OSType('fwhl') });
        record = ModuleRecord('NIKN', nikonResources, kBase);
        module = new CNikonHardware(record.get());
        module->SetCallback(CallbackDispatch);
        Host()->module = [this](short message, void* data) { return module->DispatchPlugMessage(message, data); };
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

    static inline ResFileRefNum nikonResources = kResFileNotOpened;
    std::unique_ptr<CPlugIn> record;
    CNikonHardware* module = nullptr;
};

} // namespace nikon_test
