#pragma once

// The leica-ctr-scope module ('LCTR'): the Leica CTR stands on one serial line. It owns every device object of the
// plug-in, made when the device managers invite them and deleted when they say so, and one status checker that
// tells whether the stand answers; when the stand first comes online the module logs its identification. The
// stand's turrets, shutters, condensers and diaphragms are offered once the filter manager asked and the stand is
// online, again at every later coming online: of the offers that share a name the first that answers is kept.

#include "automation/CAutoModule.h"

#include <vector>

class CFilterwheel;
class CLeicaCTRFDrive;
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

private:
    // Writes the failure being handled to the session log as a device that could not be set up.
    void LogDeviceFailure();
    void StandCameOnline();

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
};

extern CLeicaCTRHardware* gModule;
extern short gRB;
