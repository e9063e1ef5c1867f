#pragma once

// The image intensifier control module ('HHMI'): one intensifier on a serial line, a palette that mirrors its
// status, and four automation tasks (sensitivity, high voltage, illumination, gate), each with two choices.

#include "automation/CAutoModule.h"

class CImageIntensifier;
class CIntensifierPalette;
class CPaletteDock;

class CIntensifierModule : public CAutoModule {
public:
    enum : short { kLogInfo = 1024, kLogWarning = 512 };
    enum : long { kSensitivityTask = 1, kHighVoltageTask = 2, kIlluminationTask = 3, kGateTask = 4 };
    enum : Size { kTaskDataSize = 12 };
    enum : SInt32 { kFirstChoice = 1, kSecondChoice = 2 };
    // The string list's items: the task's range message, its value's limits.
    enum : short { kRangeMessageItem = 7 };

    explicit CIntensifierModule(CPlugIn* plugIn);
    ~CIntensifierModule() override;

    // Makes the device (a device that does not answer is logged and stays), then the palette.
    void AppStartingUp() override;
    // A device that did not take remote mode is asked again (see RetryRemoteMode), then the palette follows.
    void Idle() override;
    // Deletes the device, which takes the intensifier out of remote mode.
    void Close() override;
    short DispatchPlugMessage(short message, void* data) override;

    void AutoSetupDefaultState(taskSetupRec* setup) override;
    void AutoEnterSetupPanel(taskSetupRec* setup) override;
    void AutoClickSetupPanel(taskSetupRec* setup) override;
    void AutoAcceptSetupPanel(taskSetupRec* setup) override;
    void AutoDoFunction(taskExecuteRec* task) override;

    CImageIntensifier* GetDevice() const { return itsDevice; }
    CIntensifierPalette* GetPalette() const { return itsPalette; }

    // The choice stored in a task's data: -108 without data, or with data too short or holding no choice.
    static SInt32 TaskChoice(Handle settings);

private:
    CPaletteDock* FreeDock();
    void StartDevice();
    // Asks a registered device that did not take remote mode to take it: on every idle while its line has no
    // open port, so that a port the user assigns is used at once, and after the palette's back-off while the
    // line is silent.
    void RetryRemoteMode();
    void DeleteDevice();
    // The device, or 12506 while there is none.
    CImageIntensifier& RequiredDevice();
    void RunSensitivityTask(taskExecuteRec* task, SInt32 choice);
    // The set-up panel's radio buttons show the choice; the sensitivity task's value is asked only for choice 1.
    void ShowChoice(taskSetupRec* setup, SInt32 choice);

    CImageIntensifier* itsDevice = nullptr;
    CIntensifierPalette* itsPalette = nullptr;
    UInt32 itsRetryTick = 0;
};

extern CIntensifierModule* gIntensifier;
extern short gRB;
