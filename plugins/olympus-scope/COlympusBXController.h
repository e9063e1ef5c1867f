#pragma once

// Keeps watch on a BX or IX2 Olympus controller: polls unit 1 with "1LOG?" while the controller does not answer,
// and once it does, asks which units are fitted ("1UNIT?") and makes a turret or shutter for each; it owns them,
// the focus drive and the stand.
// A discovery that failed is tried again when the controller next comes online. The filter devices go at the
// managers' delete-all; the serial server's stop only ends their use of the line.

#include "shared/devices/CSerialDevice.h"

#include <atomic>
#include <memory>
#include <vector>

class CFilterwheel;
class COlympusBXFDrive;
class COlympusBXMicroscope;

class COlympusBXController : public CSerialDevice {
public:
    enum : UInt32 { kPollTicks = 300 };

    COlympusBXController();
    ~COlympusBXController() override;

    void InitialiseSerialComms() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    virtual void Idle();

    // Makes the stand when there is none and hands it to the microscope manager, whatever the controller's state.
    void MakeScopeDevices();
    void DeleteScopeDevices();
    // Makes the focus drive when there is none and hands it to the focus manager, whatever the controller's state.
    void MakeFocusDevices();
    void DeleteFocusDevices();
    // Asks for the filter devices: made at once when the controller is online, else when it comes online.
    void MakeFilterDevices();
    void DeleteFilterDevices();
    // Every device's use of the line ends; the devices stay until their manager lets them go.
    void FinishSerialDevices();

    COlympusBXMicroscope* GetStand() const { return itsStand.get(); }
    COlympusBXFDrive* GetFocusDrive() const { return itsFocusDrive.get(); }
    bool IsOnline() const { return itsOnline; }
    const std::vector<std::unique_ptr<CFilterwheel>>& GetFilterDevices() const { return itsFilterDevices; }

private:
    void DiscoverUnits();

    std::atomic<bool> itsOnline = false;
    std::atomic<bool> itsCameOnline = false;
    UInt32 itsNextPoll = 0;
    bool itsFilterDevicesAskedFor = false;
    bool itsFilterDevicesMade = false;
    std::vector<std::unique_ptr<CFilterwheel>> itsFilterDevices;
    std::unique_ptr<COlympusBXFDrive> itsFocusDrive;
    std::unique_ptr<COlympusBXMicroscope> itsStand;
};
