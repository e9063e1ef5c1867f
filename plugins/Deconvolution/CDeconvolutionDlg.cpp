/*
 * Runs the haze-removal dialog: it keeps the controls, the settings and the preview's engine in
 * step, then makes the result layers. DialogToLocal reads the controls into settings and
 * LocalToDialog writes them back; what the controls show decides, so the settings are read again
 * before they are used. Removal, gain and the switches reach the preview at once through
 * UpdatePreview, while optics and neighbours wait for Apply and UpdatePreviewPSF. Results come
 * from a separate engine set up by DialogToDeconvolver, with the preview stopped, and
 * DeconvolveLayers takes them out again if the user cancels.
 */
#include "CDeconvolutionDlg.h"

#include "CDeconvolution.h"
#include "CDeconvolver.h"
#include "CKRVPreview.h"
#include "CNewIrisPane.h"
#include "DeconvolutionGlobals.h"
#include "HazeRemovedLayer.h"
#include "shared/widgets/CKRVLayerScalePane.h"

#include "controls/CBetterPopupPane.h"
#include "controls/CProgress.h"
#include "controls/CProgressBarPane.h"
#include "controls/CStagedProcess.h"
#include "controls/CValidatedText.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CException.h"
#include "foundation/CHandleStream.h"
#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CAddedLayers.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "plugin-host/CPlugLoader.h"
#include "views/BusyCursors.h"
#include "views/CWindow.h"

#include <cmath>
#include <iterator>

namespace {

// A removal of 2 in the field is 3.0 in the settings and the engine.
constexpr double kRemovalShown = 1.5; // the engine's removal over the removal shown
// The settings are in metres, the fields in micrometres or nanometres: 520 in the wavelength field
// is stored as 5.2e-7.
constexpr double kMicrometre = 1e-6, kNanometre = 1e-9;
constexpr long kOKCommandNumber = 100;
constexpr long kUserCancelled = -128;
constexpr short kProgressTitle = 1;
constexpr short kProgressFlags = 1, kProgressDelay = 180;
// Presets of the pop-ups, item 1 first; 0 leaves the field as it is.
constexpr double kRefractiveIndexPresets[] = { 1.0, 1.33, 1.515 };
constexpr double kWavelengthPresets[] = { 520, 595, 620, 572, 0, 456, 0, 510, 445 };

} // namespace

// Gives null both for a missing item and for one of another class, so callers test the result
// before they use it.
template <typename Pane> Pane* CDeconvolutionDlg::Item(short item)
{
    return dynamic_cast<Pane*>(FindViewByID(item));
}

// The settings are built up in steps: defaults in the controls, then the stored record over them,
// then the radio buttons corrected for the present selection. Only after that do the optics and
// the removal go to the preview's engine, and Start comes last, so that the preview starts with
// them in place.
CDeconvolutionDlg::CDeconvolutionDlg(short dialogID, CDirectorOwner* owner, CBenchMainDocument* source)
    : CQuorvexDLOGDirector(dialogID, owner, gDeconvolution ? gDeconvolution->GetPlugIn() : nullptr,
        gDeconvolution ? gDeconvolution->GetClassRegistry() : nullptr)
    , document(source)
    , layerManager(source ? source->GetLayerManager() : nullptr)
{
    QX_ASSERT(layerManager);
    const std::pair<short, short> radios[] = { { kCurrentLayerItem, 1 }, { kSelectedLayersItem, 0 },
        { kSameDocumentItem, 1 }, { kNewDocumentItem, 0 }, { kNearestOnlyItem, 1 }, { kNeighbourCountItem, 0 } };
    for (const auto& [item, value] : radios)
        SetControlValue(item, value);
    // Nothing stored: the stretch finds the gain and offset, as it does for the engine itself. A fixed gain of 1
    // keeps what the removal leaves as it is: where the neighbours are nearly as bright as the plane, little stays
    // above 0, and a deep grey stack shows black.
    SetControlValue(kAutoGainItem, 1);
    // The fields' initial contents are the values when nothing is stored.
    DialogToLocal();
    LoadSettingsFromPrefs();
    UpdateGainState();

    preview = Item<CKRVPreview>(kPreviewItem);
    QX_ASSERT(preview);
    auto* engine = new CDeconvolver;
    preview->SetDeconvolver(engine);
    if (auto* bar = Item<CProgressBarPane>(kPreviewProgressItem)) {
        bar->SetStageProcess(preview->GetStagedProcess());
        bar->SetAutoHide(true);
    }
    // The dialog deletes this list in its destructor; the preview and the engines of the result
    // runs are given the same pointer.
    stack = engine->MakeLayerList(layerManager, nullptr);
    preview->SetSourceLayers(stack);
    CLayer* top = layerManager->GetTopLayer();
    // Offset counts from 0, while NthItem, the pop-up and the focus layer count from 1.
    const long topPosition = stack->Offset(top) + 1;
    preview->SetFocusLayer(topPosition);
    preview->AddDependent(this);
    if (auto* iris = Item<CNewIrisPane>(kIrisItem)) {
        // The iris shows the removal as the field does: its range is the field's, not the template's 0 to 1.
        if (auto* removal = Item<CValidatedText>(kRemovalItem); removal && removal->GetMaximumValue() > 0)
            iris->SetMax(removal->GetMaximumValue());
        iris->AddDependent(this);
    }

    // The fields may hold stored values by now that match no preset, so both pop-ups start without
    // a choice.
    NoPreset(kRefractiveIndexPresetsItem);
    NoPreset(kWavelengthPresetsItem);
    auto* layers = Item<CBetterPopupPane>(kLayerPopupItem);
    QX_ASSERT(layers);
    // The names go in in list order, so that pop-up item i is layer i; CurrentLayer and the focus
    // layer depend on this.
    for (long i = 1; i <= stack->GetNumItems(); ++i) {
        Str255 name;
        stack->NthItem(i)->GetLayerName(name);
        layers->AppendMenuItem(name);
    }
    layers->SetSelectedItem(short(topPosition), false);

    // The present selection overrides the stored choice: with selected image layers the run covers
    // the selection, and without any the second button is disabled, as it would have nothing to
    // work on.
    if (layerManager->CountLayers(kSelectedImageLayers) >= 1) {
        SetControlValue(kCurrentLayerItem, 0);
        SetControlState(kSelectedLayersItem, true);
        SetControlValue(kSelectedLayersItem, 1);
    } else {
        SetControlValue(kCurrentLayerItem, 1);
        SetControlState(kSelectedLayersItem, false);
    }
    // The radio buttons have just changed, so the settings are read again before they are used
    // below.
    DialogToLocal();
    SetControlState(kNeighboursItem, !settings.nearestOnly);
    UpdateRemovalControl();
    UpdatePreviewPSF();
    UpdatePreview();
    preview->Start();
}

// The preview is stopped and detached first, since it was given the list that is deleted at the
// end and sends its messages to this object. The settings are saved however the dialog ended, a
// cancel included.
CDeconvolutionDlg::~CDeconvolutionDlg()
{
    if (preview) {
        preview->Stop();
        preview->RemoveDependent(this);
    }
    try {
        SaveSettingsToPrefs();
    } catch (...) {
        // The settings are kept when they can be; a dialog that goes never fails for it.
    }
    delete stack;
}

// ---- Fields and settings -------------------------------------------------------------------------------------------

double CDeconvolutionDlg::FieldValue(short item)
{
    auto* field = Item<CValidatedText>(item);
    // NAN marks a missing field; DialogToLocal then keeps the old value, because its test for a
    // finite number fails.
    return field ? field->GetFPValue() : NAN;
}

void CDeconvolutionDlg::SetField(short item, double value)
{
    if (auto* field = Item<CValidatedText>(item))
        field->SetFPValue(value);
}

// The inverse of DialogToLocal, with the same units and factors. Both buttons of a radio pair are
// written, as opposites, although DialogToLocal reads just one of them.
void CDeconvolutionDlg::LocalToDialog()
{
    const std::pair<short, double> values[] = { { kRemovalItem, settings.removal / kRemovalShown },
        { kGainItem, settings.gain }, { kOffsetItem, settings.offset },
        { kZSpacingItem, settings.zSpacing / kMicrometre }, { kPixelSizeItem, settings.cameraPixelSize / kMicrometre },
        { kBinningItem, double(settings.binning) }, { kRefractiveIndexItem, settings.refractiveIndex },
        { kApertureItem, settings.aperture }, { kWavelengthItem, settings.wavelength / kNanometre },
        { kNeighboursItem, double(settings.neighbours) }, { kMagnificationItem, settings.magnification } };
    for (const auto& [item, value] : values)
        SetField(item, value);
    const std::pair<short, bool> controls[] = { { kSmoothingItem, settings.smoothing },
        { kShadowItem, settings.shadow }, { kAutoGainItem, settings.autoGain },
        { kCurrentLayerItem, !settings.selectedLayers }, { kSelectedLayersItem, settings.selectedLayers },
        { kNearestOnlyItem, settings.nearestOnly }, { kNeighbourCountItem, !settings.nearestOnly },
        { kSameDocumentItem, settings.sameDocument }, { kNewDocumentItem, !settings.sameDocument } };
    for (const auto& [item, on] : controls)
        SetControlValue(item, on ? 1 : 0);
    UpdateRemovalControl();
}

void CDeconvolutionDlg::DialogToLocal()
{
    // A field that holds no number leaves its value as it was.
    auto value = [this](short item, double fallback) {
        const double v = FieldValue(item);
        return std::isfinite(v) ? v : fallback;
    };
    // The range is tested before the cast, because converting a double that SInt32 can't hold is
    // undefined; such a number keeps the old value. Fractions are cut towards zero, so 2.9 becomes
    // 2.
    auto whole = [&](short item, SInt32 fallback) {
        const double v = value(item, fallback);
        return v >= -2147483648.0 && v <= 2147483647.0 ? SInt32(std::trunc(v)) : fallback;
    };
    // The fallback is given in the field's unit because the result is converted afterwards: a
    // stored 3.0 goes in as 2.0 and comes out as 3.0 again.
    settings.removal = value(kRemovalItem, settings.removal / kRemovalShown) * kRemovalShown;
    settings.gain = value(kGainItem, settings.gain);
    settings.offset = value(kOffsetItem, settings.offset);
    settings.smoothing = GetControlValue(kSmoothingItem) != 0;
    settings.shadow = GetControlValue(kShadowItem) != 0;
    settings.autoGain = GetControlValue(kAutoGainItem) != 0;
    settings.selectedLayers = GetControlValue(kSelectedLayersItem) != 0;
    settings.zSpacing = value(kZSpacingItem, settings.zSpacing / kMicrometre) * kMicrometre;
    settings.cameraPixelSize = value(kPixelSizeItem, settings.cameraPixelSize / kMicrometre) * kMicrometre;
    settings.binning = whole(kBinningItem, settings.binning);
    settings.refractiveIndex = value(kRefractiveIndexItem, settings.refractiveIndex);
    settings.aperture = value(kApertureItem, settings.aperture);
    settings.wavelength = value(kWavelengthItem, settings.wavelength / kNanometre) * kNanometre;
    settings.neighbours = whole(kNeighboursItem, settings.neighbours);
    settings.nearestOnly = GetControlValue(kNearestOnlyItem) != 0;
    settings.magnification = value(kMagnificationItem, settings.magnification);
    settings.sameDocument = GetControlValue(kSameDocumentItem) != 0;
}

// Sets up a fresh engine for a result run with everything at once, including optics that were
// edited but not yet applied to the preview. A result can therefore differ from what the preview
// last showed.
void CDeconvolutionDlg::DialogToDeconvolver(CDeconvolver* engine)
{
    DialogToLocal();
    engine->SetRemoval(settings.removal);
    engine->SetGain(float(settings.gain));
    engine->SetAutoContrast(settings.autoGain);
    engine->SetOffset(float(settings.offset));
    engine->SetSmooth(settings.smoothing);
    engine->SetShadow(settings.shadow);
    engine->SetZStep(settings.zSpacing);
    // Binning enlarges the pixel: 2 times 6.5 micrometres gives 13. The magnification is not
    // divided out here but handed over separately below.
    engine->SetRStep(double(settings.binning) * settings.cameraPixelSize);
    engine->SetSampleDepth(0.0);
    engine->SetWavelength(settings.wavelength);
    engine->SetOilRefIndex(settings.refractiveIndex);
    engine->SetLensMagnification(settings.magnification);
    engine->SetNumericalAperture(settings.aperture);
    // The same number of neighbours is used on both sides of the plane; the nearest-only choice
    // means 1 on either side, whatever the count field says.
    const long side = settings.nearestOnly ? 1 : settings.neighbours;
    engine->SetLayerRange(side, side);
}

void CDeconvolutionDlg::SaveSettingsTo(CStream& stream)
{
    DialogToLocal();
    settings.WriteTo(stream);
}

void CDeconvolutionDlg::LoadSettingsFrom(CStream& stream)
{
    settings.ReadFrom(stream);
    // This must come before UpdateGainState and UpdateNeighbourFields: they start by reading the
    // controls and would otherwise overwrite the loaded settings with the old contents.
    LocalToDialog();
    UpdateRemovalControl();
    UpdateGainState();
    UpdateNeighbourFields();
}

void CDeconvolutionDlg::SaveSettingsToPrefs()
{
    DialogToLocal();
    CPlugLoader own(gDeconvolution);
    settings.SaveToPrefs();
}

void CDeconvolutionDlg::LoadSettingsFromPrefs()
{
    try {
        bool loaded = false;
        {
            CPlugLoader own(gDeconvolution);
            loaded = settings.LoadFromPrefs();
        }
        if (!loaded)
            return;
        LocalToDialog();
        UpdateGainState();
        UpdateNeighbourFields();
    } catch (const CException&) {
        // No usable record: the dialog keeps what it had.
    }
}

// ---- Keeping the preview in step ---------------------------------------------------------------------------------

void CDeconvolutionDlg::UpdatePreview()
{
    DialogToLocal();
    CDeconvolver* engine = preview ? preview->GetDeconvolver() : nullptr;
    if (!engine)
        return;
    bool changed = false;
    // Runs a setter only for a value that differs and notes that it did, so that a call without a
    // real change sets no recalculation stage.
    auto follow = [&changed](bool differs, auto set) {
        if (differs) {
            set();
            changed = true;
        }
    };
    follow(engine->GetRemoval() != settings.removal, [&] { engine->SetRemoval(settings.removal); });
    follow(engine->GetAutoContrast() != settings.autoGain, [&] { engine->SetAutoContrast(settings.autoGain); });
    // Compared as float because the engine is given floats: the double 0.1 is not equal to the
    // float 0.1, so comparing it unconverted would find a change on every call.
    follow(engine->GetGain() != float(settings.gain), [&] { engine->SetGain(float(settings.gain)); });
    follow(engine->GetOffset() != float(settings.offset), [&] { engine->SetOffset(float(settings.offset)); });
    follow(engine->GetSmooth() != settings.smoothing, [&] { engine->SetSmooth(settings.smoothing); });
    follow(engine->GetShadow() != settings.shadow, [&] { engine->SetShadow(settings.shadow); });
    if (changed)
        preview->SetRecalcStage(CKRVPreview::kRecalcRemoval);
    auto* layers = Item<CBetterPopupPane>(kLayerPopupItem);
    // The shown layer is followed apart from the parameters; moving to another one sets no
    // recalculation stage here.
    if (stack && layers && layers->GetSelectedItem() != preview->GetFocusLayer()) {
        preview->SetFocusLayer(layers->GetSelectedItem());
        if (auto* scale = Item<CKRVLayerScalePane>(kLayerScaleItem)) {
            scale->SetCurrent(layers->GetSelectedItem());
            scale->DrawNow();
        }
    }
}

void CDeconvolutionDlg::UpdateScale(long above, long below)
{
    auto* scale = Item<CKRVLayerScalePane>(kLayerScaleItem);
    auto* layers = Item<CBetterPopupPane>(kLayerPopupItem);
    if (!scale)
        return;
    scale->SetCount(stack ? stack->GetNumItems() : 0);
    scale->SetCurrent(layers ? layers->GetSelectedItem() : 1);
    scale->SetAbove(above);
    scale->SetBelow(below);
    scale->DrawNow();
}

void CDeconvolutionDlg::UpdatePreviewPSF()
{
    // Invalid fields leave the engine and the Apply button as they are, so that the user can
    // correct the entry and apply again.
    if (!Validate())
        return;
    DialogToLocal();
    CDeconvolver* engine = preview ? preview->GetDeconvolver() : nullptr;
    if (!engine)
        return;
    // The work under way is aborted before the optics change, and the filter is marked for
    // recalculation only once all of them are set.
    preview->Abort();
    engine->SetZStep(settings.zSpacing);
    engine->SetRStep(double(settings.binning) * settings.cameraPixelSize);
    engine->SetWavelength(settings.wavelength);
    engine->SetOilRefIndex(settings.refractiveIndex);
    engine->SetLensMagnification(settings.magnification);
    engine->SetNumericalAperture(settings.aperture);
    engine->SetSampleDepth(0.0);
    const long side = settings.nearestOnly ? 1 : settings.neighbours;
    preview->SetLayerRange(side, side);
    preview->ForceFilterRecalc();
    SetControlState(kApplyOpticsItem, false);
    UpdateScale(side, side);
}

// Copies the removal from the field to the iris; UpdateRemovalField goes the other way. Which one
// runs depends on which of the two the user changed.
void CDeconvolutionDlg::UpdateRemovalControl()
{
    if (auto* iris = Item<CNewIrisPane>(kIrisItem)) {
        iris->SetValue(FieldValue(kRemovalItem));
        iris->Refresh();
    }
}

void CDeconvolutionDlg::UpdateRemovalField()
{
    if (auto* iris = Item<CNewIrisPane>(kIrisItem)) {
        SetField(kRemovalItem, iris->GetValue());
        RedrawSubview(kRemovalItem);
    }
}

void CDeconvolutionDlg::UpdateNeighbourFields()
{
    DialogToLocal();
    SetControlState(kNeighboursItem, !settings.nearestOnly);
}

// With automatic gain the two fields are output, filled by UpdateGainOffset when the preview
// reports a drawing, so they and their arrows are disabled.
void CDeconvolutionDlg::UpdateGainState()
{
    DialogToLocal();
    const bool manual = !settings.autoGain;
    for (short item : { kGainItem, kOffsetItem }) {
        if (auto* field = Item<CValidatedText>(item)) {
            field->SetWantsClicks(manual);
            field->SetEnabled(manual);
            field->RefreshBorder();
        }
    }
    for (short item : { kGainArrowsItem, kOffsetArrowsItem })
        if (auto* arrows = Item<CPane>(item))
            arrows->SetEnabled(manual);
}

void CDeconvolutionDlg::UpdateGainOffset()
{
    CDeconvolver* engine = preview ? preview->GetDeconvolver() : nullptr;
    if (!engine || !engine->GetAutoContrast())
        return;
    const std::pair<short, double> found[] = { { kGainItem, engine->GetGain() }, { kOffsetItem, engine->GetOffset() } };
    for (const auto& [item, value] : found) {
        auto* field = Item<CValidatedText>(item);
        if (!field)
            continue;
        double limited = value;
        // Equal limits are taken as no range at all. Otherwise the found value is held inside the
        // limits: with 0 and 10, a gain of 12 shows as 10.
        if (field->GetMinimumValue() != field->GetMaximumValue())
            limited = std::clamp(value, field->GetMinimumValue(), field->GetMaximumValue());
        field->SetFPValue(limited);
        field->Refresh();
    }
}

// ---- Messages and commands -----------------------------------------------------------------------------------------

// The pop-up shows no item (its value 0), so that it never names a preset the field does not hold.
void CDeconvolutionDlg::NoPreset(short popup)
{
    // While the flag is up, ProviderChanged does not take a 'POP0' message caused by SetValue for
    // a choice of the user, which would write a preset into the field. The guard lowers it on
    // every way out, exceptions included.
    ignorePresets = true;
    ScopeGuard listen([this] { ignorePresets = false; });
    auto* presets = Item<CBetterPopupPane>(popup);
    if (!presets || presets->GetValue() == 0)
        return;
    presets->SetValue(0);
    presets->Refresh();
}

void CDeconvolutionDlg::PresetChosen(short popup, short item)
{
    const bool index = popup == kRefractiveIndexPresetsItem;
    const double* presets = index ? kRefractiveIndexPresets : kWavelengthPresets;
    const short count = index ? short(std::size(kRefractiveIndexPresets)) : short(std::size(kWavelengthPresets));
    // Item 2 of the refractive indices is presets[1], so 1.33. Item 0 is outside the range and
    // wavelength items 5 and 7 hold 0, so these leave the field alone, but Apply is enabled in any
    // case.
    if (item >= 1 && item <= count && presets[item - 1] != 0) {
        SetField(index ? kRefractiveIndexItem : kWavelengthItem, presets[item - 1]);
        RedrawSubview(index ? kRefractiveIndexItem : kWavelengthItem);
    }
    SetControlState(kApplyOpticsItem, true);
}

void CDeconvolutionDlg::FieldEdited(CCollaborator* sender)
{
    auto* field = dynamic_cast<CValidatedText*>(sender);
    if (!field)
        return;
    CView* panel = FindViewByID(kOpticsPanelItem);
    bool inside = false;
    // Walks outwards through the enclosing views until it meets the panel or runs out of views.
    for (CView* view = field->GetEnclosure(); view && panel && !inside; view = view->GetEnclosure())
        inside = view == panel;
    // The test below takes item numbers from kZSpacingItem to kWavelengthItem as optical, so a
    // field given a number between them is treated as one too.
    const long id = field->GetID();
    // The dialog's optical fields, whether or not the template puts them inside the panel.
    inside = inside || (id >= kZSpacingItem && id <= kWavelengthItem) || id == kNeighboursItem;
    // Optical edits only enable Apply, as they need a new filter. The matching pop-up loses its
    // choice because the typed value may no longer be that preset.
    if (inside) {
        SetControlState(kApplyOpticsItem, true);
        if (id == kRefractiveIndexItem)
            NoPreset(kRefractiveIndexPresetsItem);
        if (id == kWavelengthItem)
            NoPreset(kWavelengthPresetsItem);
        return;
    }
    if (id == kRemovalItem)
        UpdateRemovalControl();
    UpdatePreview();
}

void CDeconvolutionDlg::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    switch (reason) {
    case kIrisValueChanged:
        // The field is written first because UpdatePreview reads the removal from it.
        UpdateRemovalField();
        UpdatePreview();
        return;
    case kValidatedTextChanged:
        FieldEdited(provider);
        return;
    case 'POP0': {
        auto* popup = dynamic_cast<CBetterPopupPane*>(provider);
        const short id = popup ? short(popup->GetID()) : 0;
        if (id == kRefractiveIndexPresetsItem || id == kWavelengthPresetsItem) {
            // Without info the item is 0, which PresetChosen treats as no preset.
            if (!ignorePresets)
                PresetChosen(id, info ? *static_cast<short*>(info) : 0);
        } else {
            UpdatePreview();
        }
        return;
    }
    case kHazePreviewDrawn:
        UpdateGainOffset();
        return;
    default:
        CQuorvexDLOGDirector::ProviderChanged(provider, reason, info);
    }
}

void CDeconvolutionDlg::StepLayer(int direction)
{
    auto* layers = Item<CBetterPopupPane>(kLayerPopupItem);
    if (!layers)
        return;
    const short count = layers->GetItemCount();
    // Stops at the ends: on layer 5 of 5, a step of 1 stays at 5. The upper bound is at least 1
    // because std::clamp is undefined when its bounds cross, as they would with an empty pop-up.
    const short next = short(std::clamp(layers->GetSelectedItem() + direction, 1, int(std::max<short>(count, 1))));
    layers->SetSelectedItem(next, true);
    UpdatePreview();
}

void CDeconvolutionDlg::StepField(short item, double by)
{
    SetField(item, FieldValue(item) + by);
    RedrawSubview(item);
    UpdatePreview();
}

// Expects a number that DoCommand has already checked against the range of own commands. The
// default branch serves both offset arrows, so a command added to that range needs its own case,
// or it would lower the offset.
void CDeconvolutionDlg::RunCommand(long own)
{
    switch (own) {
    case kSmoothingCommand:
    case kShadowCommand:
        UpdatePreview();
        break;
    case kApplyOpticsCommand:
        UpdatePreviewPSF();
        break;
    case kPreviousLayerCommand:
        StepLayer(-1);
        break;
    case kNextLayerCommand:
        StepLayer(1);
        break;
    case kMakeOneCommand:
        DoDeconvolveOne();
        break;
    case kAutoGainCommand:
        UpdatePreview();
        UpdateGainState();
        break;
    case kNeighbourCountCommand:
    case kNearestOnlyCommand:
        // The number of neighbours reaches the preview only through UpdatePreviewPSF, so this
        // change waits for Apply as well.
        SetControlState(kApplyOpticsItem, true);
        UpdateNeighbourFields();
        break;
    case kGainUpCommand:
    case kGainDownCommand:
        StepField(kGainItem, own == kGainUpCommand ? 0.1 : -0.1);
        break;
    default:
        StepField(kOffsetItem, own == kOffsetUpCommand ? 1.0 : -1.0);
        break;
    }
}

void CDeconvolutionDlg::DoCommand(long command)
{
    if (command == kOKCommandNumber) {
        // The window is hidden but the dialog still exists, so DoDeconvolution can read its
        // controls. If EndDialog refuses, nothing is run.
        if (EndDialog(kOKCommandNumber, true)) {
            itsWindow->Hide();
            DoDeconvolution();
        }
        return;
    }
    const long own = command - gRB;
    if (own < kSmoothingCommand || own > kOffsetDownCommand) {
        CQuorvexDLOGDirector::DoCommand(command);
        return;
    }
    // Failures of the dialog's own commands are reported here and the dialog goes on; those of the
    // OK run above pass to the caller.
    try {
        RunCommand(own);
    } catch (const CException&) {
        ReportFailure(-1, nullptr);
    }
}

// ---- Making result layers ----------------------------------------------------------------------------------------

CLayer* CDeconvolutionDlg::CurrentLayer()
{
    auto* layers = Item<CBetterPopupPane>(kLayerPopupItem);
    const long item = layers ? layers->GetSelectedItem() : 1;
    // With no item selected, or a number past the end of the list, the first layer is used.
    return item >= 1 && item <= stack->GetNumItems() ? stack->NthItem(item) : stack->FirstItem();
}

// Depends on settings.sameDocument, so the controls must have been read before the call. The new
// document is made when first needed and then kept: single results made while the dialog is open
// and those of the final run land in the same one.
CLayerManager* CDeconvolutionDlg::GetTargetLM()
{
    if (settings.sameDocument)
        return layerManager;
    if (!resultDocument) {
        QX_ASSERT(gDeconvolution);
        resultDocument = gDeconvolution->CloneDocument(document);
    }
    return resultDocument->GetLayerManager();
}

CLayer* CDeconvolutionDlg::DeconvolveLayer(CLayer* source, CDeconvolver* engine, CLayerManager* target)
{
    CBetterString name;
    source->GetLayerName(name);
    name += ".krv";
    CLayer* layer = MakeHazeRemovedLayer(source, stack->Offset(source) + 1, *engine, *target, name);
    // The layer exists by now but is not yet in the caller's hands, so if selecting or showing it
    // fails, it is taken out and deleted here.
    try {
        target->SelectLayer(layer);
        target->RefreshEnclosure();
        if (resultDocument && !settings.sameDocument) {
            if (CWindow* own = document->GetWindow())
                own->Deactivate();
            if (CWindow* window = resultDocument->GetWindow())
                window->Select();
        }
    } catch (...) {
        target->RemoveLayer(layer, true);
        delete layer;
        throw;
    }
    return layer;
}

void CDeconvolutionDlg::DoDeconvolveOne()
{
    SetWatchCursor();
    preview->Stop();
    // Restarts the preview on every way out, a failure included, since the dialog stays open after
    // this command.
    ScopeGuard restart([this] { preview->Start(); });
    CLayer* source = CurrentLayer();
    CDeconvolver engine;
    engine.SetLayerList(stack);
    DialogToDeconvolver(&engine);
    CLayerManager* target = GetTargetLM();
    CStagedProcess run;
    run.AddStages(2);
    run.SetStageRange(1, 0, 100);
    run.SetSubStage(2, engine.GetStagedProcess());
    CProgress progress(100, short(gRB + kHazeProgressTexts), kProgressTitle, kProgressFlags, kProgressDelay);
    progress.SetStageProcess(&run);
    // False means that the user stopped: the new layer has been taken out again and only the view
    // needs refreshing. The null process leaves the stage ranges as set above.
    if (!DeconvolveLayers({ source }, &engine, target, nullptr))
        target->RefreshEnclosure();
}

bool CDeconvolutionDlg::DeconvolveLayers(
    const std::vector<CLayer*>& sources, CDeconvolver* engine, CLayerManager* target, CStagedProcess* run)
{
    // A Stop takes the layers made so far out again: the document stays as it was, its changed mark too (the
    // half-made layer of the stop is taken out by its maker).
    const bool wasChanged = target->GetChanged();
    {
        // Kept in a block of its own so that its destructor takes the layers out before SetChanged
        // restores the mark; in the other order, the removal could set the mark again.
        CAddedLayers made(*target);
        CLayer* first = nullptr;
        try {
            const long n = long(sources.size());
            for (long k = 0; k < n; ++k) {
                if (run) {
                    // Stage 1 stands for the layers already done and stage 2 for the current one:
                    // with 3 layers, the second has stage 1 from 0 to 33 and stage 2 from 33 to
                    // 66.
                    run->SetStageRange(1, 0, k * 100 / n);
                    run->SetStageRange(2, k * 100 / n, (k + 1) * 100 / n);
                    run->SetStageProgress(1, 100, false);
                    // One engine serves all the layers, so its stages are reset before each of
                    // them.
                    engine->GetStagedProcess()->ResetAllStages();
                }
                // Handed to made at once, so that a stop or failure on a later layer takes this
                // one out too.
                CLayer* layer = made.Add(DeconvolveLayer(sources[size_t(k)], engine, target));
                if (k == 0)
                    first = layer;
            }
            made.Keep();
            // A new document shows its first result, not the live video layer it was made with.
            if (first && resultDocument && !settings.sameDocument)
                target->SelectLayer(first);
            return true;
        } catch (const CException& failure) {
            // Only the user's stop is turned into a plain false; other errors pass on to the
            // caller, and made is destroyed on that path as well.
            if (failure.error != kUserCancelled)
                throw;
        }
    }
    target->SetChanged(wasChanged);
    return false;
}

void CDeconvolutionDlg::DoDeconvolution()
{
    SetWatchCursor();
    // Unlike DoDeconvolveOne, this does not start the preview again, because the window is already
    // hidden and the dialog is ending.
    preview->Stop();
    CDeconvolver engine;
    engine.SetLayerList(stack);
    DialogToDeconvolver(&engine);
    CLayerManager* target = GetTargetLM();
    CStagedProcess run;
    run.AddStages(2);
    run.SetSubStage(2, engine.GetStagedProcess());
    CProgress progress(100, short(gRB + kHazeProgressTexts), kProgressTitle, kProgressFlags, kProgressDelay);
    progress.SetStageProcess(&run);
    std::vector<CLayer*> chosen;
    if (!settings.selectedLayers) {
        // A single layer takes the whole bar. For selected layers DeconvolveLayers divides it,
        // which is why it is passed the process only in that case.
        run.SetStageRange(2, 0, 100);
        chosen.push_back(CurrentLayer());
    } else {
        // The results are made in list order. If nothing is selected, chosen stays empty, so the
        // loop in DeconvolveLayers, with its divisions by n, does not run and the call returns
        // true.
        for (long i = 1; i <= stack->GetNumItems(); ++i)
            if (stack->NthItem(i)->IsSelected())
                chosen.push_back(stack->NthItem(i));
    }
    if (!DeconvolveLayers(chosen, &engine, target, settings.selectedLayers ? &run : nullptr)) {
        target->RefreshEnclosure();
        return;
    }
    if (resultDocument && !settings.sameDocument)
        if (CWindow* window = resultDocument->GetWindow())
            window->Select();
}
