#pragma once

// The leica-ctr-scope module with the real serial server around it and the stand emulator on the line: the device
// managers are played by the test, which records what each was handed.

#include "CLeicaCTRHardware.h"
#include "CLeicaCTRStatusChecker.h"
#include "foundation/Preferences.h"
#include "shared/devices/CFilterwheel.h"
#include "support/SerialPeerHost.h"

#include <algorithm>
#include <string>
#include <vector>

namespace leica_test {

using Lines = std::vector<std::string>;

// A filter device as "<type> <name> <positions>".
inline std::string Described(CFilterwheel* device)
{
    const FWDeviceType kind = device->GetDeviceType();
    Str255 name;
    device->GetName(name);
    return std::string { char(kind >> 24), char(kind >> 16), char(kind >> 8), char(kind) } + " "
        + std::string(reinterpret_cast<char*>(name + 1), name[0]) + " " + std::to_string(device->GetElementCount());
}

class LeicaStandTest : public quorvex_test::SerialPeerHost {
protected:
    static void SetUpTestSuite()
    {
        OpenFramework("leica");
        resources = OpenResources(QUORVEX_LEICA_CTR_RESOURCES);
    }
    static void TearDownTestSuite()
    {
        CloseResFile(resources);
        CloseResFile(framework);
    }
    // Each test starts without a focus reference or stage travel kept by an earlier one.
    void SetUp() override
    {
        for (OSType record : { OSType('LCTf'), OSType('LCsp') })
            RemovePrefResources(
                record, [](SInt16) { return true; }, kUserPrefLevel);
    }
    void TearDown() override
    {
        if (app)
            StopHost();
        delete module;
        module = nullptr;
        record.reset();
    }

    // The emulator with its options on the stand's line (stored at 57600 baud, 8N1), the managers played and the
    // module made; it starts up as the application does, and its checker posts the first search.
    void Start(std::vector<std::string> options = {}, bool givePort = true)
    {
        std::vector<std::string> command = { "/usr/bin/python3", quorvex_test::TestDataPath("leica_stand.py") };
        command.insert(command.end(), options.begin(), options.end());
        StartHost(command, "LCTR", "Leica CTR Stand", "57600 2 0 3 0", QUORVEX_SERIAL_SERVER_BUNDLE, givePort);
        PlayManagers({ OSType('micr'), OSType('focu'), OSType('fwhl'), OSType('nxys') });
        record = ModuleRecord('LCTR', resources, 23400);
        module = new CLeicaCTRHardware(record.get());
        module->SetCallback(CallbackDispatch);
        Host()->module = [this](short message, void* data) { return module->DispatchPlugMessage(message, data); };
        module->AppStartingUp();
    }
    short Send(short message) { return module->DispatchPlugMessage(message, nullptr); }

    // Idles the module as the host does until the stand is online and what its coming online asks is done, for
    // up to about ten seconds each; the longest idle pass is kept in longest when given.
    bool ComeOnline(double* longest = nullptr)
    {
        const auto idle = [&] {
            const double took = Seconds([&] { module->Idle(); });
            if (longest)
                *longest = std::max(*longest, took);
        };
        for (int n = 0; n < 600 && !module->GetStatusChecker()->IsOnline(); ++n) {
            idle();
            CThread::SleepTicks(1);
        }
        idle();
        for (int n = 0; n < 600 && module->ComingOnline(); ++n) {
            CThread::SleepTicks(1);
            idle();
        }
        return module->GetStatusChecker()->IsOnline() && !module->ComingOnline();
    }

    // What the stand was sent, in order, without its line ends, once the emulator has stopped.
    Lines Received() { return Stripped(PeerLines("rx ")); }
    // The line's speed as stty -a reported it when the stand last saw it change: "speed N baud".
    std::string LastSpeed()
    {
        const Lines reports = PeerLines("stty ");
        if (reports.empty())
            return "";
        const std::string& last = reports.back();
        const size_t start = last.find("speed ");
        return start == std::string::npos ? last : last.substr(start, last.find(';', start) - start);
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
    std::unique_ptr<CPlugIn> record;
    CLeicaCTRHardware* module = nullptr;
};

} // namespace leica_test
