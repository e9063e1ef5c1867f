/*
 * Measures the current layer of the target document and stores its width and height in two
 * variables. The constructor passes the base task its name and group, read as texts from
 * resources. Output parameter 1 is the width and 2 the height in the dialog rows, in the
 * description and in the run, so the three have to change together. A run without a layer manager
 * ends quietly, but a missing current layer is a failure.
 */
#include "MGetLayerSizeAutoTask.h"

#include "CProcessTasksAutoModule.h"
#include "shared/entry/TaskTexts.h"

#include "automation/MAutomatorTaskData.h"
#include "automation/MAutomatorTaskSetupDialog.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CException.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "plugin-host/CPlugLoader.h"

namespace {

constexpr UInt32 kTaskID = 11813;
constexpr UInt32 kCoreDialogID = 9530;
constexpr OSType kSignature = 'ipat', kLayerGroup = 'LAYR';
constexpr short kHostTaskGroups = 9502;

CBetterString ModuleName(CModule* module)
{
    // Held until the function returns, so that the string is loaded while the loader is in force.
    CPlugLoader own(module);
    CBetterString name;
    name.LoadString(gRB);
    return name;
}

CBetterString LayerGroupName()
{
    // The group name may be missing: a CException then gives an empty name and the task can still
    // be constructed.
    try {
        return CBetterString(kHostTaskGroups, 1);
    } catch (const CException&) {
        return CBetterString();
    }
}

} // namespace

MGetLayerSizeAutoTask::MGetLayerSizeAutoTask(CModule* module)
    : MAutomatorTask(CBetterString(ModuleText(module, gRB, 8).c_str()), kTaskID, 0, UInt32(gRB + 8), kCoreDialogID,
        ModuleName(module), kSignature, kLayerGroup, LayerGroupName())
    , itsModule(module)
{
}

void MGetLayerSizeAutoTask::AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    CPlugLoader own(itsModule);
    const auto label
        = [&](short index) { return CBetterString(ModuleText(itsModule, short(gRB + kSizeLabels), index).c_str()); };
    AddParameterDescriptionToDialog(label(1), dialog->GetEnclosure(), dialog, 340, 1, 0);
    AddOutputParameterToDialog(1, label(2), kParamKindNumber, dialog->GetEnclosure(), dialog, data, 119, 340, 1, 1);
    AddOutputParameterToDialog(2, label(3), kParamKindNumber, dialog->GetEnclosure(), dialog, data, 119, 340, 1, 1);
}

CBetterString MGetLayerSizeAutoTask::GetTaskDescription(MAutomatorTaskData* data)
{
    // Null data, a parameter that is absent and an empty value text all read as None.
    const auto shown = [&](short id) {
        const CParameter* parameter = data ? data->params.FindByParamID(id) : nullptr;
        const std::string text = parameter ? std::string(parameter->valueText.View()) : std::string();
        return text.empty() ? std::string("None") : text;
    };
    std::string text = "Put the width of the current layer into \"%1\" and the height into \"%2\"";
    // The later placeholder goes first. The width's name then cannot bring in a false "%2", and a
    // "%1" inside the height's name stands behind the real one.
    ReplaceFirst(text, "%2", shown(2));
    ReplaceFirst(text, "%1", shown(1));
    itsDescription = CBetterString(text.c_str());
    return itsDescription;
}

void MGetLayerSizeAutoTask::DoTask(MAutomatorTaskData* data)
{
    CBenchMainDocument* document = GetTargetDoc(data);
    CLayerManager* manager = document ? document->GetLayerManager() : nullptr;
    if (!manager)
        return;
    CLayer* layer = manager->GetTopLayer();
    if (!layer)
        Failure(gRB + kNoCurrentLayer, 0);
    // The image is measured while the locker holds the layer.
    CLayerLocker lock(layer, false);
    Rect bounds;
    layer->GetImage()->GetSize(&bounds);
    // Either output may be left out, as a null variable skips its assignment. The size is a
    // difference of edges, so left 10 and right 34 give 24.
    if (CVariable* width = data->params.ExtractVariable(1))
        *width = double(bounds.right - bounds.left);
    if (CVariable* height = data->params.ExtractVariable(2))
        *height = double(bounds.bottom - bounds.top);
}
