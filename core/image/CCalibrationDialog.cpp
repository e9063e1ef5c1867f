/*
 * Turns a pixel distance and the same distance in units into a scale per axis. The scales and the
 * unit name live in the object, while the unit code and the two flags stay in the dialog's
 * controls until they are saved. Edits arrive through ProviderChanged: a new pixel count
 * recomputes the unit fields from the scales, and a new unit distance recomputes the scales. The
 * document's calibration is read in the constructor and written by SaveCalibration after OK.
 * Settings records save and load the same state through a handle.
 */
#include "image/CCalibrationDialog.h"

#include "documents/CBenchMainDocument.h"
#include "foundation/CApplication.h"
#include "foundation/CHandleStream.h"
#include "foundation/Failure.h"
#include "foundation/StreamMakers.h"
#include "image/CCalibration.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/Resources.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace {

enum { kSettingsReservedLongs = 8 };

// A field's value times a scale; 0 where that is not a number (an empty or unreadable field).
double Scaled(double field, double scale)
{
    double product = field * scale;
    return std::isnan(product) ? 0 : product;
}

} // namespace

CCalibrationDialog::CCalibrationDialog(CBenchMainDocument* document, double pixelsX, double pixelsY)
    : CToolboxDialogDirector(kCalibrationDialogID, gApplication, nullptr, nullptr)
    , itsCalibration(document ? document->GetCalibration() : nullptr)
    , unitsPerPixelX(1)
    , unitsPerPixelY(1)
    , unitName {}
{
    if (!itsCalibration)
        Failure(paramErr, 0);
    // Paired with the decrement at the end, so the count stays raised the whole time the items are
    // first filled.
    ++itsIgnoreCount;
    // The scales come first because the two unit fields below are computed from them.
    itsCalibration->GetCalibration(&unitsPerPixelX, &unitsPerPixelY);
    SetFPValue(kCalPixelsXItem, pixelsX);
    SetFPValue(kCalPixelsYItem, pixelsY);
    SetFPValue(kCalUnitsXItem, Scaled(pixelsX, unitsPerPixelX));
    SetFPValue(kCalUnitsYItem, Scaled(pixelsY, unitsPerPixelY));
    SetControlValue(kCalUnitPopupItem, itsCalibration->GetUnits());
    // Must precede UpdateUnits, which keeps unitName as it is when the popup stands on kOtherUnit
    // and replaces it from the string list otherwise.
    itsCalibration->GetUnitsString(unitName);
    UpdateUnits();
    SetControlValue(kCalSquarePixelsItem, itsCalibration->HasSquarePixels() ? 1 : 0);
    SetControlValue(kCalYAxisUpItem, itsCalibration->GetYAxisUp() ? 1 : 0);
    --itsIgnoreCount;
}

void CCalibrationDialog::GetUnitName(Str255 name) const
{
    // A Pascal string: the length byte plus the text, so "mm" copies 3 bytes.
    std::memcpy(name, unitName, size_t(unitName[0]) + 1);
}

void CCalibrationDialog::DoCommand(long command)
{
    if (command != kOKCommand) {
        CToolboxDialogDirector::DoCommand(command);
        return;
    }
    // The edit still open in a field has to reach the scales before SaveCalibration stores them.
    CommitEdits();
    EndDialog(command, true);
    SaveCalibration();
}

void CCalibrationDialog::UpdateUnits()
{
    short unit = GetControlValue(kCalUnitPopupItem);
    // kOtherUnit takes its name from the user, so the one already in unitName stays.
    if (unit != kOtherUnit)
        GetIndString(unitName, kUnitNamesListID, unit);
    SetTextItemText(kCalUnitNameXItem, CBetterString(unitName));
    SetTextItemText(kCalUnitNameYItem, CBetterString(unitName));
}

void CCalibrationDialog::PixelFieldsChanged()
{
    // The scales stay as they are: at 0.5 units per pixel, 200 pixels show 100 units.
    SetFPValue(kCalUnitsXItem, Scaled(GetFPValue(kCalPixelsXItem), unitsPerPixelX));
    SetFPValue(kCalUnitsYItem, Scaled(GetFPValue(kCalPixelsYItem), unitsPerPixelY));
}

// A typed distance in units gives a scale when it makes a normal number (never zero, infinite, subnormal or NaN);
// both fields then show what is in force.
void CCalibrationDialog::UnitFieldChanged(short item)
{
    double a = GetFPValue(kCalPixelsXItem);
    double b = GetFPValue(kCalPixelsYItem);
    double c = GetFPValue(kCalUnitsXItem);
    double d = GetFPValue(kCalUnitsYItem);
    // 50 units over 200 pixels give 0.25. Zero pixels give infinity or NaN, which the test below
    // turns away, leaving the old scale. With square pixels the one result serves both axes, so
    // 100 pixels in the other direction then show 25 units.
    double q = item == kCalUnitsXItem ? c / a : d / b;
    if (std::isnormal(q)) {
        if (GetControlValue(kCalSquarePixelsItem))
            unitsPerPixelX = unitsPerPixelY = q;
        else if (item == kCalUnitsXItem)
            unitsPerPixelX = q;
        else
            unitsPerPixelY = q;
    }
    // A field is rewritten when it disagrees with the scale in force. An empty field reads as NaN,
    // which equals nothing, so it is filled in again.
    if (Scaled(a, unitsPerPixelX) != c)
        SetFPValue(kCalUnitsXItem, Scaled(a, unitsPerPixelX));
    if (Scaled(b, unitsPerPixelY) != d)
        SetFPValue(kCalUnitsYItem, Scaled(b, unitsPerPixelY));
}

void CCalibrationDialog::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    short item = ItemNumberOf(provider);
    switch (reason) {
    case kTextChanged:
        if (item == kCalPixelsXItem || item == kCalPixelsYItem)
            PixelFieldsChanged();
        else if (item == kCalUnitsXItem || item == kCalUnitsYItem)
            UnitFieldChanged(item);
        break;
    case kPopupChanged:
        // The name is asked for before UpdateUnits shows it. If the user cancels, unitName keeps
        // the previous unit's name.
        if (GetControlValue(kCalUnitPopupItem) == kOtherUnit)
            DoOtherUnitsDialog();
        UpdateUnits();
        break;
    // The flags are read from their controls when needed, so nothing has to be copied here.
    case kControlChanged:
        break;
    case kSettingsLoad:
        if (info)
            LoadSettingsFromHandle(static_cast<Handle>(info));
        break;
    case kSettingsSave:
        if (info)
            SaveSettingsToHandle(static_cast<Handle>(info));
        break;
    default:
        CToolboxDialogDirector::ProviderChanged(provider, reason, info);
    }
}

void CCalibrationDialog::DoOtherUnitsDialog()
{
    CToolboxDialogDirector dialog(kOtherUnitDialogID, gApplication, nullptr, nullptr);
    dialog.SetTextItemText(kOtherUnitNameItem, CBetterString(unitName));
    if (dialog.DoModalDialog(kOKCommand) == kOKCommand)
        dialog.GetTextItemText(kOtherUnitNameItem).GetPStr(unitName);
}

void CCalibrationDialog::SaveCalibration()
{
    itsCalibration->SetSquarePixels(GetControlValue(kCalSquarePixelsItem) != 0);
    itsCalibration->SetYAxisUp(GetControlValue(kCalYAxisUpItem) != 0);
    short unit = GetControlValue(kCalUnitPopupItem);
    itsCalibration->SetUnits(unit);
    // A custom name is handed over for kOtherUnit alone; the other units are known by their code.
    if (unit == kOtherUnit)
        itsCalibration->SetOtherUnitName(unitName);
    itsCalibration->SetCalibration(unitsPerPixelX, unitsPerPixelY);
}

void CCalibrationDialog::SaveSettingsToHandle(Handle h)
{
    // The order and types of these writes are the record's format; LoadSettingsFromHandle reads
    // them back in the same sequence, so the two must change together.
    std::unique_ptr<CHandleStream> stream(NewBetterOutputHandleStream(h));
    stream->PutDouble(unitsPerPixelX);
    stream->PutDouble(unitsPerPixelY);
    stream->PutShort(GetControlValue(kCalUnitPopupItem));
    stream->PutChar(GetControlValue(kCalSquarePixelsItem) ? 1 : 0);
    stream->PutChar(GetControlValue(kCalYAxisUpItem) ? 1 : 0);
    stream->PutStr255(unitName);
    for (int n = 0; n < kSettingsReservedLongs; ++n)
        stream->PutLong(0);
    stream->Close();
}

void CCalibrationDialog::LoadSettingsFromHandle(Handle h)
{
    // Everything is read into locals, and the dialog is touched after the stream has been read to
    // its end and closed.
    double x, y;
    SInt16 unit;
    char square, yUp;
    Str255 name;
    {
        std::unique_ptr<CHandleStream> stream(NewBetterInputHandleStream(h));
        x = stream->GetDouble();
        y = stream->GetDouble();
        unit = stream->GetShort();
        square = stream->GetChar();
        yUp = stream->GetChar();
        stream->GetStr255(name);
        for (int n = 0; n < kSettingsReservedLongs; ++n)
            stream->GetLong();
        stream->Close();
    }
    // A stored scale that could never have been accepted keeps the one being edited.
    if (std::isnormal(x))
        unitsPerPixelX = x;
    if (std::isnormal(y))
        unitsPerPixelY = y;
    SetControlValue(kCalUnitPopupItem, unit);
    SetControlValue(kCalSquarePixelsItem, square ? 1 : 0);
    SetControlValue(kCalYAxisUpItem, yUp ? 1 : 0);
    // The stored name goes in before UpdateUnits, which keeps it for kOtherUnit.
    // PixelFieldsChanged follows the scales for the same reason: it shows the unit distances they
    // give.
    std::memcpy(unitName, name, size_t(name[0]) + 1);
    UpdateUnits();
    PixelFieldsChanged();
}
