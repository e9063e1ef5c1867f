#pragma once

// The olympus-scope module: answers the device managers' messages for the older Olympus stand controllers
// ('OLYM'), whose status checker logs the controller in and tells whether the stand is online. It owns every
// device it makes; the serial server's assignment of ports to the signature decides which stand they reach.

#include "automation/CAutoModule.h"

#include <memory>

class COlympusStatusChecker;

class COlympusHardware : public CAutoModule {
public:
    explicit COlympusHardware(CPlugIn* plugIn);
    ~COlympusHardware() override;

    short DispatchPlugMessage(short message, void* data) override;
    void Idle() override;

    // Makes the status checker (logged in at once) when there is none; 12506 without a serial server.
    virtual void MakeStatusChecker();
    // Ends the devices' use of the line: the controller is logged out and the checker deleted.
    virtual void FinishSerialDevices();

    COlympusStatusChecker* GetStatusChecker() const { return itsStatusChecker.get(); }
    bool IsStandOnline() const { return itsStandOnline; }

private:
    void TakeOnlineState();

    std::unique_ptr<COlympusStatusChecker> itsStatusChecker;
    bool itsFilterDevicesAskedFor = false;
    bool itsStandOnline = false;
};

extern COlympusHardware* gModule;
extern short gRB;
