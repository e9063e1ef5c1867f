/*
 * Runs the ratio dialog, in which the user picks a numerator and a denominator layer, sets ratio
 * range, thresholds and mapping, and sees a preview. The shared state is settings: a changed
 * control is written there, ApplyRange passes it to fRatioTable, and RefreshPreview makes a new
 * preview layer from the chosen pair. ProviderChanged hands the controls' broadcasts to their
 * handlers, and DoCommand does so for commands. IRatioDlgDirector must run first, because it
 * builds the lists and finds the controls that the handlers use; the destructor saves the state.
 */
#include "CRatioDlgDirector.h"

#include "CHardLimitsDlgDirector.h"
#include "CLayerListBox.h"
#include "CRatioing.h"
#include "CViewMenuPane.h"
#include "RatioLayers.h"

#include "controls/CBetterPopupPane.h"
#include "controls/CBetterScrollPane.h"
#include "controls/CRangeSliderPane.h"
#include "controls/CValidatedText.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPreviewPane.h"
#include "foundation/CBureaucrat.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/Preferences.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/CPalEditHandler.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/events/Events.h"
#include "views/BusyCursors.h"
#include "views/CApplication.h"
#include "views/CControl.h"
#include "views/CWindow.h"

#include <cmath>

namespace {

constexpr long kControlChanged = 'CON0';
constexpr long kPreviewModeChanged = 'GWPm';
constexpr long kSliderTracking = 'RNGt';
constexpr long kSliderReleased = 'RNG0';
constexpr short kGreyTableID = 40;
constexpr short kSystemTableID = 8;

// The sort order that a sort pop-up item stands for.
SortOrder OrderOfItem(short item)
{
    switch (item) {
    case 3:
        return kSortByID;
    case 4:
        return kSortByName;
    case 5:
        return kSortAsStored;
    case 6:
        return kSortByTime;
    case 7:
        return kSortByType;
    default:
        return kSortNone;
    }
}

// Tells a custom table from the two standard ones by its seed alone, without comparing colours. A
// null table is not custom.
bool IsCustomTable(CTabHandle table)
{
    if (!table)
        return false;
    const SInt32 seed = (**table).ctSeed;
    return seed != kSystemTableID && seed != kGreyTableID;
}

// The pane's frame in its enclosure's coordinates, which is what a new pane in the same enclosure
// has to be placed by.
LongRect PlaceOf(CPane* pane)
{
    LongRect frame;
    pane->GetFrame(&frame);
    pane->FrameToEnclR(&frame);
    return frame;
}

} // namespace

CRatioDlgDirector::CRatioDlgDirector(short dialogID, CDirectorOwner* owner)
    : CQuorvexDLOGDirector(dialogID, owner, gRatioing ? gRatioing->GetPlugIn() : nullptr,
        gRatioing ? gRatioing->GetClassRegistry() : nullptr)
{
}

CRatioDlgDirector::~CRatioDlgDirector()
{
    // Set only once RestoreState has returned, so a dialog that failed earlier does not overwrite
    // the kept state with one it never loaded.
    if (stateSaved) {
        try {
            SaveState();
        } catch (...) {
            // The state is kept when it can be; a dialog that goes never fails for it.
        }
    }
    // The pane lets go of the preview layer before the layer is deleted; otherwise it would still
    // point to it.
    if (fPreviewPane)
        fPreviewPane->SetLayer(nullptr);
    delete fPreviewLayer;
    DisposeColourTable(fGreyTable);
    DisposeColourTable(fChosenTable);
    DisposeColourTable(fLayerColours);
}

CValidatedText* CRatioDlgDirector::GetText(short item) const
{
    switch (item) {
    case kMinRatioTextItem:
        return fMinText;
    case kMaxRatioTextItem:
        return fMaxText;
    case kThreshold1TextItem:
        return fThreshold1Text;
    case kThreshold2TextItem:
        return fThreshold2Text;
    default:
        return nullptr;
    }
}

CBetterString CRatioDlgDirector::DialogText(short index) const
{
    CPlugLoader own(gRatioing);
    return CBetterString(short(gRB + kRatioDialogTexts), index);
}

// ---- Set-up ------------------------------------------------------------------------------------------------

void CRatioDlgDirector::MakeLayerList(short scrollItem, short listItem, CLayerListBox*& list)
{
    // The pane found here only marks a place: its position is read before it is deleted, and the
    // scroll pane that replaces it takes over its ID. If it is missing, list stays as it was,
    // which FindItems then asserts on.
    auto* placeholder = dynamic_cast<CPane*>(FindViewByID(scrollItem));
    if (!placeholder)
        return;
    const LongRect place = PlaceOf(placeholder);
    CView* enclosure = placeholder->GetEnclosure();
    delete placeholder;
    // Looked up only after the placeholder is gone, so that a list which went with it is not
    // deleted a second time.
    if (CView* stale = FindViewByID(listItem))
        delete stale;
    auto* scrollPane
        = new CBetterScrollPane(enclosure, itsWindow, short(place.right - place.left), short(place.bottom - place.top),
            short(place.left), short(place.top), sizFIXEDSTICKY, sizFIXEDSTICKY, false, true, false);
    scrollPane->SetID(scrollItem);
    list = new CLayerListBox(scrollPane, itsWindow);
    list->SetID(listItem);
    scrollPane->InstallPanorama(list);
    // One row at a time, since the dialog works with a single last selected layer in each list.
    list->SetSelectionFlags(CTable::kSingleCellOnly);
    list->SetCanBeGopher(true);
    list->SetDrawActiveBorder(true);
    list->AutoLineHeight();
}

void CRatioDlgDirector::FindItems()
{
    fPreviewPane = dynamic_cast<CLayerPreviewPane*>(FindViewByID(kRatioPreviewItem));
    MakeLayerList(kNumeratorScrollItem, kNumeratorListItem, fLayerList1);
    MakeLayerList(kDenominatorScrollItem, kDenominatorListItem, fLayerList2);
    QX_ASSERT(fLayerList1);
    QX_ASSERT(fLayerList2);
}

void CRatioDlgDirector::IRatioDlgDirector()
{
    CPlugLoader own(gRatioing);
    FindItems();
    if (gRatioing) {
        tImageDocInfo info {};
        gRatioing->GetImageDocInfo(&info);
        if (info.words[0])
            fImageDocument = reinterpret_cast<CBenchMainDocument*>(info.words[0]);
    }
    if (fImageDocument) {
        fLayerList1->SetLayerManager(fImageDocument->GetLayerManager());
        fLayerList2->SetLayerManager(fImageDocument->GetLayerManager());
    }
    RestoreState();
    stateSaved = true;
    fRatioTable = std::make_unique<CRatioTable>();
    fRatioTable->IRatioTable();
    fGreyTable = GetCTable(kGreyTableID);
    fRangeSlider = dynamic_cast<CRangeSliderPane*>(FindViewByID(kRatioSliderItem));
    fThreshold1Slider = dynamic_cast<CRangeSliderPane*>(FindViewByID(kThreshold1SliderItem));
    fThreshold2Slider = dynamic_cast<CRangeSliderPane*>(FindViewByID(kThreshold2SliderItem));
    fMinText = dynamic_cast<CValidatedText*>(FindViewByID(kMinRatioTextItem));
    fMaxText = dynamic_cast<CValidatedText*>(FindViewByID(kMaxRatioTextItem));
    fThreshold1Text = dynamic_cast<CValidatedText*>(FindViewByID(kThreshold1TextItem));
    fThreshold2Text = dynamic_cast<CValidatedText*>(FindViewByID(kThreshold2TextItem));
    // Sliders, texts and the ratio table have to be in place by now: the threshold texts broadcast
    // kResignedGopher in SetUpControls, and TextValuesChanged answers by moving the matching
    // slider and applying the range.
    SetUpControls();
    ApplyRange();
    SetControlState(kRatioMakeItem, false);
    SetUpColourPopup();
    if (Handle saved = GetPrefResource(kRatioRecordType, short(gRB + kRatioPrefOffset), 0)) {
        TRatioRecord record;
        // Locked because the decoder gets a raw pointer into the block. The decoded copy in record
        // outlives the handle, which is disposed of before the copy is used.
        HLock(saved);
        const bool usable
            = DecodeRatioRecord(reinterpret_cast<const UInt8*>(*saved), size_t(GetHandleSize(saved)), record);
        DisposeHandle(saved);
        if (usable)
            LoadRemainingItems(record);
    }
    // Rows kept from the last time are chosen again.
    if (fLayerList1->GetLastSelectedLayer() && fLayerList2->GetLastSelectedLayer())
        LayerSelectionChanged();
    else
        ShowPairStatus();
}

void CRatioDlgDirector::ShowMapping()
{
    const bool logarithmic = settings.mappingType != 0;
    SetControlValue(logarithmic ? kLogarithmicItem : kLinearItem, 1);
    SetControlValue(logarithmic ? kLinearItem : kLogarithmicItem, 0);
}

// Brings the controls in line with settings. The range of each text is set before its value, and
// the scale is computed before the thumbs are placed, since RatioPosition depends on it.
void CRatioDlgDirector::SetUpControls()
{
    if (fRangeSlider) {
        ComputeSliderScale();
        PlaceRatioThumbs(true, false);
    }
    if (fMinText && fMaxText) {
        fMinText->SetFPRange(settings.hardMin, settings.hardMax);
        fMaxText->SetFPRange(settings.hardMin, settings.hardMax);
        ShowRatioTexts();
    }
    ShowMapping();
    const auto& limits = settings.thresholdLimits;
    if (fThreshold1Text) {
        fThreshold1Text->SetFPRange(limits[0], limits[1]);
        fThreshold1Text->SetFPValue(settings.threshold1);
        // The broadcast is what places the threshold slider's thumb: it arrives at
        // TextValuesChanged, which works out the position from the validated text.
        fThreshold1Text->BroadcastChange(kResignedGopher, nullptr);
    }
    if (fThreshold2Text) {
        fThreshold2Text->SetFPRange(limits[2], limits[3]);
        fThreshold2Text->SetFPValue(settings.threshold2);
        fThreshold2Text->BroadcastChange(kResignedGopher, nullptr);
    }
}

void CRatioDlgDirector::SetUpColourPopup()
{
    // The palette handler is optional. When it cannot be made, the pop-up remains but its custom
    // item is disabled, and SetColorTable can then offer only the grey and system tables.
    try {
        fPalEditHandler = std::make_unique<CPalEditHandler>();
    } catch (const CException&) {
        fPalEditHandler.reset();
    }
    auto* popup = dynamic_cast<CBetterPopupPane*>(FindViewByID(kColourTableItem));
    if (!popup)
        return;
    // The handler is given a copy, because this object disposes of fLayerColours whenever
    // TakeLayerColours replaces it.
    if (fPalEditHandler && IsCustomTable(fLayerColours))
        fPalEditHandler->SetCustomCTable(CopyColourTable(fLayerColours));
    // Only the presence of a custom table matters here, so the table obtained is disposed of as
    // soon as the menu item has its state.
    CTabHandle custom = fPalEditHandler ? fPalEditHandler->GetCustomCTable() : nullptr;
    popup->SetItemState(kCustomColoursItem, custom != nullptr);
    DisposeColourTable(custom);
    if (fPalEditHandler)
        fPalEditHandler->MakePEMenu(popup->GetMacMenu());
    popup->UpdateMaxValue();
}

// ---- The ratio range and the thresholds -------------------------------------------------------------------

void CRatioDlgDirector::ComputeSliderScale()
{
    // Sets up the straight line position = ratio * scale + offset, on which hardMin falls at 0 and
    // hardMax at the slider's full span. With limits 0.5 and 4.5 and a span of 200 the scale is 50
    // and the offset -25, so ratio 2 falls at 75. hardMax must be above hardMin, or the division
    // fails; callers check that fRangeSlider is there.
    const double span = fRangeSlider->GetValueRange();
    fSliderScale = span / (settings.hardMax - settings.hardMin);
    fSliderOffset = -fSliderScale * settings.hardMin;
}

// The position is cut to a whole number and held within the range of a short before the cast. The
// first test is negated so that a NaN ends at -32768 instead of reaching the cast.
short CRatioDlgDirector::RatioPosition(double ratio) const
{
    const double position = std::trunc(ratio * fSliderScale + fSliderOffset);
    if (!(position > -32768.0))
        return -32768;
    return position > 32767.0 ? short(32767) : short(position);
}

// The inverse of RatioPosition, but only to the slider's resolution. With scale 50 and offset -25,
// ratio 2.01 lands on position 75, which reads back as 2; a typed ratio is therefore stored as
// typed and not read back from the thumb.
double CRatioDlgDirector::RatioAt(short position) const
{
    return (double(position) - fSliderOffset) / fSliderScale;
}

// Maps low..high onto 0..span, rounding to the nearest position by adding 0.5 before the cut. With
// limits 100 and 300 and a span of 255, threshold 150 gives 63.75 and so position 64. An empty
// range gives 0 and avoids a division by zero.
short CRatioDlgDirector::ThresholdPosition(UInt16 threshold, UInt16 low, UInt16 high, short span)
{
    if (high <= low)
        return 0;
    return short(std::trunc((double(threshold) - low) * span / (double(high) - low) + 0.5));
}

// The way back from ThresholdPosition: position 64 of 255 between 100 and 300 is 50.2 above low,
// which rounds to 150. A slider without any span gives low.
UInt16 CRatioDlgDirector::ThresholdAt(short position, UInt16 low, UInt16 high, short span)
{
    if (span <= 0)
        return low;
    return UInt16(low + std::trunc(double(position) * (double(high) - low) / span + 0.5));
}

void CRatioDlgDirector::PlaceRatioThumbs(bool maxFirst, bool redraw)
{
    // Both positions are taken from settings before either thumb moves, so nothing set off by
    // moving the first can shift the second. Set-up moves the lower thumb first, ApplyHardLimits
    // the upper one.
    const short minimum = RatioPosition(settings.minRatio);
    const short maximum = RatioPosition(settings.maxRatio);
    if (maxFirst) {
        fRangeSlider->SetMaxValue(maximum, redraw);
        fRangeSlider->SetMinValue(minimum, redraw);
    } else {
        fRangeSlider->SetMinValue(minimum, redraw);
        fRangeSlider->SetMaxValue(maximum, redraw);
    }
}

void CRatioDlgDirector::ShowRatioTexts()
{
    if (fMinText)
        fMinText->SetFPValue(settings.minRatio);
    if (fMaxText)
        fMaxText->SetFPValue(settings.maxRatio);
}

// A range the table cannot take (an end of 0 or below, an inverted range) leaves the table as it was.
void CRatioDlgDirector::ApplyRange()
{
    // Testing for "not above 0" also turns away a NaN, which a plain "<= 0" would let through.
    if (!fRatioTable || !(settings.minRatio > 0.0) || !(settings.maxRatio > 0.0))
        return;
    fRatioTable->SetRange(
        settings.mappingType, settings.minRatio, settings.maxRatio, settings.threshold1, settings.threshold2);
}

void CRatioDlgDirector::RefreshPreview()
{
    // Without a layer chosen in both lists the last preview stays as it is.
    CLayer* numerator = fLayerList1 ? fLayerList1->GetLastSelectedLayer() : nullptr;
    CLayer* denominator = fLayerList2 ? fLayerList2->GetLastSelectedLayer() : nullptr;
    if (!numerator || !denominator)
        return;
    CLayer* made = MakeNewRatioLayer(numerator, denominator);
    // The pane is given the new layer before the old one is deleted, so it does not hold a deleted
    // layer in between.
    if (fPreviewPane)
        fPreviewPane->SetLayer(made);
    delete fPreviewLayer;
    fPreviewLayer = made;
}

void CRatioDlgDirector::TextValuesChanged(CCollaborator* text)
{
    const auto& limits = settings.thresholdLimits;
    // The sender is recognised by its pointer, so a text that is none of the four, or one whose
    // slider is missing, changes nothing.
    if (text == fMinText || text == fMaxText) {
        if (!fRangeSlider)
            return;
        auto* field = static_cast<CValidatedText*>(text);
        field->Validate();
        const double value = field->GetFPValue();
        const bool lower = text == fMinText;
        // A reference into settings: it serves the comparison, puts the old number back after a
        // refusal, and takes the new one on success.
        double& stored = lower ? settings.minRatio : settings.maxRatio;
        // An unchanged or empty end stops here, so leaving a field without editing it does not
        // rebuild the preview.
        if (value == stored || std::isnan(value))
            return;
        // The table takes only positive ends with the lower one below the upper one: any other end is refused
        // here, where it is typed, so that the layers, their calibrations and the saved state all keep one range.
        if (!(value > 0.0) || (lower ? !(value < settings.maxRatio) : !(value > settings.minRatio))) {
            // For example, with a range of 0.5 to 2, a lower end of 3 is refused and the field
            // shows 0.5 again, selected for retyping.
            field->SetFPValue(stored);
            field->SelectAll(true);
            SysBeep(0);
            return;
        }
        stored = value;
        if (text == fMinText)
            fRangeSlider->SetMinValue(RatioPosition(value), false);
        else
            fRangeSlider->SetMaxValue(RatioPosition(value), false);
    } else if (text == fThreshold1Text && fThreshold1Slider) {
        // Unlike the ratio ends, a threshold is not tested for being unchanged: SetUpControls
        // sends the value settings already holds and relies on this branch to place the thumb.
        fThreshold1Text->Validate();
        settings.threshold1 = UInt16(fThreshold1Text->GetIntValue());
        fThreshold1Slider->SetValue(
            ThresholdPosition(settings.threshold1, limits[0], limits[1], fThreshold1Slider->GetValueRange()), false);
    } else if (text == fThreshold2Text && fThreshold2Slider) {
        fThreshold2Text->Validate();
        settings.threshold2 = UInt16(fThreshold2Text->GetIntValue());
        fThreshold2Slider->SetValue(
            ThresholdPosition(settings.threshold2, limits[2], limits[3], fThreshold2Slider->GetValueRange()), false);
    } else {
        return;
    }
    SetWatchCursor();
    ApplyRange();
    RefreshPreview();
}

void CRatioDlgDirector::RangeDragged(CCollaborator* provider, long ends, bool released)
{
    const auto& limits = settings.thresholdLimits;
    if (provider == fRangeSlider) {
        // Both thumb positions arrive packed in one long, the lower end in the low 16 bits and the
        // upper end in the next 16, each read back as a signed short: 13107275 is 200 * 65536 +
        // 75, so lower 75 and upper 200.
        settings.minRatio = RatioAt(short(ends & 0xFFFF));
        settings.maxRatio = RatioAt(short((ends >> 16) & 0xFFFF));
        if (!released) {
            ShowRatioTexts();
            RedrawSubview(kMinRatioTextItem);
            RedrawSubview(kMaxRatioTextItem);
        }
    } else if (provider == fThreshold1Slider || provider == fThreshold2Slider) {
        const bool first = provider == fThreshold1Slider;
        auto* slider = static_cast<CRangeSliderPane*>(provider);
        // A threshold slider's position is taken from the low half alone. Its limits are the first
        // pair of thresholdLimits for threshold 1 and the second pair for threshold 2.
        const UInt16 value
            = ThresholdAt(short(ends & 0xFFFF), limits[first ? 0 : 2], limits[first ? 1 : 3], slider->GetValueRange());
        (first ? settings.threshold1 : settings.threshold2) = value;
        if (!released) {
            CValidatedText* text = first ? fThreshold1Text : fThreshold2Text;
            if (text)
                text->SetFPValue(value);
            RedrawSubview(first ? kThreshold1TextItem : kThreshold2TextItem);
        }
    } else if (released) {
        return;
    }
    if (released)
        SetWatchCursor();
    ApplyRange();
    RefreshPreview();
}

// ---- Layers, colours and the pair's status ----------------------------------------------------------------

bool CRatioDlgDirector::PairCanBeMade() const
{
    return fDepthMix == 1 || fDepthMix == 11 || IsColourMix(fDepthMix);
}

void CRatioDlgDirector::ShowPairStatus()
{
    CLayer* numerator = fLayerList1 ? fLayerList1->GetLastSelectedLayer() : nullptr;
    CLayer* denominator = fLayerList2 ? fLayerList2->GetLastSelectedLayer() : nullptr;
    CBetterString status;
    const bool both = numerator && denominator;
    // A pair that cannot be made at all takes precedence over the message about unequal depths.
    if (both && !PairCanBeMade())
        status = DialogText(kCannotRatioText);
    else if (both && unequalDeepPair)
        status = DialogText(kUnequalDepthsText);
    if (FindViewByID(kPairStatusItem))
        SetTextItemText(kPairStatusItem, status);
    // Make needs a layer in both lists, a mix that PairCanBeMade accepts, and no unequal deep
    // pair.
    SetControlState(kRatioMakeItem, both && PairCanBeMade() && !unequalDeepPair);
}

void CRatioDlgDirector::TakeLayerColours(CTabHandle colours)
{
    // Copied before the old table is disposed of, so a failing copy leaves fLayerColours valid,
    // and passing fLayerColours itself would work too. The caller keeps its own table.
    CTabHandle copy = CopyColourTable(colours);
    DisposeColourTable(fLayerColours);
    fLayerColours = copy;
}

void CRatioDlgDirector::LayerSelectionChanged()
{
    CLayer* numerator = fLayerList1->GetLastSelectedLayer();
    CLayer* denominator = fLayerList2->GetLastSelectedLayer();
    if (numerator && denominator) {
        SetWatchCursor();
        // Comes first because ShowPairStatus and the pop-up branch below decide by fDepthMix,
        // which has to belong to this pair and not to the one before.
        CalcLayerPairDepthMix(numerator, denominator);
        ShowPairStatus();
        RefreshPreview();
        auto* popup = dynamic_cast<CBetterPopupPane*>(FindViewByID(kColourTableItem));
        if (popup && fPalEditHandler) {
            // The colour pop-up is usable only for these two mixes. For them its custom item
            // follows the colours of the present pair, and a pair without custom colours clears
            // the handler's table.
            if (fDepthMix == 1 || fDepthMix == 11) {
                popup->Enable();
                const bool custom = IsCustomTable(fLayerColours);
                fPalEditHandler->SetCustomCTable(custom ? CopyColourTable(fLayerColours) : nullptr);
                popup->SetItemState(kCustomColoursItem, custom);
            } else {
                popup->Disable();
            }
        }
        return;
    }
    ShowPairStatus();
}

void CRatioDlgDirector::ColourPreview()
{
    if (!fPreviewLayer || !fPreviewLayer->GetImage())
        return;
    // A table chosen in the pop-up goes before the layer's own colours. Only the existing preview
    // image is recoloured; no new layer is made.
    CTabHandle colours = fChosenTable ? fChosenTable : fLayerColours;
    if (colours)
        fPreviewLayer->GetImage()->SetColours(colours, false);
    if (fPreviewPane)
        fPreviewPane->Refresh();
}

void CRatioDlgDirector::SetColorTable(short item)
{
    DisposeColourTable(fChosenTable);
    try {
        if (item == kGreyColoursItem) {
            fChosenTable = GetCTable(kGreyTableID);
        } else if (item == kSystemColoursItem) {
            fChosenTable = GetCTable(kSystemTableID);
        } else if (item == kCustomColoursItem && fPalEditHandler) {
            fChosenTable = fPalEditHandler->GetCustomCTable();
        } else if (item > 1 && fPalEditHandler) {
            FSSpec file;
            short seed = 0;
            fPalEditHandler->GetPEFile(&file, item, &seed);
            fChosenTable = CPalEditHandler::GetPECTableFromFile(&file, seed);
        }
    } catch (const CException&) {
        // A table that cannot be had leaves the layer's own in use.
        DisposeColourTable(fChosenTable);
    }
    if (fPreviewLayer && fPreviewLayer->GetImage()) {
        CTabHandle colours = fChosenTable ? fChosenTable : fLayerColours;
        if (colours)
            fPreviewLayer->GetImage()->SetColours(colours, false);
    }
}

void CRatioDlgDirector::SortList(short popupItem, short choice)
{
    auto* popup = dynamic_cast<CViewMenuPane*>(FindViewByID(popupItem));
    CLayerListBox* list = popupItem == kNumeratorSortItem ? fLayerList1 : fLayerList2;
    if (!list)
        return;
    const SortOrder order = OrderOfItem(choice);
    // The pop-up's toggle means descending. It is ignored for the stored order and for kSortNone,
    // because SortLayers lists those straight from the manager without regard to direction.
    const bool ascendingOnly = choice == 5 || order == kSortNone;
    list->SortLayers(order, !ascendingOnly && popup && popup->IsToggled());
    list->Refresh();
}

// ---- Changes and commands ---------------------------------------------------------------------------------

void CRatioDlgDirector::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    const auto* view = dynamic_cast<CView*>(provider);
    const long item = view ? view->GetID() : 0;
    switch (reason) {
    case kResignedGopher:
        TextValuesChanged(provider);
        return;
    case kControlChanged:
        // Only the button that is now on sets the mapping, so a change from the one being switched
        // off has no effect.
        if ((item == kLinearItem || item == kLogarithmicItem) && GetControlValue(short(item)) != 0) {
            settings.mappingType = item == kLogarithmicItem ? 1 : 0;
            if (fRangeSlider) {
                SetWatchCursor();
                ApplyRange();
                RefreshPreview();
            }
        }
        return;
    case kPreviewModeChanged:
        if (fPreviewPane) {
            // Modes count from 0 and pop-up items from 1: mode 0 is shown as item 1 and any other
            // mode as item 2. The pop-up's own branch below maps them the other way.
            if (auto* popup = dynamic_cast<CBetterPopupPane*>(FindViewByID(kPreviewScaleItem)))
                popup->SetValue(fPreviewPane->GetMode() == 0 ? 1 : 2);
        }
        return;
    case kLayerListClicked:
        LayerSelectionChanged();
        return;
    case kPopupChanged: {
        const short choice = info ? *static_cast<short*>(info) : 0;
        if (item == kPreviewScaleItem && fPreviewPane) {
            fPreviewPane->SetMode(choice == 1 ? 0 : 1);
            fPreviewPane->Refresh();
        } else if (item == kColourTableItem && fPalEditHandler) {
            SetColorTable(choice);
            // An image deeper than 8 bits holds its colours in the pixels, so new colours mean
            // building the ratio layer again. Indexed images and deep greyscale layers go through
            // ColourPreview, which only sets the table.
            const bool colourRatio = fPreviewLayer && fPreviewLayer->GetImage()
                && fPreviewLayer->GetImage()->GetDepth() > 8 && !fPreviewLayer->IsDeepGreyscaleLayer();
            if (colourRatio)
                RefreshPreview();
            else
                ColourPreview();
        } else if (item == kNumeratorSortItem || item == kDenominatorSortItem) {
            SortList(short(item), choice);
        }
        return;
    }
    case kSliderTracking:
        RangeDragged(provider, info ? *static_cast<long*>(info) : 0, false);
        return;
    case kSliderReleased:
        RangeDragged(provider, info ? *static_cast<long*>(info) : 0, true);
        return;
    default:
        CQuorvexDLOGDirector::ProviderChanged(provider, reason, info);
    }
}

void CRatioDlgDirector::DoCommand(long command)
{
    switch (command - gRB) {
    case kMakeRatioCommand:
        // A field that still has the focus has not yet broadcast kResignedGopher, so all four are
        // taken over here before the layers are made. A refused ratio end goes back to its old
        // value, and the layers are made with that.
        for (CValidatedText* text : { fMinText, fMaxText, fThreshold1Text, fThreshold2Text })
            if (text)
                TextValuesChanged(text);
        MakeRatioLayers();
        return;
    case kSaveSettingsCommand:
        SaveParams();
        return;
    case kLoadSettingsCommand:
        LoadParams();
        return;
    case kHardLimitsCommand:
        SetHardRangeLimits();
        return;
    default:
        CQuorvexDLOGDirector::DoCommand(command);
    }
}

// ---- Hard limits ------------------------------------------------------------------------------------------

void CRatioDlgDirector::SetHardRangeLimits()
{
    CPlugLoader own(gRatioing);
    auto limits = std::make_unique<CHardLimitsDlgDirector>(short(gRB + kHardLimitsDialogOffset), gApplication);
    limits->IHardLimitsDlgDirector();
    auto& t = settings.thresholdLimits;
    limits->SetLimits(&settings.hardMin, &settings.hardMax, &t[0], &t[1], &t[2], &t[3]);
    // Anything but OK leaves settings untouched.
    if (limits->DoModalDialog(kOKCommand) != kOKCommand)
        return;
    double lower = 0, upper = 0;
    std::array<UInt16, 4> thresholds {};
    limits->GetLimits(&lower, &upper, &thresholds[0], &thresholds[1], &thresholds[2], &thresholds[3]);
    // The dialog goes away before the limits are applied, since that redraws this window's
    // controls and builds a new preview.
    limits.reset();
    ApplyHardLimits(lower, upper, thresholds);
}

void CRatioDlgDirector::ApplyHardLimits(double lower, double upper, const std::array<UInt16, 4>& thresholdLimits)
{
    // Everything is checked before anything is stored, so a refusal keeps all the old limits. The
    // limits dialog compares thresholds before they are truncated: 10.2 and 10.8 pass there but
    // arrive as 10 and 10, and are refused here.
    if (!(lower > 0.0) || !(lower < upper) || thresholdLimits[0] >= thresholdLimits[1]
        || thresholdLimits[2] >= thresholdLimits[3])
        return;
    settings.hardMin = lower;
    settings.hardMax = upper;
    settings.thresholdLimits = thresholdLimits;
    const auto& t = thresholdLimits;
    struct Threshold {
        CValidatedText* text;
        CRangeSliderPane* slider;
        UInt16 low, high;
        // A reference into settings, so assigning it in the loop below changes threshold1 or
        // threshold2 itself.
        UInt16& value;
        short item;
    } thresholds[] = { { fThreshold1Text, fThreshold1Slider, t[0], t[1], settings.threshold1, kThreshold1TextItem },
        { fThreshold2Text, fThreshold2Slider, t[2], t[3], settings.threshold2, kThreshold2TextItem } };
    for (Threshold& threshold : thresholds) {
        if (threshold.text)
            threshold.text->SetFPRange(threshold.low, threshold.high);
        if (!threshold.slider)
            continue;
        // The thumb stays where it is and the threshold takes the value which that position has
        // under the new limits: position 64 of 255 means 150 between 100 and 300, but 251 between
        // 0 and 1000.
        threshold.value = ThresholdAt(
            threshold.slider->GetValue(), threshold.low, threshold.high, threshold.slider->GetValueRange());
        if (threshold.text) {
            threshold.text->SetFPValue(threshold.value);
            RedrawSubview(threshold.item);
        }
    }
    if (fRangeSlider) {
        // The ratio thumbs do the opposite of the threshold thumbs: the ratios are kept and the
        // thumbs move. The scale must be renewed first, or they would be placed by the old limits.
        ComputeSliderScale();
        PlaceRatioThumbs(true, true);
        if (fMinText)
            fMinText->SetFPRange(lower, upper);
        if (fMaxText)
            fMaxText->SetFPRange(lower, upper);
        // Packed the way RangeDragged unpacks it. The broadcast acts like a released thumb:
        // ProviderChanged reads both ratios back from the slider, rounded to its positions, then
        // applies them with the new thresholds and renews the preview.
        long ends = long(fRangeSlider->GetMaxValue()) * 65536 + fRangeSlider->GetMinValue();
        fRangeSlider->BroadcastChange(kSliderReleased, &ends);
    }
}
