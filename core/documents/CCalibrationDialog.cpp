/*
 * Lets the user set how many units one pixel stands for, separately in x and y. The scales
 * unitsPerPixelX and unitsPerPixelY are the values in force, and the four distance fields show one
 * measured distance in pixels and in units. Editing a pixel field recomputes the units at once;
 * editing a units field is only noted, and becomes a scale when the field loses the focus, another
 * control changes, a settings set is saved or OK is given. The CCalibration is written only after
 * the dialog has ended with OK. An initializer at load time installs the dialog as the one a
 * calibration runs.
 */
#include "documents/CCalibrationDialog.h"

#include "controls/CQuorvexDLOGDialog.h"
#include "controls/CSettingSaverUI.h"
#include "controls/CValidatedText.h"
#include "controls/DialogSettingsSets.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CClassRegistry.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CCalibration.h"
#include "image/CImageView.h"
#include "image/CalibrationSettings.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/Resources.h"
#include "views/CApplication.h"
#include "views/CControl.h"

#include <algorithm>
#include <memory>
#include <cmath>
#include <cstring>

namespace {

// The distance fields in the order Tab visits them.
constexpr std::array<short, 4> kDistanceItems = { kCalPixelsXItem, kCalUnitsXItem, kCalPixelsYItem, kCalUnitsYItem };
// Digits, '.', '-', '+', 'e' and 'E'.
constexpr short kNumberFieldType = 2;
constexpr long kLongestNumber = 255;

// A field's value times a scale; 0 where that is not a number (an empty or unreadable field).
double Scaled(double field, double scale)
{
    double product = field * scale;
    // Only NaN becomes 0; an infinite product is returned as it is.
    return std::isnan(product) ? 0 : product;
}

} // namespace

CCalibrationDialog::CCalibrationDialog(CBenchMainDocument* document, double pixelsX, double pixelsY)
    : CQuorvexDLOGDirector(kCalibrationDialogID, gApplication, nullptr, gAppClassRegistry)
    , itsCalibration(document ? document->GetCalibration() : nullptr)
    , unitsPerPixelX(1)
    , unitsPerPixelY(1)
    , unitName {}
{
    if (!itsCalibration)
        Failure(paramErr, 0);
    // Raised while the fields are filled, so that these values are not taken for the user's edits.
    ++itsIgnoreCount;
    ScopeGuard listen([this] { --itsIgnoreCount; });
    // Has to come before the first SetFPValue, which looks its field up in distanceFields.
    MakeDistanceFields();
    settingsPane
        = MakeSettingsSetsPane(ItemView(kCalSettingsItem, paramErr), itsWindow, kCalibrationSettingsSignature);
    itsCalibration->GetCalibration(&unitsPerPixelX, &unitsPerPixelY);
    SetFPValue(kCalPixelsXItem, pixelsX);
    SetFPValue(kCalPixelsYItem, pixelsY);
    // The units follow from the scale: 200 pixels at 0.5 units per pixel show as 100.
    SetFPValue(kCalUnitsXItem, Scaled(pixelsX, unitsPerPixelX));
    SetFPValue(kCalUnitsYItem, Scaled(pixelsY, unitsPerPixelY));
    SetControlValue(kCalUnitPopupItem, itsCalibration->GetUnits());
    // Fetched before UpdateUnits, which keeps unitName as it stands when the unit is kOtherUnit.
    itsCalibration->GetUnitsString(unitName);
    UpdateUnits();
    SetControlValue(kCalSquarePixelsItem, itsCalibration->HasSquarePixels() ? 1 : 0);
    SetControlValue(kCalYAxisUpItem, itsCalibration->GetYAxisUp() ? 1 : 0);
}

namespace {

// The new view takes the old one's place among its enclosure's subviews, and so in the order Tab visits them.
void TakePlace(CView* view, CView* old)
{
    // Relies on the new view being last in the list, where its creation put it. The two trade
    // places: A, old, B, view becomes A, view, B, old. Each stays in the list once, so the old
    // view can then be deleted normally.
    CPtrArray<CView>* siblings = old->GetEnclosure()->GetSubviewList();
    long last = siblings->GetNumItems();
    for (long n = 1; n <= last; ++n) {
        if (siblings->NthItem(n) != old)
            continue;
        siblings->SetArrayItem(view, n);
        siblings->SetArrayItem(old, last);
        return;
    }
}

} // namespace

// The item list's edit fields give way to number fields in the same places, which keep their item numbers.
void CCalibrationDialog::MakeDistanceFields()
{
    auto* dialog = static_cast<CQuorvexDLOGDialog*>(itsWindow);
    for (size_t n = 0; n < kDistanceItems.size(); ++n) {
        auto* placeholder = dynamic_cast<CPane*>(ItemView(kDistanceItems[n], paramErr));
        if (!placeholder)
            Failure(paramErr, 0);
        LongRect frame {};
        placeholder->GetFrame(&frame);
        // The new field is positioned in its enclosure's coordinates, so the placeholder's frame
        // is converted first.
        placeholder->FrameToEnclR(&frame);
        auto* field = new CValidatedText(placeholder->GetEnclosure(), itsWindow, short(frame.right - frame.left),
            short(frame.bottom - frame.top), short(frame.left), short(frame.top), sizFIXEDSTICKY, sizFIXEDSTICKY, -1,
            false, false, kLongestNumber, 0, 0, 0, false, CValidatedText::kGeneralForm, kNumberFieldType);
        field->SetID(kDistanceItems[n]);
        field->SetWantsClicks(true);
        dialog->HackTextEnviron(field);
        TakePlace(field, placeholder);
        delete placeholder;
        // Stored at the same index as its item number in kDistanceItems; DistanceItemOf and
        // DistanceField translate between the two by that index.
        distanceFields[n] = field;
    }
}

void CCalibrationDialog::GetUnitName(Str255 name) const
{
    // A Pascal string is its length byte plus that many characters: "mm" copies 3 bytes.
    std::memcpy(name, unitName, size_t(unitName[0]) + 1);
}

short CCalibrationDialog::DistanceItemOf(const CCollaborator* provider) const
{
    for (size_t n = 0; n < distanceFields.size(); ++n) {
        if (provider && provider == distanceFields[n])
            return kDistanceItems[n];
    }
    // 0 stands for no distance field here and for nothing pending in typedUnitsItem, so no
    // distance item may have the number 0.
    return 0;
}

bool CCalibrationDialog::IsSettingItem(const CCollaborator* provider)
{
    return provider && (provider == FindViewByID(kCalSquarePixelsItem) || provider == FindViewByID(kCalYAxisUpItem));
}

CValidatedText* CCalibrationDialog::DistanceField(short item) const
{
    auto at = std::find(kDistanceItems.begin(), kDistanceItems.end(), item);
    if (at == kDistanceItems.end())
        Failure(paramErr, 0);
    return distanceFields[size_t(at - kDistanceItems.begin())];
}

double CCalibrationDialog::GetFPValue(short item)
{
    return DistanceField(item)->GetFPValue();
}

void CCalibrationDialog::SetFPValue(short item, double value)
{
    DistanceField(item)->SetFPValue(value);
}

void CCalibrationDialog::DoCommand(long command)
{
    if (command != kOKCommand) {
        CQuorvexDLOGDirector::DoCommand(command);
        return;
    }
    // OK can arrive while a units field still has the focus, so a distance just typed is turned
    // into a scale first. If EndDialog refuses, the calibration stays untouched.
    TakeTypedUnits();
    if (EndDialog(command, true))
        SaveCalibration();
}

void CCalibrationDialog::UpdateUnits()
{
    short unit = GetControlValue(kCalUnitPopupItem);
    // The popup's value is also the index in the list of unit names. For kOtherUnit the name
    // already in unitName stands.
    if (unit != kOtherUnit)
        GetIndString(unitName, kUnitNamesListID, unit);
    SetTextItemText(kCalUnitNameXItem, unitName);
    SetTextItemText(kCalUnitNameYItem, unitName);
}

void CCalibrationDialog::PixelFieldsChanged()
{
    // A new pixel distance leaves the scale alone: at 0.25 units per pixel, changing 200 to 400
    // moves the units from 50 to 100.
    SetFPValue(kCalUnitsXItem, Scaled(GetFPValue(kCalPixelsXItem), unitsPerPixelX));
    SetFPValue(kCalUnitsYItem, Scaled(GetFPValue(kCalPixelsYItem), unitsPerPixelY));
}

void CCalibrationDialog::DistanceTyped(short item)
{
    if (item == kCalPixelsXItem || item == kCalPixelsYItem)
        PixelFieldsChanged();
    else
        typedUnitsItem = item;
}

void CCalibrationDialog::TakeTypedUnits()
{
    short item = typedUnitsItem;
    // Cleared before the fields are rewritten, so that a notification raised by the rewriting
    // finds nothing pending.
    typedUnitsItem = 0;
    if (item)
        UnitFieldChanged(item);
}

// A typed distance in units gives a scale when it makes a normal number (never zero, infinite, subnormal or NaN);
// both fields then show what is in force.
void CCalibrationDialog::UnitFieldChanged(short item)
{
    double a = GetFPValue(kCalPixelsXItem);
    double b = GetFPValue(kCalPixelsYItem);
    double c = GetFPValue(kCalUnitsXItem);
    double d = GetFPValue(kCalUnitsYItem);
    // With 200 and 100 pixels, typing 50 into the x units gives 50 / 200 = 0.25; with square
    // pixels both scales become 0.25 and the y units show 25. With 0 pixels the quotient is
    // infinite or NaN, the scale stays, and the units field goes back to 0.
    double q = item == kCalUnitsXItem ? c / a : d / b;
    if (std::isnormal(q)) {
        if (GetControlValue(kCalSquarePixelsItem))
            unitsPerPixelX = unitsPerPixelY = q;
        else if (item == kCalUnitsXItem)
            unitsPerPixelX = q;
        else
            unitsPerPixelY = q;
    }
    // A field that already shows the right number is not rewritten. An unreadable one reads as
    // NaN, which is unequal to everything, so it is replaced as well.
    if (Scaled(a, unitsPerPixelX) != c)
        SetFPValue(kCalUnitsXItem, Scaled(a, unitsPerPixelX));
    if (Scaled(b, unitsPerPixelY) != d)
        SetFPValue(kCalUnitsYItem, Scaled(b, unitsPerPixelY));
}

void CCalibrationDialog::UnitChosen()
{
    // The pending distance is taken before the name dialog can open. Cancelling that dialog leaves
    // the popup on the other unit with the previous name.
    TakeTypedUnits();
    if (GetControlValue(kCalUnitPopupItem) == kOtherUnit)
        DoOtherUnitsDialog();
    UpdateUnits();
}

void CCalibrationDialog::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto load = [this](Handle data) {
        // The loaded set replaces the scales, so a distance typed but not yet taken is forgotten;
        // applied later, it would overwrite them.
        typedUnitsItem = 0;
        LoadSettingsFromHandle(data);
    };
    auto save = [this](Handle data) {
        // A set stores the scales and not the field texts, so a pending distance has to become a
        // scale first.
        TakeTypedUnits();
        SaveSettingsToHandle(data);
    };
    // Messages belonging to the settings pane are dealt with first and go no further.
    if (AnswerSettingsSets(settingsPane, provider, reason, info, load, save))
        return;
    bool edited = false;
    if (short item = DistanceItemOf(provider)) {
        // Typing counts as an edit and ends here. Losing the focus is not one: it only takes the
        // pending distance, and the message then goes on to the base class.
        if (reason == kValidatedTextChanged) {
            DistanceTyped(item);
            edited = true;
        } else if (reason == kResignedGopher && item == typedUnitsItem) {
            TakeTypedUnits();
        }
    } else if (reason == kControlValueChanged && provider && provider == FindViewByID(kCalUnitPopupItem)) {
        UnitChosen();
        edited = true;
    } else if (reason == kControlValueChanged && IsSettingItem(provider)) {
        // The checkbox has already changed by now, so a pending distance is taken under the new
        // square-pixels state. Ticking the box alone does not make the two scales equal; the next
        // distance typed in units does.
        TakeTypedUnits();
        edited = true;
    }
    if (edited) {
        if (settingsPane)
            settingsPane->SavePossibleNotify();
        return;
    }
    CQuorvexDLOGDirector::ProviderChanged(provider, reason, info);
}

void CCalibrationDialog::DoOtherUnitsDialog()
{
    CQuorvexDLOGDirector dialog(kOtherUnitDialogID, gApplication, nullptr, nullptr);
    dialog.SetTextItemText(kOtherUnitNameItem, unitName);
    if (dialog.DoModalDialog(kOKCommand) == kOKCommand)
        dialog.GetTextItemText(kOtherUnitNameItem, unitName);
}

void CCalibrationDialog::SaveCalibration()
{
    itsCalibration->SetSquarePixels(GetControlValue(kCalSquarePixelsItem) != 0);
    itsCalibration->SetYAxisUp(GetControlValue(kCalYAxisUpItem) != 0);
    short unit = GetControlValue(kCalUnitPopupItem);
    itsCalibration->SetUnits(unit);
    if (unit == kOtherUnit)
        itsCalibration->SetOtherUnitName(unitName);
    // The scales in force are stored, not the distances in the fields, which may have been rounded
    // for display.
    itsCalibration->SetCalibration(unitsPerPixelX, unitsPerPixelY);
}

void CCalibrationDialog::SaveSettingsToHandle(Handle h)
{
    CalibrationSettings settings;
    settings.unitsPerPixelX = unitsPerPixelX;
    settings.unitsPerPixelY = unitsPerPixelY;
    settings.unit = UInt16(GetControlValue(kCalUnitPopupItem));
    settings.squarePixels = GetControlValue(kCalSquarePixelsItem) != 0;
    settings.yAxisUp = GetControlValue(kCalYAxisUpItem) != 0;
    std::memcpy(settings.unitName, unitName, size_t(unitName[0]) + 1);
    WriteCalibrationSettings(settings, h);
}

void CCalibrationDialog::LoadSettingsFromHandle(Handle h)
{
    const CalibrationSettings settings = ReadCalibrationSettings(h);
    // A stored scale that could never have been accepted keeps the one being edited.
    if (std::isnormal(settings.unitsPerPixelX))
        unitsPerPixelX = settings.unitsPerPixelX;
    if (std::isnormal(settings.unitsPerPixelY))
        unitsPerPixelY = settings.unitsPerPixelY;
    // The controls are set, not chosen: no question for the name of another unit.
    ++itsIgnoreCount;
    ScopeGuard listen([this] { --itsIgnoreCount; });
    SetControlValue(kCalUnitPopupItem, short(settings.unit));
    SetControlValue(kCalSquarePixelsItem, settings.squarePixels ? 1 : 0);
    SetControlValue(kCalYAxisUpItem, settings.yAxisUp ? 1 : 0);
    // Copied before UpdateUnits: a listed unit then replaces the name from the list, while the
    // other unit keeps the stored one.
    std::memcpy(unitName, settings.unitName, size_t(settings.unitName[0]) + 1);
    UpdateUnits();
    // A set holds no distances, so the pixel fields stay and the units are recomputed with the
    // loaded scales.
    PixelFieldsChanged();
}

namespace {

// A calibration's dialog is this one, for the document of its view, from the moment the framework is loaded.
[[maybe_unused]] const bool kDialogInstalled = [] {
    // The constant exists so that this call runs during static initialization; its value is not
    // used.
    CCalibration::SetDialogRunner([](CCalibration* calibration, double pixelsX, double pixelsY) {
        auto dialog = std::make_unique<CCalibrationDialog>(
            FindSupervisor<CBenchMainDocument>(calibration->GetView()), pixelsX, pixelsY);
        // The result is not needed: on OK, DoCommand has already written the calibration, and
        // otherwise nothing has changed.
        dialog->DoChangeableModalDialog(kOKCommand, true);
    });
    return true;
}();

} // namespace
