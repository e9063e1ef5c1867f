#pragma once

// The undoable change of a layer's density calibration: made before the change with a copy of the steps as
// they are; undo and redo exchange the layer's steps with the copy. The task goes when its layer goes.

#include "image/CDensityCalibration.h"
#include "views/CBetterTask.h"

class CLayer;

class CDensityCalibrationEditTask : public CBetterTask {
public:
    // The layer must exist (assertion otherwise).
    CDensityCalibrationEditTask(ConstStr255Param name, CLayer* aLayer);

    void Undo() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

private:
    CLayer* itsLayer;
    CDensityCalibration savedSteps;
};
