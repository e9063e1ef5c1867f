#pragma once

// The TTL and analogue port tasks: ports B, C and D of the controller (its TTL ports 0, 1 and 2) set to stored
// bit patterns or to variables, read into variables, cleared or given directions; the analogue output B (DAC 1)
// set in volts; analogue inputs read with a gain. The device is the controller plug-in's when it lends one
// (message 14300), else the module's own.

#include "shared/devices/CZephra2Device.h"

#include "automation/CAutoModule.h"

#include <array>
#include <memory>
#include <string>

enum : long {
    kTTLTaskSetPorts = 11901,
    kTTLTaskGetPorts = 11902,
    kTTLTaskVarPorts = 11903,
    kTTLTaskClearPorts = 11904,
    kTTLTaskDirections = 11905,
    kTTLTaskAnalogueOut = 11906,
    kTTLTaskAnalogueIn = 11907
};
enum : long { kErrNoTTLDevice = 11901, kErrVoltageOutOfRange = 11902 };
enum : Size { kPortInfoSize = 52, kAInTaskInfoSize = 92 };
enum : short { kGainMenu = 11907 };

class CTTLTasksAutoModule : public CAutoModule {
public:
    enum : size_t { kPortCount = 6, kPortB = 1, kPortC = 2, kPortD = 3 };

    explicit CTTLTasksAutoModule(CPlugIn* plugIn);
    ~CTTLTasksAutoModule() override;
    CTTLTasksAutoModule(const CTTLTasksAutoModule&) = delete;
    CTTLTasksAutoModule& operator=(const CTTLTasksAutoModule&) = delete;

    void AppStartingUp() override;
    void AutoPrepareFunction(taskExecuteRec* task) override;
    void AutoDoFunction(taskExecuteRec* task) override;
    void AutoCleanUpFunction(taskExecuteRec* task) override;
    void AutoSetupDefaultState(taskSetupRec* setup) override;
    void AutoEnterSetupPanel(taskSetupRec* setup) override;
    void AutoClickSetupPanel(taskSetupRec* setup) override;
    void AutoAcceptSetupPanel(taskSetupRec* setup) override;
    void AutoExitSetupPanel(taskSetupRec* setup) override;
    void AutoTaskDescription(taskSetupRec* setup) override;

    virtual Handle NewPortInfo();
    virtual Handle NewAInTaskInfo();
    // Finds the device (the controller module's, else an own one), resets it and clears the ports; 11901
    // without any device.
    virtual void InitTTLCard();
    virtual void ClearPorts();
    virtual void SetPortOutputs();
    virtual void GetPortInputs();
    virtual void SetPortDirections();
    virtual void EnterSetPortPanel(taskSetupRec* setup);
    virtual void AcceptSetPortPanel(taskSetupRec* setup);
    virtual void ExitSetPortPanel(taskSetupRec* setup);
    virtual void EnterVarPortPanel(taskSetupRec* setup);
    virtual void AcceptVarPortPanel(taskSetupRec* setup);
    virtual void EnterGetPortPanel(taskSetupRec* setup);
    virtual void AcceptGetPortPanel(taskSetupRec* setup);
    virtual void ClickGetPortPanel(taskSetupRec* setup);
    virtual void EnterIOPanel(taskSetupRec* setup);
    virtual void AcceptIOPanel(taskSetupRec* setup);
    virtual void EnterAInPanel(taskSetupRec* setup);
    virtual void AcceptAInPanel(taskSetupRec* setup);
    virtual void ClickAInPanel(taskSetupRec* setup);
    virtual void DoSetPortFunc(taskExecuteRec* task);
    virtual void DoVarPortFunc(taskExecuteRec* task);
    virtual void DoGetPortFunc(taskExecuteRec* task);
    virtual void DoIOFunc(taskExecuteRec* task);
    virtual void DoAnalogueOutFunc(taskExecuteRec* task);
    virtual void DoAnalogueInFunc(taskExecuteRec* task);

    CZephra2Device* GetDevice() const { return device; }
    bool OwnsDevice() const { return ownsDevice; }
    UInt8 GetPortValue(size_t port) const { return values.at(port); }
    bool IsPrepared() const { return prepared; }

protected:
    // The module's own device when no module lends one; null when it cannot be made.
    virtual std::unique_ptr<CZephra2Device> MakeOwnDevice();
    // Asks every module for its I/O device (message 14300).
    virtual void AskForDevice(CZephra2Device** slot);

private:
    void DropDevice();
    // A device's answer to a write: its error fails the task.
    static void Check(long result);
    std::string Description(taskSetupRec* setup) const;

    std::array<UInt8, kPortCount> values {};
    std::array<SInt32, kPortCount> directions {};
    bool prepared = false;
    CZephra2Device* device = nullptr;
    bool ownsDevice = false;
};
