// The module's automation tasks 1 and 2: their data record, set-up panel, description and runs.

#include "CDeconvolution.h"
#include "CDeconvolver.h"
#include "DeconvolutionGlobals.h"
#include "HazeRemovedLayer.h"
#include "HazeSettings.h"
#include "shared/entry/TaskTexts.h"

#include "automation/CParamList.h"
#include "automation/CParameter.h"
#include "automation/MAutomatorTask.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CBetterString.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CApplication.h"
#include "views/CWindow.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// Panel items, counted from the panel's first item for task 1.
enum : short { kSameDocumentItem = 2, kNewDocumentItem = 3, kSmoothingItem = 7, kShadowItem = 8, kAutoGainItem = 9 };
constexpr short kRangeWarningText = 1;
// The stored settings and the engine hold lengths in metres, while the panel and the task
// parameters use microns and nanometres, so values are divided by these on the way out and
// multiplied on the way in.
constexpr double kMetresPerMicron = 1e-6, kMetresPerNanometre = 1e-9;
// A stored removal of 3 is shown as 2, and a task's 2 goes to the engine as 3. Both directions
// must use this same factor.
constexpr double kRemovalShown = 1.5; // the engine's removal over the removal shown

bool IsOurTask(long task)
{
    return task == CDeconvolution::kCurrentLayerTask || task == CDeconvolution::kSelectedLayersTask;
}

// The task data record when it has its size.
UInt8* TaskBytes(Handle data)
{
    // A record of any other size counts as missing: the panel functions then return quietly, while
    // a run fails with paramErr. The pointer returned is the handle's present block, so fetch it
    // anew after anything that may resize the handle.
    if (!data || !*data || GetHandleSize(data) != CDeconvolution::kTaskDataSize)
        return nullptr;
    return reinterpret_cast<UInt8*>(*data);
}

// The result documents of earlier runs of each task in the running sequence.
std::map<long, CBenchMainDocument*>& PrepareBlocks()
{
    // Keyed by task number and kept between calls, which is how a later run finds the document an
    // earlier one made. The map holds plain pointers and does not own the documents.
    static std::map<long, CBenchMainDocument*> blocks;
    return blocks;
}

// Looks the pointer up among the application's directors without dereferencing it, so it can be
// asked about a document that was closed since the last run.
bool IsDocumentOpen(CBenchMainDocument* document)
{
    return document && gApplication && gApplication->GetDirectors()
        && gApplication->GetDirectors()->Offset(static_cast<CDirector*>(document)) >= 0;
}

// The %g format keeps six significant digits and drops trailing zeros, so 1.50 becomes "1.5" and
// 1234567 becomes "1.23457e+06".
std::string Formatted(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The stored settings as the panel and the description show them, in the order of parameters 2 to 12.
std::vector<std::string> ShownValues(const THazeSettings& stored)
{
    // Callers index this list with id - kRemovalParam, so the order and the eleven entries must
    // match the parameter ids. A stored wavelength of 5.25e-7 m comes out as "525". With
    // nearestOnly set, the neighbour count shows as 1 whatever count is stored.
    return { Formatted(stored.removal / kRemovalShown), Formatted(stored.gain), Formatted(stored.offset),
        Formatted(stored.zSpacing / kMetresPerMicron), Formatted(stored.magnification),
        Formatted(stored.cameraPixelSize / kMetresPerMicron), std::to_string(stored.binning),
        Formatted(stored.refractiveIndex), Formatted(stored.aperture),
        Formatted(stored.wavelength / kMetresPerNanometre),
        std::to_string(stored.nearestOnly ? 1 : stored.neighbours) };
}

// Copies the four switches only. The fill-from-preferences byte is left alone, so a record that
// follows the preferences goes on following them.
void BytesFromSettings(UInt8* bytes, const THazeSettings& stored)
{
    bytes[CDeconvolution::kSameDocumentByte] = stored.sameDocument;
    bytes[CDeconvolution::kSmoothingByte] = stored.smoothing;
    bytes[CDeconvolution::kShadowByte] = stored.shadow;
    bytes[CDeconvolution::kAutoGainByte] = stored.autoGain;
}

// The values a run takes from its parameters.
struct TaskValues {
    double removal = 0.0, gain = 1.0, offset = 0.0, zSpacing = 0.0, magnification = 0.0, pixelSize = 0.0;
    double refractiveIndex = 0.0, aperture = 0.0, wavelength = 0.0; // the wavelength is not range-checked
    long binning = 1, neighbours = 1;
};

// The fallback covers both a missing list and a missing parameter. Where RunTask passes 0.0 for a
// value whose minimum is above zero, a missing parameter ends at that minimum and raises the range
// warning.
double Number(CParamList* params, short id, double fallback)
{
    CVariable* variable = params ? params->ExtractVariable(id) : nullptr;
    return variable ? variable->GetAsDouble() : fallback;
}

} // namespace

// Task 2's panel has these items one place earlier, so the automatic gain box is item 9 for task 1
// and 8 for task 2. Every access to a panel control must go through this shift.
short CDeconvolution::PanelItem(const taskSetupRec* setup, short item) const
{
    return setup->header[0] == kSelectedLayersTask ? short(item - 1) : item;
}

bool CDeconvolution::CheckRange(double& value, double minimum, double maximum)
{
    // Both limits are themselves allowed. NaN compares false with everything and would pass both
    // tests, so it is caught here and becomes the minimum.
    if (value < minimum || std::isnan(value)) {
        value = minimum;
        return true;
    }
    if (value > maximum) {
        value = maximum;
        return true;
    }
    return false;
}

CBenchMainDocument* CDeconvolution::GetTargetDoc(taskExecuteRec* task)
{
    return MAutomatorTask::GetTargetDoc(task->callback, task->callbackReference);
}

void CDeconvolution::TraceAutoMessage(taskExecuteRec* task, short entry, short listOffset, short kind)
{
    SendTaskText(task, kind, ModuleText(this, short(gRB + listOffset), entry));
}

void CDeconvolution::AutoSetupDefaultState(taskSetupRec* setup)
{
    if (!setup || !IsOurTask(setup->header[0]))
        return;
    // The handle starts zeroed, so shadow and automatic gain are off unless set below. The fill
    // byte makes the first opening of the panel take its values from the preferences.
    Handle data = NewHandleClear(kTaskDataSize);
    FailIfNull(data);
    (*data)[kFillFromPrefsByte] = 1;
    (*data)[kSameDocumentByte] = 1;
    (*data)[kSmoothingByte] = 1;
    // From here the record belongs to the set-up; it is stored only once it is complete.
    setup->settings = data;
}

void CDeconvolution::AutoEnterSetupPanel(taskSetupRec* setup)
{
    if (setup && IsOurTask(setup->header[0]))
        AutoEnterDeconvolutionSetup(setup);
}

void CDeconvolution::AutoClickSetupPanel(taskSetupRec* setup)
{
    if (setup && IsOurTask(setup->header[0]))
        AutoClickDeconvolutionSetup(setup);
}

void CDeconvolution::AutoAcceptSetupPanel(taskSetupRec* setup)
{
    if (setup && IsOurTask(setup->header[0]))
        AutoAcceptDeconvolutionSetup(setup);
}

void CDeconvolution::AutoEnterDeconvolutionSetup(taskSetupRec* setup)
{
    UInt8* bytes = TaskBytes(setup->settings);
    if (!bytes)
        return;
    // This has to come before the controls are set, since it rewrites the switch bytes that the
    // table below reads.
    if (bytes[kFillFromPrefsByte])
        PrefsToAutoDialog(setup);
    // One byte drives both document buttons, so exactly one of the pair is on.
    const std::pair<short, bool> states[] = { { kSameDocumentItem, bytes[kSameDocumentByte] != 0 },
        { kNewDocumentItem, bytes[kSameDocumentByte] == 0 }, { kSmoothingItem, bytes[kSmoothingByte] != 0 },
        { kShadowItem, bytes[kShadowByte] != 0 }, { kAutoGainItem, bytes[kAutoGainByte] != 0 } };
    for (const auto& [item, on] : states)
        if (ControlRef control = SetupPanelControl(setup, PanelItem(setup, item)))
            SetControlValue(control, on ? 1 : 0);
    // Acts out a click on the automatic gain box so that the gain and offset fields start enabled
    // or disabled to match it. The box must already have its value, because the click handler
    // reads it from the control.
    setup->itemHit = short(setup->firstItem + PanelItem(setup, kAutoGainItem));
    AutoClickDeconvolutionSetup(setup);
}

void CDeconvolution::AutoClickDeconvolutionSetup(taskSetupRec* setup)
{
    const short autoGain = PanelItem(setup, kAutoGainItem);
    if (setup->itemHit != setup->firstItem + autoGain || !setup->params)
        return;
    // The box is only read here, not toggled. If it can't be found it counts as off, which leaves
    // gain and offset enabled.
    ControlRef box = SetupPanelControl(setup, autoGain);
    const bool on = box && GetControlValue(box) != 0;
    setup->params->EnableParam(setup->dialog, kGainParam, !on);
    setup->params->EnableParam(setup->dialog, kOffsetParam, !on);
}

void CDeconvolution::AutoAcceptDeconvolutionSetup(taskSetupRec* setup)
{
    UInt8* bytes = TaskBytes(setup->settings);
    if (!bytes)
        return;
    // The new-document button needs no entry, being the opposite of the same-document one. A
    // control that can't be found leaves its byte as it was.
    const std::pair<short, long> states[] = { { kSameDocumentItem, kSameDocumentByte },
        { kSmoothingItem, kSmoothingByte }, { kShadowItem, kShadowByte }, { kAutoGainItem, kAutoGainByte } };
    for (const auto& [item, at] : states)
        if (ControlRef control = SetupPanelControl(setup, PanelItem(setup, item)))
            bytes[at] = GetControlValue(control) ? 1 : 0;
    // Once accepted, the record stands on its own: later openings and descriptions no longer
    // replace its switches with those of the preferences.
    bytes[kFillFromPrefsByte] = 0;
}

void CDeconvolution::PrefsToAutoDialog(taskSetupRec* setup)
{
    UInt8* bytes = TaskBytes(setup->settings);
    THazeSettings stored;
    {
        CPlugLoader own(this);
        // Without a record or stored preferences nothing is changed, so the panel keeps the values
        // it already has.
        if (!bytes || !stored.LoadFromPrefs())
            return;
    }
    BytesFromSettings(bytes, stored);
    const std::vector<std::string> values = ShownValues(stored);
    // Relies on the ids from removal to neighbours being consecutive and in the order of
    // ShownValues.
    for (short id = kRemovalParam; id <= kNeighboursParam; ++id) {
        CParameter* parameter = setup->params ? setup->params->FindByParamID(id) : nullptr;
        if (!parameter)
            quorvex_assertion_failed("param", __FILE__, __LINE__);
        // The parameter's own text is set even when there is no dialog; the visible field is
        // updated only if it exists, so that the two agree.
        parameter->valueText = CBetterString(values[size_t(id - kRemovalParam)].c_str());
        if (setup->dialog && parameter->itemID > 0) {
            Str255 text;
            parameter->valueText.GetPStr(text);
            DialogItemType type = 0;
            Handle item = nullptr;
            Rect box;
            GetDialogItem(setup->dialog, parameter->itemID, &type, &item, &box);
            if (item)
                SetDialogItemText(item, text);
        }
    }
}

void CDeconvolution::AutoTaskDescription(taskSetupRec* setup)
{
    if (!setup || !setup->description || !IsOurTask(setup->header[0]))
        return;
    UInt8* bytes = TaskBytes(setup->settings);
    THazeSettings stored;
    bool haveStored = false;
    // While the record still follows the preferences, its switches are refreshed here too, so the
    // description names the switches the panel would open with.
    if (bytes && bytes[kFillFromPrefsByte]) {
        CPlugLoader own(this);
        haveStored = stored.LoadFromPrefs();
        if (haveStored)
            BytesFromSettings(bytes, stored);
    }
    const std::string where = !bytes || bytes[kSameDocumentByte] ? "the same document" : "a new document";
    std::string text;
    if (setup->header[0] == kCurrentLayerTask) {
        text = "Deconvolve the current layer. Name the deconvovled layer \"%1\" and put this layer in %2.";
        ReplaceFirst(text, "%1", ParameterText(setup->params, kNameParam, ""));
        ReplaceFirst(text, "%2", where);
    } else {
        text = "Deconvolve the selected layers and put the new layers in %1.";
        ReplaceFirst(text, "%1", where);
    }
    // These marks start again at %1, so the ones in the opening sentence must be filled before the
    // loop below runs. The two escaped bytes are the UTF-8 micro sign.
    text += " The parameters are set as follows: Removal = \"%1\": Gain = \"%2\": Offset = \"%3\": Sample Z "
            "spacing (\xC2\xB5m) = \"%4\": Objective Magnification = \"%5\": Camera Pixel Size = \"%6\": Camera "
            "Binning = \"%7\": Medium Refr. Index = \"%8\": Lens Aperture = \"%9\": Emission Wavelength (nm) = "
            "\"%A\": Neighbors = \"%B\".";
    // Eleven empty strings stand in when nothing was loaded, keeping every index in the loop
    // valid.
    const std::vector<std::string> values = haveStored ? ShownValues(stored) : std::vector<std::string>(11);
    // Letters follow %9 because a mark such as %10 would itself contain %1. Each mark is two
    // characters long and none is the start of another.
    const char* marks[] = { "%1", "%2", "%3", "%4", "%5", "%6", "%7", "%8", "%9", "%A", "%B" };
    for (short id = kRemovalParam; id <= kNeighboursParam; ++id)
        ReplaceFirst(text, marks[id - kRemovalParam],
            ParameterText(setup->params, id, values[size_t(id - kRemovalParam)]));
    const std::pair<long, const char*> switches[] = { { kSmoothingByte, " \"Smoothing\" is selected." },
        { kShadowByte, " \"Shadow\" is selected." }, { kAutoGainByte, " \"Auto Gain\" is selected." } };
    for (const auto& [at, phrase] : switches)
        if (bytes && bytes[at])
            text += phrase;
    *setup->description = CBetterString(text.c_str());
}

void CDeconvolution::AutoPrepareFunction(taskExecuteRec* task)
{
    // Forgets any document from an earlier sequence, so the first run that wants a new document
    // makes one.
    if (task && IsOurTask(task->taskNumber))
        PrepareBlocks()[task->taskNumber] = nullptr;
}

void CDeconvolution::AutoCleanUpFunction(taskExecuteRec* task)
{
    // Only the remembered pointer is dropped; the result document itself is not closed here.
    if (task && IsOurTask(task->taskNumber))
        PrepareBlocks().erase(task->taskNumber);
}

void CDeconvolution::AutoDoFunction(taskExecuteRec* task)
{
    if (!task)
        return;
    if (task->taskNumber == kCurrentLayerTask)
        AutoDoDeconvolution(task);
    else if (task->taskNumber == kSelectedLayersTask)
        AutoDoDeconvolutionSelected(task);
}

void CDeconvolution::AutoDoDeconvolution(taskExecuteRec* task)
{
    RunTask(task, false);
}

void CDeconvolution::AutoDoDeconvolutionSelected(taskExecuteRec* task)
{
    RunTask(task, true);
}

void CDeconvolution::RunTask(taskExecuteRec* task, bool selectedLayers)
{
    const UInt8* bytes = TaskBytes(task->settings);
    if (!bytes)
        Failure(paramErr, 0);
    CParamList* params = task->params;
    TaskValues v;
    v.removal = Number(params, kRemovalParam, 0.0);
    v.gain = Number(params, kGainParam, 1.0);
    v.offset = Number(params, kOffsetParam, 0.0);
    v.zSpacing = Number(params, kZSpacingParam, 0.0);
    v.magnification = Number(params, kMagnificationParam, 0.0);
    v.pixelSize = Number(params, kPixelSizeParam, 0.0);
    // Fractions are cut off before the limits are tested: a binning of 2.9 becomes 2 without a
    // warning, while 0.5 becomes 0 and is then raised to 1 with one.
    v.binning = long(std::trunc(Number(params, kBinningParam, 1.0)));
    v.refractiveIndex = Number(params, kRefractiveIndexParam, 0.0);
    v.aperture = Number(params, kApertureParam, 0.0);
    v.wavelength = Number(params, kWavelengthParam, 0.0);
    v.neighbours = long(std::trunc(Number(params, kNeighboursParam, 1.0)));
    bool outOfRange = false;
    // The limits are in panel units, before conversion, so the largest removal of 5 reaches the
    // engine as 7.5.
    const std::tuple<double*, double, double> ranges[] = { { &v.removal, 0.0001, 5 }, { &v.gain, 0.0001, 500 },
        { &v.offset, -65535, 65535 }, { &v.zSpacing, 0.0001, 10000 }, { &v.magnification, 1, 1000 },
        { &v.pixelSize, 0.0001, 10000 }, { &v.refractiveIndex, 0.1, 5 }, { &v.aperture, 0.0001, 100 } };
    // CheckRange stands on the left of the || so that it runs for every value. The other way
    // round, the first value out of range would stop the rest from being limited.
    for (const auto& [value, minimum, maximum] : ranges)
        outOfRange = CheckRange(*value, minimum, maximum) || outOfRange;
    if (v.neighbours < 0) {
        v.neighbours = 0;
        outOfRange = true;
    }
    if (v.binning <= 0) {
        v.binning = 1;
        outOfRange = true;
    }
    // One warning covers however many values were changed, and the run goes on with the limited
    // ones.
    if (outOfRange)
        TraceAutoMessage(task, kRangeWarningText, kHazeRangeWarningTexts, kTaskCallbackTraceWarning);

    CBenchMainDocument* document = GetTargetDoc(task);
    if (!document)
        return;
    CLayerManager* manager = document->GetLayerManager();
    CLayer* first = nullptr;
    if (!selectedLayers) {
        first = manager ? manager->GetTopLayer() : nullptr;
        if (!first)
            Failure(gRB, 0);
    } else {
        first = manager ? manager->GetLayerBelow(nullptr, kEverySelectedLayer) : nullptr;
        if (!first)
            Failure(gRB + 1, 0);
    }
    CBenchMainDocument* resultDocument = document;
    bool madeDocument = false;
    if (!bytes[kSameDocumentByte]) {
        // A reference into the map, so assigning to block below also records the document for the
        // task's later runs.
        CBenchMainDocument*& block = PrepareBlocks()[task->taskNumber];
        if (!IsDocumentOpen(block))
            block = nullptr;
        // Only the first run of a sequence makes the document; later ones add their layers to it,
        // unless it has been closed meanwhile.
        if (!block) {
            block = CloneDocument(document);
            madeDocument = true;
        }
        resultDocument = block;
    }
    if (!resultDocument || !resultDocument->GetLayerManager())
        Failure(memFullErr, 0);

    CDeconvolver engine;
    // The list is owned here and the engine gets a plain pointer to it, so it must live until the
    // last layer is made.
    std::unique_ptr<CPtrArray<CLayer>> stack(engine.MakeLayerList(manager, selectedLayers ? first : nullptr));
    engine.SetLayerList(stack.get());
    engine.SetRemoval(kRemovalShown * v.removal);
    engine.SetGain(float(v.gain));
    engine.SetOffset(float(v.offset));
    engine.SetAutoContrast(bytes[kAutoGainByte] != 0);
    engine.SetSmooth(bytes[kSmoothingByte] != 0);
    engine.SetShadow(bytes[kShadowByte] != 0);
    engine.SetZStep(v.zSpacing * kMetresPerMicron);
    // Binned camera pixels are larger: 6.5 microns at binning 2 gives 1.3e-5 m. The magnification
    // is not divided out here but passed to the engine separately.
    engine.SetRStep(v.pixelSize * kMetresPerMicron * double(v.binning));
    engine.SetSampleDepth(0.0);
    engine.SetWavelength(v.wavelength * kMetresPerNanometre);
    engine.SetOilRefIndex(v.refractiveIndex);
    engine.SetLensMagnification(v.magnification);
    engine.SetNumericalAperture(v.aperture);
    engine.SetLayerRange(v.neighbours, v.neighbours);

    CBetterString givenName;
    // Only the current-layer task takes a name. Selected layers are each named after their source.
    if (CVariable* name = selectedLayers || !params ? nullptr : params->ExtractVariable(kNameParam)) {
        givenName = name->GetAsCString();
        givenName.Trunc(255, 0);
    }
    CLayer* firstMade = nullptr;
    for (CLayer* source = first; source;
         source = selectedLayers ? manager->GetLayerBelow(source, kEverySelectedLayer) : nullptr) {
        CBetterString name = givenName;
        // An empty name falls back to the source's, so a layer "Cells" gives "Cells.krv". The test
        // uses a fresh copy each time, which keeps one layer's name from carrying over to the
        // next.
        if (name.length() == 0) {
            source->GetLayerName(name);
            name += ".krv";
        }
        // List offsets start at 0 and the focus at 1, so the third layer of the stack has offset 2
        // and focus 3.
        const long focus = stack->Offset(source) + 1;
        CLayer* layer = MakeHazeRemovedLayer(source, focus, engine, *resultDocument->GetLayerManager(), name);
        if (!firstMade)
            firstMade = layer;
    }
    // When the results went to the source document or to one made by an earlier run, the layer
    // selection and the front window are not changed here.
    if (!madeDocument)
        return;
    // The new document shows its first result, not the live video layer it was made with.
    if (firstMade)
        resultDocument->GetLayerManager()->SelectLayer(firstMade);
    if (CWindow* window = resultDocument->GetWindow())
        window->Select();
}
