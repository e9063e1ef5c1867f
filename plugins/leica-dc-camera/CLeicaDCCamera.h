#pragma once

// The Leica DC camera plug-in's module: it registers the cameras' saved states and answers the acquisition
// manager's requests for its grabbers (1: the DC500, 2: the DC300).

#include "automation/CAutoModule.h"

struct TGetGrabberInfo;

class CLeicaDCCamera : public CAutoModule {
public:
    explicit CLeicaDCCamera(CPlugIn* plugIn);
    // Forgets the module global, which the plug-in's grabbers and states read.
    ~CLeicaDCCamera() override;

    short DispatchPlugMessage(short message, void* data) override;
    // Makes the grabber of a known number; any other number leaves the record as it is.
    virtual void RegisterGrabber(TGetGrabberInfo* info);
};

extern CLeicaDCCamera* gLeicaDCCamera;
extern short gRB;
