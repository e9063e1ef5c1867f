#pragma once

// The QImaging camera plug-in's module: it registers the intensifier state and answers the acquisition manager's
// request for its one grabber, the QCam grabber.

#include "automation/CAutoModule.h"

struct TGetGrabberInfo;

class CQImagingModule : public CAutoModule {
public:
    explicit CQImagingModule(CPlugIn* plugIn);
    // Forgets the module global, which the plug-in's grabber and states read.
    ~CQImagingModule() override;

    short DispatchPlugMessage(short message, void* data) override;
    // Makes the grabber for number 1; any other number leaves the record as it is.
    virtual void RegisterGrabber(TGetGrabberInfo* info);
};

extern CQImagingModule* gModule;
extern short gRB;
