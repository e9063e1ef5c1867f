// A plug-in for the acquisition manager's tests: it notes the capture broadcasts it hears (with the name of the
// layer of a captured frame) and lists four grabbers of its own: the second cannot be made, the fourth is not in the
// machine. Like the camera grabbers, its grabbers save no settings and refuse a null settings handle.

#include "SpyMessages.h"
#include "foundation/Failure.h"
#include "image/CLayer.h"
#include "plugin-host/CFrameGrabber.h"
#include "shared/entry/PlugInEntry.h"

#include <cstring>

namespace {

enum : short { kGetGrabber = 10900, kFrameCaptured = 10918, kCaptureStarting = 10924, kCaptureFinished = 10925 };

struct GrabberRequest {
    SInt16 number;
    CFrameGrabber* grabber;
};

class SpyGrabber : public CFrameGrabber {
public:
    SpyGrabber()
    {
        SetRect(&frameRect, 0, 0, 40, 30);
        maxRect = frameRect;
    }
    void CalcRects() override { SetRect(&frameRect, 0, 0, 40, 30); }
    void RestoreSettingsFromHandle(Handle settings) override
    {
        if (!settings)
            Failure(memFullErr, 0);
        if (GetHandleSize(settings) == 4 && std::memcmp(*settings, "FAIL", 4) == 0)
            Failure(kSpyGrabberError, 0);
    }
};

class SpyModule : public CAutoModule {
public:
    using CAutoModule::CAutoModule;

    short DispatchPlugMessage(short message, void* data) override
    {
        switch (message) {
        case kCaptureStarting:
            notes.push_back("start");
            return noErr;
        case kCaptureFinished:
            notes.push_back("finish");
            return noErr;
        case kFrameCaptured: {
            CBetterString name;
            if (data)
                static_cast<CLayer*>(data)->GetLayerName(name);
            notes.push_back("frame " + std::string(name.View()));
            return noErr;
        }
        case kGetGrabber: {
            auto* request = static_cast<GrabberRequest*>(data);
            if (request->number == 2)
                return kSpyGrabberError;
            if (request->number == 4)
                Failure(kErrGrabberNotPresent, 0);
            request->grabber = new SpyGrabber;
            return noErr;
        }
        case kSpyTakeNotes:
            static_cast<std::vector<std::string>*>(data)->swap(notes);
            notes.clear();
            return noErr;
        default:
            return CAutoModule::DispatchPlugMessage(message, data);
        }
    }

    std::vector<std::string> notes;
};

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new SpyModule(plugIn);
}
