#pragma once

// The leica-devices module with the real serial server around it and the stand emulator on the line: the device
// managers are played by the test, which records what each was handed.

#include "CLeicaHardware.h"
#include "CLeicaStatusChecker.h"
#include "foundation/Preferences.h"
#include "plugin-host/CallbackDispatch.h"
#include "support/BroadcastWatcher.h"
#include "support/PrefFileRecords.h"
#include "support/SerialPeerHost.h"
#include "toolbox/base/Clock.h"

#include <string>
#include <vector>

namespace leica_test {

using Lines = std::vector<std::string>;
using Watcher = quorvex_test::BroadcastWatcher;

class LeicaStandTest : public quorvex_test::SerialPeerHost {
protected:
    static void SetUpTestSuite()
    {
        OpenFramework("leica");
        leicaResources = OpenResources(QUORVEX_LEICA_RESOURCES);
    }
    static void TearDownTestSuite()
    {
        CloseResFile(leicaResources);
        CloseResFile(framework);
    }
    // Each test starts without a focus zero or stage range kept by an earlier one.
    void SetUp() override
    {
        for (OSType record : { OSType('LICf'), OSType('LIsp') })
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

    // The emulator with its options on the stand's line, the managers played, the module made and started (with the
    // bundle's resources, or those given).
    void Start(std::vector<std::string> options = {}, ResFileRefNum resources = kResFileNotOpened)
    {
        std::vector<std::string> command = { "/usr/bin/python3", quorvex_test::TestDataPath("leica_stand.py") };
        command.insert(command.end(), options.begin(), options.end());
        StartHost(command, "LEIC", "Leica Stand", "9600 2 0 3 0", QUORVEX_SERIAL_SERVER_BUNDLE);
        PlayManagers({ OSType('micr'), OSType('focu'), OSType('fwhl'), OSType('nxys') });
        record = ModuleRecord('LEIC', resources != kResFileNotOpened ? resources : leicaResources, 18900);
        module = new CLeicaHardware(record.get());
        module->SetCallback(CallbackDispatch);
        Host()->module = [this](short message, void* data) { return module->DispatchPlugMessage(message, data); };
        module->AppStartingUp();
    }
    // Idles the module until the stand is online and seen so.
    bool ComeOnline()
    {
        return RunUntil([this] {
            module->Idle();
            return module->GetStatusChecker()->IsOnline();
        });
    }
    short Send(short message) { return module->DispatchPlugMessage(message, nullptr); }

    // What the stand was sent, in order, without its line ends, once the emulator has stopped.
    Lines Received() { return Stripped(PeerLines("rx ")); }
    Lines Bad() { return Stripped(PeerLines("bad ")); }
    static bool Has(const Lines& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // The fields of a preference record of the plug-in as Python's struct reads them from the file.
    static std::string Stored(const char* typeAndLayout)
    {
        return quorvex_test::UnpackedPrefRecords(quorvex_test::PrefFilePath(false), typeAndLayout);
    }

    static inline ResFileRefNum leicaResources = kResFileNotOpened;
    std::unique_ptr<CPlugIn> record;
    CLeicaHardware* module = nullptr;
};

} // namespace leica_test
