#pragma once

// The AxioCam camera plug-in's module: it registers the saved state of the camera's resolution and hands the
// acquisition manager its one grabber.

#include "automation/CAutoModule.h"

struct TGetGrabberInfo;

class CAxiocamCamera : public CAutoModule {
public:
    explicit CAxiocamCamera(CPlugIn* plugIn);
    ~CAxiocamCamera() override;

    short DispatchPlugMessage(short message, void* data) override;
    // Shows the last failure once.
    virtual void ReportFailure();
    // Makes the grabber for number 1; any other number leaves the record as it is.
    virtual void RegisterGrabber(TGetGrabberInfo* info);
};

extern CAxiocamCamera* gAxiocamCamera;
extern short gRB;
