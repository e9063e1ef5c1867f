#pragma once

// The fine-focus manager ('mFCS'): it lists the short-travel focus devices that the device plug-ins register when
// it invites them at start-up and keeps one of them current. Every target is held inside a fixed position window;
// the manager keeps a top, a bottom, a zero offset, a step and five presets, tells its palette of every change,
// writes the position into each captured layer, runs the fine-focus tasks and the automatic focus search on the
// device. Positions are in metres; tasks, layer data and the search work in micrometres.

#include "automation/CAutoModule.h"
#include "foundation/CPtrArray.h"
#include "shared/devices/CMicrofocus.h"

#include <array>
#include <memory>

class CClassRegistry;
class CLayer;
class CMicrofocusPalette;
class CPaletteDock;

class CMicrofocusAutoModule : public CAutoModule {
public:
    enum : short { kResBase = 15000, kMsgAutoFocusAndStop = 15003, kCaptureMsgFrameCaptured = 10918 };
    enum : long {
        kErrIndexZero = 15001,
        kErrIndexOutside = 15002,
        kErrNoDeviceThere = 15003,
        kErrNullDevice = 15004,
        kErrBadPreset = 15008
    };
    // What the manager tells its dependants.
    enum : long {
        kReady = 'mfry',
        kDeviceChanged = 'mfpx',
        kPositionChanged = 'mfp?',
        kTopChanged = 'mftx',
        kBottomChanged = 'mfbx',
        kZeroChanged = 'mfzu',
        kAutoFocusOff = 'mfaz'
    };
    // The palette's and the tasks' commands.
    enum : long {
        kSetTop = 15001,
        kGoTop,
        kSetBottom,
        kGoBottom,
        kSetZero,
        kGoZero,
        kGoMiddle,
        kStepUp,
        kStepDown,
        kGoPreset1,
        kRecordPreset1 = 15015,
        kToggleAutoFocus = 15020,
        kAutoFocus,
        kHardCentre = 15024,
        kReportPosition,
        kNoCurrentDevice = 15032,
        kClearZero
    };
    static constexpr double kWindowMaximum = 0.00999999;
    static constexpr double kWindowMinimum = -0.00099999;
    static constexpr UInt32 kNoDevice = 0x3F3F3F3F; // '????'

    explicit CMicrofocusAutoModule(CPlugIn* plugIn);
    ~CMicrofocusAutoModule() override;

    void AppStartingUp() override;
    void Idle() override;
    short DispatchPlugMessage(short message, void* data) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void AutoDoFunction(taskExecuteRec* task) override;
    void AutoSetupDefaultState(taskSetupRec* setup) override;
    void AutoTaskDescription(taskSetupRec* setup) override;

    virtual void MakePalette(unsigned long signature);
    virtual CPaletteDock* GetNewPaletteDock();
    virtual void SetFocusPosition(unsigned long id, double position, long wait);
    virtual double GetFocusPosition(unsigned long id);
    virtual void SetStepSize(double step);
    virtual double GetStepSize();
    virtual void SetHardCentre();
    virtual double GetMFRange();
    virtual void StepFocusPosition(double distance);
    virtual void GoToPresetPosition(short preset);
    virtual void RecordPresetPosition(short preset);
    virtual double GetZeroOffset();
    virtual void GetMFDeviceName(long index, unsigned char* name);
    virtual void SetMFDeviceName(long index, unsigned char* name);
    virtual long GetMFDeviceIndexFromName(unsigned char* name);
    virtual void BuildMenuOfMFDeviceNames(MenuRef menu);
    virtual long CountMFDevices();
    // 15001 for index 0, 15002 outside the list, 15003 for an empty entry.
    virtual CMicrofocus* GetMFDevice(long index);
    virtual void SetMFDeviceByIndex(long index);
    virtual void SetMFDeviceByID(unsigned long id);
    // 1-based; 0 without a current device.
    virtual long GetCurrentDeviceIndex();
    virtual Handle GetDeviceConfigHandle();
    virtual void SetDeviceConfigFromHandle(Handle record);
    virtual CMicrofocus* FindDevice(unsigned long id, long* index);
    virtual void SaveMFPrefs();
    virtual void InitMFDeviceFromPrefs();
    virtual void DoMFCommand(long command);
    virtual void InitialiseMFDevices();
    virtual void ConstructInterfaces();
    virtual void AddMFDevice(CMicrofocus* device);
    virtual void ReportMFDeviceToLog(CMicrofocus* device);
    virtual void ReportToLog();
    // Runs the focus search on the device, between its travel limits and the position window.
    virtual void DoAutoFocusAndStop(unsigned long id);
    virtual void ReportPosition(CMicrofocus* device, unsigned char all);
    virtual void RegisterUserDataStrategies();
    virtual void AddMicrofocusPositionUserData(CLayer& layer);

    CMicrofocusPalette* GetPalette() const { return itsPalette; }
    // The palette's dock deletes it, at times before the module goes: it says so.
    void ForgetPalette() { itsPalette = nullptr; }
    CClassRegistry* GetClassRegistry() const { return itsRegistry.get(); }
    UInt32 GetCurrentID() const { return itsCurrentID; }
    double GetTop() const { return itsTop; }
    double GetBottom() const { return itsBottom; }
    double GetPreset(short n) const { return n >= 1 && n <= 8 ? itsPresets[size_t(n - 1)] : 0.0; }
    bool AutoFocusOnSelect() const { return itsAutoFocusOnSelect; }

private:
    void ReleaseDevices();
    CMicrofocus* Current();
    CMicrofocus* DeviceOrCurrent(unsigned long id);
    void Tell(long reason, void* info = nullptr);
    void TellLimits();
    void MoveCurrent(double position);
    void ReturnTo(CMicrofocus& device, double position);
    void ReportPositionTask(taskExecuteRec* task, double value);
    CBetterString Text(short list, short index);

    CMicrofocusPalette* itsPalette = nullptr;
    CPtrArray<CMicrofocus>* itsDevices;
    UInt32 itsCurrentID = kNoDevice;
    bool itsDevicesAdded = false;
    std::array<double, 8> itsPresets {};
    double itsTop = kWindowMaximum;
    double itsBottom = kWindowMinimum;
    double itsZeroOffset = 0.0;
    double itsStepSize = 0.0000001;
    bool itsAutoFocusOnSelect = false;
    std::unique_ptr<CClassRegistry> itsRegistry;
};

extern CMicrofocusAutoModule* gModule;
