#pragma once

// The serial server module ('ssrv'): it finds the serial ports and restores the port assignments when it is made,
// invites every device plug-in to register when the application starts (each registration answers the device's
// command queue), serves six general-purpose ports to automation through five tasks, forwards the serial page of
// the preferences to the port manager and tells the devices when the application is about to close.

#include "automation/CAutoModule.h"
#include "shared/serial/SerialErrors.h"

#include <vector>

class CSerialCommandQueue;
class CSerialPortManager;
struct TSerialServerDeviceInfo;

class CSerialServer : public CAutoModule {
public:
    enum : UInt32 { kLogCommandsSwitch = 1 };
    enum : SInt32 { kTaskPortCount = 6 };
    enum : OSType { kTaskPortSignature = 'ssat' };

    explicit CSerialServer(CPlugIn* plugIn);
    ~CSerialServer() override;

    void AppStartingUp() override;
    short DispatchPlugMessage(short message, void* data) override;
    void DoCommand(long command) override;
    Handle InitPrefs() override;
    void EnterPrefs(DialogRef dialog, short firstItem, Handle prefs) override;
    void DoPrefClick(DialogRef dialog, short firstItem, short item) override;
    void ExitPrefs(DialogRef dialog, short firstItem, Handle prefs) override;
    void PrefsUpdated(Handle prefs) override;

    void AutoDoFunction(taskExecuteRec* task) override;
    void AutoCleanUpFunction(taskExecuteRec* task) override;
    void AutoSetupDefaultState(taskSetupRec* setup) override;
    void AutoEnterSetupPanel(taskSetupRec* setup) override;
    void AutoAcceptSetupPanel(taskSetupRec* setup) override;
    void AutoTaskDescription(taskSetupRec* setup) override;

    // Registers a device: its queue goes into the record (null without a manager).
    void RegisterDevice(TSerialServerDeviceInfo& info);
    void RegisterTaskPorts();

    UInt32 GetSwitches() const { return itsSwitches; }
    void SetSwitches(UInt32 switches) { itsSwitches = switches; }
    CSerialPortManager* GetManager() const { return itsManager; }
    const std::vector<CSerialCommandQueue*>& GetRegisteredQueues() const { return itsRegisteredQueues; }

private:
    void Broadcast(short message);
    // The device's queue into the record, and into the registered queues.
    void HandOutQueue(TSerialServerDeviceInfo& info);
    CSerialPortManager* RequiredManager() const;
    CSerialCommandQueue* FindRegisteredQueue(OSType signature, SInt32 index) const;
    CBetterString QueueName(OSType signature, SInt32 index) const;
    void SendLine(taskExecuteRec* task);
    void ReadLine(taskExecuteRec* task);
    void FlushLine();
    void SendBytes(taskExecuteRec* task);
    void ReadByte(taskExecuteRec* task);
    void ShowStatus(taskExecuteRec* task, short textIndex, const CBetterString& value);

    CSerialCommandQueue* itsTaskQueue = nullptr;
    UInt32 itsSwitches = 0;
    CSerialPortManager* itsManager = nullptr;
    std::vector<CSerialCommandQueue*> itsRegisteredQueues;
};
