// The module's automation tasks 1 and 2: their data record, set-up panel, description and runs.

#include "CDensitySlice.h"
#include "CSliceScale.h"
#include "SliceLayers.h"
#include "shared/analysis/CGWorldSlicer.h"
#include "shared/entry/TaskPanel.h"
#include "shared/entry/TaskTexts.h"
#include "shared/entry/TaskValues.h"

#include "automation/MAutomatorTask.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CBetterString.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/storage/MacMemory.h"

#include <array>
#include <string>

namespace {

// Panel items, counted from the panel's base.
enum : short { kRGBItem = 1, kHSIItem = 2, kFirstLabelItem = 3, kParametersItem = 18, kSelectionItem = 19 };
constexpr short kHSILabels = 3; // the HSI labels follow the RGB ones
constexpr short kRangeChangedTrace = 1, kNoLayerTrace = 2, kWrongLayerTrace = 3;
// These are the layer types the tasks refuse to take as a source.
constexpr short kUnslicedTypes[] = { 2, 15 };
// Selected, unlocked image layers.
constexpr unsigned long kSelectedImageLayers = 0xA0000001;

bool IsOurTask(long task)
{
    return task == CDensitySlice::kSliceLayerTask || task == CDensitySlice::kSliceSelectedTask;
}

// The task data record when it has its size.
UInt8* TaskBytes(Handle data)
{
    // A null handle, an empty one and a record of the wrong size all give null. The task runs and
    // panel handlers assert on that, while the description falls back to RGB values from
    // parameters.
    if (!data || !*data || GetHandleSize(data) != CDensitySlice::kTaskDataSize)
        return nullptr;
    return reinterpret_cast<UInt8*>(*data);
}

short Mode(const UInt8* bytes)
{
    // High byte first, the order in which AutoAcceptSlice writes it.
    return short((bytes[CDensitySlice::kModeOffset] << 8) | bytes[CDensitySlice::kModeOffset + 1]);
}

bool PanelItemOn(const taskSetupRec* setup, short item)
{
    return PanelValue(setup, item) != 0;
}

// Simulates a click, so that opening the panel sets buttons, labels and parameters through the
// same code as the user's own clicks.
void Click(CDensitySlice& module, taskSetupRec* setup, short item)
{
    setup->itemHit = PanelItem(setup, item);
    module.AutoClickSlice(setup);
}

// The three channel bounds of the mode set on the slicer: parameters 1-6 in order.
void SetRanges(CGWorldSlicer& slicer, const std::array<UInt16, 6>& v)
{
    // The mode must already be set on the slicer, because it decides whether the six values go to
    // the RGB or the HSI ranges.
    if (slicer.GetMode() == 0) {
        slicer.SetRedRange(v[0], v[1]);
        slicer.SetGreenRange(v[2], v[3]);
        slicer.SetBlueRange(v[4], v[5]);
    } else {
        slicer.SetHueRange(v[0], v[1]);
        slicer.SetSatRange(v[2], v[3]);
        slicer.SetIntRange(v[4], v[5]);
    }
}

bool IsUnsliced(const CLayer* layer)
{
    for (short type : kUnslicedTypes)
        if (layer->GetLayerType() == type)
            return true;
    return false;
}

} // namespace

// Moves the value to the nearest limit and returns whether it had to. With limits 0 and 255, 300
// becomes 255 and -5 becomes 0, both returning true, while 255 itself returns false.
bool CDensitySlice::CheckRange(long& value, long minimum, long maximum)
{
    if (value < minimum) {
        value = minimum;
        return true;
    }
    if (value > maximum) {
        value = maximum;
        return true;
    }
    return false;
}

CBenchMainDocument* CDensitySlice::GetTargetDoc(taskExecuteRec* task)
{
    return MAutomatorTask::GetTargetDoc(task->callback, task->callbackReference);
}

void CDensitySlice::TraceAutoMessage(taskExecuteRec* task, short entry, short listOffset, short selector)
{
    // The list is given as an offset from gRB, and the selector decides whether the text is sent
    // as a warning or as an error.
    SendTaskText(task, selector, ModuleText(this, short(gRB + listOffset), entry));
}

void CDensitySlice::AutoSetupDefaultState(taskSetupRec* setup)
{
    if (!setup || !IsOurTask(setup->header[0]))
        return;
    // A cleared record reads as mode 0, which is RGB. The handle is left in the set-up record, not
    // disposed of here.
    Handle data = NewHandleClear(kTaskDataSize);
    if (!data)
        Failure(memFullErr, 0);
    setup->settings = data;
}

void CDensitySlice::AutoEnterSetupPanel(taskSetupRec* setup)
{
    // Both tasks share one panel and one handler; other task numbers are ignored here and in the
    // two methods below.
    if (setup && IsOurTask(setup->header[0]))
        AutoEnterSetupSlice(setup);
}

void CDensitySlice::AutoClickSetupPanel(taskSetupRec* setup)
{
    if (setup && IsOurTask(setup->header[0]))
        AutoClickSlice(setup);
}

void CDensitySlice::AutoAcceptSetupPanel(taskSetupRec* setup)
{
    if (setup && IsOurTask(setup->header[0]))
        AutoAcceptSlice(setup);
}

void CDensitySlice::AutoEnterSetupSlice(taskSetupRec* setup)
{
    const UInt8* bytes = TaskBytes(setup->settings);
    if (!bytes)
        quorvex_assertion_failed("setupRecord->taskData", __FILE__, __LINE__);
    // Both choices are read out of the record before the clicks, which run panel code that could
    // move the handle's block.
    const bool hsi = Mode(bytes) != 0;
    const bool fromSelection = bytes[kSourceOffset] == kRangesFromSelection;
    Click(*this, setup, hsi ? kHSIItem : kRGBItem);
    Click(*this, setup, fromSelection ? kSelectionItem : kParametersItem);
}

void CDensitySlice::AutoClickSlice(taskSetupRec* setup)
{
    const short hit = PanelHit(setup);
    if (hit == kRGBItem || hit == kHSIItem) {
        // Both buttons are set on every click, so exactly one of the pair is on.
        SetPanelValue(setup, kRGBItem, hit == kRGBItem);
        SetPanelValue(setup, kHSIItem, hit == kHSIItem);
        // The HSI names start at string 4, so a click on HSI labels the channels with strings 4, 5
        // and 6.
        const short first = hit == kRGBItem ? 1 : 1 + kHSILabels;
        CPlugLoader own(this);
        for (short n = 0; n < 3; ++n)
            BetterSetIText(setup->dialog, PanelItem(setup, short(kFirstLabelItem + n)),
                CBetterString(short(gRB + kSliceChannelTexts), short(first + n)));
    } else if (hit == kParametersItem || hit == kSelectionItem) {
        const bool parameters = hit == kParametersItem;
        SetPanelValue(setup, kParametersItem, parameters);
        SetPanelValue(setup, kSelectionItem, !parameters);
        // The six bounds can be entered only while they are the source of the ranges.
        for (short id = kFirstMinParam; id <= kThirdMaxParam; ++id)
            EnablePanelParam(setup, id, parameters);
    }
}

void CDensitySlice::AutoAcceptSlice(taskSetupRec* setup)
{
    UInt8* bytes = TaskBytes(setup->settings);
    if (!bytes)
        quorvex_assertion_failed("setupRecord->taskData", __FILE__, __LINE__);
    // Mode values are just 0 and 1, so the high byte is zero and the low byte carries the choice.
    bytes[kModeOffset] = 0;
    bytes[kModeOffset + 1] = PanelItemOn(setup, kRGBItem) ? 0 : 1;
    bytes[kSourceOffset] = PanelItemOn(setup, kParametersItem) ? kRangesFromParameters : kRangesFromSelection;
}

void CDensitySlice::AutoTaskDescription(taskSetupRec* setup)
{
    if (!setup || !setup->description || !IsOurTask(setup->header[0]))
        return;
    const UInt8* bytes = TaskBytes(setup->settings);
    const bool hsi = bytes && Mode(bytes) != 0;
    const bool layerTask = setup->header[0] == kSliceLayerTask;
    // The source byte counts only for the task on the current layer. AutoDoSliceSelected takes its
    // ranges from the parameters whatever the byte says, and the description follows that.
    const bool fromSelection = layerTask && bytes && bytes[kSourceOffset] == kRangesFromSelection;
    std::string text = layerTask ? "Slice the current layer of the target window using %1"
                                 : "Slice the selected layers of the target window using %1";
    if (fromSelection) {
        ReplaceFirst(text, "%1", hsi ? "HSI values" : "RGB values");
        text += ". ";
        text += "Grab values from the ROI.";
    } else {
        // The phrase put in place of %1 brings its own %1 to %6, which the loop below fills from
        // the parameters. The two replacements therefore have to run in this order.
        ReplaceFirst(text, "%1",
            hsi ? "the following HSI values: Hue = \"%1\" to \"%2\": Saturation = \"%3\" to \"%4\": Intensity = "
                  "\"%5\" to \"%6\"."
                : "the following RGB values: Red = \"%1\" to \"%2\": Green = \"%3\" to \"%4\": Blue = \"%5\" to "
                  "\"%6\".");
        for (short id = kFirstMinParam; id <= kThirdMaxParam; ++id)
            ReplaceFirst(text, "%" + std::to_string(id), ParameterText(setup->params, id, ""));
    }
    if (layerTask) {
        // This sentence is added after the loop because it has a %1 of its own, which stands for
        // the layer name and not for the first bound.
        text += " ";
        text += "Slice into a new layer called \"%1\".";
        ReplaceFirst(text, "%1", ParameterText(setup->params, kLayerNameParam, ""));
    }
    *setup->description = CBetterString(text.c_str());
}

void CDensitySlice::AutoDoFunction(taskExecuteRec* task)
{
    if (!task)
        return;
    if (task->taskNumber == kSliceLayerTask)
        AutoDoSliceLayer(task);
    else if (task->taskNumber == kSliceSelectedTask)
        AutoDoSliceSelected(task);
}

void CDensitySlice::SetRangesFromParameters(taskExecuteRec* task, CGWorldSlicer& slicer, CLayer* layer)
{
    // The scale comes from the layer being sliced, so the same parameters can be limited
    // differently on layers of different depth.
    const CSliceScale scale = CSliceScale::Of(layer->GetImage());
    std::array<UInt16, 6> values {};
    bool changed = false;
    for (short id = kFirstMinParam; id <= kThirdMaxParam; ++id) {
        const CVariable* variable = TaskParameter(task, id);
        // A missing parameter counts as 0. The conversion saturates, so a number too large for a
        // long stays at the end of its range and is then limited like any other.
        long value = variable ? SaturatedInteger<long>(variable->GetAsDouble()) : 0;
        // The |= always evaluates its right side, so every value is limited even after an earlier
        // one has changed. With a top of 255, 300 is used as 255.
        changed |= CheckRange(value, 0, scale.Top());
        values[size_t(id - kFirstMinParam)] = scale.ToSlicer(value);
    }
    // One warning covers the whole set, however many values were moved.
    if (changed)
        TraceAutoMessage(task, kRangeChangedTrace, kSliceTraceTexts, kTaskCallbackTraceWarning);
    SetRanges(slicer, values);
}

// Slices the target document's current layer. A missing document ends the task silently, an
// unsuitable or missing layer sends an error trace, and a missing selection raises a failure.
void CDensitySlice::AutoDoSliceLayer(taskExecuteRec* task)
{
    const UInt8* bytes = TaskBytes(task->settings);
    if (!bytes)
        quorvex_assertion_failed("execRecord->taskData", __FILE__, __LINE__);
    // Mode and source are copied out first, because later calls may move the block that bytes
    // points into.
    const short mode = Mode(bytes);
    const bool fromSelection = bytes[kSourceOffset] == kRangesFromSelection;
    CBenchMainDocument* document = GetTargetDoc(task);
    if (!document)
        return;
    CLayer* layer = document->GetCurrentLayer();
    if (!layer || IsUnsliced(layer)) {
        TraceAutoMessage(task, layer ? kWrongLayerTrace : kNoLayerTrace, kSliceTraceTexts, kTaskCallbackTraceError);
        return;
    }
    CGWorldSlicer slicer;
    // The mode comes before the ranges because both ways of setting them go by it or, for the
    // parameters, pick the setters from it.
    slicer.SetMode(mode);
    if (fromSelection) {
        if (!SetRangesFromSelection(slicer, layer))
            Failure(gRB + kErrNoSelection, 0);
    } else {
        SetRangesFromParameters(task, slicer, layer);
    }
    Str255 name;
    const CVariable* given = TaskParameter(task, kLayerNameParam);
    const CBetterString text = given ? VariableText(*given) : CBetterString();
    // An empty name counts as none given, and the new layer is then named from the source layer
    // and the suffix.
    if (text.length() > 0) {
        text.GetPStr(name);
    } else {
        CPlugLoader own(this);
        Str255 suffix;
        GetIndString(suffix, short(gRB + kSliceDialogTexts), kSliceSuffixText);
        SliceLayerName(layer, suffix, name);
    }
    MakeSliceLayer(document->GetLayerManager(), layer, slicer, name, CSliceScale::Of(layer->GetImage()).Shift());
    document->SetChanged(true);
}

void CDensitySlice::AutoDoSliceSelected(taskExecuteRec* task)
{
    const UInt8* bytes = TaskBytes(task->settings);
    if (!bytes)
        quorvex_assertion_failed("execRecord->taskData", __FILE__, __LINE__);
    const short mode = Mode(bytes);
    CBenchMainDocument* document = GetTargetDoc(task);
    if (!document)
        return;
    CLayerManager* manager = document->GetLayerManager();
    // The search starts with no layer and goes downwards. Having no layer manager ends in the same
    // failure as having no matching layer.
    CLayer* layer = manager ? manager->GetLayerBelow(nullptr, kSelectedImageLayers) : nullptr;
    if (!layer)
        Failure(gRB + kErrNoLayerToSlice, 0);
    Str255 suffix;
    {
        // The suffix is the same for every layer, so it is read once before the loop.
        CPlugLoader own(this);
        GetIndString(suffix, short(gRB + kSliceDialogTexts), kSliceSuffixText);
    }
    for (; layer; layer = manager->GetLayerBelow(layer, kSelectedImageLayers)) {
        // Each layer gets a new slicer with ranges converted on its own scale. That is why layers
        // of mixed depth are not skipped here, as they are when the dialog slices.
        CGWorldSlicer slicer;
        slicer.SetMode(mode);
        // The range check runs for each layer, so the warning can be sent more than once in a run.
        SetRangesFromParameters(task, slicer, layer);
        Str255 name;
        SliceLayerName(layer, suffix, name);
        MakeSliceLayer(manager, layer, slicer, name, CSliceScale::Of(layer->GetImage()).Shift());
    }
    document->SetChanged(true);
}
