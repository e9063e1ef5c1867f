#pragma once

// The marzhauser-devices module: the XY stage of one Märzhäuser stage controller on one serial line. It makes the
// stage when the stage manager invites it, hands it over, lets it go off the line when the serial server stops and
// deletes it when the manager says so.

#include "automation/CAutoModule.h"

class CMartzhauserXYStage;

class CMartzhauserModule : public CAutoModule {
public:
    explicit CMartzhauserModule(CPlugIn* plugIn);
    ~CMartzhauserModule() override;

    short DispatchPlugMessage(short message, void* data) override;

    virtual void RegisterStageDevices();
    virtual void DeleteStageDevices();
    virtual void FinishSerialDevices();

    CMartzhauserXYStage* GetStage() const { return itsStage; }

private:
    CMartzhauserXYStage* itsStage = nullptr;
};

extern CMartzhauserModule* gModule;
extern short gRB;
