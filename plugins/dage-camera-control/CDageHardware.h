#pragma once

// The Dage camera control module ('DAGE'): one camera controller on a serial line, a palette showing its exposure
// time and one automation task that sets the exposure in seconds. It makes no frame grabber: the images come
// through whatever grabber digitises the camera's video.

#include "automation/CAutoModule.h"

class CDageDevice;
class CDagePalette;
class CPaletteDock;

class CDageHardware : public CAutoModule {
public:
    static constexpr SInt64 kMinExposure = 1000;
    static constexpr SInt64 kMaxExposure = 10200000;
    enum : short { kLogInfo = 1024, kLogWarning = 512 };
    enum : long { kSetExposureTask = 1 };
    enum : Size { kTaskDataSize = 12 };

    explicit CDageHardware(CPlugIn* plugIn);
    ~CDageHardware() override;

    // Makes the palette and the device and brings the camera to its start-up settings; a camera that does not
    // answer is logged and the device stays. The palette is made once the controller answers.
    void AppStartingUp() override;
    // Presence check, and the palette follows whether the camera answers (made when it first does).
    void Idle() override;
    short DispatchPlugMessage(short message, void* data) override;

    void AutoSetupDefaultState(taskSetupRec* setup) override;
    void AutoDoFunction(taskExecuteRec* task) override;
    void AutoTaskDescription(taskSetupRec* setup) override;

    CDageDevice* GetDevice() const { return itsDevice; }
    CDagePalette* GetPalette() const { return itsPalette; }
    // Item of the module's string list, read with its resources current.
    CBetterString Text(short list, short index);

private:
    CPaletteDock* FreeDock();
    void StartDevice();
    void ServerStopping();
    // Whether the user's saved palette layout holds this palette.
    bool HasSavedPlace() const;
    // Makes the palette in a free dock and makes it available to the user, restored to its saved place when it
    // has one, showing the camera's exposure.
    void MakePalette();

    CDagePalette* itsPalette = nullptr;
    CDageDevice* itsDevice = nullptr;
};

extern CDageHardware* gModule;
extern short gRB;
