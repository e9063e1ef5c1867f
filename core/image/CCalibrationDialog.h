#pragma once

// The modal dialog in which the user calibrates a document: given a distance in pixels along x and y (normally
// the last measured line), the user types the same distance in units, picks the unit and says whether pixels
// are square and whether y grows upwards. OK hands the units per pixel to the document's calibration.

#include "views/CToolboxDialogDirector.h"

class CBenchMainDocument;
class CCalibration;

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
    kOtherUnitNameItem = 3
};
enum : long { kSettingsLoad = 'SSld', kSettingsSave = 'SSsv' };

class CCalibrationDialog : public CToolboxDialogDirector {
public:
    // Fails with -50 when the document has no calibration.
    CCalibrationDialog(CBenchMainDocument* document, double pixelsX, double pixelsY);

    // OK commits the field being edited, ends the dialog and saves the calibration.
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

private:
    void UnitFieldChanged(short item);

    CCalibration* itsCalibration;
    double unitsPerPixelX;
    double unitsPerPixelY;
    Str255 unitName;
};
