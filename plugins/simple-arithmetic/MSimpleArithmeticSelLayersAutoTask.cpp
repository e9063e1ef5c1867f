/*
 * Runs the arithmetic tool over a document's layers as an automation step. The dialog offers the
 * operation and operand as numbered parameters, which the description turns into a sentence and
 * DoTask reads back as floats. DoTask first has the pair checked, then walks the layers one by
 * one, so a bad operation or divisor changes nothing, while an unsupported layer is reported and
 * passed over. Labels and messages come from the module's resources, at numbers offset by gRB.
 */
#include "MSimpleArithmeticSelLayersAutoTask.h"

#include "CSimpleArithmetic.h"
#include "CSimpleArithmeticTool.h"
#include "shared/entry/TaskTexts.h"

#include "automation/MAutomatorTaskSetupDialog.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "plugin-host/CPlugLoader.h"

#include <cmath>

namespace {

constexpr UInt32 kTaskID = 2;
constexpr UInt32 kDialogID = 9530;
constexpr OSType kSignature = 'IMAR';
constexpr short kOperationParam = 1;
constexpr short kOperandParam = 2;

CBetterString ModuleName(CModule* module)
{
    // LoadString is given no module, so the loader object is kept alive until the string is read.
    CPlugLoader own(module);
    CBetterString name;
    name.LoadString(gRB);
    return name;
}

CBetterString Text(CModule* module, short list, short entry)
{
    return CBetterString(ModuleText(module, short(gRB + list), entry).c_str());
}

} // namespace

// The base class is constructed before itsModule is set, so the texts are fetched through the
// argument.
MSimpleArithmeticSelLayersAutoTask::MSimpleArithmeticSelLayersAutoTask(CModule* module)
    : MAutomatorTask(Text(module, kArithmeticTaskNames, 2), kTaskID, 0, UInt32(gRB + kArithmeticMessages), kDialogID,
          ModuleName(module), kSignature, kSignature, ModuleName(module))
    , itsModule(module)
{
}

MSimpleArithmeticSelLayersAutoTask::~MSimpleArithmeticSelLayersAutoTask() = default;

void MSimpleArithmeticSelLayersAutoTask::AddItemsToSetupDialog(
    MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    CPlugLoader own(itsModule);
    AddPopupControlToDialog(kOperationParam, short(gRB + kArithmeticMenuOffset), 1, dialog->GetEnclosure(), dialog,
        data, 340, 0);
    AddInputParameterToDialog(kOperandParam, Text(itsModule, kArithmeticLabels, 1), kParamKindNumber, CBetterString(),
        dialog->GetEnclosure(), dialog, data, 340, 340, 1, 2, 0);
}

CBetterString MSimpleArithmeticSelLayersAutoTask::GetTaskDescription(MAutomatorTaskData* data)
{
    const std::string given = ParameterText(data ? &data->params : nullptr, kOperationParam, "1");
    const short item = short(std::atoi(given.c_str()));
    std::string text = "Perform the operation \"%1\" on the selected layers using the operand \"%2\"";
    ReplaceFirst(text, "%1", MenuItemText(itsModule, short(gRB + kArithmeticMenuOffset), item));
    ReplaceFirst(text, "%2", ParameterText(data ? &data->params : nullptr, kOperandParam, ""));
    itsDescription = CBetterString(text.c_str());
    return itsDescription;
}

void MSimpleArithmeticSelLayersAutoTask::DoTask(MAutomatorTaskData* data)
{
    CBenchMainDocument* document = GetTargetDoc(data);
    if (!document)
        return;
    const float operand = data->params.GetParamFloat(kOperandParam, 0.0f);
    const float operation = data->params.GetParamFloat(kOperationParam, 0.0f);
    // The check runs on the float, before the conversion to an integer: 2.5 is refused here, where
    // the cast would turn it into 2, a subtraction. A nonzero result is the number of the message
    // to show.
    if (const short refusal = CSimpleArithmetic::RefusalOf(operation, operand)) {
        TraceError(data, Text(itsModule, kArithmeticMessages, refusal));
        return;
    }
    CLayerManager* manager = document->GetLayerManager();
    for (CLayer* layer = manager ? manager->GetLayerBelow(nullptr, kCritEverySelectedLayer | kCritUnlockedOnly)
                                 : nullptr;
         layer; layer = manager->GetLayerBelow(layer, kCritEverySelectedLayer | kCritUnlockedOnly)) {
        if (!CSimpleArithmetic::IsArithmeticLayer(layer)) {
            TraceError(data, Text(itsModule, kArithmeticMessages, kUnsupportedLayerText));
            continue;
        }
        CSimpleArithmeticTool tool;
        CLayerLocker lock(layer, true);
        tool.DoCalculation(layer->GetImage(), TArithmeticOperation(operation), operand);
    }
    if (CLayerPanorama* view = document->GetPanorama())
        view->Refresh();
    // Reached even if no layer matched, so the document is then marked changed as well; a refusal
    // returns earlier.
    document->SetChanged(true);
}
