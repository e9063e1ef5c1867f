#pragma once

// The filter-wheel manager ('fwhl'): it lists every filter wheel, shutter and aperture of the system, its five
// generic slots first (two shutters, three wheels) and then the devices that the device plug-ins register when it
// invites them at start-up. It opens and closes the shutters that follow capture around each capture, writes the
// position of every wheel into each captured layer, reports the devices to the session log and answers the
// acquisition manager's request for the list. The devices belong to their plug-ins; the generic slots to it.

#include "COpticalFilter.h"
#include "automation/CAutoModule.h"
#include "foundation/CPtrArray.h"
#include "shared/devices/CFilterwheel.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Menus.h"

#include <memory>
#include <vector>

class CClassRegistry;
class CFilterwheelPalette;
class CPaletteDock;
class CPIPalette;
class CLayer;
class MFilterwheelDevicePrefsHelper;
class MGenericFilterwheel;
struct TFilterPositionInfo;

enum FWVideoEventType : SInt32 { kVideoCaptureStarting = 0, kVideoCaptureFinished = 1 };

class CFilterwheelAutoModule : public CAutoModule {
public:
    enum : short {
        kFilterMsgGetDeviceList = 12703,
        kCaptureMsgFrameCaptured = 10918,
        kCaptureMsgCaptureStarting = 10924,
        kCaptureMsgCaptureFinished = 10925
    };
    enum : short { kErrNoDeviceIndex = 12701, kErrDeviceIndexOutOfRange = 12702, kErrEmptyDeviceSlot = 12703,
        kErrNoDevice = 12704 };
    enum : short { kGenericDevices = 5, kGenericNamesList = 12703, kGenericRecordSize = 108 };

    explicit CFilterwheelAutoModule(CPlugIn* plugIn);
    ~CFilterwheelAutoModule() override;

    void AppStartingUp() override;
    short DispatchPlugMessage(short message, void* data) override;
    void Idle() override;
    // The preference panel: the real device of each generic slot, kept in the generic-assignment record.
    Handle InitPrefs() override;
    void EnterPrefs(DialogRef dialog, short itemBase, Handle prefs) override;
    void ExitPrefs(DialogRef dialog, short itemBase, Handle prefs) override;
    // Assigns the generic slots from the stored record (at start-up too).
    void PrefsUpdated(Handle prefs) override;
    // Change codes of the devices: new positions reach the palettes.
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    // Index-based device operations; indexes are 1-based places in the device list.
    virtual void SetFilterPosition(long index, short position, long mode);
    virtual short GetFilterPosition(long index);
    virtual void GetDeviceName(long index, unsigned char* name);
    virtual short CountDevices(FWDeviceType type);
    // The first device of that kind with that id, or null.
    virtual CFilterwheel* FindDevice(unsigned long id, FWDeviceType type);
    virtual CPtrArray<CFilterwheel>* GetFWDeviceList() { return itsDevices; }
    virtual bool GetRescanDeviceList() { return itsRescan; }
    virtual void InitialiseFWDevices();
    // Makes the palettes that the devices present still lack, then gives the devices their stored settings.
    virtual void ConstructInterfaces();
    // A docked palette of a kind with a signature, titled by its kind (a number follows once a wheel palette
    // exists); no free dock raises -108.
    virtual CFilterwheelPalette* MakeDevicePalette(FWDeviceType type, unsigned long signature);
    // A free palette dock from the host; null when it has none.
    virtual CPaletteDock* GetNewPaletteDock();
    // The first wheel palette with that signature (a wheel's id), or null.
    virtual CFilterwheelPalette* FindPalette(unsigned long signature);
    virtual void SaveFWPrefs();
    // Appends count new filters of the first kind to the global filter set.
    virtual void InitGlobalFilterset(short count);
    // One display format per wheel for the user-data module, at start-up.
    virtual void RegisterUserDataStrategies();
    // Lists the device (once); a null device raises 12704.
    virtual void AddDevice(CFilterwheel* device);
    virtual void ReportDeviceToLog(CFilterwheel* device);
    virtual void ReportToLog();
    // Opens (starting) or closes (finished) every shutter that follows capture, each waiting until it has
    // switched. Every shutter is tried; each failure is logged, and the first one's error is answered.
    virtual short SynchroniseWithVideoCapture(FWVideoEventType event);
    // 0 raises 12701, an index outside the list 12702, an empty place 12703.
    virtual CFilterwheel* GetDevice(long index);
    // One number per wheel, named after it, holding its position; generic slots only while they stand for a wheel.
    virtual void AddFilterUserData(CLayer& layer);
    virtual void RegisterGenericFWDevices();
    // The filter the palette of the wheel shows in the position asked for.
    void AnswerPositionFilter(TFilterPositionInfo& info);

    // Device pop-up menus: items 1 (no device) and 2 from the menu's resource, then the devices of a kind in list
    // order, generic ones (when listed) before a separator; a slot without a device is disabled.
    void BuildDeviceMenuInItem(MenuRef menu, FWDeviceType type, bool generics);
    void BuildDeviceMenuInItem(DialogRef dialog, short item, FWDeviceType type, bool generics);
    // The item showing the device; 0 when it is not listed.
    short FindMenuItemForDevice(CFilterwheel* device, bool generics);
    // The device that item nth + 2 shows, or null.
    CFilterwheel* FindNthDevice(short nth, FWDeviceType type, bool generics);
    short CountGenericDevices(FWDeviceType type);
    // A palette made after start-up: its dock comes on screen as the host brings its docks at start-up.
    void RestoreDevicePaletteToScreen(CPIPalette* palette);

    const std::vector<MGenericFilterwheel*>& GetGenericDevices() const { return itsGenericDevices; }
    // The filters every wheel position can be given.
    CPtrArray<COpticalFilter>* GetGlobalFilters();
    CFilterwheelPalette* GetShutterPalette() const { return itsShutterPalette; }
    CFilterwheelPalette* GetAperturePalette() const { return itsAperturePalette; }
    MFilterwheelDevicePrefsHelper* GetPrefsHelper() const { return itsPrefsHelper.get(); }
    // One log line for a device record that could not be read.
    void ReportDamagedPrefs();

    // The manager's own automation tasks (1 move a wheel, 2 open and 3 close a shutter, 4 set an aperture, 5 read
    // a wheel's position, 6 a description only), each with its device in a 52-byte record.
    void AutoPrepareFunction(taskExecuteRec* task) override;
    void AutoDoFunction(taskExecuteRec* task) override;
    void AutoSetupDefaultState(taskSetupRec* setup) override;
    void AutoEnterSetupPanel(taskSetupRec* setup) override;
    void AutoClickSetupPanel(taskSetupRec* setup) override;
    void AutoAcceptSetupPanel(taskSetupRec* setup) override;
    void AutoExitSetupPanel(taskSetupRec* setup) override;
    void AutoTaskDescription(taskSetupRec* setup) override;
    // The name of the first device of that kind with that id; "unknown device" when there is none.
    CBetterString FindDeviceName(FWDeviceType type, unsigned long id);
    // The record's version; a missing record, another magic or another version raises 12708.
    short CheckValidTaskData(Handle record);
    // The two task classes that read a device's state into a variable go to the automation runner.
    static void RegisterAutomatorTasks();
    bool GetOldTaskWarned() const { return itsOldTaskWarned; }

private:
    void Closing();
    void Broadcast(short message);
    CBetterString ModuleText(short index);
    void LogShutterFailure(CFilterwheel* shutter, FWVideoEventType event, long error);

    void RegisterStateStrategy(CFilterwheel* device);

    CPtrArray<CFilterwheelPalette>* itsPalettes;
    CPtrArray<CFilterwheel>* itsDevices;
    CFilterwheelPalette* itsShutterPalette = nullptr;
    CFilterwheelPalette* itsAperturePalette = nullptr;
    short itsWheelPaletteCount = 0;
    bool itsRescan = false;
    bool itsStartingUp = false;
    // Set after the alert about an old task record, until a task's set-up panel is left.
    bool itsOldTaskWarned = false;
    std::vector<MGenericFilterwheel*> itsGenericDevices;
    std::unique_ptr<MFilterwheelDevicePrefsHelper> itsPrefsHelper;
};

extern CFilterwheelAutoModule* gModule;
// The classes the plug-in's dialogs make by name.
extern CClassRegistry* gClassRegistry;
