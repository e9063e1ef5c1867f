#pragma once

// The leica-ctr-scope module ('LCTR'): the Leica CTR stands on one serial line. It owns every device object of the
// plug-in, made when the device managers invite them and deleted when they say so, and one status checker that
// tells whether the stand answers; when the stand first comes online the module logs its identification. The
// stand's turrets, shutters, condensers and diaphragms are offered once the filter manager asked and the stand is
// online, again at every later coming online: of the offers that share a name the first that answers is kept.

#include "CLeicaCTRStartup.h"
#include "automation/CAutoModule.h"

#include <functional>
#include <vector>

class CFilterwheel;
class CSerialDevice;
class CLeicaCTRFDrive;
class CLeicaCTRFilterwheel;
class CLeicaCTRShutter;
class CLeicaCTRMicroscope;
class CLeicaCTRXYStage;
class CLeicaCTRStatusChecker;

class CLeicaCTRHardware : public CAutoModule {
public:
    explicit CLeicaCTRHardware(CPlugIn* plugIn);
    // Releases what the device managers have not: the checker, and any device still held.
    ~CLeicaCTRHardware() override;

    short DispatchPlugMessage(short message, void* data) override;
    void AppStartingUp() override;
    void Idle() override;

    virtual void MakeStatusChecker();
    virtual void RegisterFocusDevices();
    virtual void DeleteFocusDevices();
    virtual void RegisterMicroscopes();
    virtual void DeleteMicroscopes();
    virtual void RegisterStageDevices();
    virtual void DeleteStageDevices();
    virtual void RegisterFilterDevices();
    // Sets the device up and hands it to the filter manager; false when it was deleted (a name already held, no
    // answer, or a failed set-up, which is logged).
    virtual bool RegisterFilter(CFilterwheel* device);
    virtual void DeleteFilterDevices();
    virtual void FinishSerialDevices();
    // Hands the runner the set and get tasks of the contrast mode.
    void RegisterAutomatorTasks();

    CLeicaCTRStatusChecker* GetStatusChecker() const { return itsChecker; }
    CLeicaCTRFDrive* GetFocusDrive() const { return itsFocusDrive; }
    CLeicaCTRMicroscope* GetMicroscope() const { return itsMicroscope; }
    CLeicaCTRXYStage* GetXYStage() const { return itsStage; }
    bool StandInitialised() const { return itsStandInitialised; }
    const std::vector<CFilterwheel*>& GetFilterDevices() const { return itsFilters; }
    // Whether the work of the stand's coming online is still under way.
    bool ComingOnline() const { return itsStartup.IsRunning(); }

private:
    // Writes the failure being handled to the session log as a device that could not be set up, unless the user has
    // given the device no port.
    void LogDeviceFailure(CSerialDevice& device);
    // Starts the steps of the stand's coming online; StandOnline follows once they are done.
    void StandCameOnline();
    void StandOnline();
    void AddMicroscopeSteps(CLeicaCTRStartup::Steps& steps);
    void AddStageSteps(CLeicaCTRStartup::Steps& steps);
    void AddFilterSteps(CLeicaCTRStartup::Steps& steps);

    // One filter device offer: the device to make (null: none this time), and what follows whether it was kept.
    struct Offer {
        std::function<CFilterwheel*()> make;
        std::function<void(bool kept)> after;
    };
    // The offers in their order, made afresh for each registration.
    static std::vector<Offer> FilterOffers();
    // A CTR fluorescence turret kept: no dazzle protection, and its shutter, when kept, opened and closed.
    static void InitialiseTurret(CLeicaCTRFilterwheel& turret, CLeicaCTRShutter* shutter);
    // The two halves of RegisterFilter: false when the device was deleted (a name already held, a failed set-up,
    // which is logged, or no answer).
    bool PrepareFilter(CFilterwheel* device);
    bool ConcludeFilter(CFilterwheel* device);
    // A step of either: false, with the device deleted, when it answers no or fails (which is logged).
    bool FilterStep(CFilterwheel* device, const std::function<bool()>& step);

    CLeicaCTRStatusChecker* itsChecker = nullptr;
    CLeicaCTRFDrive* itsFocusDrive = nullptr;
    CLeicaCTRMicroscope* itsMicroscope = nullptr;
    CLeicaCTRXYStage* itsStage = nullptr;
    std::vector<CFilterwheel*> itsFilters;
    Boolean itsFiltersAsked = false;
    Boolean itsOnlineSeen = false;
    Boolean itsStandInitialised = false;
    // Whether the stage has read its scale and travel since the stand last came online.
    Boolean itsStageScaleRead = false;
    Boolean itsStrategyRegistered = false;
    CLeicaCTRStartup itsStartup;
};

extern CLeicaCTRHardware* gModule;
extern short gRB;
