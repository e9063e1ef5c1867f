/*
 * Puts a saved calibration on an automation step's target document. The set-up dialog offers the
 * saved sets in a pop-up menu, and the chosen item number is kept as a parameter. DoTask turns
 * that one-based number into a zero-based record position, reads and checks the record, then sets
 * its values on the document's calibration. GetTaskDescription uses the same number to look up the
 * name of the set.
 */
#include "automation/MSpatialCalibrationAutoTask.h"

#include "automation/MAutomatorTaskSetupDialog.h"
#include "controls/CBetterPopupPane.h"
#include "controls/CSettingSaver.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CCalibration.h"
#include "image/CalibrationSettings.h"
#include "toolbox/storage/MacMemory.h"

#include <cmath>

namespace {

enum : short { kCalibrationChoice = 1, kDescriptionList = 170 };

// A scale the calibration could not work with: the record is damaged.
bool IsUsableScale(double scale)
{
    // Infinity would pass the comparison, so the finite test has to stay; zero and negative scales
    // fail the comparison.
    return std::isfinite(scale) && scale > 0;
}

// The record of set position; every way of not having a usable one fails kErrNoSuchCalibration.
CalibrationSettings ReadSavedCalibration(long position)
{
    Handle record = nullptr;
    CSettingSaver saver(MSpatialCalibrationAutoTask::kSavedCalibrations);
    if (!saver.ReadData(position, &record) || !record)
        Failure(kErrNoSuchCalibration, 0);
    // The guard covers the scale checks below too, so the record is disposed of whichever way the
    // function is left.
    ScopeGuard dispose([&] { DisposeHandle(record); });
    CalibrationSettings saved = ReadCalibrationSettings(record);
    if (!IsUsableScale(saved.unitsPerPixelX) || !IsUsableScale(saved.unitsPerPixelY))
        Failure(kErrNoSuchCalibration, 0);
    return saved;
}

} // namespace

MSpatialCalibrationAutoTask::MSpatialCalibrationAutoTask()
    : MBuiltInAutoTask(2, 401, 'SCAL', 2)
{
}

void MSpatialCalibrationAutoTask::AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    CView* enclosure = dialog->GetEnclosure();
    AddParameterDescriptionToDialog(
        CBetterString(kDescriptionList, 1), enclosure, dialog, kStandardRowWidth, 2, kLayoutAbove);
    MenuRef menu = NewMenu(CBetterPopupPane::kNoResourceMenuID, reinterpret_cast<ConstStr255Param>("\0"));
    FailIfNull(menu);
    ScopeGuard dispose([&] { DisposeMenu(menu); });
    CSettingSaver(kSavedCalibrations).FillMenuWithDirectory(menu);
    // The menu goes to the pop-up control next, so the guard must no longer dispose of it.
    dispose.Dismiss();
    AddPopupControlToDialog(
        kCalibrationChoice, menu, CBetterString(), 1, enclosure, dialog, data, 0, kStandardRowWidth, 0);
}

CBetterString MSpatialCalibrationAutoTask::GetTaskDescription(MAutomatorTaskData* data)
{
    CParameter* choice = data->params.FindByParamID(kCalibrationChoice);
    const long value = choice ? long(choice->valueText) : 0;
    CSettingSaver saver(kSavedCalibrations);
    const long count = saver.CountEntries();
    itsDescription = CBetterString();
    if (count == 0)
        return itsDescription;
    std::string text(CBetterString(kDescriptionList, 1).View());
    while (!text.empty() && text.back() == ':')
        text.pop_back();
    // A number out of range is pulled to the nearest set: with 3 sets, 0 gives position 0 and 9
    // gives position 2.
    const long position = value < 1 ? 0 : std::min(value, count) - 1;
    Str255 name;
    saver.GetNameOfPos(position, name);
    itsDescription = text.c_str();
    itsDescription += " \"";
    itsDescription += CBetterString(name);
    itsDescription += "\"";
    return itsDescription;
}

void MSpatialCalibrationAutoTask::DoTask(MAutomatorTaskData* data)
{
    CBenchMainDocument* document = GetTargetDoc(data);
    if (!document)
        return;
    CCalibration* calibration = document->GetCalibration();
    const UInt32 value = WholeNumber(data->params.GetParamFloat(kCalibrationChoice, 1.0f));
    if (value == 0)
        Failure(kErrNoSuchCalibration, 0);
    // Read before the calibration is tested, so a missing or damaged set fails even when the
    // document has no calibration.
    const CalibrationSettings saved = ReadSavedCalibration(long(value) - 1);
    if (!calibration)
        return;
    calibration->SetSquarePixels(saved.squarePixels);
    calibration->SetYAxisUp(saved.yAxisUp);
    calibration->SetUnits(short(saved.unit));
    if (saved.unit == kOtherUnit)
        calibration->SetOtherUnitName(saved.unitName);
    calibration->SetCalibration(saved.unitsPerPixelX, saved.unitsPerPixelY);
}
