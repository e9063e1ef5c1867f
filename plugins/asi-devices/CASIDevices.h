#pragma once

// The asi-devices module: one ASI controller on one serial line, with its XY stage and focus drive. It makes them
// when their managers invite them, hands each over and deletes them when the managers say so; a status checker,
// made when the serial server starts, tells whether the controller answers, and the controller's firmware is
// logged when it comes online.

#include "automation/CAutoModule.h"

class CASIFocusDrive;
class CASIStageDevice;
class CASIStatusChecker;
class CSerialDevice;

class CASIDevices : public CAutoModule {
public:
    explicit CASIDevices(CPlugIn* plugIn);
    ~CASIDevices() override;

    short DispatchPlugMessage(short message, void* data) override;
    void Idle() override;

    virtual void RegisterStageDevices();
    virtual void DeleteStageDevices();
    virtual void RegisterFocusDevice();
    virtual void DeleteFocusDevice();
    virtual void MakeStatusChecker();
    virtual void FinishSerialDevices();

    CASIFocusDrive* GetFocusDrive() const { return itsFocusDrive; }
    CASIStageDevice* GetStage() const { return itsStage; }
    CASIStatusChecker* GetChecker() const { return itsChecker; }

private:
    // Sets a device up on its line; a failure is logged and the device kept.
    void SetUp(CSerialDevice& device);

    CASIStatusChecker* itsChecker = nullptr;
    CASIStageDevice* itsStage = nullptr;
    CASIFocusDrive* itsFocusDrive = nullptr;
    Boolean itsLastOnline = false;
};

extern CASIDevices* gModule;
extern short gRB;
