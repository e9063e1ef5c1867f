#pragma once

// The zeiss-scope module with the real serial server around it and a stand emulator on the line: the device
// managers are played by the test, which records what each was handed and whatever a device broadcast.

#include "CZeissHardware.h"
#include "foundation/CCollaborator.h"
#include "foundation/CThread.h"
#include "foundation/Preferences.h"
#include "plugin-host/CallbackDispatch.h"
#include "support/SerialPeerHost.h"
#include "toolbox/base/Clock.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace zeiss_test {

using Lines = std::vector<std::string>;

// Hears a device's broadcasts.
class Watcher : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, long reason, void*) override { heard.push_back(reason); }
    long Count(long reason) const { return long(std::count(heard.begin(), heard.end(), reason)); }
    std::vector<long> heard;
};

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
    // Each test starts without a focus zero kept by an earlier one.
    void SetUp() override
    {
        for (OSType record : { OSType('ZEIf'), OSType('zAIf') })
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
        for (OSType manager : { OSType('micr'), OSType('focu'), OSType('fwhl'), OSType('nxys') }) {
            AddStandIn(manager, [this, manager](short message, void* data) {
                handed.push_back({ manager, message, data });
                return short(0);
            });
        }
        record = ModuleRecord('ZEIS', zeissResources, 18100);
        module = new CZeissHardware(record.get());
        module->SetCallback(CallbackDispatch);
        Host()->module = [this](short message, void* data) { return module->DispatchPlugMessage(message, data); };
    }
    short Send(short message) { return module->DispatchPlugMessage(message, nullptr); }

    // What the stand was sent, in order, without its line ends, once the emulator has stopped.
    Lines Received() { return Stripped(PeerLines("rx ")); }
    Lines Bad() { return Stripped(PeerLines("bad ")); }
    static Lines Stripped(const Lines& lines)
    {
        Lines out;
        for (const std::string& line : lines)
            out.push_back(line.substr(line.find(' ') + 1));
        return out;
    }
    static Lines Matching(const Lines& lines, const std::function<bool(const std::string&)>& keep)
    {
        Lines out;
        for (const std::string& line : lines) {
            if (keep(line))
                out.push_back(line);
        }
        return out;
    }
    static bool StartsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

    // Lets the queue's thread run until the condition holds or about two seconds passed.
    static bool RunUntil(const std::function<bool()>& done)
    {
        for (int n = 0; n < 200 && !done(); ++n)
            CThread::SleepTicks(1);
        return done();
    }
    void Cue(const std::string& cue) { ASSERT_TRUE(peer->Cue(cue)) << cue; }

    // The devices handed to a manager with its register message.
    template <class Device> std::vector<Device*> Handed(OSType manager, short message) const
    {
        std::vector<Device*> devices;
        for (const auto& call : handed) {
            if (call.manager == manager && call.message == message)
                devices.push_back(static_cast<Device*>(call.data));
        }
        return devices;
    }

    struct Call {
        OSType manager;
        short message;
        void* data;
    };
    static inline ResFileRefNum zeissResources = kResFileNotOpened;
    std::unique_ptr<CPlugIn> record;
    CZeissHardware* module = nullptr;
    std::vector<Call> handed;
};

} // namespace zeiss_test
