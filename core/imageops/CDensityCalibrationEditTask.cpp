/*
 * Holds a second set of calibration steps for one layer and trades it with the layer's own at each
 * undo or redo.
 */
#include "imageops/CDensityCalibrationEditTask.h"

#include "foundation/FailureReporting.h"
#include "image/CLayer.h"

CDensityCalibrationEditTask::CDensityCalibrationEditTask(ConstStr255Param name, CLayer* aLayer)
    : CBetterTask(name)
    , itsLayer(aLayer)
{
    QX_ASSERT(aLayer != NULL);
    SetOwner(aLayer);
    DependUpon(aLayer);
    savedSteps = *aLayer->GetDensityCalibration();
}

void CDensityCalibrationEditTask::Undo()
{
    itsLayer->GetDensityCalibration()->swap(savedSteps);
    CBetterTask::Undo();
}

void CDensityCalibrationEditTask::ProviderChanged(CCollaborator* provider, long reason, void*)
{
    // Nothing may follow the delete, which ends this object before itsLayer can be used again.
    if (reason == kLayerDeleted && provider == static_cast<CCollaborator*>(itsLayer))
        delete this;
}
