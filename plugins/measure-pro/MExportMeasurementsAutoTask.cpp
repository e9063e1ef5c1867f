#include "MExportMeasurementsAutoTask.h"

#include "CMeasureDirector.h"
#include "CMeasurements.h"
#include "MeasureTaskTexts.h"

#include "automation/CParameter.h"
#include "automation/MAutomatorTaskData.h"
#include "foundation/CHandleStream.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "foundation/MFileSpec.h"
#include "foundation/ScopeGuard.h"
#include "foundation/StreamMakers.h"
#include "toolbox/storage/Aliases.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MacMemory.h"

#include <unistd.h>

#include <cmath>
#include <memory>
#include <sys/stat.h>

namespace {

constexpr short kExportIcon = 77;
constexpr OSErr kNotAFile = -1302;

} // namespace

MExportMeasurementsAutoTask::MExportMeasurementsAutoTask()
    : MAutomatorTask(measure_tasks::TaskName(kExportTaskID), kExportTaskID, 0, UInt32(gRB + kExportIcon),
          UInt32(gRB + kExportIcon), measure_tasks::ModuleName(), 'aMSR', 'MESR', measure_tasks::GroupName())
{
}

MExportMeasurementsAutoTask::~MExportMeasurementsAutoTask() = default;

Handle MExportMeasurementsAutoTask::FolderData(const std::string& folder)
{
    FSRef ref;
    Boolean isFolder = false;
    OSErr error = FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &ref, &isFolder);
    if (error == noErr && !isFolder)
        error = dirNFErr;
    FailIfOSErr(error);
    AliasHandle alias = nullptr;
    FailIfOSErr(FSNewAliasMinimal(&ref, &alias));
    ScopeGuard release([alias] { DisposeHandle(Handle(alias)); });
    Handle data = NewHandle(0);
    FailIfNull(data);
    std::unique_ptr<CHandleStream> stream(NewBetterOutputHandleStream(data));
    stream->PutHandle(Handle(alias));
    stream->Close();
    return data;
}

std::string MExportMeasurementsAutoTask::ResolveFolder(Handle data)
{
    if (!data)
        Failure(fnfErr, 0);
    std::unique_ptr<CHandleStream> stream(NewBetterInputHandleStream(data));
    FailIfNull(stream.get());
    Handle alias = stream->GetHandle();
    if (!alias)
        Failure(fnfErr, 0);
    ScopeGuard release([alias] { DisposeHandle(alias); });
    FSRef target;
    Boolean changed = false;
    FailIfOSErr(FSResolveAlias(nullptr, AliasHandle(alias), &target, &changed));
    UInt8 path[4096];
    FailIfOSErr(OSErr(FSRefMakePath(&target, path, sizeof path)));
    return std::string(reinterpret_cast<const char*>(path));
}

void MExportMeasurementsAutoTask::CheckFileName(const std::string& name)
{
    if (name.empty())
        Failure(kErrNoExportName, 0);
    if (name == "." || name == ".." || name.front() == '.' || name.find('/') != std::string::npos
        || name.find('\0') != std::string::npos)
        Failure(bdNamErr, 0);
}

void MExportMeasurementsAutoTask::ExportInto(
    CMeasureDirector* director, short table, const std::string& folder, const std::string& name)
{
    CheckFileName(name);
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        Failure(dirNFErr, 0);
    const std::string path = folder + "/" + name;
    // An existing entry of that name is replaced only when it is a plain file: a link could lead anywhere.
    if (lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        Failure(kNotAFile, 0);
    FSRef folderRef;
    FailIfOSErr(FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &folderRef, nullptr));
    director->ExportMeasures(table, MFileSpec(MFileSpec(folderRef), CBetterString(name.c_str())));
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
