#pragma once

// The motorised XY stage of an older Leica stand ('LIXY'), in tenths of a micrometre. It polls its position from
// the idle time, emulates runs at a constant speed by stepping there, and keeps its calibrated travel range
// between runs ('LIsp'), sending it to the stand at set-up.

#include "shared/devices/CStageDevice.h"

class CProgress;

class CLeicaXYStage : public CStageDevice {
public:
    enum : SInt32 { kXID = 10016, kYID = 10017, kMoveID = 10002, kMoveRelID = 10005, kHaltID = 10010 };
    enum : Size { kPrefsSize = 56 };
    enum : long { kNoLimit = 9999999 };
    enum : UInt32 { kPollTicks = 60 };

    CLeicaXYStage();
    // Keeps the range of a calibrated stage.
    ~CLeicaXYStage() override;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;
    bool CheckComms() override;
    void GetMaxStageCoordinates(XYStagePoint* point) override;
    double GetMicronsPerUnit() override;
    void MoveStageTo(XYStagePoint* point, long type) override;
    void MoveStageRel(XYStagePoint* distance, long type) override;
    void SetVelocity(long x, long y, long z) override;
    void GetStagePosition(XYStagePoint* point) override;
    void Idle() override;
    void CalibrateStage() override;

    virtual long CheckCommsError();
    virtual void MoveStageTo(XYStagePoint* point, long type, CProgress* progress);
    virtual void Halt();
    virtual void UpdatePosition(bool async);
    virtual void SendNewPosition(XYStagePoint point);
    virtual void LoadPrefs();

    XYStagePoint GetPosition() const { return itsPosition; }

private:
    void RunCalibration(CProgress& progress);
    // Posts a calibration run and waits for its end with the progress display served, so that the user can stop
    // it; raises the run's error, or -128 at a stop.
    void RunAndWatch(long number, CProgress& progress);
    void StepSpeed(UInt32 now);

    XYStagePoint itsPosition { 0, 0 };
    XYStagePoint itsMaximum { SInt32(kNoLimit), SInt32(kNoLimit) };
    UInt32 itsLastPoll = 0;
    XYStagePoint itsSpeed { 0, 0 };
    UInt32 itsStepTime = 0;
    // The calibration run waited for: its id, whether it ended, and its error.
    SInt32 itsAwaitedID = 0;
    Boolean itsAwaitedDone = false;
    SInt16 itsAwaitedError = 0;
};
