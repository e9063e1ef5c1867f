#pragma once

// The XY stage of the ASI controller, in its units of 0.1 micrometre. Moves go out as absolute or relative moves,
// velocities as spins; the motion status is asked until the motors stop. Once calibrated the stage keeps its travel
// and last position in a 56-byte big-endian record 'ASIp'. A calibration that does not finish leaves the stage's
// calibration, its range and its origin as they were.

#include "shared/devices/CStageDevice.h"

class CProgress;

class CASIStageDevice : public CStageDevice {
public:
    enum : SInt32 { kPositionID = 2 };
    enum : UInt32 { kPositionPoll = 60, kMoveTimeLimit = 7200, kSettleTicks = 15, kLimitPause = 300 };
    enum : long { kCalibrationSpin = 128 };
    enum : ResType { kRecordType = 'ASIp' };

    explicit CASIStageDevice(long index);
    // Keeps a calibrated stage's record.
    ~CASIStageDevice() override;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;
    bool CheckComms() override;
    void GetMaxStageCoordinates(XYStagePoint* point) override;
    double GetMicronsPerUnit() override;
    void MoveStageTo(XYStagePoint* point, long mode) override;
    void MoveStageRel(XYStagePoint* distance, long mode) override;
    bool StageInMotion() override;
    void SetVelocity(long x, long y, long wait) override;
    void GetStagePosition(XYStagePoint* point) override;
    void Idle() override;
    void CalibrateStage() override;

    virtual short CheckCommsError();
    virtual void SetMicronsPerUnit(double micronsPerUnit);
    virtual void MoveStageTo(XYStagePoint* point, long mode, CProgress* progress);
    virtual void SetHere(XYStagePoint* point);
    virtual void Halt();
    virtual void Spin(long vx, long vy, long type);
    // Asks the motion status until the motors stopped; 12503 after two minutes, -128 when the user stops it.
    virtual void WaitUntilMotorsStopped(CProgress* progress);
    virtual void UpdatePosition(bool asynchronous);
    virtual void UpdateMotionStatus();
    virtual void SendNewPosition(XYStagePoint* point);
    virtual void LoadPrefs();
    virtual void SavePrefs();

    // The calibration after the user agreed to it, with its progress window: a failure or a stop by the user halts
    // the stage and leaves it as it was; only a failure is raised again.
    void CalibrateWith(CProgress& progress);

    XYStagePoint GetPosition() const { return itsPosition; }

private:
    void RunCalibration(CProgress& progress, XYStagePoint& shift);
    // Spins to one end of the travel, waits for the stop and a pause, and reads where it stopped.
    XYStagePoint SpinToEnd(long velocity);

    XYStagePoint itsPosition { 0, 0 };
    XYStagePoint itsMaximum { 100000, 100000 };
    double itsMicronsPerUnit = 0.1;
    UInt32 itsLastPositionPoll = 0;
};
