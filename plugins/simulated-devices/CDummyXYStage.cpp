/*
 * Plays a stage that is no more than a stored point. MoveStageTo clamps, stores and broadcasts it,
 * while Idle turns the set speeds into relative moves from the ticks since the last step.
 * Calibration runs a progress display between two broadcasts and leaves the position alone.
 */
#include "CDummyXYStage.h"

#include "CDummyHardware.h"
#include "controls/CProgress.h"
#include "foundation/CException.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/base/Clock.h"
#include "toolbox/ui/Dialogs.h"

#include <algorithm>
#include <optional>

namespace {

enum : short { kProgressTexts = 5 };
enum : long { kCalibrationSteps = 100 };

} // namespace

CDummyXYStage::CDummyXYStage(short number)
    : CStageDevice('Dxy0')
{
    CBetterString name = CDummyHardware::Text(gRB, 3);
    name += " ";
    name += long(number);
    Str255 text;
    name.GetPStr(text);
    SetName(text);
}

void CDummyXYStage::GetMaxStageCoordinates(XYStagePoint* point)
{
    point->x = kReach;
    point->y = kReach;
}

double CDummyXYStage::GetMicronsPerUnit()
{
    return 0.5;
}

void CDummyXYStage::MoveStageTo(XYStagePoint* point, long)
{
    point->x = std::clamp<SInt32>(point->x, 0, kReach);
    point->y = std::clamp<SInt32>(point->y, 0, kReach);
    itsPosition = *point;
    BroadcastChange(kStagePositionChanged, &itsPosition);
}

void CDummyXYStage::GetStagePosition(XYStagePoint* point)
{
    *point = itsPosition;
}

void CDummyXYStage::SetVelocity(long x, long y, long)
{
    itsSpeedX = SInt32(x);
    itsSpeedY = SInt32(y);
}

void CDummyXYStage::Idle()
{
    const UInt32 now = TickCount();
    if (itsSpeedX == 0 && itsSpeedY == 0) {
        itsLastStep = 0;
        return;
    }
    // The first call after a start only notes the time, so earlier ticks move nothing.
    if (itsLastStep == 0) {
        itsLastStep = now;
        return;
    }
    const long long elapsed = now - itsLastStep;
    // A second has 60 ticks: at 45 units a second 1 tick gives 0 and 8 ticks give 6.
    XYStagePoint step = { SInt32(elapsed * itsSpeedX / 60), SInt32(elapsed * itsSpeedY / 60) };
    // The step time stays as it is, so fractions add up over calls until one axis has a whole
    // unit.
    if (step.x == 0 && step.y == 0)
        return;
    MoveStageRel(&step, 0);
    itsLastStep = now;
}

void CDummyXYStage::CalibrateStage()
{
    std::optional<CPlugLoader> own;
    CDummyHardware::UseOwnResources(own);
    if (Alert(gRB, nullptr) != 1)
        return;
    try {
        CProgress progress(kCalibrationSteps, short(gRB + kProgressTexts), 1, 0, 0);
        progress.SetIndMessage(short(gRB + kProgressTexts), 2);
        BroadcastChange(kStageCalibrationStarting, nullptr);
        for (long value = 0; value <= kCalibrationSteps; ++value) {
            // A cancelled run leaves the loop as userCanceledErr, which the handler below ends
            // quietly; other failures go on.
            if (!progress.Update(value))
                Failure(userCanceledErr, 0);
            CThread::SleepTicks(2);
        }
        BroadcastChange(kStageCalibrationFinished, nullptr);
        progress.Complete();
    } catch (const CException& failure) {
        if (failure.error != userCanceledErr)
            throw;
    }
}
