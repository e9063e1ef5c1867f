#pragma once

// The Snapper plug-in under test: its module started from its bundle's resources in an application whose plug-in
// manager plays the acquisition manager ('VMGR', which notes every layer announced to it), over the simulated
// board library with the boards a test gives. A camera peer script may sit on the DIG-16 board's serial line.

#include "CDIG16Camera.h"
#include "CSnapperCamera.h"
#include "CSnapperDIG16FrameGrabber.h"

#include "cameras/SimulatedSensor.h"
#include "foundation/CTimeStamp.h"
#include "support/FailureOf.h"
#include "support/SerialPeerHost.h"

#include <memory>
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
            return short(0);
        });
        record = ModuleRecord('SNAP', bundle, BUNDLE_RESOURCE_BASE);
        UseResFile(bundle);
        module = std::make_unique<CSnapperCamera>(record.get());
    }
    std::unique_ptr<TestGrabber> MakeGrabber() { return std::make_unique<TestGrabber>(); }
    void TearDown() override
    {
        module.reset();
        record.reset();
        StopHost();
        simcamera::Reset();
    }

    static inline ResFileRefNum bundle = kResFileNotOpened;
    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<CSnapperCamera> module;
    std::vector<CLayer*> announced;
};

} // namespace snapper_test
