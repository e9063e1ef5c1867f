/*
 * Runs one automation step that measures the field of binary layers. The set-up dialog stores two
 * radio buttons as task parameters, DoTask reads the choice back when the task runs, and the
 * description puts it into words. DoTask tests the layers before it calls MeasureField, so a
 * document that does not fit ends with a message on the task and no measurement.
 */
#include "MMeasureFieldAutoTask.h"

#include "CAdvMeasureDirector.h"
#include "CMeasurements.h"
#include "MeasureTaskTexts.h"

#include "shared/entry/TaskTexts.h"

#include "automation/MAutomatorTaskData.h"
#include "automation/MAutomatorTaskSetupDialog.h"
#include "foundation/FailureReporting.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"

namespace {

constexpr short kSetupTexts = 55, kDescriptions = 57; // string lists from the resource base
// Each button has its own number in the task data: DoTask looks at the second, GetTaskDescription
// passes on the first. A task already set up holds its values under these numbers, so they must
// stay as they are.
enum : short { kTopLayerOnlyParam = 1, kAllSelectedParam = 2 };
constexpr bool kDefaultTopLayerOnly = true;
constexpr short kRowWidth = 340, kRowHeight = 18, kRadioLift = 8;

} // namespace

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
    // The fallback 0 means the top layer alone, in line with kDefaultTopLayerOnly; 1, as the
    // button stores it, means all selected layers.
    const double choice = measure_tasks::ParameterValue(data, kAllSelectedParam, 0);
    const bool allSelected = choice != 0;
    CLayerManager* layers = director->GetLayerManager();
    if (allSelected) {
        // A missing layer manager is handled like an empty selection, with a warning; in the other
        // branch it counts as a missing top layer, which is an error.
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
        // The top layer can be of another type, so it is tested here, after the null test that
        // this call needs.
        if (top->GetLayerType() != kMarkerLayer) {
            TraceError(data, measure_tasks::LayerText(measure_tasks::kTopLayerNotBinary));
            return;
        }
    }
    director->MeasureField(allSelected);
}

void MMeasureFieldAutoTask::AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    const auto text
        = [](short item) { return CBetterString(measure_tasks::ModuleListText(kSetupTexts, item).c_str()); };
    CView* enclosure = dialog->GetEnclosure();
    AddParameterDescriptionToDialog(text(1), enclosure, dialog, kRowWidth, 1, kLayoutAbove);
    AddRadioButtonControlToDialog(
        kTopLayerOnlyParam, 1, text(2), kDefaultTopLayerOnly, enclosure, dialog, data, kRowWidth, kRowHeight);
    // Moves the next row up by 8 so that the two buttons stand close together. Their defaults are
    // opposites, so exactly one starts switched on.
    layout.v = short(layout.v - kRadioLift);
    AddRadioButtonControlToDialog(
        kAllSelectedParam, 1, text(3), !kDefaultTopLayerOnly, enclosure, dialog, data, kRowWidth, kRowHeight);
}

CBetterString MMeasureFieldAutoTask::GetTaskDescription(MAutomatorTaskData* data)
{
    if (!data)
        return CBetterString();
    std::string text = measure_tasks::ModuleListText(kDescriptions, 4);
    ReplaceFirst(text, "%1",
        measure_tasks::FieldScopeText(measure_tasks::TopLayerOnly(data, kTopLayerOnlyParam, kDefaultTopLayerOnly)));
    itsDescription = CBetterString(text.c_str());
    return itsDescription;
}
