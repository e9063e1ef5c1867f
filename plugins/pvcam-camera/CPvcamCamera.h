#pragma once

// The Photometrics camera plug-in's module: it registers the saved states of the gain, the alternate readout and
// the multiplication gain, hands the acquisition manager its one grabber and writes the camera's gain onto each
// captured layer.

#include "automation/CAutoModule.h"

class CLayer;
struct TGetGrabberInfo;

class CPvcamCamera : public CAutoModule {
public:
    explicit CPvcamCamera(CPlugIn* plugIn);
    ~CPvcamCamera() override;

    short DispatchPlugMessage(short message, void* data) override;
    // Shows the last failure once.
    virtual void ReportFailure();
    // Makes the grabber for number 1; any other number leaves the record as it is.
    virtual void RegisterGrabber(TGetGrabberInfo* info);
    // The gain of the current grabber, when it is this plug-in's, as a text variable of the layer.
    virtual void AddConfigurationUserData(CLayer& layer);
};

extern CPvcamCamera* gPvcamCamera;
extern short gRB;
