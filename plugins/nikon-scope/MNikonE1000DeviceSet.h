#pragma once

// The devices of a Nikon E1000 stand and its status checker, all on the line registered as 'NNE1': the stand,
// the Z drive, and the filter-type parts the stand answers for (the epi shutter, the macro slider, the filter
// blocks, the A, F and N apertures and the condenser). Parts that do not answer when the filter manager asks are
// tried again when the stand comes online.

#include "CNikonOnlineWatch.h"
#include "MMicroscopeDeviceSet.h"

#include <array>

class CNikonAperture;
class CNikonCondensor;
class CNikonFilterBlocks;
class CNikonFocusDrive;
class CNikonMacroSlider;
class CNikonMicroscope;
class CNikonShutter;
class CNikonStatusChecker;

class MNikonE1000DeviceSet : public MMicroscopeDeviceSet {
public:
    MNikonE1000DeviceSet() = default;
    ~MNikonE1000DeviceSet() override;
    MNikonE1000DeviceSet(const MNikonE1000DeviceSet&) = delete;
    MNikonE1000DeviceSet& operator=(const MNikonE1000DeviceSet&) = delete;

    void OnSerialServerStartingUp() override;
    void OnSerialServerClosingDown() override;
    void RegisterMicroscope() override;
    void DeleteMicroscope() override;
    void RegisterFocusDevice() override;
    void DeleteFocusDevice() override;
    void RegisterFilterDevices() override;
    void DeleteFilterDevices() override;
    void OnIdle() override;

    CNikonStatusChecker* GetChecker() const { return itsChecker; }
    // Whether the work of the stand coming online is under way.
    bool Busy() const { return itsWatch.Busy(); }
    CNikonMicroscope* GetMicroscope() const { return itsMicroscope; }
    CNikonFocusDrive* GetFocusDrive() const { return itsFocusDrive; }
    CNikonShutter* GetShutter() const { return itsShutter; }
    CNikonMacroSlider* GetMacroSlider() const { return itsMacroSlider; }
    CNikonFilterBlocks* GetFilterBlocks() const { return itsFilterBlocks; }
    CNikonAperture* GetAperture(size_t n) const { return itsApertures.at(n); }
    CNikonCondensor* GetCondensor() const { return itsCondensor; }

private:
    // Calls visit (slot, make) for each filter-type slot, make giving a new device for it.
    template <class Visit> void ForEachFilterSlot(Visit visit);

    CNikonStatusChecker* itsChecker = nullptr;
    CNikonMicroscope* itsMicroscope = nullptr;
    CNikonShutter* itsShutter = nullptr;
    CNikonMacroSlider* itsMacroSlider = nullptr;
    CNikonFilterBlocks* itsFilterBlocks = nullptr;
    std::array<CNikonAperture*, 3> itsApertures {};
    CNikonFocusDrive* itsFocusDrive = nullptr;
    CNikonCondensor* itsCondensor = nullptr;
    CNikonOnlineWatch itsWatch;
};
