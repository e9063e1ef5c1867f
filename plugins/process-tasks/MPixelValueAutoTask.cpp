/*
 * Holds what the reading and the writing pixel task have in common; itsSetting picks the wording
 * and the kind of row where they differ. A derived DoTask first turns parameter 1 into a layer
 * with SelectedLayer, prepares that layer, and then has PixelOf turn parameters 2 and 3 into a
 * checked point. Both fail with codes counted from gRB. ToUnsigned settles negative, huge and NaN
 * numbers before they are compared with anything.
 */
#include "MPixelValueAutoTask.h"

#include "CProcessTasksAutoModule.h"
#include "shared/entry/TaskTexts.h"
#include "shared/entry/TaskValues.h"

#include "automation/MAutomatorTaskSetupDialog.h"
#include "foundation/Failure.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "plugin-host/CPlugLoader.h"

#include <cmath>

namespace {

constexpr OSType kSignature = 'ipat';
constexpr unsigned long kSelected = 0x80003FFF;
constexpr short kTextsList = 0, kGroupName = 4, kDialogOffset = 9, kIconOffset = 6;

CBetterString ResourceText(CModule* module, short id)
{
    CPlugLoader own(module);
    CBetterString text;
    text.LoadString(id);
    return text;
}

CBetterString ListText(CModule* module, short list, short index)
{
    return CBetterString(ModuleText(module, short(gRB + list), index).c_str());
}

} // namespace

// The fourth base argument follows the name index, so 6 gives gRB + 6 and 7 gives gRB + 7, while
// the fifth, gRB + 9, is the same for both tasks.
MPixelValueAutoTask::MPixelValueAutoTask(CModule* module, UInt32 taskID, short nameIndex, bool setting)
    : MAutomatorTask(ListText(module, kTextsList, nameIndex), taskID, 0, UInt32(gRB + kIconOffset + nameIndex - 6),
        UInt32(gRB + kDialogOffset), ResourceText(module, gRB), kSignature, kSignature,
        ResourceText(module, short(gRB + kGroupName)))
    , itsModule(module)
    , itsSetting(setting)
{
}

UInt32 MPixelValueAutoTask::ToUnsigned(double value)
{
    // Converting a NaN or an out-of-range double to an integer is undefined in C++, so these cases
    // leave before the cast. What remains is cut to a whole number: 2.9 gives 2.
    if (std::isnan(value) || value <= 0)
        return 0;
    if (value >= 4294967295.0)
        return 4294967295u;
    return UInt32(value);
}

CLayer* MPixelValueAutoTask::SelectedLayer(CLayerManager* manager, UInt32 n)
{
    // Checked before the walk, so that a number such as 4294967295 fails at once.
    if (n == 0 || n > UInt32(manager->CountSelections()))
        Failure(gRB + kNoSelectedLayer, 0);
    CLayer* layer = nullptr;
    for (UInt32 step = 0; step < n; ++step) {
        // Starting from null gives the topmost selected layer, and each further step the next
        // selected one below; n = 2 therefore takes two steps.
        layer = manager->GetLayerBelow(layer, kSelected);
        if (!layer)
            Failure(gRB + kNoSelectedLayer, 0);
    }
    return layer;
}

void MPixelValueAutoTask::PixelOf(MAutomatorTaskData* data, const CGWorld& image, UInt32* x, UInt32* y)
{
    Rect bounds;
    image.GetSize(&bounds);
    *x = ToUnsigned(data->params.GetParamFloat(kXParam, 0));
    *y = ToUnsigned(data->params.GetParamFloat(kYParam, 0));
    // Checked at full width: a point beyond 16 bits is outside, not folded back into the image.
    const SInt64 h = SInt64(bounds.left) + *x;
    const SInt64 v = SInt64(bounds.top) + *y;
    // The right and bottom edges are already outside: with left 0 and right 24, x 23 passes and 24
    // fails. The x and y handed back stay offsets from the image's corner, without bounds.left or
    // bounds.top added.
    if (h < bounds.left || h >= bounds.right || v < bounds.top || v >= bounds.bottom)
        Failure(gRB + kOutsideImage, 0);
}

void MPixelValueAutoTask::AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    CPlugLoader own(itsModule);
    CView* enclosure = dialog->GetEnclosure();
    const auto label = [&](short list, short index) { return ListText(itsModule, list, index); };
    AddInputParameterToDialog(kLayerParam, label(kPixelLabels, 1), kParamKindNumber, CBetterString(), enclosure, dialog,
        data, 176, 196, 1, 2, 1);
    AddParameterDescriptionToDialog(
        itsSetting ? label(kSetPixelLabels, 1) : label(kPixelLabels, 2), enclosure, dialog, 340, 1, 0);
    AddInputParameterToDialog(
        kXParam, label(kPixelLabels, 3), kParamKindNumber, CBetterString(), enclosure, dialog, data, 10, 165, 1, 2, 1);
    // Goes back up and across, so that the y field stands beside the x field and not under it; the
    // left position returns to 19 for the rows below.
    layout.v = short(layout.v - 54);
    layout.h = 216;
    AddInputParameterToDialog(
        kYParam, label(kPixelLabels, 4), kParamKindNumber, CBetterString(), enclosure, dialog, data, 10, 165, 1, 2, 1);
    layout.h = 19;
    AddParameterDescriptionToDialog(label(kPixelLabels, 5), enclosure, dialog, 340, 1, 0);
    // Parameters 4 to 8 take labels 6 to 10, as input rows for the setting task and output rows
    // for the reading one.
    for (short n = 0; n < 5; ++n) {
        const short id = short(kIndexParam + n);
        if (itsSetting)
            AddInputParameterToDialog(id, label(kPixelLabels, short(6 + n)), kParamKindNumber, CBetterString(),
                enclosure, dialog, data, 54, 318, 1, 2, 1);
        else
            AddOutputParameterToDialog(
                id, label(kPixelLabels, short(6 + n)), kParamKindNumber, enclosure, dialog, data, 60, 380, 1, 1);
    }
}

CBetterString MPixelValueAutoTask::GetTaskDescription(MAutomatorTaskData* data)
{
    const CParamList* params = data ? &data->params : nullptr;
    const auto shown = [&](short id) {
        const CParameter* parameter = params ? params->FindByParamID(id) : nullptr;
        return parameter ? std::string(parameter->valueText.View()) : std::string();
    };
    std::string text = std::string("From selected layer number <%1>, get the pixel at location (%2,%3) and ")
        + (itsSetting ? "set" : "put")
        + " the Index to \"%4\", Intensity to \"%5\", Red to \"%6\", Green to \"%7\" and Blue to \"%8\".";
    // Runs from the last placeholder to the first. Each value lands behind the placeholders still
    // to be filled, so a value that itself contains "%1" is not taken for one.
    for (short n = 8; n >= 1; --n) {
        std::string value = shown(n);
        // Without a value the layer number and the coordinates read unknown; a component reads as
        // nothing when setting and as None when getting.
        if (value.empty())
            value = n <= 3 ? "unknown" : itsSetting ? "" : "None";
        ReplaceFirst(text, "%" + std::to_string(n), value);
    }
    itsDescription = CBetterString(text.c_str());
    return itsDescription;
}
