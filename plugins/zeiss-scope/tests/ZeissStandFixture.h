#pragma once

// The zeiss-scope module with the real serial server around it and a stand emulator on the line: the device
// managers are played by the test, which records what each was handed and whatever a device broadcast.

#include "CZeissHardware.h"
#include "foundation/CCollaborator.h"
#include "foundation/CThread.h"
#include "foundation/Preferences.h"
#include "plugin-host/CallbackDispatch.h"
#include "support/BroadcastWatcher.h"
#include "support/SerialPeerHost.h"
#include "toolbox/base/Clock.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace zeiss_test {

using Lines = std::vector<std::string>;

using Watcher = quorvex_test::BroadcastWatcher;

class ZeissStandTest : public quorvex_test::SerialPeerHost {
protected:
    static void SetUpTestSuite()
    {
        OpenFramework("zeiss");
        zeissResources = OpenResources(QUORVEX_ZEISS_RESOURCES);
    }
    static void TearDownTestSuite()
    {
        CloseResFile(zeissResources);
        CloseResFile(framework);
    }
    // Each test starts without a focus zero or stage coordinates kept by an earlier one.
    void SetUp() override
    {
        for (OSType record : { OSType('ZEIf'), OSType('zAIf'), OSType('ZEsp') })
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

    // An emulator script and the line it is given: signature, name and settings as the serial page stores them.
    struct Line {
        const char* script;
        const char* signature;
        const char* name;
        const char* settings;
    };
    static constexpr Line kClassicLine { "zeiss_stand.py", "ZEIS", "Zeiss Stand", "9600 2 0 3 0" };
    static constexpr Line kAxioImagerLine { "axioimager_stand.py", "ZAxI", "Zeiss AxioImager", "57600 2 0 3 0" };

    // The emulator with its options on the stand's line, the managers played, and the module made.
    void Start(std::vector<std::string> options = {}, bool givePort = true, const Line& line = kClassicLine)
    {
        std::vector<std::string> command = { "/usr/bin/python3", quorvex_test::TestDataPath(line.script) };
        command.insert(command.end(), options.begin(), options.end());
        StartHost(command, line.signature, line.name, line.settings, QUORVEX_SERIAL_SERVER_BUNDLE, givePort);
        PlayManagers({ OSType('micr'), OSType('focu'), OSType('fwhl'), OSType('nxys') });
        record = ModuleRecord('ZEIS', zeissResources, 18100);
        module = new CZeissHardware(record.get());
        module->SetCallback(CallbackDispatch);
        Host()->module = [this](short message, void* data) { return module->DispatchPlugMessage(message, data); };
    }
    short Send(short message) { return module->DispatchPlugMessage(message, nullptr); }

    // What the stand was sent, in order, without its line ends, once the emulator has stopped.
    Lines Received() { return Stripped(PeerLines("rx ")); }
    Lines Bad() { return Stripped(PeerLines("bad ")); }
    static bool StartsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

    static inline ResFileRefNum zeissResources = kResFileNotOpened;
    std::unique_ptr<CPlugIn> record;
    CZeissHardware* module = nullptr;
};

} // namespace zeiss_test
