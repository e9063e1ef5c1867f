/*
 * Interpolates between consecutive selected layers as an automation step, with no progress window
 * and no way to stop: the callback given to CImageInterpolator answers true every time. DoTask
 * checks the count, walks the pairs, reports those it cannot handle through TraceError and goes on
 * with the next. The description and the setup dialog items work on the same parameter that DoTask
 * reads. Texts are fetched from the module whenever they are needed, so it must outlive the task.
 */
#include "MLinearInterpolateSelLayersTask.h"

#include "CImageInterpolator.h"
#include "CLayerInterpolate.h"
#include "shared/entry/TaskTexts.h"

#include "automation/MAutomatorTaskSetupDialog.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CException.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "plugin-host/CPlugLoader.h"

#include <cmath>

namespace {

constexpr UInt32 kTaskID = 2;
constexpr UInt32 kDialogID = 9530;
constexpr OSType kSignature = 'INTR';
constexpr short kCountParam = 1;
constexpr unsigned long kEverySelected = kCritEverySelectedLayer;

CBetterString Text(CModule* module, short list, short entry)
{
    return CBetterString(ModuleText(module, short(gRB + list), entry).c_str());
}

CBetterString ModuleName(CModule* module)
{
    CPlugLoader own(module);
    CBetterString name;
    name.LoadString(gRB);
    return name;
}

CBetterString Named(CBetterString text, CLayer* a, CLayer* b)
{
    CBetterString name;
    a->GetLayerName(name);
    text.Replace(CBetterString("%1"), name);
    if (b) {
        b->GetLayerName(name);
        text.Replace(CBetterString("%2"), name);
    }
    return text;
}

} // namespace

MLinearInterpolateSelLayersTask::MLinearInterpolateSelLayersTask(CModule* module)
    : MAutomatorTask(Text(module, kInterpolateTaskNames, 3), kTaskID, 0, UInt32(gRB + kInterpolateTaskMessages),
          kDialogID, ModuleName(module), kSignature, kSignature, ModuleName(module))
    , itsModule(module)
{
}

MLinearInterpolateSelLayersTask::~MLinearInterpolateSelLayersTask() = default;

void MLinearInterpolateSelLayersTask::DoTask(MAutomatorTaskData* data)
{
    CBenchMainDocument* document = GetTargetDoc(data);
    if (!document)
        return;
    // Negative counts and a NaN both become 0 here, since std::max keeps its first argument unless
    // the second compares greater. The limits are then tested on the double, before the narrowing
    // to short, where 65537 would turn into 1.
    const double given = std::trunc(std::max(0.0f, data->params.GetParamFloat(kCountParam, 0.0f)));
    CLayerManager* manager = document->GetLayerManager();
    if (given > kMaximumLayers)
        TraceError(data, Text(itsModule, kInterpolateTaskMessages, kCountRangeText));
    else if (given >= kMinimumLayers && manager) {
        CLayer* a = manager->GetLayerBelow(nullptr, kEverySelected);
        CLayer* b = a ? manager->GetLayerBelow(a, kEverySelected) : nullptr;
        short series = 1;
        // The pairs overlap: selected layers L1, L2 and L3 give L1 with L2, then L2 with L3.
        for (; a && b; a = manager->GetLayerBelow(a, kEverySelected), b = manager->GetLayerBelow(b, kEverySelected)) {
            // Both locks end with each turn of the loop, on a continue as well, before the next
            // pair is looked up.
            CLayerLocker lockA(a, false);
            CLayerLocker lockB(b, false);
            if (a->GetImageTypeCode() != b->GetImageTypeCode()) {
                TraceError(data, Named(Text(itsModule, kInterpolateTexts, kTypesDifferText), a, b));
                continue;
            }
            if (!CLayerInterpolate::IsInterpolatable(a)) {
                TraceError(data, Named(Text(itsModule, kInterpolateTexts, kKindText), a, nullptr));
                continue;
            }
            try {
                CImageInterpolator interpolator(manager, short(given));
                interpolator.InterpolatePair(a, b, series, [] { return true; });
                // Passed over when InterpolatePair throws, so the next pair takes the same series
                // number.
                ++series;
            } catch (const CException&) {
                // The pair's unwritten layers are gone; the run goes on with the next pair.
            }
        }
    }
    // A refused count comes through here too, so the document is marked as changed even when no
    // layer was made.
    manager = document->GetLayerManager();
    if (manager)
        manager->RefreshEnclosure();
    document->SetChanged(true);
}

CBetterString MLinearInterpolateSelLayersTask::GetTaskDescription(MAutomatorTaskData* data)
{
    // A parameter without text is described as <unknown>, so the sentence still reads whole in the
    // task list.
    std::string count = ParameterText(data ? &data->params : nullptr, kCountParam, "");
    if (count.empty())
        count = "unknown";
    std::string text = ModuleText(itsModule, short(gRB + kInterpolateDescriptions), 1);
    ReplaceFirst(text, "%1", "<" + count + ">");
    itsDescription = CBetterString(text.c_str());
    return itsDescription;
}

void MLinearInterpolateSelLayersTask::AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    AddInputParameterToDialog(kCountParam, Text(itsModule, kInterpolateLabels, 1), kParamKindNumber, parameterText,
        dialog->GetEnclosure(), dialog, data, 340, 340, 1, 2, 0);
    AddParameterDescriptionToDialog(Text(itsModule, kInterpolateLabels, 2), dialog->GetEnclosure(), dialog, 340, 1, 0);
    // Moves the layout position on by 8, which sets what is placed next apart from these two
    // items.
    layout.v = short(layout.v + 8);
}
