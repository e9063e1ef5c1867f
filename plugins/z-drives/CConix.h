#pragma once

// The focus manager ('focu'): it lists every motorised z drive that the device plug-ins register when it invites
// them at start-up, and the serial focus controller that it drives itself; one of them is the current drive. It
// keeps the current drive's limits and safe position, parks the drive around stage moves and calibrations, hands
// the drive to the acquisition manager for z-stacks, writes the focus position into each captured layer and runs
// the focus tasks. The devices belong to their plug-ins, the serial controller to the manager.

#include "automation/CAutoModule.h"
#include "foundation/CPtrArray.h"
#include "shared/devices/CFocusDrive.h"
#include "shared/devices/DeviceManagers.h"

#include <memory>

class CClassRegistry;
class CConixFDrive;
class CConixPalette;
class CFDrive;
class CLayer;

class CConix : public CAutoModule {
public:
    enum : short {
        kFocusMsgMoveToSafePos = 9003,
        kFocusMsgMoveFromSafePos = 9004,
        kFocusMsgGetDrive = 9005,
        kCaptureMsgFrameCaptured = 10918,
        kSerialMsgServerStopping = 12501
    };
    enum : short { kErrNoSafePosition = 9050, kErrNoWorkPosition = 9051 };
    enum : short { kControllerTexts = 8, kDriveTexts = 13, kTaskTexts = 5, kUserDataNames = 9015, kUserDataIcon = 9010 };
    enum : short { kUserDataGroup = 3 };

    explicit CConix(CPlugIn* plugIn);
    ~CConix() override;

    void AppStartingUp() override;
    short DispatchPlugMessage(short message, void* data) override;
    void Idle() override;
    void AutoDoFunction(taskExecuteRec* task) override;
    void AutoEnterSetupPanel(taskSetupRec* setup) override;
    void AutoAcceptSetupPanel(taskSetupRec* setup) override;
    void AutoTaskDescription(taskSetupRec* setup) override;

    // The focus palette in a free dock; none when no dock is free.
    virtual void MakePalette();
    virtual void SetFocusDrive(CFocusDrive* drive);
    virtual CFocusDrive* GetFocusDrive();
    virtual void ForceClassReferences();
    // Lists the drive at the end (a null drive raises -108) and logs it.
    virtual void RegisterFocusDrive(CFocusDrive* drive);
    virtual void ReadPrefs();
    virtual void WritePrefs();
    virtual void RegisterInternalDevices();
    virtual void InitialiseInternalDevices();
    virtual void FinishInternalDevices();
    virtual void DeleteInternalDevices();
    // 0 when the current drive has a safe position (and went there), else 9050.
    virtual short MoveToSafePos();
    // 0 when the current drive has a safe position (and went back to work if it was parked), else 9051.
    virtual short MoveFromSafePos();
    virtual void RegisterUserDataStrategies();
    virtual void AddFocusPositionUserData(CLayer& layer);

    CPtrArray<CFocusDrive>* GetDriveList() const { return itsDrives; }
    CConixFDrive* GetInternalDrive() const { return itsInternalDrive; }
    CConixPalette* GetPalette() const { return itsPalette; }
    // The palette's dock deletes it, at times before the module goes: it says so.
    void ForgetPalette()
    {
        itsPalette = nullptr;
        itsDrivePane = nullptr;
    }
    CFDrive* GetDrivePane() const { return itsDrivePane; }
    CClassRegistry* GetClassRegistry() const { return itsRegistry.get(); }
    // The step of the manual focus controls, in tenths of a micrometre: the drive pane's; without a palette the
    // one stored, 0 until one is.
    SInt32 GetStepSize() const;
    void SetStepSize(SInt32 step);

private:
    CBetterString Text(short list, short index);
    void Closing();
    void DoLimitsTask(taskExecuteRec* task, CFocusDrive& drive);
    void DoMoveTask(taskExecuteRec* task, CFocusDrive& drive, bool relative);

    CConixPalette* itsPalette = nullptr;
    CFDrive* itsDrivePane = nullptr;
    CFocusDrive* itsCurrentDrive = nullptr;
    CPtrArray<CFocusDrive>* itsDrives;
    CConixFDrive* itsInternalDrive = nullptr;
    SInt32 itsStepSize = 0;
    std::unique_ptr<CClassRegistry> itsRegistry;
};

extern CConix* gModule;
