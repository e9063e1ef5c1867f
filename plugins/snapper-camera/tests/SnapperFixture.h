#pragma once

// The Snapper plug-in under test: its module started from its bundle's resources in an application whose plug-in
// manager plays the acquisition manager ('VMGR', which notes every layer announced to it), over the simulated
// board library with the boards a test gives. A camera peer script may sit on the DIG-16 board's serial line.

#include "CDIG16Camera.h"
#include "CSnapperCamera.h"
#include "CSnapperDIG16FrameGrabber.h"

#include "cameras/SimulatedSensor.h"
#include "foundation/CTimeStamp.h"
#include "plugin-host/MStateSaverManager.h"
#include "support/ExternalTools.h"
#include "support/FailureOf.h"
#include "support/SerialPeerHost.h"

#include <algorithm>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace snapper_test {

using quorvex_test::FailureOf;

// The grabber with room for the cameras a test adds.
class TestGrabber : public CSnapperDIG16FrameGrabber {
public:
    // Selects it.
    void AddCamera(std::unique_ptr<CDIG16Camera> camera)
    {
        cameras.push_back(std::move(camera));
        SetInput(short(2 + cameras.size()));
    }
    // Selects the model of that id and gives it.
    template <typename Model> Model* Select(long id)
    {
        for (std::size_t n = 0; n < cameras.size(); ++n)
            if (cameras[n]->GetID() == id) {
                SetInput(short(3 + n));
                return dynamic_cast<Model*>(cameras[n].get());
            }
        return nullptr;
    }
    void SetTimeout(unsigned long milliseconds) override
    {
        askedTimeout = milliseconds;
        CSnapperDIG16FrameGrabber::SetTimeout(milliseconds);
    }
    unsigned long askedTimeout = 0;
};

class SnapperFixture : public quorvex_test::SerialPeerHost {
protected:
    static void SetUpTestSuite()
    {
        OpenFramework("snapper");
        bundle = OpenResources(BUNDLE_RESOURCES);
    }

    // The module over those boards; a peer script, when given, on the first board's serial line.
    void StartModule(
        std::vector<simcamera::SnapperBoardModel> boards = { {} }, const std::vector<std::string>& peerCommand = {})
    {
        CThread::Initialise();
        CTimeStamp::InitTimeStamps();
        simcamera::Reset();
        simcamera::SetNoise(false);
        if (!peerCommand.empty()) {
            peer = std::make_unique<quorvex_test::PeerProcess>(peerCommand);
            ASSERT_FALSE(peer->path.empty());
            boards.front().uart = peer->path;
        }
        simcamera::SetSnapperBoards(boards);
        gSessionLog = new CSessionLog;
        app = std::make_unique<App>();
        app->UsePlugIns(new Manager(app.get()));
        AddStandIn('VMGR', [this](short message, void* data) {
            if (message == kCaptureMsgRebroadcastFrame)
                announced.push_back(static_cast<CLayer*>(data));
            if (message == kCaptureMsgGetCurrentGrabber)
                *static_cast<CFrameGrabber**>(data) = currentGrabber;
            return short(0);
        });
        if (!MStateSaverManager::sStateSaver)
            stateSaver = std::make_unique<MStateSaverManager>();
        record = ModuleRecord('SNAP', bundle, BUNDLE_RESOURCE_BASE);
        UseResFile(bundle);
        module = std::make_unique<CSnapperCamera>(record.get());
    }
    std::unique_ptr<TestGrabber> MakeGrabber() { return std::make_unique<TestGrabber>(); }
    void TearDown() override
    {
        module.reset();
        record.reset();
        stateSaver.reset();
        StopHost();
        simcamera::Reset();
    }

    static inline ResFileRefNum bundle = kResFileNotOpened;
    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<CSnapperCamera> module;
    std::vector<CLayer*> announced;
    // What the acquisition manager answers as its current grabber.
    CFrameGrabber* currentGrabber = nullptr;
    std::unique_ptr<MStateSaverManager> stateSaver;
};

// One camera model of the grabber, chosen by its id, with its camera script on the board's serial line.
template <typename Model> class ModelFixture : public SnapperFixture {
protected:
    void StartCamera(long id, const char* script, std::vector<std::string> options = {})
    {
        std::vector<std::string> command = { "/usr/bin/python3", script };
        command.insert(command.end(), options.begin(), options.end());
        StartModule({ {} }, command);
        grabber = MakeGrabber();
        camera = grabber->Select<Model>(id);
        ASSERT_TRUE(camera);
    }
    void TearDown() override
    {
        grabber.reset();
        SnapperFixture::TearDown();
    }
    // What the camera received, blank lines left out, once its script has stopped.
    Lines Received()
    {
        return Matching(Stripped(PeerLines("rx ")), [](const std::string& line) { return !line.empty(); });
    }
    Lines Last(std::size_t count)
    {
        const Lines all = Received();
        return Lines(all.end() - long(std::min(count, all.size())), all.end());
    }
    // The settings record as Python's struct unpacks it with the format.
    static std::string Unpacked(Handle record, const std::string& format)
    {
        std::ostringstream hex;
        for (long n = 0; n < GetHandleSize(record); ++n)
            hex << std::hex << std::setw(2) << std::setfill('0') << unsigned(UInt8((*record)[n]));
        return quorvex_test::CommandOutput("/usr/bin/python3 -c \"import struct; print(struct.unpack('" + format
            + "', bytes.fromhex('" + hex.str() + "')))\"");
    }
    static std::vector<long> Sides(const Rect& rect) { return { rect.top, rect.left, rect.bottom, rect.right }; }

    std::unique_ptr<TestGrabber> grabber;
    Model* camera = nullptr;
};

} // namespace snapper_test
