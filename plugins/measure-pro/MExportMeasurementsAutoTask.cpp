/*
 * An automation task that exports one of the measurement tables, either under a name and folder
 * set beforehand or through the director's own export. The set-up dialog stores the choices as
 * parameters, GetTaskDescription turns them into a sentence, and DoTask reads them again when the
 * task runs. The folder and name helpers pass their work to shared export routines, so the naming
 * rules live there.
 */
#include "MExportMeasurementsAutoTask.h"

#include "CMeasureDirector.h"
#include "CMeasurements.h"
#include "MeasureTaskTexts.h"

#include "shared/entry/ExportFolder.h"
#include "shared/entry/TaskTexts.h"

#include "automation/CParameter.h"
#include "automation/MAutomatorTaskData.h"
#include "automation/MAutomatorTaskSetupDialog.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "foundation/MFileSpec.h"
#include "toolbox/storage/MacMemory.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr short kExportIcon = 77, kTableMenu = 74, kDescriptions = 57; // from the resource base
constexpr short kDefaultTable = 1;
constexpr short kTableWidth = 340;
// The name's row below the table's pop-up, and where the dialog's buttons go below the resource's items.
constexpr Point kNameRow = { 83, 20 };
constexpr short kButtonsTop = 248;
enum : short { kGivenNameText = 1, kAskingText = 2 };

} // namespace

MExportMeasurementsAutoTask::MExportMeasurementsAutoTask()
    : MExportToFolderAutoTask(measure_tasks::TaskName(kExportTaskID), kExportTaskID, UInt32(gRB + kExportIcon),
        UInt32(gRB + kExportIcon), measure_tasks::ModuleName(), 'aMSR', 'MESR', measure_tasks::GroupName())
{
}

CModule* MExportMeasurementsAutoTask::OwningModule() const
{
    return gMeasurements;
}

void MExportMeasurementsAutoTask::AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    // The pop-up's choice is stored under kExportTableParam, which GetTaskDescription reads back.
    AddPopupControlToDialog(kExportTableParam, short(gRB + kTableMenu), kDefaultTable, dialog->GetEnclosure(), dialog,
        data, kTableWidth, 0);
    AddNamingItems(dialog, data, kNameRow, kButtonsTop);
}

CBetterString MExportMeasurementsAutoTask::GetTaskDescription(MAutomatorTaskData* data)
{
    if (!data)
        return CBetterString();
    // The parameter's text as the set-up left it: a result of an earlier run may be gone.
    const std::string tableText = ParameterText(&data->params, kExportTableParam, std::string());
    // An empty text means the default table, and atof gives 0 for a text that is no number.
    const double table = tableText.empty() ? kDefaultTable : std::atof(tableText.c_str());
    // The range is tested before the conversion, as a NaN or a huge value has no valid short. A
    // value of 2.9 names table 2, while 0 or 7 falls back to table 1.
    const short item = std::isfinite(table) && table >= 1 && table <= 3 ? short(table) : kDefaultTable;
    const std::string tableName = MenuItemText(gMeasurements, short(gRB + kTableMenu), item);
    const std::string folder = FolderShownOf(data);
    const bool asking = AsksForName(data);
    // Name and folder are filled in only for a given name; when the task asks, just the table's
    // name is.
    std::string text = ModuleText(gMeasurements, short(gRB + kDescriptions), asking ? kAskingText : kGivenNameText);
    ReplaceFirst(text, "%1", tableName);
    if (!asking) {
        ReplaceFirst(text, "%2", "\"" + NameShown(data) + "\"");
        ReplaceFirst(text, "%3", "\"" + folder + "\"");
    }
    // The text is also kept in the member, so each call replaces the description before it.
    itsDescription = CBetterString(text.c_str());
    return itsDescription;
}

Handle MExportMeasurementsAutoTask::FolderData(const std::string& folder)
{
    return export_folder::FolderData(folder);
}

std::string MExportMeasurementsAutoTask::ResolveFolder(Handle data)
{
    return export_folder::ResolveFolder(data);
}

void MExportMeasurementsAutoTask::CheckFileName(const std::string& name)
{
    export_folder::CheckFileName(name, kErrNoExportName);
}

void MExportMeasurementsAutoTask::ExportInto(
    CMeasureDirector* director, short table, const std::string& folder, const std::string& name)
{
    director->ExportMeasures(table, export_folder::FileInFolder(folder, name, kErrNoExportName));
}

void MExportMeasurementsAutoTask::DoTask(MAutomatorTaskData* data)
{
    // Without a target document the task ends quietly, without a failure.
    CBenchMainDocument* document = GetTargetDoc(data);
    if (!document)
        return;
    // The director may be null, so each export below tests it first.
    CMeasureDirector* director = gMeasurements ? gMeasurements->GetMeasureFromImageDoc(document) : nullptr;
    const double tableValue = measure_tasks::ParameterValue(data, 6, 1.0);
    // NaN and negative values become 0 first, because converting them to an unsigned number is
    // undefined; 2.7 becomes 2. Unlike in the description, 0 is passed on and not replaced by the
    // default.
    const short table = short(UInt32(std::isnan(tableValue) || tableValue < 0 ? 0 : tableValue));
    // A zero here exports without a given path, so neither the name nor the folder is looked at.
    if (measure_tasks::ParameterValue(data, 1, 1.0) == 0) {
        if (director)
            director->ExportMeasures(table);
        return;
    }
    const std::string name = measure_tasks::ParameterText(data, 7);
    // The name is checked and the folder resolved before the director is tested, so a failure in
    // either shows even when there is nothing to export.
    CheckFileName(name);
    const std::string folder = ResolveFolder(data->GetTaskData());
    if (director)
        ExportInto(director, table, folder, name);
}
