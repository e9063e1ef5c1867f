#include "MMeasureFieldUsingMaskAutoTask.h"

#include "CAdvMeasureDirector.h"
#include "CMeasurements.h"
#include "MeasureTaskTexts.h"

#include "automation/MAutomatorTaskData.h"
#include "foundation/FailureReporting.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/base/TextUtils.h"

MMeasureFieldUsingMaskAutoTask::MMeasureFieldUsingMaskAutoTask()
    : MAutomatorTask(measure_tasks::TaskName(kMeasureFieldUsingMaskTaskID), kMeasureFieldUsingMaskTaskID, 0,
          UInt32(gRB + 79), 9530, measure_tasks::ModuleName(), 'aMSR', 'MESR', measure_tasks::GroupName())
{
}

void MMeasureFieldUsingMaskAutoTask::DoTask(MAutomatorTaskData* data)
{
    CAdvMeasureDirector* director = measure_tasks::TargetDirector(data);
    if (!director)
        return;
    CLayerManager* layers = director->GetLayerManager();
    if (!layers)
        quorvex_assertion_failed("theLM", __FILE__, __LINE__);
    const std::string maskName = measure_tasks::ParameterText(data, 1).substr(0, 255);
    Str255 name;
    CopyCStringToPascal(maskName.c_str(), name);
    CLayer* mask = layers->FindLayerByName(name);
    if (!mask) {
        TraceError(data, measure_tasks::LayerText(measure_tasks::kNoMaskLayer));
        return;
    }
    if (mask->GetLayerType() != kMarkerLayer) {
        TraceError(data, measure_tasks::LayerText(measure_tasks::kMaskNotBinary));
        return;
    }
    const bool allSelected = measure_tasks::ParameterValue(data, 3, 0) != 0;
    if (allSelected && layers->CountLayers(kCritEverySelectedLayer) == 0) {
        TraceWarning(data, measure_tasks::LayerText(measure_tasks::kNoSelectedLayer));
        return;
    }
    director->MeasureFieldUsingMask(mask, allSelected);
}
