#pragma once

// The Dage camera controller on its serial line: exposure time, shutter mode and CCD storage mode, each a
// four-byte command answered by four bytes. A presence check goes out at most every ten seconds; its outcome, like
// that of any other command, tells whether the camera answers. Replies that make no sense (no acknowledge, an
// exposure code the camera cannot have) are no answer, and the log says so.

#include "shared/devices/CSerialDevice.h"

class CDageCommand;

enum TDageShutterMode : SInt32 {};
enum TDageStorageMode : SInt32 {};

class CDageDevice : public CSerialDevice {
public:
    enum : SInt32 { kPresenceCheckID = 1, kReadExposureID = 2, kSetExposureID = 3 };
    enum : SInt32 { kCommandTimeout = 120, kPresencePriority = 100, kCheckInterval = 600 };
    enum : UInt32 { kDeviceSignature = 'DAGE' };

    CDageDevice();

    void InitialiseSerialComms() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    // Microseconds; the value is kept once the camera took it.
    virtual void SetExposure(SInt64 microseconds);
    // Reads the exposure back from the camera and keeps it. A reply without the acknowledge, or with a code the
    // camera cannot have, fails with 12504 and keeps the last value.
    virtual void SendExposureRequest();
    virtual void SetShutterMode(TDageShutterMode mode);
    virtual void SetCCDStorageMode(TDageStorageMode mode);
    // Posts a presence check when the last one is ten seconds old.
    virtual void CheckDageDevice();

    SInt64 GetExposure() const { return itsExposure; }
    bool CameraAnswers() const { return itsCameraAnswers; }
    // Whether the controller has carried out any command since the device was made: until then there may be no
    // controller on the line at all.
    bool ControllerHeard() const { return itsControllerHeard; }

    // The camera's exposure code of a time, and the time of a code (rounded to whole milliseconds).
    static SInt32 ExposureToCode(SInt64 microseconds);
    static SInt64 CodeToExposure(SInt32 code);

private:
    // Posts a waiting command of four bytes and answers what came back.
    void Exchange(CDageCommand& command, UInt8 b0, UInt8 b1, UInt8 b2, UInt8 b3, SInt32 id);
    // The outcome of a command: executed, or failed or cancelled.
    void Heard(CDageCommand& command, bool executed);
    void LogNonsense(CDageCommand& command);

    UInt32 itsNextCheck = 0;
    SInt64 itsExposure = 0;
    bool itsCameraAnswers = true;
    bool itsControllerHeard = false;
    bool itsNonsenseLogged = false;
};
