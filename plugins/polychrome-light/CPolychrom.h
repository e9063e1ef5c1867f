#pragma once

// The monochromator manager ('MONO'): it lists every monochromator that the device plug-ins register when it
// invites them at start-up, keeps a saved state per device, shows one control pane per device in its palette,
// gives the devices idle time and serves the monochromator tasks: set a device to one of its stores, set the
// selected store's wavelength, read a device's wavelength. The tasks only ask the control panes to act, through
// broadcasts the panes of the named device carry out. The devices belong to their plug-ins.

#include "automation/CAutoModule.h"
#include "foundation/CClassRegistry.h"
#include "foundation/CPtrArray.h"
#include "shared/devices/CPolychromDevice.h"
#include "shared/devices/DeviceManagers.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Menus.h"

#include <string>

class CPaletteDock;
class CPolychromPalette;

// What the manager asks of the control panes: select a store (data: SelectStoreRequest) or set the selected
// store's wavelength (data: WavelengthRequest).
enum : long { kSelectStoreRequest = 'POL\\', kSetWavelengthRequest = 'POL]' };

struct SelectStoreRequest {
    CPolychromDevice* device;
    SInt32 store;
};

struct WavelengthRequest {
    CPolychromDevice* device;
    double wavelength;
};

class CPolychrom : public CAutoModule {
public:
    enum : short { kResourceBase = 10400 };
    // Texts (list R + n): the palette title and the log line; the state description; the task names; the task
    // messages; the reading task's labels.
    enum : short { kModuleTexts = 1, kStateTexts = 2, kTaskNames = 50, kTaskMessages = 51, kReadTaskTexts = 52 };
    // What the two module tasks report (list R + 51).
    enum : short {
        kBadStoreMessage = 1,
        kNoDeviceMessage = 2,
        kZeroWavelengthMessage = 3,
        kOutOfRangeMessage = 4,
        kEmptyStoreMessage = 5,
        kCannotSwitchOffMessage = 6
    };
    enum : long { kSelectStoreTask = 1, kSetWavelengthTask = 2 };
    // The module tasks' data: the device's menu item, big-endian, then zeros.
    enum : Size { kTaskDataSize = 20 };
    // The first menu item that shows a device: items 1 and 2 belong to the menu's owner.
    enum : short { kFirstDeviceItem = 3 };

    explicit CPolychrom(CPlugIn* plugIn);
    ~CPolychrom() override;

    void AppStartingUp() override;
    void Idle() override;
    short DispatchPlugMessage(short message, void* data) override;
    void AutoDoFunction(taskExecuteRec* task) override;
    void AutoSetupDefaultState(taskSetupRec* setup) override;
    void AutoEnterSetupPanel(taskSetupRec* setup) override;
    void AutoAcceptSetupPanel(taskSetupRec* setup) override;
    void AutoTaskDescription(taskSetupRec* setup) override;

    // Makes the palette once, then a control pane for each device listed now.
    virtual void ConstructInterface();
    // Lists the device once, logs it and registers its saved state; a null device raises -108.
    virtual void AddDevice(CPolychromDevice* device);
    virtual void ReportDeviceToLog(CPolychromDevice* device);
    // A dock no palette uses, or null.
    virtual CPaletteDock* GetNewDock();
    virtual void DoAutoSelectStore(taskExecuteRec* task);
    virtual void DoAutoSelectWavelength(taskExecuteRec* task);
    // Fills the pop-up menu of a dialog item as the menu below, when the item is a pop-up.
    virtual void BuildDeviceMenu(DialogRef dialog, short item);
    // Keeps items 1 and 2, then one item per device in list order; without devices item 2 goes too.
    virtual void BuildDeviceMenu(MenuRef menu);
    // The item showing the device; 0 when it is not listed.
    virtual short FindMenuItemForDevice(CPolychromDevice* device);
    // The device an item shows: item k ≥ 3 is device k − 2, item 1 the first device, others none.
    virtual CPolychromDevice* FindNthDevice(long item);
    // The first device of that name, compared byte for byte; null when none.
    virtual CPolychromDevice* FindDevice(const CBetterString& name);
    // Entry message of list R + listOffset to the task's runner at that level.
    virtual void TraceAutoMessage(taskExecuteRec* task, short message, short listOffset, short level);
    virtual void RegisterAutomatorTasks();

    CPtrArray<CPolychromDevice>* GetDeviceList() const { return itsDevices; }
    CPolychromPalette* GetPalette() const { return itsPalette; }
    CClassRegistry* GetClassRegistry() { return &itsRegistry; }
    // The menu item a module task's data names; 0 for data missing or too short.
    static UInt32 StoredMenuItem(Handle data);
    // Entry index of the module's list R + listOffset; empty when missing.
    CBetterString Text(short listOffset, short index);
    static CBetterString DeviceName(CPolychromDevice* device);

private:
    void Closing();
    // The device a module task's data names; reported to the task's trace when there is none.
    CPolychromDevice* TaskDevice(taskExecuteRec* task);
    std::string TaskDeviceName(const taskSetupRec* setup);

    CPtrArray<CPolychromDevice>* itsDevices;
    CPolychromPalette* itsPalette = nullptr;
    SInt16 itsNextPaneIndex = 1;
    CClassRegistry itsRegistry;
};

extern CPolychrom* gPolychrom;
