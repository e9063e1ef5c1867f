#pragma once

// An application whose plug-in manager holds one stand-in for the acquisition manager ('VMGR'): it answers the
// current grabber (10910) and the selection (10923) as the test sets them and counts the frames rebroadcast to it
// (10927), which it answers as the test says.

#include "app/CDoranthApp.h"
#include "image/CLayer.h"
#include "plugin-host/CFrameGrabber.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"

#include <memory>
#include <vector>

namespace camera_test {

class AcquisitionManagerStandIn : public CPlugIn {
public:
    explicit AcquisitionManagerStandIn(ResFileRefNum resources)
        : CPlugIn(kCaptureHubSignature, resources)
    {
    }
    short CallPlugInQuietly(short message, void* data) override
    {
        switch (message) {
        case kCaptureMsgGetCurrentGrabber:
            *static_cast<CFrameGrabber**>(data) = current;
            return noErr;
        case kCaptureMsgGetSelectionArea:
            if (!EmptyRect(&selection))
                RectRgn(static_cast<RgnHandle>(data), &selection);
            return noErr;
        case kCaptureMsgRebroadcastFrame:
            rebroadcast.push_back(static_cast<CLayer*>(data));
            return rebroadcastAnswer;
        default:
            return noErr;
        }
    }

    CFrameGrabber* current = nullptr;
    Rect selection = { 0, 0, 0, 0 };
    std::vector<CLayer*> rebroadcast;
    short rebroadcastAnswer = noErr;
};

class StandInPlugIns : public CPlugInManager {
public:
    using CPlugInManager::CPlugInManager;
    CPlugIn* GetPlugInSignature(OSType signature) const override
    {
        return signature == kCaptureHubSignature ? hub : nullptr;
    }
    CPlugIn* hub = nullptr;
};

// The application with the stand-in; made and deleted around one test.
class StandInApp : public CDoranthApp {
public:
    explicit StandInApp(ResFileRefNum resources)
        : hub(std::make_unique<AcquisitionManagerStandIn>(resources))
    {
        auto* manager = new StandInPlugIns(this);
        manager->IDirector(this);
        manager->hub = hub.get();
        itsPlugInManager = manager;
    }
    std::unique_ptr<AcquisitionManagerStandIn> hub;
};

} // namespace camera_test
