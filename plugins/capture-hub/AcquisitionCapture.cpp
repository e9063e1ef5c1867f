/*
 * Captures a single frame into a new layer, with helpers that find the target document and tag a
 * layer with its time point. A scope object brackets the layer capture, so the grabber is released
 * even when an exception unwinds through it. With no current grabber the bracket does nothing and
 * the layer capture is still called.
 */
#include "AcquisitionCapture.h"

#include "CCaptureHub.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CStringVariable.h"
#include "foundation/FailureReporting.h"
#include "foundation/QXSound.h"
#include "image/CLayer.h"
#include "plugin-host/CFrameGrabber.h"
#include "plugin-host/CPlugLoader.h"
#include "views/CDesktop.h"
#include "views/CWindow.h"

namespace {

// The owner code of a variable that belongs to a list.
constexpr short kOwnedByList = 1;

// Holds the grabber's capture open, synchronously, for its lifetime.
class GrabberCapture {
public:
    explicit GrabberCapture(CFrameGrabber* grabber)
        : itsGrabber(grabber)
    {
        if (!itsGrabber)
            return;
        itsGrabber->SetAsync(false);
        itsGrabber->StartCapture();
    }
    // Undoes the constructor in reverse: the capture is finished before the mode changes. The
    // grabber is left asynchronous whatever mode it had before.
    ~GrabberCapture()
    {
        if (!itsGrabber)
            return;
        itsGrabber->FinishCapture();
        itsGrabber->SetAsync(true);
    }
    GrabberCapture(const GrabberCapture&) = delete;
    GrabberCapture& operator=(const GrabberCapture&) = delete;

private:
    CFrameGrabber* itsGrabber;
};

} // namespace

void CaptureIntoNewLayer(CLayerManager* layers, const CBetterString& name, bool playSound)
{
    Str255 layerName;
    name.GetPStr(layerName);
    {
        // The inner block ends the grabber's capture before the sound is played.
        GrabberCapture capture(gCaptureHub->GetCurrentGrabber());
        gCaptureHub->CaptureToNewLayer(layers, layerName, gCaptureHub->GetNewLayerDepth());
    }
    if (playSound) {
        CPlugLoader own(gCaptureHub);
        PlaySoundRes(gRB);
    }
}

CBenchMainDocument* FrontAcquisitionDocument()
{
    CWindow* topWindow = gDesktop ? gDesktop->GetTopWindow() : nullptr;
    QX_ASSERT(topWindow);
    auto* doc = dynamic_cast<CBenchMainDocument*>(topWindow->GetSupervisor());
    QX_ASSERT(doc);
    return doc;
}

void AttachTimepoint(CLayer* layer, long timePoint)
{
    // A null layer is skipped, so callers need not check for one.
    if (layer)
        layer->AttachUserData(new CStringVariable("Timepoint", kOwnedByList, CBetterString(timePoint)));
}
