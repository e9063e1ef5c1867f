#pragma once

// The zephra-controller module: up to five Prior motion controllers on serial lines, each with a focus drive, up to
// two filter wheels, up to three shutters and an XY stage, and the Zephra 2 USB box, whose analogue outputs drive
// a monochromator and a fine-focus drive and whose TTL ports serve the TTL tasks. It makes the devices when the
// device managers invite them, hands each over and deletes them when the managers say so; a status checker per
// controller tells whether it answers, and a controller that comes online later is identified in the session log
// and has its wheels and shutters probed. Its preferences hold the controller count, the focus scale and direction
// and the stage speed, in one 86-byte record in the machine's byte order.

#include "automation/CAutoModule.h"

#include <array>

class CPci1200PolychromeSupport;
class CPriorFDrive;
class CPriorFilterwheel;
class CPriorShutter;
class CPriorStatusChecker;
class CPriorXYStage;
class CSerialDevice;
class CZephra2QuilletDevice;
class CZephraMicrofocus;

class CZephraHardware : public CAutoModule {
public:
    enum : long { kMaxControllers = 5, kWheelsPerController = 2, kShuttersPerController = 3 };
    enum : Size { kPrefsSize = 86 };
    enum : UInt16 { kPrefsVersion = 2 };

    // The preference record, as stored.
    struct Prefs {
        UInt16 version = kPrefsVersion;
        UInt16 controllers = 1;
        double focusMicrons = 100.0;
        double focusSteps = 50000.0;
        UInt16 stageSpeed = 3;
        bool reverseFocus = false;
    };

    explicit CZephraHardware(CPlugIn* plugIn);
    ~CZephraHardware() override;

    short DispatchPlugMessage(short message, void* data) override;
    void AppStartingUp() override;
    void Idle() override;
    Handle InitPrefs() override;
    void EnterPrefs(DialogRef dialog, short firstItem, Handle prefs) override;
    void ExitPrefs(DialogRef dialog, short firstItem, Handle prefs) override;
    void PrefsUpdated(Handle prefs) override;

    virtual long GetDeviceCount();
    // Appends " (<base name> <n>)" with more than one controller.
    virtual void AppendDeviceName(CBetterString& name, long controller);
    virtual void RegisterFocusDevices();
    virtual void DeleteFocusDevices();
    virtual void RegisterFilterDevices();
    virtual void RegisterShutterDevices();
    virtual void DeleteFilterShutterDevices();
    virtual void RegisterPolychromDevice();
    virtual void DeletePolychromDevice();
    virtual void RegisterMicrofocusDevice();
    virtual void DeleteMicrofocusDevice();
    virtual void RegisterStageDevices();
    virtual void DeleteStageDevices();
    virtual void FinishSerialDevices();
    virtual void MakeStatusCheckers();
    // Makes the USB box's device afresh; without one the monochromator, the fine focus and the TTL tasks have none.
    void InitTTLInterface();

    // The record's fields; a record of another size reads as the defaults.
    static Prefs ReadPrefs(Handle record);
    static void WritePrefs(const Prefs& prefs, Handle record);
    // The stored record's repairs: a focus scale with a zero term and a speed code of 0 are replaced.
    static void RepairPrefs(Prefs& prefs);

    CPriorFDrive* GetFocusDrive(long controller) const { return itsFocusDrives.at(size_t(controller)); }
    CPriorXYStage* GetStage(long controller) const { return itsStages.at(size_t(controller)); }
    CPriorFilterwheel* GetWheel(size_t slot) const { return itsWheels.at(slot); }
    CPriorShutter* GetShutter(size_t slot) const { return itsShutters.at(slot); }
    CPriorStatusChecker* GetChecker(long controller) const { return itsCheckers.at(size_t(controller)); }
    CZephra2QuilletDevice* GetIODevice() const { return itsIODevice; }
    CPci1200PolychromeSupport* GetMonochromator() const { return itsMonochromator; }
    CZephraMicrofocus* GetMicrofocus() const { return itsMicrofocus; }

private:
    // Logs the failure being handled with the module's set-up text.
    static void LogSetUpFailure();
    // Sets a device up on its line; a failure is logged and the device kept.
    void SetUp(CSerialDevice& device);
    // Makes, sets up and probes the devices of one kind of every controller into their empty slots; those that
    // are fitted are handed to the filter-wheel manager, the others deleted.
    template <class Device, size_t N> void RegisterProbed(std::array<Device*, N>& slots, long perController);

    long itsControllers = 1;
    std::array<CPriorFDrive*, kMaxControllers> itsFocusDrives {};
    std::array<CPriorFilterwheel*, kMaxControllers * kWheelsPerController> itsWheels {};
    std::array<CPriorShutter*, kMaxControllers * kShuttersPerController> itsShutters {};
    std::array<CPriorXYStage*, kMaxControllers> itsStages {};
    Boolean itsFiltersAsked = false;
    std::array<Boolean, kMaxControllers> itsLastOnline {};
    std::array<CPriorStatusChecker*, kMaxControllers> itsCheckers {};
    CPci1200PolychromeSupport* itsMonochromator = nullptr;
    CZephraMicrofocus* itsMicrofocus = nullptr;
    CZephra2QuilletDevice* itsIODevice = nullptr;
};

extern CZephraHardware* gModule;
extern short gRB;
