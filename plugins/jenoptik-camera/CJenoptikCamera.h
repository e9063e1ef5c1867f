#pragma once

// The Jenoptik C14 camera plug-in's module: it registers the scan-mode state and answers the acquisition
// manager's request for its one grabber.

#include "automation/CAutoModule.h"

struct TGetGrabberInfo;

class CJenoptikCamera : public CAutoModule {
public:
    explicit CJenoptikCamera(CPlugIn* plugIn);
    // Forgets the module global, which the plug-in's grabbers and states read.
    ~CJenoptikCamera() override;

    short DispatchPlugMessage(short message, void* data) override;
    // Makes grabber 1; any other number leaves the record as it is.
    virtual void RegisterGrabber(TGetGrabberInfo* info);
};

extern CJenoptikCamera* gJenoptikCamera;
extern short gRB;
