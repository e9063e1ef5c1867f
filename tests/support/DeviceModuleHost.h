#pragma once

// A device plug-in's module on the real serial server, with its controller's emulator on the line: the serial
// page's assignment gives the emulator's terminal to the module's line, the device managers are played by the
// test (they record what each was handed), and the module is made from its own descriptor and resources. Each
// test starts without the module's preference records of an earlier one.

#include "support/SerialPeerHost.h"
#include "toolbox/base/Clock.h"

#include <string>
#include <vector>

namespace quorvex_test {

// Where a module's bundle keeps its resources, and what the serial page stores for its line.
struct DeviceModuleBundle {
    const char* name; // folder of the compiled framework texts
    const char* resources; // the bundle's resource file
    OSType signature; // the module's
    short base; // its resource base
    const char* script; // the emulator, beside the test
    const char* lineSignature; // the serial server's device of the line
    const char* lineName;
    const char* lineSettings; // baud, parity, stop bits, data bits, handshake codes
    std::vector<OSType> records; // the preference records a test starts without
};

template <class Module, const DeviceModuleBundle& bundle> class DeviceModuleHost : public SerialPeerHost {
protected:
    static void SetUpTestSuite()
    {
        OpenFramework(bundle.name);
        resources = OpenResources(bundle.resources);
    }
    static void TearDownTestSuite()
    {
        CloseResFile(resources);
        CloseResFile(framework);
    }
    void SetUp() override
    {
        for (OSType record : bundle.records)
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

    // The emulator with its options on the line, the managers played and the module made. A test may start again
    // after StopHost, also on another of the module's lines.
    void Start(std::vector<std::string> options = {}, bool givePort = true)
    {
        delete module;
        module = nullptr;
        handed.clear();
        peerLines.clear();
        std::vector<std::string> command = { "/usr/bin/python3", TestDataPath(bundle.script) };
        command.insert(command.end(), options.begin(), options.end());
        StartHost(
            command, line.signature, line.name, line.settings, QUORVEX_SERIAL_SERVER_BUNDLE, givePort, line.index);
        PlayManagers({ OSType('focu'), OSType('fwhl'), OSType('nxys'), OSType('MONO') });
        record = ModuleRecord(bundle.signature, resources, bundle.base);
        module = new Module(record.get());
        module->SetCallback(CallbackDispatch);
        Host()->module = [this](short message, void* data) { return module->DispatchPlugMessage(message, data); };
    }
    short Send(short message) { return module->DispatchPlugMessage(message, nullptr); }

    // What the emulator received, in order, once it has stopped; and what it did not understand.
    Lines Received() { return Stripped(PeerLines("rx ")); }
    Lines Bad() { return Stripped(PeerLines("bad ")); }

    // Moves the virtual clock on by that many ticks.
    static void Advance(UInt32 ticks) { toolbox::AdvanceClock(UInt64(ticks) * 1000000 / 60 + 1); }

    // The line the emulator is given: the serial server's device, its name and settings.
    struct Line {
        std::string signature = bundle.lineSignature;
        std::string name = bundle.lineName;
        std::string settings = bundle.lineSettings;
        std::string index = "0";
    } line;

    static inline ResFileRefNum resources = kResFileNotOpened;
    std::unique_ptr<CPlugIn> record;
    Module* module = nullptr;
};

} // namespace quorvex_test
