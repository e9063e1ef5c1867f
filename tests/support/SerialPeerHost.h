#pragma once

// A device plug-in under test with the real serial server around it: the application's plug-in manager loads the
// serial server from its bundle (so the server runs its own code and resources, as in the program), and a script
// plays the device on a pseudo-terminal that the stored port assignments give to the device. The manager hands
// the server's broadcasts to the module under test too, and finds the plug-ins the test plays (device managers)
// by their signature. A test may run the virtual clock (toolbox::UseVirtualClock): sleeps then pass at once, while
// waits on the line take real time, which the clock follows, so that a silent peer still runs out a time-out. Docks and
// the framework's texts are there for palettes and dialogs.

#include "PeerProcess.h"
#include "app/CDoranthApp.h"
#include "app/CSessionLog.h"
#include "controls/CDocker.h"
#include "foundation/CException.h"
#include "foundation/CThread.h"
#include "foundation/Preferences.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/CallbackDispatch.h"
#include "plugin-host/ModuleDescriptor.h"
#include "shared/serial/CSerialQueue.h"
#include "support/CompiledResources.h"
#include "support/ExternalTools.h"
#include "support/SerialAssignment.h"
#include "support/TemporaryHome.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CSwitchboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace quorvex_test {

class SerialPeerHost : public testing::Test {
protected:
    // The serial server's module messages that reach the module under test.
    using ModuleMessage = std::function<short(short message, void* data)>;

    class Manager : public CPlugInManager {
    public:
        using CPlugInManager::CPlugInManager;
        short SendToEachModule(short message, void* data) override
        {
            short answered = CPlugInManager::SendToEachModule(message, data);
            if (module && (message == 12500 || message == 12501))
                module(message, data);
            return answered;
        }
        CPlugIn* GetPlugInSignature(OSType signature) const override
        {
            auto standIn = standIns.find(signature);
            return standIn != standIns.end() ? standIn->second.get() : CPlugInManager::GetPlugInSignature(signature);
        }
        ModuleMessage module;
        // Plug-ins played by the test (device managers), found by their signature before the loaded ones.
        std::map<OSType, std::unique_ptr<CPlugIn>> standIns;
    };

    // A plug-in whose calls go to a function of the test.
    class StandIn : public CPlugIn {
    public:
        StandIn(OSType signature, ModuleMessage calls)
            : CPlugIn(signature, kResFileNotOpened)
            , calls(std::move(calls))
        {
        }
        short CallPlugInQuietly(short message, void* data) override { return calls(message, data); }
        ModuleMessage calls;
    };
    // Plays the plug-in of that signature with the function.
    void AddStandIn(OSType signature, ModuleMessage calls)
    {
        Host()->standIns[signature] = std::make_unique<StandIn>(signature, std::move(calls));
    }

    class App : public CDoranthApp {
    public:
        void UsePlugIns(CPlugInManager* manager)
        {
            manager->IDirector(this);
            itsPlugInManager = manager;
            itsDocker = new CDocker(this, 2, 130);
        }
        // Events reach the windows as in the running application (modal dialogs take them).
        void TakeEvents()
        {
            if (!itsSwitchboard)
                itsSwitchboard = new CSwitchboard;
        }
        // Counts the passes a waiting device lets the waiting events of the mask through.
        Boolean ProcessPendingEvents(unsigned short mask, short limit) override
        {
            if (mask == updateMask)
                ++updatePasses;
            return CDoranthApp::ProcessPendingEvents(mask, limit);
        }
        long updatePasses = 0;
    };

    // The framework's texts, docks and dialogs, with the arrows beside numbers.
    static void OpenFramework(const std::string& name)
    {
        std::string source;
        for (const char* file :
            { "Alerts.r", "Application.r", "Clipboard.r", "Docks.r", "Files.r", "SessionLog.r", "Shell.r", "Version.r",
                "Windows.r", "Preferences.r", "VideoControls.r", "Automation.r", "Progress.r" }) {
            std::ifstream in(TestDataPath(std::string("../../../core/resources/") + file));
            std::stringstream text;
            text << in.rdbuf();
            source += text.str();
        }
        source += "resource 'cicn' (352) png \"LayerArrows.png\";\n"
                  "resource 'cicn' (353) png \"LayerArrows-up.png\";\n"
                  "resource 'cicn' (354) png \"LayerArrows-down.png\";\n";
        framework = OpenCompiledResources(TestHome().MakeFolder(name + "-resources"), name + "-resources", source,
            TestDataPath("../../../core/resources/pictures"));
    }
    static ResFileRefNum OpenResources(const char* path)
    {
        FSRef ref;
        HFSUniStr255 dataFork;
        FSGetDataForkName(&dataFork);
        ResFileRefNum file = kResFileNotOpened;
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path), &ref, nullptr), noErr) << path;
        EXPECT_EQ(FSOpenResourceFile(&ref, dataFork.length, dataFork.unicode, fsRdPerm, &file), noErr) << path;
        return file;
    }

    // Starts the peer script with its arguments and gives its terminal to the device, as the serial page would
    // have stored it: signature, name and the device's own line settings (baud, parity, stop, data, handshake
    // codes). Then the application starts with the serial server loaded from serverBundle. Without givePort the
    // device is stored without a port; index is the device's of that signature.
    void StartHost(const std::vector<std::string>& peerCommand, const std::string& signature, const std::string& name,
        const std::string& settings, const std::string& serverBundle, bool givePort = true,
        const std::string& index = "0")
    {
        CThread::Initialise();
        UseResFile(framework);
        peer = std::make_unique<PeerProcess>(peerCommand);
        ASSERT_FALSE(peer->path.empty());
        ::setenv("QUORVEX_SERIAL_PORTS", peer->path.c_str(), 1);
        StoreSerialAssignment(
            signature + " " + index + " '" + name + "' " + settings + " " + (givePort ? peer->path : "-"));
        gSessionLog = new CSessionLog;
        app = std::make_unique<App>();
        auto* manager = new Manager(app.get());
        app->UsePlugIns(manager);
        const std::string folder = TestHome().MakeFolder("serial-peer-plugins");
        std::filesystem::copy(serverBundle, folder + "/serial-ports.plugin", std::filesystem::copy_options::recursive);
        FSRef ref;
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &ref, nullptr), noErr);
        manager->ScanPlugInFolder(MFileSpec(ref));
        ASSERT_NE(manager->GetPlugInSignature('ssrv'), nullptr) << "the serial server bundle did not load";
        manager->SendToEachModule(kPlugMsgAppStartingUp, nullptr);
        UseResFile(framework);
    }
    // The application closes (the server stops its devices), then goes.
    void StopHost()
    {
        if (app) {
            app->GetPlugInManager()->SendToEachModule(kPlugMsgAboutToClose, nullptr);
            Host()->module = nullptr;
        }
        app.reset();
        delete gSessionLog;
        gSessionLog = nullptr;
        ::unsetenv("QUORVEX_SERIAL_PORTS");
    }
    Manager* Host() const { return static_cast<Manager*>(app->GetPlugInManager()); }

    // A module record of the plug-in under test, described by its own descriptor.
    std::unique_ptr<CPlugIn> ModuleRecord(OSType signature, ResFileRefNum resources, short descriptorID)
    {
        auto record = std::make_unique<CPlugIn>(signature, resources);
        UseResFile(resources);
        ModuleDescriptor descriptor;
        EXPECT_TRUE(ModuleDescriptor::Read(Get1Resource('MDIR', descriptorID), &descriptor));
        record->Describe(descriptor, MFileSpec(), descriptorID, 0);
        record->MarkQuitSent();
        UseResFile(framework);
        return record;
    }

    // What the peer wrote that starts with the prefix, once it has stopped.
    std::vector<std::string> PeerLines(const std::string& prefix)
    {
        if (peerLines.empty())
            peerLines = peer->Finish();
        std::vector<std::string> lines;
        for (const std::string& line : peerLines) {
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        }
        return lines;
    }

    static std::vector<std::string> LogLines(short level)
    {
        std::vector<std::string> lines;
        for (long n = 1; gSessionLog && n <= gSessionLog->CountMessages(); ++n) {
            if (gSessionLog->GetMessage(n)->GetLevel() == level)
                lines.emplace_back(gSessionLog->GetMessage(n)->GetText().View());
        }
        return lines;
    }

    using Lines = std::vector<std::string>;
    // What the peer reported that starts with the prefix, less the prefix's word.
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
    // Lets the queues' threads run until the condition holds or about two seconds passed.
    static bool RunUntil(const std::function<bool()>& done)
    {
        for (int n = 0; n < 200 && !done(); ++n)
            CThread::SleepTicks(1);
        return done();
    }
    void Cue(const std::string& cue) { ASSERT_TRUE(peer->Cue(cue)) << cue; }
    // The real time the call took, in seconds (the virtual clock aside).
    static double Seconds(const std::function<void()>& call)
    {
        const auto start = std::chrono::steady_clock::now();
        call();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The longest of the calls' real times, in seconds; a call's failure is dropped.
    static double Longest(int calls, const std::function<void()>& call)
    {
        double longest = 0;
        for (int n = 0; n < calls; ++n) {
            longest = std::max(longest, Seconds([&] {
                try {
                    call();
                } catch (const CException&) {
                }
            }));
        }
        return longest;
    }

    // The longest a quiet, garbled or slow device may hold the program in an idle pass, and a user's action once
    // its line has been marked silent, in seconds.
    static constexpr double kIdleBound = 0.1;

    // Idle passes a tick apart with the peer cued into the mode ("mute", "garbage 20", "split 20"...), for the
    // passes given (past the device's next polls); a muted peer's only until its idle poll has marked the queue's
    // line silent, which it must (and another's line must not be; without a queue, the line's silence is not
    // asked and every pass runs). No pass may take over kIdleBound; the longest, in seconds, is recorded as the
    // test's "longest idle, <mode>" and answered.
    double LongestIdle(const std::string& mode, CSerialQueue* queue, const std::function<void()>& idle,
        int passes = 700)
    {
        SCOPED_TRACE(mode);
        Cue(mode);
        const bool mute = queue && mode.find("mute") != std::string::npos;
        double longest = 0;
        for (int n = 0; n < passes && !(mute && queue->IsSilent()); ++n) {
            longest = std::max(longest, Seconds(idle));
            CThread::SleepTicks(1);
        }
        RecordProperty("longest idle, " + mode, std::to_string(longest));
        EXPECT_LT(longest, kIdleBound);
        if (!queue)
            return longest;
        if (mute) {
            EXPECT_TRUE(queue->IsSilent()) << "a quiet device's idle poll marks its line silent";
        } else {
            EXPECT_FALSE(queue->IsSilent()) << "a device that answers, garbled or slow, is not silent";
        }
        return longest;
    }

    // A user's action on a line marked silent fails at once (no time-out waited for): it must fail and take less
    // than kIdleBound; its time, in seconds, is recorded as "<name>, quiet device" and answered.
    double QuietAction(const std::string& name, const std::function<long()>& action)
    {
        long error = 0;
        const double took = Seconds([&] { error = action(); });
        RecordProperty(name + ", quiet device", std::to_string(took));
        EXPECT_NE(error, 0) << name;
        EXPECT_LT(took, kIdleBound) << name;
        return took;
    }

    // The device hangs up halfway through its answer to the action (an adapter pulled out mid-reply, back at
    // once): the action fails with the line's error within the bound (a reply time-out, in seconds), the idle
    // passes after it hold nothing, and the next action opens the line again and goes through. The action answers its error (0: done); with a prefix, the hang-up waits for the first command
    // that begins with it (the action's own, not a poll's on its way).
    void HangUpMidReply(const std::function<long()>& action, const std::function<void()>& idle, double bound,
        const std::string& prefix = "")
    {
        Cue(prefix.empty() ? "hangup" : "on " + prefix + " hangup");
        ActionHungUp(action, idle, bound);
    }
    // The same, for a peer that hangs up under the action by its own start-up mode rather than a cue.
    void ActionHungUp(const std::function<long()>& action, const std::function<void()>& idle, double bound)
    {
        long error = 0;
        const double failing = Seconds([&] { error = action(); });
        RecordProperty("action hung up mid-reply, seconds", std::to_string(failing));
        RecordProperty("error of the action hung up mid-reply", std::to_string(error));
        EXPECT_EQ(error, EIO) << "a line that hung up fails the action with the line's error";
        EXPECT_LT(failing, bound);
        double longest = 0;
        for (int n = 0; n < 60; ++n) {
            longest = std::max(longest, Seconds(idle));
            CThread::SleepTicks(1);
        }
        RecordProperty("longest idle after the hang-up", std::to_string(longest));
        EXPECT_LT(longest, kIdleBound);
        EXPECT_EQ(action(), 0) << "the line opens again and the device answers";
    }
    // Whether a line of the session log, of any level, holds the text.
    static bool Logged(const std::string& text)
    {
        for (long n = 1; gSessionLog && n <= gSessionLog->CountMessages(); ++n) {
            if (std::string(gSessionLog->GetMessage(n)->GetText().View()).find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    // Plays the device managers of those signatures: each takes whatever it is handed and answers 0.
    void PlayManagers(std::initializer_list<OSType> managers)
    {
        for (OSType manager : managers) {
            AddStandIn(manager, [this, manager](short message, void* data) {
                handed.push_back({ manager, message, data });
                return short(0);
            });
        }
    }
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
    std::vector<Call> handed;

    static inline ResFileRefNum framework = kResFileNotOpened;
    std::unique_ptr<PeerProcess> peer;
    std::vector<std::string> peerLines;
    std::unique_ptr<App> app;
};

} // namespace quorvex_test
