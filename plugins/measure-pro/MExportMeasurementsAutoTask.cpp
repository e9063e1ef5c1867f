#include "MExportMeasurementsAutoTask.h"

#include "CMeasureDirector.h"
#include "CMeasurements.h"
#include "MeasureTaskTexts.h"

#include "shared/entry/ExportFolder.h"

#include "automation/CParameter.h"
#include "automation/MAutomatorTaskData.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "foundation/MFileSpec.h"
#include "toolbox/storage/MacMemory.h"

#include <unistd.h>

#include <cmath>

namespace {

constexpr short kExportIcon = 77;

} // namespace

MExportMeasurementsAutoTask::MExportMeasurementsAutoTask()
    : MAutomatorTask(measure_tasks::TaskName(kExportTaskID), kExportTaskID, 0, UInt32(gRB + kExportIcon),
          UInt32(gRB + kExportIcon), measure_tasks::ModuleName(), 'aMSR', 'MESR', measure_tasks::GroupName())
{
}

MExportMeasurementsAutoTask::~MExportMeasurementsAutoTask() = default;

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

void MExportMeasurementsAutoTask::SetupDefaults(MAutomatorTaskData* data)
{
    MAutomatorTask::SetupDefaults(data);
    if (!data)
        return;
    // The current default folder; without one the task keeps no data.
    try {
        char here[4096];
        if (getcwd(here, sizeof here))
            data->AttachTaskData(FolderData(here));
    } catch (const CException&) {
    }
}

void MExportMeasurementsAutoTask::DoTask(MAutomatorTaskData* data)
{
    CBenchMainDocument* document = GetTargetDoc(data);
    if (!document)
        return;
    CMeasureDirector* director = gMeasurements ? gMeasurements->GetMeasureFromImageDoc(document) : nullptr;
    const double tableValue = measure_tasks::ParameterValue(data, 6, 1.0);
    const short table = short(UInt32(std::isnan(tableValue) || tableValue < 0 ? 0 : tableValue));
    if (measure_tasks::ParameterValue(data, 1, 1.0) == 0) {
        if (director)
            director->ExportMeasures(table);
        return;
    }
    const std::string name = measure_tasks::ParameterText(data, 7);
    CheckFileName(name);
    const std::string folder = ResolveFolder(data->GetTaskData());
    if (director)
        ExportInto(director, table, folder, name);
}
