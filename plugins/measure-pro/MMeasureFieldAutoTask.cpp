#include "MMeasureFieldAutoTask.h"

#include "CAdvMeasureDirector.h"
#include "CMeasurements.h"
#include "MeasureTaskTexts.h"

#include "automation/MAutomatorTaskData.h"
#include "foundation/FailureReporting.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"

MMeasureFieldAutoTask::MMeasureFieldAutoTask()
    : MAutomatorTask(measure_tasks::TaskName(kMeasureFieldTaskID), kMeasureFieldTaskID, 0, UInt32(gRB + 78), 9530,
          measure_tasks::ModuleName(), 'aMSR', 'MESR', measure_tasks::GroupName())
{
}

void MMeasureFieldAutoTask::DoTask(MAutomatorTaskData* data)
{
    CAdvMeasureDirector* director = measure_tasks::TargetDirector(data);
    if (!director)
        return;
    const double choice = measure_tasks::ParameterValue(data, 2, 0);
    const bool allSelected = choice != 0;
    CLayerManager* layers = director->GetLayerManager();
    if (allSelected) {
        if (!layers || layers->CountLayers(measure_tasks::kSelectedBinaryLayers) == 0) {
            TraceWarning(data, measure_tasks::LayerText(measure_tasks::kNoSelectedBinaryLayer));
            return;
        }
    } else {
        CLayer* top = layers ? layers->GetTopLayer() : nullptr;
        if (!top) {
            TraceError(data, measure_tasks::LayerText(measure_tasks::kNoTopLayer));
            return;
        }
        if (top->GetLayerType() != kMarkerLayer) {
            TraceError(data, measure_tasks::LayerText(measure_tasks::kTopLayerNotBinary));
            return;
        }
    }
    director->MeasureField(allSelected);
}
