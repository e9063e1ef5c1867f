#pragma once

// The DCAM camera plug-in's module: it links the plug-in's saved-state classes by name and answers the
// acquisition manager's request for its one grabber, the DCAM grabber. The feature manager registers the
// saved-state strategies when a camera opens.

#include "automation/CAutoModule.h"

struct TGetGrabberInfo;

class CDCamModule : public CAutoModule {
public:
    explicit CDCamModule(CPlugIn* plugIn);
    // Forgets the module global, which the plug-in's grabber and states read.
    ~CDCamModule() override;

    short DispatchPlugMessage(short message, void* data) override;
    // Makes the grabber for number 1; any other number leaves the record as it is.
    virtual void RegisterGrabber(TGetGrabberInfo* info);
};

extern CDCamModule* gModule;
extern short gRB;
