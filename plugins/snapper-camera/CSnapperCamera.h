#pragma once

// The Snapper camera plug-in's module: it finds the Snapper boards when the plug-in starts, makes a grabber for
// each board type when the acquisition manager asks (index 1 the DIG-16 board), reports failures of the camera
// dialogs in an alert and releases the boards when the plug-in quits.

#include "automation/CAutoModule.h"

class MStateStrategy;
struct TGetGrabberInfo;

class CSnapperCamera : public CAutoModule {
public:
    explicit CSnapperCamera(CPlugIn* plugIn);
    ~CSnapperCamera() override;

    short DispatchPlugMessage(short message, void* data) override;
    // Shows the last failure (not a silent one) and marks it reported; never fails.
    virtual void ReportFailure();
    // The application's debug mode: trace lines are written only while it is on.
    virtual bool IsDebugging();
    // Index 1 the DIG-16 grabber; 2 and 3 the Snapper-24 and Snapper-8 boards (failure 61 without the board);
    // any other index none. The grabber made belongs to the caller.
    virtual void RegisterGrabber(TGetGrabberInfo* info);
    // Registers the ORCA-ER light-mode state with the state-saver manager once while the module runs; the module
    // takes it out again before the plug-in's code goes.
    void RegisterLightModeState();

private:
    MStateStrategy* lightModeStrategy = nullptr;
};

extern CSnapperCamera* gSnapperCamera;
extern short gRB;
// The board library's image table, which its display module uses.
extern void** KeldoImage_array;
