/*
 * Runs the FRET settings dialog, with a helper holding the settings in force and the controls
 * showing them. Clicks arrive in DoCommand, typed texts and slider movements in ProviderChanged;
 * the handlers write to the helper first, then bring the related controls into line and usually
 * renew the preview. A table keeps one output range per FRET method, so that changing the method
 * or the mapping can bring back earlier values. The range getters hold these values within the
 * limits of the current mapping, and the slider positions are worked out from the same limits. The
 * table is loaded during set-up and saved by the destructor.
 */
#include "CFRETDialogDirector.h"

#include "CFRETModule.h"

#include "controls/CButton.h"
#include "controls/CRangeSliderPane.h"
#include "controls/CValidatedText.h"
#include "documents/CGWorldPreviewPane.h"
#include "foundation/CBureaucrat.h"
#include "foundation/CStringTable.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CPalEditHandler.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Menus.h"
#include "views/CControl.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

// Added to kFRETRangePrefOffset to give the resource ID of the kept ranges; SaveState and
// RestoreState must see the same value to find the same record.
extern short gRB;

namespace {

// Reasons the range slider reports, during a drag and at its end; the info then points to a long
// holding both ends.
constexpr long kRangeTracking = 'RNGt';
constexpr long kRangeReleased = 'RNG0';
constexpr short kOwnedMenuID = -12345;
constexpr short kColourMenuTitle = 5, kNamesMenuTitle = 6;
// In characters, sign and decimal point included.
constexpr long kLongestRangeText = 9;
// Stands in for the lower limit while the mapping is logarithmic, which keeps the minimum above 0.
constexpr double kLowestLogOutput = 1e-6;
// Taken off and added when both guessed limits are equal, giving a range 1e-5 wide instead of
// none.
constexpr double kEqualGuessSpread = 5e-6;
// Threshold sliders run from 0 to 255 whatever the largest threshold is; the two conversion
// methods scale between them and must use the same 255.
constexpr short kSliderTop = 255;

CPlugIn* PlugInOf()
{
    return gModule ? gModule->GetPlugIn() : nullptr;
}

CClassRegistry* RegistryOf()
{
    return gModule ? gModule->GetClassRegistry() : nullptr;
}

// Hands the control a menu of its own, titled title and holding copies of items, replacing what it had.
MenuRef GiveOwnedMenu(CControl& control, const CBetterString& title, MenuRef items)
{
    Str255 pascal;
    title.GetPStr(pascal);
    MenuRef menu = NewMenu(kOwnedMenuID, pascal);
    if (!menu)
        Failure(memFullErr, 0);
    // Items count from 1. No source menu gives an empty one, as FillNamesPopup wants. The source
    // may be the control's present menu, so it is read before it is replaced below.
    for (UInt16 n = 1; items && n <= CountMenuItems(items); ++n) {
        Str255 text;
        GetMenuItemText(items, short(n), text);
        // AppendMenu treats characters such as ; ( / and ! in its text as commands. Appending a
        // plain x and then setting the real text keeps such characters as they are.
        static const UInt8 kPlaceholder[] = { 1, 'x' };
        AppendMenu(menu, kPlaceholder);
        SetMenuItemText(menu, short(CountMenuItems(menu)), text);
    }
    // Once this succeeds the control owns the menu and disposes of it; the caller may still fill
    // it but must not dispose of it. Only a failure leaves the menu to be disposed of here.
    if (SetControlData(control.GetMacControl(), kControlMenuPart, kControlPopupButtonOwnedMenuRefTag, sizeof menu, &menu)
        != noErr) {
        DisposeMenu(menu);
        Failure(memFullErr, 0);
    }
    return menu;
}

} // namespace

CFRETDialogDirector::CFRETDialogDirector(CLayerManager& manager, CDirectorOwner* owner)
    : CQuorvexDLOGDirector(kFRETDialogID, owner, PlugInOf(), RegistryOf())
    , itsHelper(manager)
{
    // Comes last because set-up looks up the dialog's views and reads the helper.
    InitialiseSelf();
}

CFRETDialogDirector::~CFRETDialogDirector()
{
    // Saving here covers every way the dialog is closed, not only OK. An exception must not leave
    // a destructor, so both calls sit inside the try.
    try {
        SaveState();
        itsHelper.SaveState();
    } catch (...) {
        // The settings are kept when they can be; a dialog that goes never fails for it.
    }
    // The pane holds a plain pointer to the image, and the image goes with this object's members
    // after this body. The pane has to let go first.
    if (itsPreviewPane)
        itsPreviewPane->SetGWorld(nullptr);
}

CControl* CFRETDialogDirector::Control(short item, const char* name)
{
    // The cast makes an item of another class count as missing; name serves only the assertion.
    auto* control = dynamic_cast<CControl*>(FindViewByID(item));
    if (!control)
        quorvex_assertion_failed(name, __FILE__, __LINE__);
    return control;
}

// Buttons, radio buttons, pop-ups and sliders of the dialog are buttons: a click that ends on one sends its click
// command to the dialog.
void CFRETDialogDirector::SetItemCommand(short item, const char* name, long command)
{
    CControl* control = Control(item, name);
    if (auto* button = dynamic_cast<CButton*>(control))
        button->SetClickCmd(command);
    else
        control->SetControlCmd(command);
}

CValidatedText* CFRETDialogDirector::TextItem(short item, const char* name)
{
    auto* text = dynamic_cast<CValidatedText*>(FindViewByID(item));
    if (!text)
        quorvex_assertion_failed(name, __FILE__, __LINE__);
    return text;
}

CValidatedText* CFRETDialogDirector::GetText(short item) const
{
    // Answers with the pointers that InitialiseSelf stored, without searching the views again. Any
    // other item gives null.
    switch (item) {
    case kFRETBleedAItem:
        return bleedACtl;
    case kFRETBleedBItem:
        return bleedBCtl;
    case kFRETDonorTextItem:
        return donorThresholdCtl;
    case kFRETAcceptorTextItem:
        return acceptorThresholdCtl;
    case kFRETFRETTextItem:
        return fretThresholdCtl;
    case kFRETNetMinItem:
        return netMinCtl;
    case kFRETNetMaxItem:
        return netMaxCtl;
    default:
        return nullptr;
    }
}

// ---- Set-up ------------------------------------------------------------------------------------------------

void CFRETDialogDirector::InitialiseSelf()
{
    CPlugLoader own(gModule);
    itsPreviewPane = dynamic_cast<CGWorldPreviewPane*>(FindViewByID(kFRETPreviewItem));
    QX_ASSERT(itsPreviewPane);
    itsHelper.MakeInputList();
    // Defaults go in first, so that every method has an entry even when RestoreState finds no
    // usable record and leaves the table alone.
    InitialiseRanges();
    itsHelper.RestoreState();
    RestoreState();

    CControl* method = Control(kFRETMethodItem, "fretMethodPopup");
    SetItemCommand(kFRETMethodItem, "fretMethodPopup", kFRETMethodCommand);
    method->SetValue(short(itsHelper.GetFRETMethod()));
    CControl* order = Control(kFRETOrderItem, "acqOrderPopup");
    SetItemCommand(kFRETOrderItem, "acqOrderPopup", kFRETOrderCommand);
    order->SetValue(short(itsHelper.GetAcquisitionOrder()));

    bleedACtl = TextItem(kFRETBleedAItem, "bleedACtl");
    bleedBCtl = TextItem(kFRETBleedBItem, "bleedBCtl");
    // TextChanged checks typed values against the range set on the text itself, so these limits
    // are the actual rule for the bleedthrough factors.
    bleedACtl->SetFPRange(0.0, 1.0);
    bleedBCtl->SetFPRange(0.0, 1.0);
    ShowNumber(bleedACtl, itsHelper.GetBleedthroughA());
    ShowNumber(bleedBCtl, itsHelper.GetBleedthroughB());

    const double top = double(itsHelper.GetMaxThresholdValue());
    donorThresholdCtl = TextItem(kFRETDonorTextItem, "donorThresholdCtl");
    acceptorThresholdCtl = TextItem(kFRETAcceptorTextItem, "acceptorThresholdCtl");
    fretThresholdCtl = TextItem(kFRETFRETTextItem, "fretThresholdCtl");
    const struct {
        CValidatedText* text;
        short slider;
        const char* sliderName;
        SInt32 value;
    } thresholds[] = { { donorThresholdCtl, kFRETDonorSliderItem, "donorThresholdSld", itsHelper.GetDonorThreshold() },
        { acceptorThresholdCtl, kFRETAcceptorSliderItem, "acceptorThresholdSld", itsHelper.GetAcceptorThreshold() },
        { fretThresholdCtl, kFRETFRETSliderItem, "fretThresholdSld", itsHelper.GetFRETThreshold() } };
    // Each threshold is shown twice, as an exact number in the text and as a coarser position on
    // the slider. The slider's limits are set before its value so that the value is not held to
    // the old ones.
    for (const auto& t : thresholds) {
        t.text->SetFPRange(0.0, top);
        ShowNumber(t.text, double(t.value));
        CControl* slider = Control(t.slider, t.sliderName);
        slider->SetMinValue(0);
        slider->SetMaxValue(kSliderTop);
        slider->SetValue(ThresholdToSliderValue(UInt16(t.value)));
        SetItemCommand(t.slider, t.sliderName, kFRETThresholdCommand);
        // A change of value reaches ProviderChanged under this number, while the command set above
        // reaches DoCommand. Both lead to DoOnThesholdSliderChange.
        slider->SetValueMessage(kFRETThresholdCommand);
    }

    netMinCtl = TextItem(kFRETNetMinItem, "netMinCtl");
    netMaxCtl = TextItem(kFRETNetMaxItem, "netMaxCtl");
    // An output limit may be negative, unlike a threshold, so the texts accept values on both
    // sides of 0.
    netMinCtl->SetFPRange(-top, top);
    netMaxCtl->SetFPRange(-top, top);
    ShowNumber(netMinCtl, GetCalibratedRangeInfo().minimum);
    ShowNumber(netMaxCtl, GetCalibratedRangeMaxValue());
    netLimitsSlider = dynamic_cast<CRangeSliderPane*>(FindViewByID(kFRETNetSliderItem));
    if (!netLimitsSlider)
        quorvex_assertion_failed("netLimitsSlider", __FILE__, __LINE__);
    // Needs both texts and the slider, because it ends in UpdateLimitsSlider, which asserts that
    // the slider was found.
    SetRangeControlsLimits();
    UpdateLimitsSlider();

    SetItemCommand(kFRETGuessItem, "guessButton", kFRETGuessCommand);
    InitialiseColourPopup();
    CControl* linear = Control(kFRETLinearItem, "linearCtl");
    CControl* logarithmic = Control(kFRETLogItem, "logCtl");
    SetItemCommand(kFRETLinearItem, "linearCtl", kFRETMappingCommand);
    SetItemCommand(kFRETLogItem, "logCtl", kFRETMappingCommand);
    // Both radio buttons are set, so exactly one is on at the start.
    linear->SetValue(itsHelper.IsLogarithmic() ? 0 : 1);
    logarithmic->SetValue(itsHelper.IsLogarithmic() ? 1 : 0);
    CControl* imr = Control(kFRETIMRItem, "imrPopup");
    SetItemCommand(kFRETIMRItem, "imrPopup", kFRETIMRCommand);
    imr->SetValue(short(itsHelper.GetIMRLayer()));
    SetItemCommand(kFRETNamesItem, "namesPopup", kFRETNamesCommand);
    FillNamesPopup();
    // Has to follow the filling of the colour and names pop-ups, since the preview reads its
    // colour table and its image set from their values.
    UpdatePreview();
}

void CFRETDialogDirector::InitialiseColourPopup()
{
    CControl* popup = Control(kFRETColourItem, "colourPopup");
    SetItemCommand(kFRETColourItem, "colourPopup", kFRETColourCommand);
    MenuRef old = GetControlPopupMenuHandle(popup->GetMacControl());
    if (!old)
        quorvex_assertion_failed("oldMenu", __FILE__, __LINE__);
    // The pop-up's own items are copied into a menu it owns, and MakePEMenu then works on that
    // copy, leaving the former menu unchanged.
    MenuRef menu = GiveOwnedMenu(*popup, CBetterString(kFRETTexts, kColourMenuTitle), old);
    CFRETHelper::GetPaletteTool().MakePEMenu(menu);
    const short count = short(CountMenuItems(menu));
    // The maximum is raised before a value is set, since a control holds its value within its
    // limits.
    popup->SetMaxValue(count);
    const short chosen = CFRETHelper::ChooseColourItem(menu, itsHelper.GetCLUTIndex());
    popup->SetValue(chosen);
    // The item finally chosen may differ from the kept index, so it is written back to make the
    // helper and the pop-up agree.
    itsHelper.SetCLUTIndex(UInt32(chosen));
}

void CFRETDialogDirector::InitialiseRanges()
{
    rangeCalibrations.assign(kFRETMethodCount, COutputRangeCalibration());
    for (TFRETMethod method = 1; method <= kFRETMethodCount; ++method) {
        double low = 0, high = 0;
        itsHelper.GetDefaultLimits(method, low, high);
        // Methods count from 1 and entries from 0. The range starts out as wide as its limits, so
        // both slider ends begin at the extremes.
        rangeCalibrations[method - 1] = { low, high, low, high };
    }
}

void CFRETDialogDirector::ShowNumber(CValidatedText* text, double value)
{
    text->SetFPValue(value);
    // Runs after every number shown, whichever text it was for, because a net output value can
    // come out longer than its text should hold.
    FixRangeTextControls();
}

// ---- The preview --------------------------------------------------------------------------------------------

void CFRETDialogDirector::UpdatePreview()
{
    // The pane lets go before the image is freed. If making the new image fails, the pane is left
    // empty instead of pointing at a deleted one.
    if (itsPreviewPane)
        itsPreviewPane->SetGWorld(nullptr);
    itsPreviewImage.reset();
    const short set = Control(kFRETNamesItem, "namesPopup")->GetValue();
    // Sets count from 1; a pop-up value of 0 or less is taken as the first.
    itsPreviewImage = itsHelper.MakePreviewImage(UInt32(std::max<short>(set, 1)));
    // The table is this method's to dispose of, which the guard does even on an exception. Without
    // a table the image keeps the colours it was made with.
    CTabHandle colours = GetSelectedLUT();
    ScopeGuard release([&] { DisposeCTable(colours); });
    if (colours)
        itsPreviewImage->SetColours(colours, true);
    itsPreviewPane->SetGWorld(itsPreviewImage.get());
    RedrawSubview(kFRETPreviewItem);
}

CTabHandle CFRETDialogDirector::GetSelectedLUT()
{
    CControl* popup = Control(kFRETColourItem, "popup");
    // The caller owns the table returned and must allow for null: UpdatePreview goes on without
    // it, the colour command fails.
    return CFRETHelper::GetLUT(UInt32(std::max<short>(popup->GetValue(), 0)));
}

void CFRETDialogDirector::FillNamesPopup()
{
    CControl* popup = Control(kFRETNamesItem, "namesPopup");
    // Starts from an empty menu, so names from the previous acquisition order do not remain. The
    // choice goes back to the first item, since an old number could now mean another name.
    MenuRef menu = GiveOwnedMenu(*popup, CBetterString(kFRETTexts, kNamesMenuTitle), nullptr);
    const std::unique_ptr<CStringTable> names = itsHelper.GetOutputNames();
    names->AppendToMenu(menu);
    popup->SetMaxValue(short(CountMenuItems(menu)));
    popup->SetValue(1);
    popup->Refresh();
}

// ---- The output range --------------------------------------------------------------------------------------

COutputRangeCalibration& CFRETDialogDirector::GetCalibratedRangeInfo()
{
    QX_ASSERT(itsHelper.GetFRETMethod() <= rangeCalibrations.size());
    // Method 1 uses entry 0. The entry follows the helper's current method, so a reference taken
    // before a change of method still means the old one.
    return rangeCalibrations[itsHelper.GetFRETMethod() - 1];
}

const COutputRangeCalibration& CFRETDialogDirector::GetCalibratedRangeInfo() const
{
    QX_ASSERT(itsHelper.GetFRETMethod() <= rangeCalibrations.size());
    return rangeCalibrations[itsHelper.GetFRETMethod() - 1];
}

const COutputRangeCalibration& CFRETDialogDirector::GetCalibratedRangeInfo(size_t index) const
{
    // Takes a place in the table counting from 0, not a method number.
    QX_ASSERT(index < rangeCalibrations.size());
    return rangeCalibrations[index];
}

double CFRETDialogDirector::GetCalibratedRangeMinLimit() const
{
    // The logarithmic mapping only overrides the stored limit and does not change it, so the
    // linear limit returns with the linear mapping.
    return itsHelper.IsLogarithmic() ? kLowestLogOutput : GetCalibratedRangeInfo().lowerLimit;
}

double CFRETDialogDirector::GetCalibratedRangeMaxLimit() const
{
    const double upper = GetCalibratedRangeInfo().upperLimit;
    // Never below the lower limit, even if the stored upper limit is, as can happen when a range
    // at or below 0 is viewed logarithmically.
    return upper > GetCalibratedRangeMinLimit() ? upper : GetCalibratedRangeMinLimit();
}

double CFRETDialogDirector::GetCalibratedRangeMinValue() const
{
    const double minimum = GetCalibratedRangeInfo().minimum;
    // A stored minimum of -0.2 reads as 1e-6 while logarithmic; one of 0.3 is returned unchanged.
    // The entry itself keeps its value.
    return minimum > GetCalibratedRangeMinLimit() ? minimum : GetCalibratedRangeMinLimit();
}

double CFRETDialogDirector::GetCalibratedRangeMaxValue() const
{
    const double maximum = GetCalibratedRangeInfo().maximum;
    // The maximum is held up to the lower limit of the range, not to the current minimum.
    return maximum > GetCalibratedRangeMinLimit() ? maximum : GetCalibratedRangeMinLimit();
}

short CFRETDialogDirector::NetPosition(double value) const
{
    // Maps the lower limit to 0 and the upper limit to the slider's full span. With limits -0.5
    // and 1.75 and a span of 225 the scale is 100 and the offset 50, so 0 lands at 50 and 1 at
    // 150. Without a slider the span is 0 and so is the position.
    const double span = netLimitsSlider ? double(netLimitsSlider->GetValueRange()) : 0.0;
    const double scale = span / (GetCalibratedRangeMaxLimit() - GetCalibratedRangeMinLimit());
    const double offset = -GetCalibratedRangeMinLimit() * scale;
    const double position = std::trunc(value * scale + offset);
    // Written as a negation so that NaN, which comes out when the two limits coincide, also goes
    // to the low end instead of being cast to short. Positions beyond the short range are held at
    // its ends.
    if (!(position > -32768.0))
        return -32768;
    return position > 32767.0 ? short(32767) : short(position);
}

double CFRETDialogDirector::NetValueAt(short position) const
{
    // The inverse of NetPosition: with limits -0.5 and 1.75 and a span of 225, position 50 gives
    // 0. NetPosition drops fractions, so a value sent to the slider and back may come out slightly
    // lower.
    const double span = netLimitsSlider ? double(netLimitsSlider->GetValueRange()) : 0.0;
    const double scale = span / (GetCalibratedRangeMaxLimit() - GetCalibratedRangeMinLimit());
    const double offset = -GetCalibratedRangeMinLimit() * scale;
    return (double(position) - offset) / scale;
}

void CFRETDialogDirector::SetRangeControlsLimits()
{
    // The texts and the slider are filled from the helper, so callers must store the new range
    // there first.
    ShowNumber(netMinCtl, itsHelper.GetMinNetOutput());
    ShowNumber(netMaxCtl, itsHelper.GetMaxNetOutput());
    netMinCtl->Refresh();
    netMaxCtl->Refresh();
    UpdateLimitsSlider();
    netLimitsSlider->Refresh();
}

void CFRETDialogDirector::UpdateLimitsSlider()
{
    QX_ASSERT(netLimitsSlider);
    // The positions are remembered so that RangeDragged can tell which end has moved. They have to
    // be renewed whenever the range changes from elsewhere.
    itsNetMinPos = NetPosition(itsHelper.GetMinNetOutput());
    itsNetMaxPos = NetPosition(itsHelper.GetMaxNetOutput());
    netLimitsSlider->SetMinMaxValue(itsNetMinPos, itsNetMaxPos);
}

void CFRETDialogDirector::FixRangeTextControls()
{
    for (CValidatedText* text : { netMinCtl, netMaxCtl }) {
        // ShowNumber already runs for the bleedthrough and threshold texts during set-up, before
        // these two have been found.
        if (!text)
            continue;
        if (text->GetLength() <= kLongestRangeText)
            continue;
        Handle shown = text->GetTextHandle();
        // The characters are copied out before the text is replaced, since the handle belongs to
        // the text being changed. The cut does not round: 0.00012345 becomes 0.0001234.
        const std::string kept(*shown, size_t(kLongestRangeText));
        text->SetTextPtr(kept.data(), long(kept.size()));
    }
}

void CFRETDialogDirector::DoGuessFRETLimits()
{
    double low = 0, high = 0;
    itsHelper.CalculateMinMaxNetFRET(low, high);
    // Equal limits would leave no span to divide by when values are turned into slider positions.
    if (low == high) {
        low -= kEqualGuessSpread;
        high += kEqualGuessSpread;
    }
    COutputRangeCalibration& entry = GetCalibratedRangeInfo();
    entry.minimum = low;
    entry.maximum = high;
    entry.lowerLimit = low - (high - low) / 2;
    // Uses the lower limit just stored, so the order matters. A guess of 0 to 1 gives limits of
    // -0.5 and 1.75, leaving room on the slider at both ends.
    entry.upperLimit = high + (high - entry.lowerLimit) / 2;
    // The helper gets the values through the getters, not low and high directly, so a logarithmic
    // minimum stays at 1e-6 or above.
    itsHelper.SetMinNetOutput(GetCalibratedRangeMinValue());
    itsHelper.SetMaxNetOutput(GetCalibratedRangeMaxValue());
    SetRangeControlsLimits();
    UpdatePreview();
}

void CFRETDialogDirector::DoOnMethodChange()
{
    CControl* popup = Control(kFRETMethodItem, "popup");
    // Taken while the helper still has the old method, so the values in force go into that
    // method's entry.
    COutputRangeCalibration& old = GetCalibratedRangeInfo();
    old.minimum = itsHelper.GetMinNetOutput();
    old.maximum = itsHelper.GetMaxNetOutput();
    // The clamp keeps the method within the table. From here on the getters answer for the new
    // method, so this has to come between storing the old range and reading the new one.
    itsHelper.SetFRETMethod(TFRETMethod(std::clamp<short>(popup->GetValue(), 1, short(kFRETMethodCount))));
    itsHelper.SetMinNetOutput(GetCalibratedRangeMinValue());
    itsHelper.SetMaxNetOutput(GetCalibratedRangeMaxValue());
    SetRangeControlsLimits();
    UpdatePreview();
}

void CFRETDialogDirector::MappingChanged()
{
    COutputRangeCalibration& entry = GetCalibratedRangeInfo();
    // The minimum of a logarithmic output is held up by its limit, so it is not kept.
    if (!itsHelper.IsLogarithmic())
        entry.minimum = itsHelper.GetMinNetOutput();
    entry.maximum = itsHelper.GetMaxNetOutput();
    // The getters depend on this flag, so the old range is stored before it changes and the new
    // one is read after. A linear minimum of -0.2 becomes 1e-6 under the logarithmic mapping and
    // is there again on the way back, if the limits still allow it.
    itsHelper.SetLogarithmic(Control(kFRETLogItem, "radio")->GetValue() != 0);
    itsHelper.SetMinNetOutput(GetCalibratedRangeMinValue());
    itsHelper.SetMaxNetOutput(GetCalibratedRangeMaxValue());
    SetRangeControlsLimits();
    UpdatePreview();
}

// ---- Thresholds and texts ----------------------------------------------------------------------------------

short CFRETDialogDirector::ThresholdToSliderValue(UInt16 threshold) const
{
    // With a largest threshold of 4095, a threshold of 1000 gives 62.27 and so position 62.
    return short(std::trunc(double(threshold) / double(itsHelper.GetMaxThresholdValue()) * 255.0));
}

UInt16 CFRETDialogDirector::SliderToThresholdValue(short value) const
{
    // With a largest threshold of 4095, position 62 gives 995.6 and so 995. Both conversions drop
    // the fraction, so a round trip need not return the number it started with.
    return UInt16(std::trunc(double(value) / 255.0 * double(itsHelper.GetMaxThresholdValue())));
}

void CFRETDialogDirector::DoOnThesholdSliderChange()
{
    const struct {
        short slider, text;
        SInt32 (CFRETHelper::*get)() const;
        void (CFRETHelper::*set)(SInt32);
    } sliders[] = { { kFRETDonorSliderItem, kFRETDonorTextItem, &CFRETHelper::GetDonorThreshold,
                        &CFRETHelper::SetDonorThreshold },
        { kFRETAcceptorSliderItem, kFRETAcceptorTextItem, &CFRETHelper::GetAcceptorThreshold,
            &CFRETHelper::SetAcceptorThreshold },
        { kFRETFRETSliderItem, kFRETFRETTextItem, &CFRETHelper::GetFRETThreshold, &CFRETHelper::SetFRETThreshold } };
    for (const auto& s : sliders) {
        // The message does not say which slider moved, so positions are turned into thresholds and
        // compared with the settings.
        const UInt16 threshold = SliderToThresholdValue(Control(s.slider, "slider")->GetValue());
        if (SInt32(threshold) == (itsHelper.*s.get)())
            continue;
        (itsHelper.*s.set)(threshold);
        ShowNumber(GetText(s.text), threshold);
        RedrawSubview(s.text);
        return;
    }
}

void CFRETDialogDirector::DoDialogToHelper()
{
    itsHelper.SetFRETMethod(TFRETMethod(Control(kFRETMethodItem, "fretMethodPopup")->GetValue()));
    itsHelper.SetAcquisitionOrder(TAcquisitionOrder(Control(kFRETOrderItem, "acqOrderPopup")->GetValue()));
    itsHelper.SetBleedthroughA(bleedACtl->GetFPValue());
    itsHelper.SetBleedthroughB(bleedBCtl->GetFPValue());
    // Thresholds are whole numbers, so 100.9 becomes 100. The mapping, the colour table and the
    // IMR layer are not read here; their own commands set them.
    itsHelper.SetDonorThreshold(SInt32(std::trunc(donorThresholdCtl->GetFPValue())));
    itsHelper.SetAcceptorThreshold(SInt32(std::trunc(acceptorThresholdCtl->GetFPValue())));
    itsHelper.SetFRETThreshold(SInt32(std::trunc(fretThresholdCtl->GetFPValue())));
    itsHelper.SetMinNetOutput(netMinCtl->GetFPValue());
    itsHelper.SetMaxNetOutput(netMaxCtl->GetFPValue());
}

// A value typed into a text (after a pause or on leaving it). A value outside the text's range, or a logarithmic
// minimum at or below 0, is refused: the text shows the nearer end of its range and the setting stays.
void CFRETDialogDirector::TextChanged(CValidatedText* text, bool leftField)
{
    const double value = text->GetFPValue();
    const bool inRange = !std::isnan(value) && value >= text->GetMinimumValue() && value <= text->GetMaximumValue();
    const bool logRefused = text == netMinCtl && itsHelper.IsLogarithmic() && !(value > 0.0);
    if (!inRange || logRefused) {
        // While the user is still typing, a value out of range is left alone, as it may only be
        // unfinished. A refused logarithmic minimum is replaced at once.
        if (!leftField && !logRefused)
            return;
        // Here the text goes back to the minimum in force, not to an end of its range.
        if (logRefused)
            ShowNumber(text, itsHelper.GetMinNetOutput());
        else
            ShowNumber(text, value > text->GetMaximumValue() ? text->GetMaximumValue() : text->GetMinimumValue());
        UpdatePreview();
        return;
    }
    const struct {
        CValidatedText* text;
        short slider;
        void (CFRETHelper::*set)(SInt32);
    } thresholds[] = { { donorThresholdCtl, kFRETDonorSliderItem, &CFRETHelper::SetDonorThreshold },
        { acceptorThresholdCtl, kFRETAcceptorSliderItem, &CFRETHelper::SetAcceptorThreshold },
        { fretThresholdCtl, kFRETFRETSliderItem, &CFRETHelper::SetFRETThreshold } };
    if (text == bleedACtl) {
        itsHelper.SetBleedthroughA(value);
    } else if (text == bleedBCtl) {
        itsHelper.SetBleedthroughB(value);
    } else if (text == netMinCtl || text == netMaxCtl) {
        if (text == netMinCtl)
            itsHelper.SetMinNetOutput(value);
        else
            itsHelper.SetMaxNetOutput(value);
        // The slider's ends and the remembered positions follow the typed value; otherwise the
        // next drag would take this end as moved.
        FixRangeTextControls();
        UpdateLimitsSlider();
    } else {
        for (const auto& t : thresholds)
            if (text == t.text) {
                // The setting loses the fraction, and the slider then follows the setting.
                const SInt32 threshold = SInt32(std::trunc(value));
                (itsHelper.*t.set)(threshold);
                Control(t.slider, "slider")->SetValue(ThresholdToSliderValue(UInt16(threshold)));
            }
    }
    UpdatePreview();
}

void CFRETDialogDirector::RangeDragged(long ends, bool released)
{
    // Both ends share one long, the minimum in the low 16 bits and the maximum in the high 16. The
    // casts restore the sign: 0x0096FFF6 means -10 and 150.
    const auto minimumPosition = SInt16(ends & 0xFFFF);
    const auto maximumPosition = SInt16((ends >> 16) & 0xFFFF);
    const double minimum = NetValueAt(minimumPosition);
    const double maximum = NetValueAt(maximumPosition);
    // Only an end whose position changed is converted back to a value. The other keeps its exact
    // number, which may lie between two slider positions.
    if (minimumPosition != itsNetMinPos) {
        itsHelper.SetMinNetOutput(minimum);
        ShowNumber(netMinCtl, minimum);
        if (released)
            netMinCtl->SetFPRange(netMinCtl->GetMinimumValue(), maximum);
        else
            RedrawSubview(kFRETNetMinItem);
        itsNetMinPos = minimumPosition;
    }
    if (maximumPosition != itsNetMaxPos) {
        itsHelper.SetMaxNetOutput(maximum);
        ShowNumber(netMaxCtl, maximum);
        if (released)
            netMaxCtl->SetFPRange(minimum, netMaxCtl->GetMaximumValue());
        else
            RedrawSubview(kFRETNetMaxItem);
        itsNetMaxPos = maximumPosition;
    }
    FixRangeTextControls();
    UpdatePreview();
}

// ---- Changes and commands ----------------------------------------------------------------------------------

void CFRETDialogDirector::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    ++itsIgnoreCount;
    // Lowers the count again on every way out, including an exception from a handler.
    ScopeGuard listen([&] { --itsIgnoreCount; });
    auto* text = dynamic_cast<CValidatedText*>(provider);
    // The info is tested for null because RangeDragged needs the long it points to.
    if ((reason == kRangeTracking || reason == kRangeReleased) && info) {
        if (provider == netLimitsSlider)
            RangeDragged(*static_cast<long*>(info), reason == kRangeReleased);
    } else if (reason == kFRETThresholdCommand) {
        DoOnThesholdSliderChange();
        UpdatePreview();
    } else if ((reason == kResignedGopher || reason == kValidatedTextChanged) && text) {
        // Leaving the field is told apart from a pause in typing, since only leaving it corrects a
        // value out of range.
        TextChanged(text, reason == kResignedGopher);
    } else {
        CQuorvexDLOGDirector::ProviderChanged(provider, reason, info);
    }
}

void CFRETDialogDirector::DoCommand(long command)
{
    switch (command) {
    case kFRETMethodCommand:
        DoOnMethodChange();
        break;
    case kFRETOrderCommand:
        itsHelper.SetAcquisitionOrder(TAcquisitionOrder(Control(kFRETOrderItem, "acqOrderPopup")->GetValue()));
        // The output names are fetched again because they go with the acquisition order; the
        // preview follows, as the chosen name is back at the first.
        FillNamesPopup();
        UpdatePreview();
        break;
    case kFRETColourCommand: {
        CTabHandle colours = GetSelectedLUT();
        // A missing table is a failure here, and it comes before the index is stored, so the
        // earlier choice stays in force.
        if (!colours)
            Failure(memFullErr, 0);
        ScopeGuard release([&] { DisposeCTable(colours); });
        itsHelper.SetCLUTIndex(UInt32(Control(kFRETColourItem, "colourPopup")->GetValue()));
        QX_ASSERT(itsPreviewImage);
        // Only the colours change, so the existing image is recoloured instead of being computed
        // again.
        itsPreviewImage->SetColours(colours, true);
        itsPreviewPane->Refresh();
        break;
    }
    case kFRETGuessCommand:
        DoGuessFRETLimits();
        break;
    case kFRETNamesCommand:
        UpdatePreview();
        break;
    case kFRETMappingCommand:
        MappingChanged();
        break;
    case kFRETIMRCommand:
        itsHelper.SetIMRLayer(TIMRModLayerOption(Control(kFRETIMRItem, "imrPopup")->GetValue()));
        break;
    case kFRETThresholdCommand:
        DoOnThesholdSliderChange();
        UpdatePreview();
        break;
    case kOKCommand:
        // With invalid entries nothing is computed, and the base class does not get the OK
        // command.
        if (!Validate())
            break;
        // The calculation runs before the base class handles OK. If it throws, the base class
        // never sees the command.
        itsHelper.DoSelectedLayersFRET(1);
        CQuorvexDLOGDirector::DoCommand(command);
        break;
    default:
        CQuorvexDLOGDirector::DoCommand(command);
        break;
    }
}

// ---- The kept output ranges --------------------------------------------------------------------------------

void CFRETDialogDirector::SaveState()
{
    TFRETRanges ranges {};
    // The record has a fixed number of entries. The copy stops at the shorter of the two, and any
    // entries left over stay zeroed.
    for (size_t n = 0; n < ranges.size() && n < rangeCalibrations.size(); ++n)
        ranges[n] = rangeCalibrations[n];
    const auto bytes = EncodeFRETRanges(ranges);
    Handle data = NewHandle(Size(bytes.size()));
    // Without memory the saving is skipped quietly, and a record kept earlier stays as it is.
    if (!data)
        return;
    std::memcpy(*data, bytes.data(), bytes.size());
    // The preferences keep the handle once they have it.
    if (UpdateOrAddPrefResource(kFRETRecordType, short(gRB + kFRETRangePrefOffset), data, 0) == kPrefFileUnavailable)
        DisposeHandle(data);
}

void CFRETDialogDirector::RestoreState()
{
    Handle saved = GetPrefResource(kFRETRecordType, short(gRB + kFRETRangePrefOffset), 0);
    if (!saved)
        return;
    TFRETRanges ranges {};
    // Decoding works through a plain pointer into the block, so the block must not move meanwhile.
    // The handle is disposed of afterwards, as the decoded ranges are a separate copy.
    HLock(saved);
    const bool usable = DecodeFRETRanges(reinterpret_cast<const UInt8*>(*saved), size_t(GetHandleSize(saved)), ranges);
    DisposeHandle(saved);
    // A record that does not decode is ignored, which leaves the defaults from InitialiseRanges in
    // place.
    if (usable)
        rangeCalibrations.assign(ranges.begin(), ranges.end());
}
