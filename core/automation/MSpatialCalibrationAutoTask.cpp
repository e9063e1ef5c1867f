#include "automation/MSpatialCalibrationAutoTask.h"

#include "app/CSettingSaver.h"
#include "automation/MAutomatorTaskSetupDialog.h"
#include "controls/CBetterPopupPane.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CException.h"
#include "foundation/CHandleStream.h"
#include "foundation/ScopeGuard.h"
#include "foundation/StreamMakers.h"
#include "image/CCalibration.h"
#include "toolbox/storage/MacMemory.h"

#include <cmath>
#include <memory>

namespace {

enum : short { kCalibrationChoice = 1, kDescriptionList = 170 };
const long kNoSuchCalibration = 1038;
const int kReservedWords = 8;

struct SavedCalibration {
    double x = 0, y = 0;
    UInt16 unit = 0;
    UInt8 squarePixels = 0, yAxisUp = 0;
    Str255 unitName = {};
};

// A scale the calibration could not work with: the record is damaged.
bool IsUsableScale(double scale)
{
    return std::isfinite(scale) && scale > 0;
}

// The record of set position; every way of not having a usable one fails kNoSuchCalibration.
SavedCalibration ReadSavedCalibration(long position)
{
    Handle record = nullptr;
    CSettingSaver saver(MSpatialCalibrationAutoTask::kSavedCalibrations);
    if (!saver.ReadData(position, &record) || !record)
        Failure(kNoSuchCalibration, 0);
    ScopeGuard dispose([&] { DisposeHandle(record); });
    if (GetHandleSize(record) == 0)
        Failure(kNoSuchCalibration, 0);
    SavedCalibration saved;
    try {
        std::unique_ptr<CHandleStream> stream(NewBetterInputHandleStream(record));
        ScopeGuard close([&] { stream->Close(); });
        saved.x = stream->GetDouble();
        saved.y = stream->GetDouble();
        saved.unit = UInt16(stream->GetShort());
        saved.squarePixels = UInt8(stream->GetChar());
        saved.yAxisUp = UInt8(stream->GetChar());
        stream->GetStr255(saved.unitName);
        for (int word = 0; word < kReservedWords; ++word)
            stream->GetLong();
    } catch (const CException&) {
        Failure(kNoSuchCalibration, 0);
    }
    if (!IsUsableScale(saved.x) || !IsUsableScale(saved.y))
        Failure(kNoSuchCalibration, 0);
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
        Failure(kNoSuchCalibration, 0);
    const SavedCalibration saved = ReadSavedCalibration(long(value) - 1);
    if (!calibration)
        return;
    calibration->SetSquarePixels(saved.squarePixels != 0);
    calibration->SetYAxisUp(saved.yAxisUp != 0);
    calibration->SetUnits(short(saved.unit));
    if (saved.unit == kOtherUnit)
        calibration->SetOtherUnitName(saved.unitName);
    calibration->SetCalibration(saved.x, saved.y);
}
