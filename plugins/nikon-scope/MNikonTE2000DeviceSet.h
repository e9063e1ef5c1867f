#pragma once

// The devices of a Nikon TE2000 stand and its status checker, all on the line registered as 'NTE2': the stand,
// the Z drive, and the turrets and shutter-like parts the stand says are mounted (condenser, barrier filter,
// excitation filter, filter block, analyzer, epi shutter, optical path prism), and with the preference's option
// up to three Uniblitz shutters driven through the stand. Parts that are not mounted when the filter manager asks
// are tried again when the stand comes online.

#include "CNikonOnlineWatch.h"
#include "MMicroscopeDeviceSet.h"

#include <array>

class MNikonTE2000Analyzer;
class MNikonTE2000BarrierFilter;
class MNikonTE2000Condensor;
class MNikonTE2000EpiShutter;
class MNikonTE2000ExcitationFilter;
class MNikonTE2000FilterBlock;
class MNikonTE2000FocusDrive;
class MNikonTE2000Microscope;
class MNikonTE2000OpticalPathPrism;
class MNikonTE2000StatusChecker;
class MNikonTE2000UniblitzShutter;

class MNikonTE2000DeviceSet : public MMicroscopeDeviceSet {
public:
    MNikonTE2000DeviceSet() = default;
    ~MNikonTE2000DeviceSet() override;
    MNikonTE2000DeviceSet(const MNikonTE2000DeviceSet&) = delete;
    MNikonTE2000DeviceSet& operator=(const MNikonTE2000DeviceSet&) = delete;

    void OnSerialServerStartingUp() override;
    void OnSerialServerClosingDown() override;
    void RegisterMicroscope() override;
    void DeleteMicroscope() override;
    void RegisterFocusDevice() override;
    void DeleteFocusDevice() override;
    void RegisterFilterDevices() override;
    void DeleteFilterDevices() override;
    void OnIdle() override;
    // Whether the stand drives Uniblitz shutters: switched on while the stand is online, they are made at once;
    // switched off while they exist, the user is told that they stay until the program quits.
    virtual void SetUniblitzState(bool on);

    MNikonTE2000StatusChecker* GetChecker() const { return itsChecker; }
    // Whether the work of the stand coming online is under way.
    bool Busy() const { return itsWatch.Busy(); }
    MNikonTE2000Microscope* GetMicroscope() const { return itsMicroscope; }
    MNikonTE2000FocusDrive* GetFocusDrive() const { return itsFocusDrive; }
    MNikonTE2000Condensor* GetCondensor() const { return itsCondensor; }
    MNikonTE2000BarrierFilter* GetBarrierFilter() const { return itsBarrierFilter; }
    MNikonTE2000ExcitationFilter* GetExcitationFilter() const { return itsExcitationFilter; }
    MNikonTE2000FilterBlock* GetFilterBlock() const { return itsFilterBlock; }
    MNikonTE2000Analyzer* GetAnalyzer() const { return itsAnalyzer; }
    MNikonTE2000EpiShutter* GetEpiShutter() const { return itsEpiShutter; }
    MNikonTE2000OpticalPathPrism* GetPrism() const { return itsPrism; }
    MNikonTE2000UniblitzShutter* GetUniblitz(size_t n) const { return itsUniblitz.at(n); }
    bool GetUniblitzState() const { return itsUniblitzOn; }

private:
    void RegisterUniblitzShutters();
    // Calls visit (slot, make) for each filter-type slot (the Uniblitz shutters' with the option on), make giving
    // a new device for it.
    template <class Visit> void ForEachFilterSlot(Visit visit);
    template <class Visit> void ForEachUniblitzSlot(Visit visit);

    MNikonTE2000StatusChecker* itsChecker = nullptr;
    MNikonTE2000Microscope* itsMicroscope = nullptr;
    MNikonTE2000FocusDrive* itsFocusDrive = nullptr;
    MNikonTE2000Condensor* itsCondensor = nullptr;
    MNikonTE2000BarrierFilter* itsBarrierFilter = nullptr;
    MNikonTE2000ExcitationFilter* itsExcitationFilter = nullptr;
    MNikonTE2000FilterBlock* itsFilterBlock = nullptr;
    MNikonTE2000Analyzer* itsAnalyzer = nullptr;
    MNikonTE2000EpiShutter* itsEpiShutter = nullptr;
    MNikonTE2000OpticalPathPrism* itsPrism = nullptr;
    std::array<MNikonTE2000UniblitzShutter*, 3> itsUniblitz {};
    CNikonOnlineWatch itsWatch;
    bool itsUniblitzOn = false;
};
