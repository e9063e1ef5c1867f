#pragma once

// The modal dialog in which the user calibrates a document: given a distance in pixels along x and y (normally
// the last measured line), the user types the same distance in units, picks the unit and says whether pixels
// are square and whether y grows upwards. OK hands the units per pixel to the document's calibration. The
// calibrations the user keeps by name are the settings sets of the dialog's settings-sets pane.

#include "controls/CQuorvexDLOGDirector.h"

#include <array>

class CBenchMainDocument;
class CCalibration;
class CSettingSaverUI;
class CValidatedText;

enum : short { kCalibrationDialogID = 526, kOtherUnitDialogID = 535 };
enum : short {
    kCalPixelsXItem = 4,
    kCalUnitsXItem = 6,
    kCalUnitNameXItem = 7,
    kCalPixelsYItem = 9,
    kCalUnitsYItem = 11,
    kCalUnitNameYItem = 12,
    kCalSquarePixelsItem = 13,
    kCalUnitPopupItem = 14,
    kCalYAxisUpItem = 16,
    kCalSettingsItem = 17,
    kOtherUnitNameItem = 3
};
// The settings sets of the calibration dialog, which the automation's calibration task applies too.
enum : OSType { kCalibrationSettingsSignature = 'Scal' };

class CCalibrationDialog : public CQuorvexDLOGDirector {
public:
    // Fails with -50 when the document has no calibration.
    CCalibrationDialog(CBenchMainDocument* document, double pixelsX, double pixelsY);

    // OK takes the distance being typed, ends the dialog and saves the calibration.
    void DoCommand(long command) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    void SaveCalibration();
    void UpdateUnits();
    void PixelFieldsChanged();
    void DoOtherUnitsDialog();
    // The settings-set record: scales, unit code, the two flags, the unit name and 32 reserved bytes.
    // A record that cannot be read whole fails and changes nothing.
    void LoadSettingsFromHandle(Handle h);
    void SaveSettingsToHandle(Handle h);

    double GetUnitsPerPixelX() const { return unitsPerPixelX; }
    double GetUnitsPerPixelY() const { return unitsPerPixelY; }
    void GetUnitName(Str255 name) const;
    // The number in a distance field; NaN when it holds none.
    double GetFPValue(short item);
    void SetFPValue(short item, double value);
    CSettingSaverUI* GetSettingsPane() const { return settingsPane; }

private:
    void MakeDistanceFields();
    // Fails with -50 for an item that is not a distance field.
    CValidatedText* DistanceField(short item) const;
    // The distance field that provider is, or 0.
    short DistanceItemOf(const CCollaborator* provider) const;
    bool IsSettingItem(const CCollaborator* provider);
    void DistanceTyped(short item);
    // A distance in units is taken when the user leaves its field (or ends the dialog), so that a number half
    // typed never becomes a scale.
    void TakeTypedUnits();
    void UnitFieldChanged(short item);
    void UnitChosen();

    CCalibration* itsCalibration;
    double unitsPerPixelX;
    double unitsPerPixelY;
    Str255 unitName;
    // Panes of the dialog's window, which deletes them.
    std::array<CValidatedText*, 4> distanceFields {};
    CSettingSaverUI* settingsPane = nullptr;
    // The units field typed into and not yet taken, or 0.
    short typedUnitsItem = 0;
};
