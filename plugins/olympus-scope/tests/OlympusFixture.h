#pragma once

// The olympus-scope module with the real serial server around it and a controller emulator on the older
// controller's line: the device managers are played by the test, which records what each was handed.

#include "COlympusHardware.h"
#include "COlympusStatusChecker.h"
#include "foundation/CThread.h"
#include "plugin-host/CallbackDispatch.h"
#include "shared/devices/CFilterwheel.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/SerialErrors.h"
#include "support/SerialPeerHost.h"
#include "toolbox/base/Clock.h"

#include <string>
#include <vector>

namespace olympus_test {

using Lines = std::vector<std::string>;

class OlympusTest : public quorvex_test::SerialPeerHost {
protected:
    static constexpr short kBase = 20100;

    static void SetUpTestSuite()
    {
        OpenFramework("olympus");
        olympusResources = OpenResources(QUORVEX_OLYMPUS_RESOURCES);
    }
    static void TearDownTestSuite()
    {
        CloseResFile(olympusResources);
        CloseResFile(framework);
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

    // The older controller's emulator with its options on its line (19200 baud, no parity, one stop bit, 8 data
    // bits, XON/XOFF), the managers played, the module made.
    void StartOlder(std::vector<std::string> options = {})
    {
        StartModule("olympus_stand.py", "OLYM", "Olympus Stand Controller", "19200 2 0 3 1", options);
    }
    // The BX or IX2 controller's emulator with its options on its line (19200 baud, even parity, two stop bits,
    // 8 data bits, no handshake), the managers played, the module made.
    void StartBX(std::vector<std::string> options = {})
    {
        StartModule("olympus_bx.py", "OLBX", "Olympus BX Controller", "19200 1 2 3 0", options);
    }
    void StartModule(const std::string& script, const std::string& signature, const std::string& name,
        const std::string& settings, const std::vector<std::string>& options)
    {
        std::vector<std::string> command = { "/usr/bin/python3", quorvex_test::TestDataPath(script) };
        command.insert(command.end(), options.begin(), options.end());
        delete module;
        module = nullptr;
        peerLines.clear();
        StartHost(command, signature, name, settings, QUORVEX_SERIAL_SERVER_BUNDLE);
        PlayManagers({ OSType('micr'), OSType('focu'), OSType('fwhl') });
        record = ModuleRecord('OLYS', olympusResources, kBase);
        module = new COlympusHardware(record.get());
        module->SetCallback(CallbackDispatch);
        Host()->module = [this](short message, void* data) { return module->DispatchPlugMessage(message, data); };
        Send(kSerialMsgServerStarting);
    }
    short Send(short message) { return module->DispatchPlugMessage(message, nullptr); }
    COlympusStatusChecker* Checker() const { return module->GetStatusChecker(); }

    // What the controller was sent, in order, once the emulator has stopped.
    Lines Received() { return Stripped(PeerLines("rx ")); }
    // What the BX controller was sent, in order and without the line ends, once the emulator has stopped.
    Lines Sent()
    {
        Lines lines;
        for (std::string line : Received()) {
            if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\\r") == 0)
                line.resize(line.size() - 2);
            lines.push_back(line);
        }
        return lines;
    }
    Lines Bad() { return Stripped(PeerLines("bad ")); }

    // The session log's lines of the units' versions.
    static Lines VersionLines()
    {
        return Matching(
            LogLines(1024), [](const std::string& line) { return line.find("version") != std::string::npos; });
    }

    static void Advance(UInt32 ticks) { toolbox::AdvanceClock(UInt64(ticks) * 1000000 / 60 + 1); }

    static inline ResFileRefNum olympusResources = kResFileNotOpened;
    std::unique_ptr<CPlugIn> record;
    COlympusHardware* module = nullptr;
};

} // namespace olympus_test
