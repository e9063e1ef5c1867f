#pragma once

// The SPOT camera plug-in's module: it hands the acquisition manager its one grabber and registers the SPOT
// states with the saved-state manager when it first makes it.

#include "automation/CAutoModule.h"

struct TGetGrabberInfo;

class CSPOTCamera : public CAutoModule {
public:
    explicit CSPOTCamera(CPlugIn* plugIn);
    ~CSPOTCamera() override;

    short DispatchPlugMessage(short message, void* data) override;
    // Shows the last failure once.
    virtual void ReportFailure();
    // Makes the grabber for number 1; any other number leaves the record as it is.
    virtual void RegisterGrabber(TGetGrabberInfo* info);

private:
    // The saved-state manager keeps its strategies for ever: each is registered once.
    bool liveStateRegistered = false;
    bool colourStateRegistered = false;
};

extern CSPOTCamera* gSPOTCamera;
extern short gRB;
