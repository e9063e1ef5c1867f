/*
 * Sets up to six properties on each selected unlocked layer: name, opacity, palette, type, time
 * and transparency. Every property is a check box with a value beside it, and the value's
 * parameter ID is the box's ID plus 1. DoTask reads the boxes once and has SetProperties apply the
 * ticked ones layer by layer; the description and the dialog go through the same pairs. The arrays
 * of box states and texts follow the order of kCheckBoxes, so a change of order must be made in
 * all of them.
 */
#include "automation/MSetSelectedLayersInfoAutoTask.h"

#include "automation/MAutomatorTaskSetupDialog.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "foundation/CTimeStamp.h"
#include "foundation/FailureReporting.h"
#include "foundation/MFileSpec.h"
#include "foundation/ScopeGuard.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/CPalEditHandler.h"

#include <cmath>
#include <limits>

namespace {

const short kLabels = 175;
const short kLayerTypeMenu = 702;
const short kTransparencyMenu = 703;
const short kTransparentItem = 2;
const short kCheckBoxSide = 20;
const short kRowGap = 16;
const short kLabelWidth = 99, kFieldWidth = 213, kTimeLabelWidth = 144, kTimeFieldWidth = 168, kPopupWidth = 320;
const short kGreyTable = 40;
const short kSystemTable = 8;

// The IDs of the check boxes. The even number after each one is taken by its value, so a new
// property needs two free numbers in a row.
enum : short { kName = 1, kOpacity = 3, kPalette = 5, kLayerType = 7, kTime = 9, kTransparency = 11 };
const short kCheckBoxes[] = { kName, kOpacity, kPalette, kLayerType, kTime, kTransparency };

// Indexed by item less 1: item 7, the first after the separator, gives type 4.
const short kTypeOfItem[] = { 1, 2, 16, 17, 14, 1, 4, 5, 6, 7, 8, 9, 10, 11 }; // items 1-14; 6 is the separator

short ChosenItem(const MAutomatorTaskData* data, short id)
{
    return short(MBuiltInAutoTask::ParameterText(data, id, CBetterString("1")));
}

void RedrawPanorama(CLayerManager& layers)
{
    if (CImageView* panorama = layers.GetPanorama())
        panorama->RedrawVisiblePortion();
}

// The standard table that a layer of that kind is made with: the grey ramp for deep grey layers, the system
// table for 8-bit ones.
CTabHandle StandardTableOf(CLayer& layer)
{
    return GetCTable(layer.IsDeepGreyscaleLayer() ? kGreyTable : kSystemTable);
}

// The name must come lower-cased and without an extension, as the file names are brought to that
// form before the comparison. The search runs from the last file to the first, so of two files
// with the same name the later one wins. The caller has to dispose of the table; null means that
// none was found.
CTabHandle PaletteFileNamed(const CBetterString& name)
{
    CPalEditHandler palettes;
    for (short item = palettes.GetFileCount(); item >= 1; --item) {
        FSSpec file;
        short seed = 0;
        palettes.GetPEFile(&file, item, &seed);
        CBetterString fileName = MFileSpec(file).GetFileNameNoExt();
        fileName.Lower();
        if (fileName == name)
            return CPalEditHandler::GetPECTableFromFile(&file, seed);
    }
    return nullptr;
}

} // namespace

MSetSelectedLayersInfoAutoTask::MSetSelectedLayersInfoAutoTask()
    : MBuiltInAutoTask(23, 408, 'LAYR', 1)
{
}

short MSetSelectedLayersInfoAutoTask::LayerTypeOfMenuItem(UInt32 item)
{
    // Only the low byte counts: 263 is taken as item 7 and gives type 4. After that 0 and anything
    // above 14 fall back to an image layer, so 256 does too.
    item &= 0xFF;
    return item >= 1 && item <= std::size(kTypeOfItem) ? kTypeOfItem[item - 1] : short(kImageLayer);
}

void MSetSelectedLayersInfoAutoTask::SetTimeAfterBase(CLayer& layer, const CLayer* base, float seconds)
{
    // Without a base layer the seconds count from zero. The base time is read before the new one
    // is written, so the layer may itself be the base.
    SInt64 baseTime = 0;
    if (base)
        base->GetTimeStamp()->GetMicroseconds(&baseTime);
    // A base at 2,000,000 microseconds and 1.5 seconds give 3,500,000. The range test below is
    // negated so that NaN is refused as well, and its upper bound is exclusive because 2^63 itself
    // does not fit.
    const double time = std::trunc(double(seconds) * 1000000.0 + double(baseTime));
    // What a 64-bit count of microseconds cannot hold is refused rather than made up.
    if (!(time >= -9223372036854775808.0 && time < 9223372036854775808.0))
        Failure(paramErr, 0);
    layer.GetTimeStamp()->SetMicroseconds(SInt64(time));
    layer.TimestampChanged();
}

void MSetSelectedLayersInfoAutoTask::SetPaletteByName(CLayer& layer, CBetterString palette)
{
    const short depth = layer.GetLayerDepth();
    // Checked before any table is made, so a layer of an unsuitable depth fails without being
    // touched.
    if (depth != 8 && !layer.IsDeepGreyscaleLayer())
        Failure(kErrPaletteNeedsEightBits, 0);
    // Makes the fixed names match in any case and meets what PaletteFileNamed expects. The fixed
    // names are tried first, so a palette file called "system" is never reached.
    palette.Lower();
    CTabHandle table = nullptr;
    if (palette.length() == 0 || palette == "default")
        table = StandardTableOf(layer);
    else if (palette == "grayscale" || palette == "greyscale")
        table = GetCTable(kGreyTable);
    else if (palette == "system")
        table = GetCTable(kSystemTable);
    else if (!(table = PaletteFileNamed(palette)))
        Failure(kErrPaletteNotFound, 0);
    // GetCTable gives null when it cannot load the table. A name that finds no file has already
    // failed with its own error.
    FailIfNull(table);
    // Whichever branch made the table, it is disposed of here, also when setting the depth fails.
    ScopeGuard dispose([&] { DisposeCTable(table); });
    // The depth passed is the one the layer already has; the table is what changes.
    layer.SetLayerDepth(depth, table, false, false);
}

void MSetSelectedLayersInfoAutoTask::DoTask(MAutomatorTaskData* data)
{
    CBenchMainDocument* document = GetTargetDoc(data);
    if (!document)
        return;
    CLayerManager* layers = document->GetLayerManager();
    if (layers) {
        CheckBoxes on;
        // A box without a parameter counts as off, so a property is set only when its box was
        // stored as ticked.
        for (short n = 0; n < kPropertyCount; ++n)
            on[n] = data->params.GetParamFloat(kCheckBoxes[n], 0) != 0;
        for (CLayer* layer = layers->GetLayerBelow(nullptr, kSelectedUnlockedLayers); layer;
             layer = layers->GetLayerBelow(layer, kSelectedUnlockedLayers))
            SetProperties(data, on, *layers, *layer);
    }
    // Reached even when no layer was selected, so running the task marks the document changed in
    // that case too.
    document->SetChanged(true);
}

void MSetSelectedLayersInfoAutoTask::SetProperties(
    MAutomatorTaskData* data, const CheckBoxes& on, CLayerManager& layers, CLayer& layer) const
{
    const CParamList& params = data->params;
    if (on[0])
        layer.SetLayerName(params.GetParamString(kName + 1, CBetterString()));
    if (on[1]) {
        const float percent = params.GetParamFloat(kOpacity + 1, 0);
        // Held within 0 to 100 with the fraction dropped: 49.9 gives 49, 150 gives 100, and
        // negative values and NaN give 0.
        layer.SetLayerOpacity(percent > 0 ? short(std::min(percent, 100.0f)) : 0);
        RedrawPanorama(layers);
    }
    if (on[2]) {
        SetPaletteByName(layer, params.GetParamString(kPalette + 1, CBetterString()));
        RedrawPanorama(layers);
    }
    // Video layers keep their type even when the box is ticked; the other ticked properties still
    // apply to them.
    if (on[3] && layer.GetLayerType() != kVideoLayer) {
        layer.SetLayerType(LayerTypeOfMenuItem(WholeNumber(params.GetParamFloat(kLayerType + 1, 0))));
        RedrawPanorama(layers);
    }
    if (on[4])
        SetTimeAfterBase(layer, layers.GetTimeBaseLayer(), params.GetParamFloat(kTime + 1, 0));
    if (on[5]) {
        // Cut to the low byte like the layer type, so 258 counts as item 2. Item 2 turns
        // transparency on and any other number turns it off.
        const UInt32 item = WholeNumber(params.GetParamFloat(kTransparency + 1, 0)) & 0xFF;
        layer.SetLayerTransparency(item == kTransparentItem);
        RedrawPanorama(layers);
    }
}

MSetSelectedLayersInfoAutoTask::CheckBoxes MSetSelectedLayersInfoAutoTask::GetCheckBoxValues(
    MAutomatorTaskData* data) const
{
    CheckBoxes on;
    for (short n = 0; n < kPropertyCount; ++n) {
        const CParameter* box = data->params.FindByParamID(kCheckBoxes[n]);
        // The stored text must be exactly "1" to count as ticked.
        on[n] = box ? box->valueText == "1" : itsFieldCheckBoxDefault != 0;
    }
    return on;
}

MSetSelectedLayersInfoAutoTask::CheckBoxTexts MSetSelectedLayersInfoAutoTask::GetCheckBoxText(
    MAutomatorTaskData* data) const
{
    auto text = [&](short id) {
        const CParameter* value = data->params.FindByParamID(id);
        return value ? value->valueText : CBetterString();
    };
    // In the order of kCheckBoxes, so that entry n belongs to box n. The two pop-ups store an item
    // number, which is turned into the item's lower-cased text here; the other values appear as
    // they were entered.
    return { text(kName + 1), text(kOpacity + 1), text(kPalette + 1),
        MenuItemText(kLayerTypeMenu, ChosenItem(data, kLayerType + 1)), text(kTime + 1),
        MenuItemText(kTransparencyMenu, ChosenItem(data, kTransparency + 1)) };
}

CBetterString MSetSelectedLayersInfoAutoTask::GetTaskDescription(MAutomatorTaskData* data)
{
    const CheckBoxes on = GetCheckBoxValues(data);
    const CheckBoxTexts texts = GetCheckBoxText(data);
    itsDescription = CBetterString();
    for (short n = 0; n < kPropertyCount; ++n) {
        if (!on[n])
            continue;
        // The opening goes before the first ticked property and " and " before each later one,
        // which gives the pattern: For the selected layers <label> "Sky" and <label> "50". With no
        // box ticked the description stays empty.
        itsDescription += itsDescription.length() == 0 ? "For the selected layers " : " and ";
        // String 1 of the list heads the dialog, so the label of property 0 is string 2.
        CBetterString label(kLabels, short(n + 2));
        label.Lower();
        itsDescription += label;
        itsDescription += " \"";
        itsDescription += texts[n];
        itsDescription += "\"";
    }
    return itsDescription;
}

void MSetSelectedLayersInfoAutoTask::AddItemsToSetupDialog(
    MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    QX_ASSERT(dialog);
    AddParameterDescriptionToDialog(
        CBetterString(kLabels, 1), dialog->GetEnclosure(), dialog, kStandardRowWidth, 1, kLayoutAbove);
    // Strings 5 and 7 are not asked for here, because the pop-up rows take no label;
    // GetTaskDescription uses them.
    auto label = [](short index) { return CBetterString(kLabels, index); };
    AddCheckBoxAndInputParameter(
        dialog, data, kName, label(2), kName + 1, kParamKindText, kLabelWidth, kFieldWidth);
    AddCheckBoxAndInputParameter(
        dialog, data, kOpacity, label(3), kOpacity + 1, kParamKindNumber, kLabelWidth, kFieldWidth);
    AddCheckBoxAndInputParameter(
        dialog, data, kPalette, label(4), kPalette + 1, kParamKindText, kLabelWidth, kFieldWidth);
    AddCheckBoxAndPopupControl(dialog, data, kLayerType, kLayerType + 1, kLayerTypeMenu);
    AddCheckBoxAndInputParameter(
        dialog, data, kTime, label(6), kTime + 1, kParamKindNumber, kTimeLabelWidth, kTimeFieldWidth);
    AddCheckBoxAndPopupControl(dialog, data, kTransparency, kTransparency + 1, kTransparencyMenu);
}

void MSetSelectedLayersInfoAutoTask::AddCheckBoxAndInputParameter(MAutomatorTaskSetupDialog* dialog,
    MAutomatorTaskData* data, short checkBoxID, const CBetterString& label, short valueID, short kind,
    short labelWidth, short fieldWidth)
{
    QX_ASSERT(dialog);
    AddCheckBoxControlToDialog(checkBoxID, CBetterString(), itsFieldCheckBoxDefault, dialog->GetEnclosure(), dialog,
        data, kCheckBoxSide, kCheckBoxSide);
    // The box has to be added first: this step moves the layout back up to its row, and the value
    // is then placed from there.
    BesideCheckBox();
    AddInputParameterToDialog(valueID, label, kind, CBetterString(), dialog->GetEnclosure(), dialog, data, labelWidth,
        fieldWidth, 1, 3, kLayoutBeside);
    AfterCheckBoxRow(dialog, checkBoxID, valueID);
}

void MSetSelectedLayersInfoAutoTask::AddCheckBoxAndPopupControl(
    MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data, short checkBoxID, short valueID, short menuID)
{
    QX_ASSERT(dialog);
    AddCheckBoxControlToDialog(checkBoxID, CBetterString(), itsPopupCheckBoxDefault, dialog->GetEnclosure(), dialog,
        data, kCheckBoxSide, kCheckBoxSide);
    BesideCheckBox();
    AddPopupControlToDialog(
        valueID, menuID, itsPopupDefaultItem, dialog->GetEnclosure(), dialog, data, kPopupWidth, 0);
    AfterCheckBoxRow(dialog, checkBoxID, valueID);
}

void MSetSelectedLayersInfoAutoTask::BesideCheckBox()
{
    // Takes back the 20 of the box and the 16 of the gap, and moves right by the box's width: v
    // 136, h 10 becomes v 100, h 30. AfterCheckBoxRow undoes the horizontal part, so the two calls
    // must stay paired or later rows drift sideways.
    layout.v = short(layout.v - (kCheckBoxSide + kRowGap));
    layout.h = short(layout.h + kCheckBoxSide);
}

void MSetSelectedLayersInfoAutoTask::AfterCheckBoxRow(
    MAutomatorTaskSetupDialog* dialog, short checkBoxID, short valueID)
{
    layout.h = short(layout.h - kCheckBoxSide);
    // Asks the control rather than the default for its state. It runs after the value's control
    // was added, since that is what gets disabled.
    if (dialog->GetControlValue(short(GetSetupDialogItemIDBase() + checkBoxID)) == 0)
        dialog->DisableParameter(valueID);
}

Boolean MSetSelectedLayersInfoAutoTask::DoSetupDialogCommand(
    long command, MAutomatorTaskData* data, MAutomatorTaskSetupDialog* dialog)
{
    const short id = GetParameterForClickCmd(command);
    // Commands that do not belong to one of the six boxes go to the base class.
    if (std::find(std::begin(kCheckBoxes), std::end(kCheckBoxes), id) == std::end(kCheckBoxes))
        return MBuiltInAutoTask::DoSetupDialogCommand(command, data, dialog);
    // The value beside the box follows its new state: ticking box 3 enables parameter 4, and
    // clearing it disables it again.
    dialog->SetParameterState(short(id + 1), dialog->GetControlValue(short(GetSetupDialogItemIDBase() + id)) != 0);
    return true;
}
