#pragma once

// The XY stage of a Märzhäuser controller, in micrometres (the controller is set to that unit at set-up). Moves
// and the calibration run as motion commands, each with the joystick off until the stage stopped; velocities are
// sent as the controller's speeds of each axis. Once calibrated the stage keeps its travel and last position in a
// 56-byte big-endian record 'MZsp'. A calibration that does not finish leaves the stage's calibration, its range and
// its origin as they were.

#include "shared/devices/CStageDevice.h"

class CProgress;

class CMartzhauserXYStage : public CStageDevice {
public:
    enum : SInt32 { kPositionID = 4, kPositionTimeout = 60, kCalibrationTimeout = 7200, kHaltPriority = 200 };
    enum : UInt32 { kIdlePoll = 20 };
    enum : ResType { kRecordType = 'MZsp' };
    static constexpr double kMostSpeed = 25.0;

    CMartzhauserXYStage();
    // Keeps a calibrated stage's record.
    ~CMartzhauserXYStage() override;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;
    bool CheckComms() override;
    void GetMaxStageCoordinates(XYStagePoint* point) override;
    double GetMicronsPerUnit() override;
    void MoveStageTo(XYStagePoint* point, long mode) override;
    void MoveStageRel(XYStagePoint* distance, long mode) override;
    bool StageInMotion() override;
    void SetVelocity(long x, long y, long type) override;
    void GetStagePosition(XYStagePoint* point) override;
    void Idle() override;
    void CalibrateStage() override;

    virtual void SetHere(XYStagePoint* point);
    virtual void Halt();
    virtual void UpdateStageInfo();
    virtual void InitStage();
    virtual void UpdatePosition(bool async);
    virtual void SendNewPosition(XYStagePoint* point);
    virtual void LoadPrefs();
    virtual void SavePrefs();

    // The calibration after the user agreed to it, with its progress window: a failure or a stop by the user halts
    // the stage and leaves it as it was; only a failure is raised again.
    void CalibrateWith(CProgress& progress);

    XYStagePoint GetPosition() const { return { SInt32(itsX), SInt32(itsY) }; }

private:
    // Posts a motion command of the given type.
    void Run(const CBetterString& text, long type, SInt32 timeout = 0);
    // Stops a velocity motion before a move.
    void StopSpinning(long type);
    void RunCalibration(CProgress& progress, XYStagePoint& shift);

    long itsX = 0;
    long itsY = 0;
    long itsMaxX = 100000000;
    long itsMaxY = 100000000;
    UInt32 itsLastIdle = 0;
    Boolean itsPresent = false;
    double itsLastVX = 0.0;
    double itsLastVY = 0.0;
};
