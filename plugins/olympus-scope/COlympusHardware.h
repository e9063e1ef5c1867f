#pragma once

// The olympus-scope module: answers the device managers' messages for the older Olympus stand controllers
// ('OLYM'): the status checker that logs the controller in and tells whether the stand is online, the focus drive,
// the stand object, the cube turret and the 14 shutter and 6 aperture slots; and for the BX and IX2 controllers
// ('OLBX') the watcher that makes their turrets and shutters. It owns every device it makes; the
// serial server's assignment of ports to the signature decides which stand they reach.

#include "automation/CAutoModule.h"

#include <array>
#include <atomic>
#include <memory>

class COlympusAperture;
class COlympusBXController;
class COlympusCube;
class COlympusFDrive;
class COlympusMicroscope;
class COlympusShutter;
class COlympusStatusChecker;

class COlympusHardware : public CAutoModule {
public:
    enum : size_t { kShutterSlots = 14, kApertureSlots = 6 };

    explicit COlympusHardware(CPlugIn* plugIn);
    ~COlympusHardware() override;

    short DispatchPlugMessage(short message, void* data) override;
    void Idle() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    // Measures every aperture's range for the objective at that position.
    virtual void FindApertureRanges(long objective);
    // Makes the status checker (logged in at once) when there is none; 12506 without a serial server.
    virtual void MakeStatusChecker();
    virtual void RegisterFocusDevices();
    virtual void DeleteFocusDevices();
    virtual void RegisterFilterDevices();
    virtual void DeleteFilterDevices();
    virtual void RegisterMicroscopes();
    virtual void DeleteMicroscopes();
    // Ends the devices' use of the line: the controller is logged out and the checker deleted.
    virtual void FinishSerialDevices();

    // Makes the BX or IX2 controller's watcher when there is none; 12506 without a serial server.
    virtual void MakeBXController();
    COlympusBXController* GetBXController() const { return itsBXController.get(); }
    COlympusStatusChecker* GetStatusChecker() const { return itsStatusChecker.get(); }
    COlympusFDrive* GetFocusDrive() const { return itsFocusDrive.get(); }
    COlympusMicroscope* GetMicroscope() const { return itsStand.get(); }
    COlympusCube* GetCube() const { return itsCube.get(); }
    COlympusShutter* GetShutter(size_t slot) const { return itsShutters.at(slot - 1).get(); }
    COlympusAperture* GetAperture(size_t slot) const { return itsApertures.at(slot - 1).get(); }
    bool IsStandOnline() const { return itsStandOnline; }

private:
    void TakeOnlineState();
    void UpdateApertureRanges();
    template <class Device, class Make> void Probe(std::unique_ptr<Device>& slot, Make make);

    std::unique_ptr<COlympusStatusChecker> itsStatusChecker;
    std::unique_ptr<COlympusBXController> itsBXController;
    std::unique_ptr<COlympusFDrive> itsFocusDrive;
    std::unique_ptr<COlympusMicroscope> itsStand;
    std::unique_ptr<COlympusCube> itsCube;
    std::array<std::unique_ptr<COlympusShutter>, kShutterSlots> itsShutters;
    std::array<std::unique_ptr<COlympusAperture>, kApertureSlots> itsApertures;
    bool itsFilterDevicesAskedFor = false;
    bool itsStandOnline = false;
    std::atomic<bool> itsObjectiveChanged = false;
};

extern COlympusHardware* gModule;
extern short gRB;
