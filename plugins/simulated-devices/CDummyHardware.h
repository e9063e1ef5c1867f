#pragma once

// The simulated instrument: one z drive, two filter wheels, four shutters, four apertures, a microscope stand, an
// XY stage, two monochromators and two fine-focus devices, made and registered when their managers invite them
// and deleted when the managers say so. They talk to no port: everything happens in memory, with the broadcasts of
// real drivers. The positions of the drive, wheels, shutters, apertures and stage are kept from one run to the next
// in the record 'DMpp'. The managers delete their devices before the module is closed, so each device's position
// is kept when it is deleted and written at the close.

#include "automation/CAutoModule.h"

#include <array>
#include <memory>
#include <optional>

class CDummyAperture;
class CDummyFDrive;
class CDummyFilterwheel;
class CDummyMicrofocus;
class CDummyMicroscope;
class CDummyPolychromDevice;
class CDummyShutter;
class CDummyXYStage;
class CFilterwheel;
class CPlugLoader;

class CDummyHardware : public CAutoModule {
public:
    enum : OSType { kSettingsType = 'DMpp' };
    enum : long { kSettingsSize = 244 };
    enum : short { kWheels = 2, kShutters = 4, kApertures = 4, kMonochromators = 2, kMicrofocusDevices = 2 };

    explicit CDummyHardware(CPlugIn* plugIn);
    ~CDummyHardware() override;

    void Close() override;
    short DispatchPlugMessage(short message, void* data) override;

    virtual void RegisterFocusDevices();
    virtual void DeleteFocusDevices();
    virtual void RegisterFilterDevices();
    virtual void DeleteFilterDevices();
    virtual void RegisterMicroscopes();
    virtual void DeleteMicroscopes();
    virtual void RegisterStages();
    virtual void DeleteStages();
    virtual void RegisterPolychrom();
    virtual void DeletePolychrom();
    virtual void RegisterMicrofocus();
    virtual void DeleteMicrofocus();
    // Puts every device that exists where the record says; no record, or a record of another size, changes nothing.
    virtual void LoadSettings();
    virtual void SaveSettings();

    CDummyFDrive* GetFocusDrive() const { return itsFocusDrive.get(); }
    CDummyFilterwheel* GetWheel(short n) const { return itsWheels[n - 1].get(); }
    CDummyShutter* GetShutter(short n) const { return itsShutters[n - 1].get(); }
    CDummyAperture* GetAperture(short n) const { return itsApertures[n - 1].get(); }
    CDummyMicroscope* GetMicroscope() const { return itsMicroscope.get(); }
    CDummyXYStage* GetStage() const { return itsStage.get(); }
    CDummyPolychromDevice* GetMonochromator(short n) const { return itsMonochromators[n - 1].get(); }
    CDummyMicrofocus* GetMicrofocus(short n) const { return itsMicrofocus[n - 1].get(); }

    // Item index of the plug-in's string list, read with the plug-in's resources current; empty when missing.
    static CBetterString Text(short list, short index);
    // A filter device's name: item number of the list.
    static void NameDevice(CFilterwheel& device, short list, short number);
    // Makes the plug-in's resources current for the life of own.
    static void UseOwnResources(std::optional<CPlugLoader>& own);

private:
    // Takes the positions of the devices that exist into the record kept for the close.
    void KeepPositions();

    // The record as it will be written: the stored one, with the positions of the devices made since.
    std::array<UInt8, kSettingsSize> itsKept {};
    std::unique_ptr<CDummyFDrive> itsFocusDrive;
    std::array<std::unique_ptr<CDummyFilterwheel>, kWheels> itsWheels;
    std::array<std::unique_ptr<CDummyShutter>, kShutters> itsShutters;
    std::array<std::unique_ptr<CDummyAperture>, kApertures> itsApertures;
    std::unique_ptr<CDummyMicroscope> itsMicroscope;
    std::unique_ptr<CDummyXYStage> itsStage;
    std::array<std::unique_ptr<CDummyPolychromDevice>, kMonochromators> itsMonochromators;
    std::array<std::unique_ptr<CDummyMicrofocus>, kMicrofocusDevices> itsMicrofocus;
};

extern CDummyHardware* gDummyHardware;
extern short gRB;
