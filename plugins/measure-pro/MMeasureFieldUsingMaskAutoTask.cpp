/*
 * Runs one automation step that measures a field through a mask layer found by name. The set-up
 * dialog stores the name and two radio buttons as task parameters. DoTask turns the name into a
 * layer, tests that layer and the selection, and then hands the mask to MeasureFieldUsingMask. The
 * mask is looked up anew on each run, so the task data holds no reference to a layer of a
 * particular document.
 */
#include "MMeasureFieldUsingMaskAutoTask.h"

#include "CAdvMeasureDirector.h"
#include "CMeasurements.h"
#include "MeasureTaskTexts.h"

#include "shared/entry/TaskTexts.h"

#include "automation/MAutomatorTaskData.h"
#include "automation/MAutomatorTaskSetupDialog.h"
#include "foundation/FailureReporting.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/base/TextUtils.h"

namespace {

constexpr short kSetupTexts = 56, kDescriptions = 57; // string lists from the resource base
enum : short { kMaskNameParam = 1, kTopLayerOnlyParam = 2, kAllSelectedParam = 3 };
constexpr bool kDefaultTopLayerOnly = true;
constexpr short kRowWidth = 340, kRowHeight = 18, kDescriptionLift = 4, kRadioLift = 8;
// The name field starts with two quote characters, not with an empty text.
const char* const kDefaultMaskName = "\"\"";

} // namespace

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
    // A director without a layer manager counts as a broken assumption here, whereas
    // MMeasureFieldAutoTask reports it as a message on the task.
    if (!layers)
        quorvex_assertion_failed("theLM", __FILE__, __LINE__);
    // A Pascal string keeps its length in one byte, so Str255 has room for 255 characters. A name
    // of 300 characters is searched for by its first 255.
    const std::string maskName = measure_tasks::ParameterText(data, 1).substr(0, 255);
    Str255 name;
    CopyCStringToPascal(maskName.c_str(), name);
    CLayer* mask = layers->FindLayerByName(name);
    if (!mask) {
        TraceError(data, measure_tasks::LayerText(measure_tasks::kNoMaskLayer));
        return;
    }
    // The mask supplies the set pixels, so it must be a binary layer; a layer of the right name
    // but another type ends the task with its own error.
    if (mask->GetLayerType() != kMarkerLayer) {
        TraceError(data, measure_tasks::LayerText(measure_tasks::kMaskNotBinary));
        return;
    }
    const bool allSelected = measure_tasks::ParameterValue(data, kAllSelectedParam, 0) != 0;
    // Counts by another criterion than MMeasureFieldAutoTask, which asks for selected binary
    // layers: here the binary layer is the mask, and the layers measured through it are not tested
    // for their type.
    if (allSelected && layers->CountLayers(kCritEverySelectedLayer) == 0) {
        TraceWarning(data, measure_tasks::LayerText(measure_tasks::kNoSelectedLayer));
        return;
    }
    director->MeasureFieldUsingMask(mask, allSelected);
}

void MMeasureFieldUsingMaskAutoTask::AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    const auto text
        = [](short item) { return CBetterString(measure_tasks::ModuleListText(kSetupTexts, item).c_str()); };
    CView* enclosure = dialog->GetEnclosure();
    AddInputParameterToDialog(kMaskNameParam, text(1), kParamKindText, CBetterString(kDefaultMaskName), enclosure,
        dialog, data, 0, kRowWidth, 1, 1, kLayoutAbove);
    AddParameterDescriptionToDialog(text(2), enclosure, dialog, kRowWidth, 1, kLayoutAbove);
    // Draws the first button up towards its heading by 4; the second then follows the first more
    // closely, by 8.
    layout.v = short(layout.v - kDescriptionLift);
    AddRadioButtonControlToDialog(
        kTopLayerOnlyParam, 1, text(3), kDefaultTopLayerOnly, enclosure, dialog, data, kRowWidth, kRowHeight);
    layout.v = short(layout.v - kRadioLift);
    AddRadioButtonControlToDialog(
        kAllSelectedParam, 1, text(4), !kDefaultTopLayerOnly, enclosure, dialog, data, kRowWidth, kRowHeight);
}

CBetterString MMeasureFieldUsingMaskAutoTask::GetTaskDescription(MAutomatorTaskData* data)
{
    if (!data)
        return CBetterString();
    const std::string maskName = ParameterText(&data->params, kMaskNameParam, std::string());
    std::string text = measure_tasks::ModuleListText(kDescriptions, 3);
    // The name is put in quotes so that it stands out from the sentence: Cells appears as "Cells".
    // It is shown at full length, as the cut to 255 characters belongs to DoTask.
    ReplaceFirst(text, "%1", "\"" + maskName + "\"");
    ReplaceFirst(text, "%2",
        measure_tasks::FieldScopeText(measure_tasks::TopLayerOnly(data, kTopLayerOnlyParam, kDefaultTopLayerOnly)));
    itsDescription = CBetterString(text.c_str());
    return itsDescription;
}
