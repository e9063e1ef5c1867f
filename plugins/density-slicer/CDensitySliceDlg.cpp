// The density slicing dialog: its views of the slicer's ranges and how the user's changes reach the slicer and
// the preview.

#include "CDensitySliceDlg.h"

#include "CDSPreview.h"
#include "CDensitySlice.h"
#include "SliceLayers.h"
#include "shared/analysis/CGWorldSlicer.h"

#include "controls/CBetterPopupPane.h"
#include "controls/CColourPickerPane.h"
#include "controls/CColourScalePane.h"
#include "controls/CPopupMenu.h"
#include "controls/CRangeSliderPane.h"
#include "controls/CValidatedText.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CBetterString.h"
#include "foundation/CBureaucrat.h"
#include "foundation/ColourConversions.h"
#include "foundation/Failure.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "image/LayerCriteria.h"
#include "views/CPaneBorder.h"
#include "views/RedrawPane.h"

#include <algorithm>
#include <string>

namespace {

constexpr long kSelectedSliceableLayers = 13; // selected, not of type 2, not of type 15
constexpr long kRangeDragged = 'RNGt', kRangeReleased = 'RNG0', kColourChosen = 'cOLR';
constexpr long kPreviewModeChanged = 'GWPm';
constexpr long kAllSides = 15;
constexpr short kHSILabels = 3;
// A slider packs both values into one long, the low one in bits 0-14 and the high one in bits
// 16-30; the mask drops bit 15 of each half, so neither comes out negative as a short. For example
// 0x00C80032 unpacks to low 50 and high 200.
constexpr short kPackedMinMask = 0x7FFF;
// These item tables and the mode tables below are all indexed by channel 0-2, so entry n of each
// one must belong to the same channel.
const short kMinItems[3] = { kFirstMinItem, kSecondMinItem, kThirdMinItem };
const short kMaxItems[3] = { kFirstMaxItem, kSecondMaxItem, kThirdMaxItem };
const short kSliderItems[3] = { kFirstSliderItem, kSecondSliderItem, kThirdSliderItem };
const short kLabelItems[3] = { kFirstLabelItem, kSecondLabelItem, kThirdLabelItem };
const short kScaleItems[3] = { kFirstScaleItem, kSecondScaleItem, kThirdScaleItem };
const short kRGBScaleModes[3]
    = { CColourScalePane::kRedMode, CColourScalePane::kGreenMode, CColourScalePane::kBlueMode };
const short kHSIScaleModes[3]
    = { CColourScalePane::kHueMode, CColourScalePane::kSaturationMode, CColourScalePane::kValueMode };

} // namespace

// The steps depend on each other: the scale comes first because the info text and field limits use
// it, the slicer exists before the preview is given it, and the sliders are looked up before the
// stored settings are loaded and shown.
CDensitySliceDlg::CDensitySliceDlg(short dialogID, CDirectorOwner* owner, CBenchMainDocument* aDocument)
    : CQuorvexDLOGDirector(dialogID, owner, gDensitySlice->GetPlugIn(), gDensitySlice->GetClassRegistry())
    , document(aDocument)
{
    layer = document ? document->GetCurrentLayer() : nullptr;
    if (layer) {
        // The lock is held just while the scale is read from the layer's image. Without a layer
        // the scale keeps its default state.
        CLayerLocker lock(layer, false);
        scale = CSliceScale::Of(layer->GetImage());
    }
    UpdateInfoText();
    SetFieldLimits();
    // UpdateText rewrites the labels only when this differs from the slicer's mode, so with 0 the
    // labels the dialog came with stay in place for RGB.
    labelledMode = 0;
    slicer = std::make_unique<CGWorldSlicer>();
    CDSPreview* preview = GetPreview();
    FailIfNull(preview);
    preview->SetLayer(layer);
    // The preview gets a bare pointer; the dialog keeps ownership of the slicer.
    preview->SetSlicer(slicer.get());
    for (short item : kScaleItems)
        if (auto* pane = dynamic_cast<CPane*>(FindViewByID(item)))
            pane->SetBorder(new CPaneBorder(kAllSides));
    // This is the default. A stored record of 33 bytes overrides it in LoadSettingsFromPrefs
    // below, so it has to be set before that call.
    SetControlValue(kOverlayItem, 1);
    SetControlValue(kCurrentLayerItem, 1);
    // When at least one selected layer can be sliced, the choice starts on the selected layers;
    // otherwise that choice is disabled and the current layer stays chosen.
    if (document && FindFirstLayerByCrit(document->GetLayerManager(), kSelectedSliceableLayers)) {
        SetControlValue(kCurrentLayerItem, 0);
        SetControlState(kSelectedLayersItem, true);
        SetControlValue(kSelectedLayersItem, 1);
    } else {
        SetControlState(kSelectedLayersItem, false);
    }
    if (HasEmptySelection(layer))
        SetControlState(kGrabItem, false);
    // UpdateSliders skips null entries, so these pointers must be in place before the first call
    // that shows ranges.
    for (short channel = 0; channel < 3; ++channel)
        sliders[channel] = dynamic_cast<CRangeSliderPane*>(FindViewByID(kSliderItems[channel]));
    LoadSettingsFromPrefs();
    // Loading returns early when nothing is stored, so the check box is passed to the preview here
    // in any case, and the views below are filled from the slicer's defaults.
    DoCommand(gRB + kOverlayCommand);
    UpdateText();
    UpdateFields(false);
    UpdateSliders();
    SetTintFromSlicer();
}

// The body runs before the members are destroyed, so the record can still be taken from the slicer
// and the overlay check box. An exception leaving a destructor would end the program, hence the
// catch of everything.
CDensitySliceDlg::~CDensitySliceDlg()
{
    try {
        SaveSettingsToPrefs();
    } catch (...) {
        // The settings are not kept this time; the dialog goes all the same.
    }
}

CDSPreview* CDensitySliceDlg::GetPreview() const
{
    // The pane is looked up on each call, and the result is null when the item is absent or of
    // another class; callers that need it test for that.
    return dynamic_cast<CDSPreview*>(const_cast<CDensitySliceDlg*>(this)->FindViewByID(kPreviewItem));
}

// ---- The slicer's bounds ---------------------------------------------------------------------------------------

UInt16 CDensitySliceDlg::Bound(short channel, bool maximum) const
{
    const CGWorldSlicer& s = *slicer;
    // Mode 0 reads the RGB bounds and any other mode the HSI ones. Any channel other than 0 and 1
    // is taken as the third.
    if (s.GetMode() == 0) {
        switch (channel) {
        case 0:
            return maximum ? s.GetRedMax() : s.GetRedMin();
        case 1:
            return maximum ? s.GetGreenMax() : s.GetGreenMin();
        default:
            return maximum ? s.GetBlueMax() : s.GetBlueMin();
        }
    }
    switch (channel) {
    case 0:
        return maximum ? s.GetHueMax() : s.GetHueMin();
    case 1:
        return maximum ? s.GetSatMax() : s.GetSatMin();
    default:
        return maximum ? s.GetIntMax() : s.GetIntMin();
    }
}

// Both bounds are written together because the slicer's setters take a pair. Their order is not
// checked here.
void CDensitySliceDlg::SetChannel(short channel, UInt16 minimum, UInt16 maximum)
{
    CGWorldSlicer& s = *slicer;
    const bool rgb = s.GetMode() == 0;
    switch (channel) {
    case 0:
        rgb ? s.SetRedRange(minimum, maximum) : s.SetHueRange(minimum, maximum);
        break;
    case 1:
        rgb ? s.SetGreenRange(minimum, maximum) : s.SetSatRange(minimum, maximum);
        break;
    default:
        rgb ? s.SetBlueRange(minimum, maximum) : s.SetIntRange(minimum, maximum);
        break;
    }
}

// The opposite bound is read back and written again unchanged. Nothing is swapped: with a range of
// 10 to 200, setting the minimum to 220 stores 220 to 200.
void CDensitySliceDlg::SetBound(short channel, bool maximum, UInt16 value)
{
    const UInt16 low = maximum ? Bound(channel, false) : value;
    const UInt16 high = maximum ? value : Bound(channel, true);
    SetChannel(channel, low, high);
}

// ---- Views of the ranges ---------------------------------------------------------------------------------------

void CDensitySliceDlg::UpdateText()
{
    const short mode = slicer->GetMode();
    const bool rgb = mode == 0;
    if (labelledMode != mode) {
        // The string list holds the three RGB names first and the HSI names after them, so channel
        // 1 uses string 2 in RGB and string 5 in HSI.
        for (short channel = 0; channel < 3; ++channel)
            if (FindViewByID(kLabelItems[channel]))
                SetTextItemText(kLabelItems[channel],
                    CBetterString(short(gRB + kSliceChannelTexts), short(channel + 1 + (rgb ? 0 : kHSILabels))));
        labelledMode = mode;
    }
    // In HSI mode the scale panes are given one base colour, made of the middle of each channel's
    // range. In RGB mode it stays unused.
    UInt16 base[3] = {};
    if (!rgb) {
        for (short channel = 0; channel < 3; ++channel) {
            const long low = Bound(channel, false), high = Bound(channel, true);
            if (!scale.IsDeep()) {
                base[channel] = UInt16((low + high) >> 1);
            } else {
                const long top = scale.Top();
                // Clipping both bounds to the top keeps the ratio below at 1 or less, so the
                // result fits 16 bits. With a top of 1000, bounds of 200 and 1400 give a middle of
                // 600 and a base of about 39321.
                const long middle = (std::min(high, top) + std::min(low, top)) / 2;
                base[channel] = UInt16(float(middle) / float(top) * 65535.0f);
            }
        }
    }
    for (short channel = 0; channel < 3; ++channel) {
        auto* pane = dynamic_cast<CColourScalePane*>(FindViewByID(kScaleItems[channel]));
        if (!pane)
            continue;
        pane->SetColourMode(rgb ? kRGBScaleModes[channel] : kHSIScaleModes[channel]);
        if (!rgb)
            pane->SetHSVBase(base[0], base[1], base[2]);
    }
}

void CDensitySliceDlg::UpdateFields(bool redraw)
{
    // Setting a value can make the field broadcast a change. Without this flag FieldEdited would
    // convert the displayed number back and store it, which could alter a bound that does not
    // survive the round trip.
    writingFields = true;
    for (short channel = 0; channel < 3; ++channel)
        for (bool maximum : { false, true }) {
            auto* field = dynamic_cast<CValidatedText*>(FindViewByID((maximum ? kMaxItems : kMinItems)[channel]));
            if (!field)
                continue;
            // A field with the keyboard focus shows its selection at once: in its own coordinates.
            field->Prepare(true);
            // Fields show the user's units, not the slicer's; FieldEdited makes the opposite
            // conversion with ToSlicer.
            field->SetFPValue(double(scale.ToUser(Bound(channel, maximum))));
            if (redraw)
                ::RedrawPane(field);
        }
    writingFields = false;
}

void CDensitySliceDlg::UpdateSliders()
{
    for (short channel = 0; channel < 3; ++channel)
        if (sliders[channel])
            sliders[channel]->SetMinMaxValue(
                scale.SlicerToSlider(Bound(channel, false)), scale.SlicerToSlider(Bound(channel, true)));
}

void CDensitySliceDlg::SetTintFromSlicer()
{
    auto* picker = dynamic_cast<CColourPickerPane*>(FindViewByID(kTintItem));
    FailIfNull(picker);
    picker->SetColour(slicer->GetTint());
}

void CDensitySliceDlg::UpdateInfoText()
{
    CView* info = FindViewByID(kInfoItem);
    if (!info)
        return;
    // The note about bit depth is shown only for deep images, and its %1 is replaced by the number
    // of bits. A text without %1 is shown as it stands.
    if (!scale.IsDeep()) {
        info->Hide();
        return;
    }
    std::string text(CBetterString(short(gRB + kSliceDialogTexts), kDeepInfoText).View());
    if (const size_t at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, std::to_string(scale.Bits()));
    SetTextItemText(kInfoItem, CBetterString(text.c_str()));
    info->Show();
}

// Minimum and maximum fields get the same limits, 0 to the top of the scale, and are not limited
// against each other. The scale must be set before this runs.
void CDensitySliceDlg::SetFieldLimits()
{
    for (short channel = 0; channel < 3; ++channel)
        for (short item : { kMinItems[channel], kMaxItems[channel] })
            if (auto* field = dynamic_cast<CValidatedText*>(FindViewByID(item)))
                field->SetFPRange(0.0, double(scale.Top()));
}

void CDensitySliceDlg::RedrawPane(CPane* pane)
{
    if (pane)
        ::RedrawPane(pane);
}

// Brings every view in line with the slicer, for changes that did not start in one of the range
// views, such as a new mode or ranges taken from the selection.
void CDensitySliceDlg::RefreshViews()
{
    UpdateText();
    UpdateFields(false);
    UpdateSliders();
    RefreshPreview();
}

void CDensitySliceDlg::RefreshPreview()
{
    CDSPreview* preview = GetPreview();
    FailIfNull(preview);
    preview->Refresh();
}

// ---- The user's changes ----------------------------------------------------------------------------------------

void CDensitySliceDlg::RangeDragged(CCollaborator* slider, long packed)
{
    const short low = short(packed & kPackedMinMask), high = short((packed >> 16) & kPackedMinMask);
    // A slider that matches neither of the first two entries is taken as the third channel's.
    short channel = 2;
    if (slider == sliders[0])
        channel = 0;
    else if (slider == sliders[1])
        channel = 1;
    SetChannel(channel, scale.SliderToSlicer(low), scale.SliderToSlicer(high));
    // The fields are redrawn at once because the mouse may still be down. The sliders are not
    // updated, since the dragged one is the source of the new values.
    UpdateFields(true);
    UpdateText();
    RedrawPane(GetPreview());
    // The slider goes on drawing its thumbs while the mouse is down: in its own coordinates again.
    if (CRangeSliderPane* dragged = sliders[channel])
        dragged->Prepare(true);
}

void CDensitySliceDlg::FieldEdited(CCollaborator* provider)
{
    auto* field = dynamic_cast<CValidatedText*>(provider);
    if (!field || writingFields)
        return;
    const double typed = field->GetFPValue();
    // Written as a negated range test so that NaN, for which every comparison is false, is refused
    // as well. A refused entry leaves the slicer as it was.
    if (!(typed >= 0.0 && typed <= double(scale.Top())))
        return;
    // The cast drops any fraction, so 12.7 is taken as 12.
    const UInt16 value = scale.ToSlicer(long(typed));
    for (short channel = 0; channel < 3; ++channel) {
        if (FindViewByID(kMinItems[channel]) == field)
            SetBound(channel, false, value);
        else if (FindViewByID(kMaxItems[channel]) == field)
            SetBound(channel, true, value);
    }
    // The fields are left out of this update because the edited one already holds what the user
    // typed.
    UpdateText();
    UpdateSliders();
    RefreshPreview();
}

void CDensitySliceDlg::ModeChosen(short item)
{
    const short mode = item == 1 ? 0 : 1;
    if (mode == slicer->GetMode())
        return;
    // Recording the old mode makes UpdateText see a difference after the change and exchange the
    // labels. Going from RGB to HSI, it compares 0 with 1 and relabels.
    labelledMode = slicer->GetMode();
    slicer->SetMode(mode);
    RefreshViews();
}

void CDensitySliceDlg::PreviewSizeChosen(short item)
{
    // The result is used without a test because ProviderChanged has already failed if there is no
    // preview.
    CDSPreview* preview = GetPreview();
    const short mode = item == 1 ? CGWorldPreviewPane::kFit : CGWorldPreviewPane::kActualSize;
    if (preview->GetMode() != mode)
        preview->SetMode(mode);
}

// Follows a mode change reported by the preview. Popup and preview are each set only when they
// differ, so a choice in one does not go round in circles through the other.
void CDensitySliceDlg::ShowPreviewMode(short mode)
{
    auto* popup = dynamic_cast<CBetterPopupPane*>(FindViewByID(kPreviewSizeItem));
    FailIfNull(popup);
    const short item = mode == CGWorldPreviewPane::kFit ? 1 : 2;
    if (popup->GetSelectedItem() != item)
        popup->SetSelectedItem(item, false);
}

// The reason decides what info points to: a packed long from a slider, an RGBColor for the tint, a
// short for a popup item or preview mode. Reasons not handled here go to the base class.
void CDensitySliceDlg::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    FailIfNull(GetPreview());
    switch (reason) {
    case kRangeDragged:
    case kRangeReleased:
        if (info && dynamic_cast<CRangeSliderPane*>(provider))
            RangeDragged(provider, *static_cast<const long*>(info));
        return;
    case kValidatedTextChanged:
    case kResignedGopher:
        FieldEdited(provider);
        // Losing the keyboard focus also concerns the base class, so that reason is passed on
        // after the value is taken; a plain text change ends here.
        if (reason == kResignedGopher)
            CQuorvexDLOGDirector::ProviderChanged(provider, reason, info);
        return;
    case kColourChosen:
        if (info) {
            slicer->SetTint(static_cast<const RGBColor*>(info));
            RefreshPreview();
        }
        return;
    case kPreviewModeChanged:
        if (info)
            ShowPreviewMode(*static_cast<const short*>(info));
        return;
    case kPopupMenuItemChosen:
        if (!info)
            return;
        // Both popups report with the same reason, so the provider itself tells them apart.
        if (provider == FindViewByID(kPreviewSizeItem))
            PreviewSizeChosen(*static_cast<const short*>(info));
        else if (provider == FindViewByID(kModeItem))
            ModeChosen(*static_cast<const short*>(info));
        return;
    default:
        CQuorvexDLOGDirector::ProviderChanged(provider, reason, info);
    }
}

void CDensitySliceDlg::DoCommand(long command)
{
    if (command == kOKCommand) {
        // Slicing starts only if the dialog agrees to end, so a refused OK makes no layers.
        if (EndDialog(kOKCommand, true))
            DoSlice();
        return;
    }
    // The dialog's own commands are numbered from gRB. Others go to the base class with their full
    // number, not this difference.
    const long own = command - gRB;
    if (own == kOverlayCommand) {
        CDSPreview* preview = GetPreview();
        FailIfNull(preview);
        preview->SetTintMode(GetControlValue(kOverlayItem) ? CDSPreview::kBlendTint : CDSPreview::kOpaqueTint);
    } else if (own == kGrabCommand) {
        DoGrabFromROI();
    } else if (own == kSaveSettingsCommand) {
        DoSaveSettings();
    } else if (own == kLoadSettingsCommand) {
        DoLoadSettings();
    } else {
        CQuorvexDLOGDirector::DoCommand(command);
    }
}
