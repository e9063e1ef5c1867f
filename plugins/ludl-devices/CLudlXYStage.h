#pragma once

// The XY stage of one Ludl controller: its X and Y axes, in the controller's units. Moves go out as absolute,
// relative or, in linear-motion mode, vector moves at a speed set before the first of them; velocities are spun
// by the controller, or, with smooth move off, integrated into relative moves from idle time. Once calibrated the
// stage keeps its travel and last position in a 56-byte big-endian record 'LUsp' per controller.

#include "shared/devices/CStageDevice.h"

class CProgress;

class CLudlXYStage : public CStageDevice {
public:
    enum : SInt32 { kPositionID = 6, kXStatusID = 7, kYStatusID = 8, kPositionTimeout = 60, kVersionTimeout = 30 };
    enum : SInt32 { kMoveSpeed = 25000, kMostVelocity = 300000 };
    enum : UInt32 { kPositionPoll = 60, kMoveTimeLimit = 7200, kSpinStopLimit = 120, kSettleTicks = 15 };
    enum : ResType { kRecordType = 'LUsp' };

    explicit CLudlXYStage(long controller);
    // Keeps a calibrated stage's record.
    ~CLudlXYStage() override;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;
    bool CheckComms() override;
    void GetMaxStageCoordinates(XYStagePoint* point) override;
    double GetMicronsPerUnit() override;
    void MoveStageTo(XYStagePoint* point, long mode) override;
    void MoveStageRel(XYStagePoint* distance, long mode) override;
    bool StageInMotion() override;
    void SetVelocity(long x, long y, long wait) override;
    void SetLinearMotionMode(unsigned char on) override;
    void GetStagePosition(XYStagePoint* point) override;
    void Idle() override;
    void CalibrateStage() override;

    virtual short CheckCommsError();
    virtual void SetMicronsPerUnit(double micronsPerUnit);
    virtual void MoveStageTo(XYStagePoint* point, long mode, CProgress* progress);
    virtual void Servo(bool on);
    virtual void SetHere(XYStagePoint* point);
    virtual void SetSpeed(long speed);
    virtual void SetVMoveSpeed(long speed);
    virtual void Halt();
    virtual void Spin(long vx, long vy, long type);
    virtual void SetSmoothMove(bool smooth);
    // Asks the motion status until both axes stopped; 12503 after two minutes, -128 when the user stops it.
    virtual void WaitUntilMotorsStopped(CProgress* progress);
    virtual void UpdatePosition(bool asynchronous);
    virtual void UpdateMotionStatus();
    virtual void SendNewPosition(XYStagePoint* point);
    virtual void LoadPrefs();
    virtual void SavePrefs();
    virtual void ReportVersionInfo(char axis);

    // The calibration after the user agreed to it, with its progress window: a failure or a stop by the user
    // halts the stage and leaves its calibration and range as they were; only a failure is raised again.
    void CalibrateWith(CProgress& progress);

    const CBetterString& GetVersionText() const { return itsVersionText; }
    XYStagePoint GetPosition() const { return itsPosition; }

private:
    // The speed of the coming move, when it has to be set first.
    void SetSpeedOnce();
    // Posts a text command with two numbers, as the controller's moves take them.
    void PostXY(const char* head, const char* between, long x, long y, SInt32 type);
    // The steps of a calibration, with the progress window; the caller restores what a failure leaves.
    void RunCalibration(CProgress& progress);
    void LogCalibrationLine(short item, const XYStagePoint* start = nullptr);

    long itsController;
    XYStagePoint itsPosition { 0, 0 };
    XYStagePoint itsMaximum { 100000, 100000 };
    double itsMicronsPerUnit = 0.628;
    Boolean itsXMoving = false;
    Boolean itsYMoving = false;
    Boolean itsSpeedPending = true;
    long itsLastSpinX = 0;
    long itsLastSpinY = 0;
    long itsRequestedX = 0;
    long itsRequestedY = 0;
    Boolean itsSmoothMove = true;
    UInt32 itsIntegrationTime = 0;
    UInt32 itsLastPositionPoll = 0;
    CBetterString itsVersionText;
};
