#pragma once

// The motorised XY stage of a Leica CTR stand (units 72 and 73, always driven together), offered to the stage
// manager. It reports its position in the stand's units, moves absolutely, relatively and at a speed, and
// calibrates its travel; a calibrated stage keeps its position and travel in 'LCsp' when it goes.

#include "shared/devices/CStageDevice.h"

class CProgress;

class CLeicaCTRXYStage : public CStageDevice {
public:
    enum : SInt32 { kPositionID = 72023, kMoveTimeout = 1800, kSpeedTimeout = 30, kHaltPriority = 200 };
    enum : OSType { kRecord = 'LCsp' };
    enum : SInt32 { kLargest = 9999999 };
    // The questions of the stage's scale: the micrometres a unit, then the travel of each axis.
    enum : long { kResolutionQuestion = 72034, kTravelXQuestion = 72029, kTravelYQuestion = 73029 };
    static constexpr long kScaleQuestions[] = { kResolutionQuestion, kTravelXQuestion, kTravelYQuestion };

    CLeicaCTRXYStage();
    // A calibrated stage writes 'LCsp'.
    ~CLeicaCTRXYStage() override;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;
    void GetMaxStageCoordinates(XYStagePoint* point) override;
    double GetMicronsPerUnit() override;
    void MoveStageTo(XYStagePoint* point, long mode) override;
    void MoveStageRel(XYStagePoint* distance, long mode) override;
    void SetVelocity(long x, long y, long z) override;
    void GetStagePosition(XYStagePoint* point) override;
    void Idle() override;
    void CalibrateStage() override;

    virtual void MoveStageTo(XYStagePoint* point, long mode, CProgress* progress);
    virtual void Halt();
    virtual void UpdatePosition(bool async);
    virtual void SendNewPosition(XYStagePoint point);
    virtual void GetStageDimensions();

    void UpdateResolution();
    // Reads the micrometres a unit and the travel from the stand; when either changed, the position is told
    // again so that whoever shows it in micrometres shows it anew.
    void ReadScale();
    // The steps of ReadScale, for asking its questions without waiting: BeginScale, each answer's result string
    // taken (it may fail 12504 and only sets fields, also on the queue's thread), then FinishScale, which tells the
    // position again when the scale changed.
    void BeginScale();
    void TakeScaleAnswer(long question, const CBetterString& result);
    void FinishScale();

private:
    // Posts the pair of commands of one function, with a parameter for each axis when given.
    void SendPair(
        long function, const long* x, const long* y, SInt32 type, SInt32 timeout, SInt32 id = 0, SInt32 priority = 150);
    void RunCalibration(CProgress& progress);

    XYStagePoint itsPosition { 0, 0 };
    XYStagePoint itsMaximum { kLargest, kLargest };
    UInt32 itsLastPoll = 0;
    long itsMovingAtSpeed = 0;
    double itsMicronsPerUnit = 1.0;
    struct ScaleRead {
        double micronsPerUnit;
        XYStagePoint maximum;
    };
    ScaleRead itsScaleBefore { 1.0, { kLargest, kLargest } };
};
