#pragma once

// The XY stage of one Prior controller, in the controller's units, whose size the controller reports with the
// stage's travel. Moves wait for the controller to be idle; a calibration drives to the lower corner, makes it the
// origin and comes back. A calibrated stage keeps its position in a 48-byte record 'PRsp' per controller, in the
// machine's byte order, and writes it back into the controller at start-up.

#include "shared/devices/CStageDevice.h"

#include <optional>

class CProgress;

class CPriorXYStage : public CStageDevice {
public:
    enum : SInt32 { kPositionID = 4, kPositionTimeout = 60, kHaltPriority = 200 };
    enum : long { kMostVelocity = 2500, kUnknownMaximum = 100000000 };
    enum : UInt32 { kPositionPoll = 61, kMoveTimeLimit = 7200, kSettleTicks = 15 };
    enum : Size { kRecordSize = 48 };
    enum : ResType { kRecordType = 'PRsp' };

    explicit CPriorXYStage(long controller);
    // Keeps a calibrated stage's record.
    ~CPriorXYStage() override;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;
    bool CheckComms() override;
    void GetMaxStageCoordinates(XYStagePoint* point) override;
    double GetMicronsPerUnit() override;
    void MoveStageTo(XYStagePoint* point, long mode) override;
    void MoveStageRel(XYStagePoint* distance, long mode) override;
    bool StageInMotion() override;
    void SetVelocity(long x, long y, long mode) override;
    void GetStagePosition(XYStagePoint* point) override;
    void Idle() override;
    void CalibrateStage() override;

    virtual void MoveStageTo(XYStagePoint* point, long mode, CProgress* progress);
    virtual void SetHere(XYStagePoint* point);
    virtual void Halt();
    // Asks the controller for the stage it has: whether there is one, its resolution and its travel, and logs it.
    virtual void UpdateStageInfo();
    virtual void SetStep(long step);
    virtual void SetUnits(long units);
    virtual void SetSpeed(long code);
    // Asks the motion status until the stage stopped; 12503 after two minutes, -128 when the user stops it.
    virtual void WaitUntilMotorsStopped(CProgress* progress);
    virtual void UpdatePosition(bool asynchronous);
    virtual void UpdateMotionStatus();
    virtual void SendNewPosition(XYStagePoint* point);
    virtual void LoadPrefs();
    virtual void SavePrefs();

    // The calibration after the user agreed to it, with its progress window: a stop by the user or a failure
    // halts the stage and leaves its calibration as it was; only a failure is raised again.
    void CalibrateWith(CProgress& progress);

    XYStagePoint GetPosition() const { return itsPosition; }

    // What a travel text and a resolution give: the reach in units; none when the text is too short to be a
    // travel, the resolution is not positive or the reach does not fit 32 bits.
    static std::optional<long> MaximumOf(CBetterString travel, long resolution);

private:
    void RunCalibration(CProgress& progress);

    XYStagePoint itsPosition { 0, 0 };
    XYStagePoint itsMaximum { kUnknownMaximum, kUnknownMaximum };
    UInt32 itsLastIdleTime = 0;
    Boolean itsMoving = false;
    Boolean itsPresent = false;
    std::optional<XYStagePoint> itsLastVelocity;
    long itsController;
    double itsMicronsPerUnit = 0.1;
};
