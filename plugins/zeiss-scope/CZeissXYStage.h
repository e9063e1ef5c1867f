#pragma once

// The scanning stage of a classic Zeiss stand (address "NP"), offered to the stage manager. Positions are in
// quarter micrometres; the travel is found by driving to both end stops and kept, with where the stage stood,
// in 'ZEsp' from one run to the next. The stage's upper-case words are settings it never answers, so they are
// sent without waiting for a reply; only its lower-case queries are answered.

#include "shared/devices/CStageDevice.h"

class CProgress;

class CZeissXYStage : public CStageDevice {
public:
    enum : OSType { kStageID = 'ZEXY', kRecordType = 'ZEsp' };
    enum : SInt32 { kXPositionID = 20, kYPositionID = 21, kHaltPriority = 200 };
    enum : Size { kRecordSize = 56 };
    enum : long { kMaxVelocityIndex = 50, kUnitsPerVelocityStep = 60, kStopDriveVelocity = 3000 };
    enum : UInt32 { kPollTicks = 60, kStartTicks = 60, kWaitTicks = 10800, kStatusPollTicks = 6 };

    CZeissXYStage();
    // Keeps the coordinates in 'ZEsp' when the stage is calibrated.
    ~CZeissXYStage() override;

    void InitialiseSerialComms() override;
    bool CheckComms() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void GetMaxStageCoordinates(XYStagePoint* point) override;
    double GetMicronsPerUnit() override;
    // Waits for the motors to stop when mode is 1; a stage that never moves off its place or never stops fails
    // with 12503 after reading where it stands.
    void MoveStageTo(XYStagePoint* point, long mode) override;
    void SetVelocity(long x, long y, long z) override;
    void GetStagePosition(XYStagePoint* point) override;
    void Idle() override;
    // Drives to the lower and the upper stops and back. A cancel or an error halts the stage, gives it back the
    // coordinates it had and keeps the previous travel and calibration.
    void CalibrateStage() override;

    virtual void Halt();
    virtual void SignOn();
    virtual void SendSetXVelocity(long velocity);
    virtual void SendSetYVelocity(long velocity);
    virtual void UpdatePosition(unsigned char async);
    virtual void SendNewPosition(XYStagePoint* point);
    virtual void LoadPrefs();
    virtual void SavePrefs();

    void DefineThisXToBe(long x);
    void DefineThisYToBe(long y);
    void SetAcceleration(long acceleration);
    void SetMaxVelocity(long velocity);
    bool GetMotorStatus();
    // False when the motors never began to move; 12503 when they are still moving after three minutes.
    bool WaitUntilStopped();
    void DriveToStops(int direction);

    // The velocity index (-50 ... 50) the stage runs at for a velocity in units per second.
    static long VelocityIndex(long velocity);

    XYStagePoint GetPosition() const { return itsPosition; }

private:
    struct Calibration;

    // A setting word with a decimal value, sent without waiting for a reply.
    void SendSetting(const char* word, long value);
    void DefineAxis(const char* word, long value);
    // Reads where the stage stands, then fails as a device that did not do what it was told.
    [[noreturn]] void FailWhereItStands();
    // Between two looks at the motors: the progress dialog of a calibration, or else the windows' updates, are
    // served; a user's stop fails with -128.
    void WaitBetweenLooks();
    void RunCalibration(CProgress& progress, Calibration& run);
    void GiveBackFrame(const Calibration& run);

    XYStagePoint itsPosition = { 0, 0 };
    XYStagePoint itsMaximum = { 9999999, 9999999 };
    SInt32 itsAnswerX = 0;
    Boolean itsAnswerXIn = false;
    UInt32 itsLastPoll = 0;
    long itsVelocityX = 0;
    long itsVelocityY = 0;
    CProgress* itsProgress = nullptr;
};
