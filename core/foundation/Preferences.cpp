#include "foundation/Preferences.h"

#include "foundation/ApplicationServices.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/storage/Folders.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/MoreFilesExtras.h"
#include "toolbox/storage/Resources.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

SInt32 gQuorvexPrefsDirID = 0;
FSVolumeRefNum gQuorvexPrefsVolume = 0;
SInt16 gPrefFileStatus = 0;

namespace {

constexpr ResType kDescriptorType = 'pDSC';
constexpr size_t kDescriptorSize = 82;
constexpr short kPrefLogLevel = 512;
constexpr ScriptCode kRomanScript = 0;
constexpr ScriptCode kCurrentScript = -1;

// The names of STR# 166 when the application's resources are not at hand (a tool or test without them).
const char* const kBuiltInPrefNames[] = { "Quorvex", "Quorvex Prefs", "Quorvex Preferences" };

bool IsMachineRecord(ResType type)
{
    return type == 'ULOG' || type == 'xtnt' || type == 'xtch' || type == 'serl' || type == 'Regi' || type == 'ULPH';
}

struct PStr {
    Str255 text;
};

PStr PStrOf(const char* text)
{
    PStr made;
    CopyCStringToPascal(text, made.text);
    return made;
}

ResFileRefNum ApplicationResFile()
{
    return gApplicationServices ? gApplicationServices->GetAppResFile() : CurResFile();
}

// Item 1 of STR# 166, then the file names from the oldest to the current one.
std::vector<PStr> PrefNames()
{
    ResFileRefNum previous = CurResFile();
    ScopeGuard restore([previous] { UseResFile(previous); });
    UseResFile(ApplicationResFile());
    std::vector<PStr> names;
    Handle list = GetResource('STR#', kPrefNamesStringList);
    SInt16 count = (list && GetHandleSize(list) >= 2) ? SInt16(toolbox::LoadBE16(*list)) : 0;
    for (SInt16 item = 1; item <= count; ++item) {
        PStr name;
        GetIndString(name.text, kPrefNamesStringList, item);
        if (name.text[0] == 0)
            break;
        names.push_back(name);
    }
    if (names.size() < 2) {
        names.clear();
        for (const char* name : kBuiltInPrefNames)
            names.push_back(PStrOf(name));
    }
    return names;
}

UInt64 ModificationSeconds(const FSSpec& spec)
{
    FSRef ref;
    FSCatalogInfo info;
    if (FSpMakeFSRef(&spec, &ref) != noErr
        || FSGetCatalogInfo(&ref, kFSCatInfoContentMod, &info, nullptr, nullptr, nullptr) != noErr)
        return 0;
    return (UInt64(info.contentModDate.highSeconds) << 32 | info.contentModDate.lowSeconds) << 16
        | info.contentModDate.fraction;
}

// A preference file opened through OpenPrefResourceFile, closed when the scope is left by any way.
class OpenedPrefFile {
public:
    explicit OpenedPrefFile(Boolean machine)
        : refNum(OpenPrefResourceFile(&spec, machine))
    {
    }
    ~OpenedPrefFile() { ClosePrefsFile(refNum); }
    OpenedPrefFile(const OpenedPrefFile&) = delete;
    OpenedPrefFile& operator=(const OpenedPrefFile&) = delete;

    bool IsOpen() const { return refNum != kResFileNotOpened; }

private:
    FSSpec spec;
    SInt16 refNum;
};

// The resource (type, id) of the current resource file alone, detached, or null.
Handle TakeDetached(ResType type, SInt16 id)
{
    Handle found = Get1Resource(type, id);
    if (found)
        DetachResource(found);
    return found;
}

// A file of the current preferences folder that plug-ins keep their own records in.
bool IsSideFile(const FSCatalogInfo& info, const FSSpec& spec)
{
    if (info.nodeFlags & kFSNodeIsDirectoryMask)
        return false;
    const FileInfo* finder = reinterpret_cast<const FileInfo*>(info.finderInfo);
    return finder->fileType == kPrefFileType && finder->fileCreator == gSignature && !IsMainPrefFile(spec.name);
}

Handle TakeFromFile(const FSSpec& spec, ResType type, SInt16 id)
{
    ResFileRefNum file = FSpOpenResFile(&spec, fsRdPerm);
    if (file == kResFileNotOpened)
        return nullptr;
    Handle found = TakeDetached(type, id);
    CloseResFile(file);
    return found;
}

// The record from the other preference files of the current preferences folder, in catalogue order.
Handle SearchPrefsFolder(ResType type, SInt16 id)
{
    FSSpec folder;
    if (FSMakeFSSpec(gQuorvexPrefsVolume, gQuorvexPrefsDirID, nullptr, &folder) != noErr)
        return nullptr;
    Handle found = nullptr;
    VisitFolderItems(folder, [&](const FSCatalogInfo& info, const FSSpec& spec) {
        if (IsSideFile(info, spec))
            found = TakeFromFile(spec, type, id);
        return found == nullptr;
    });
    return found;
}

void ReportUnsavedRecord(ResType type, SInt16 id, OSErr err)
{
    char typeText[5] = { char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0 };
    std::string text = std::string("The preference record '") + typeText + "' " + std::to_string(id)
        + " could not be saved: the preference file cannot be "
        + (err == kPrefFileUnavailable ? "opened" : "written") + " (error " + std::to_string(err) + ").";
    AddSessionLogLine(text.data(), long(text.size()), kPrefLogLevel);
}

// A handle the preference manager took and could not write: a plain handle is disposed of, a resource of another
// file is not ours to dispose of.
void DisposeUnwritten(Handle data)
{
    if (toolbox::IsValidHandle(data) && HomeResFile(data) == kResFileNotOpened)
        DisposeHandle(data);
}

// The folder the preference file lives in, created when missing; false when it cannot be had.
bool ReadyPrefsFolder(FSSpec* folder, SInt32* folderID, Boolean machine)
{
    OSErr err = machine ? GetMainPrefsFolderSpec(folder) : GetPrefsFolderSpec(folder);
    if (err == fnfErr) {
        SInt32 created = 0;
        if (FSpDirCreate(folder, kRomanScript, &created) != noErr)
            return false;
        if (!machine || gQuorvexPrefsDirID == 0)
            gQuorvexPrefsDirID = created;
    } else if (err != noErr) {
        return false;
    }
    long id = 0;
    Boolean isDirectory = false;
    if (FSpGetDirectoryID(folder, &id, &isDirectory) != noErr || !isDirectory)
        return false;
    *folderID = SInt32(id);
    MovePrefsFileToFolder(folder->vRefNum, folder->parID, *folderID);
    return true;
}

// A new preference file is the user's alone from the moment it exists, as the password hashes that the machine
// file keeps need; its companion (type and resources) takes its permissions.
void CreatePrivatePrefFile(const FSSpec& file)
{
    constexpr UInt16 kOwnerReadWrite = 0600;
    const bool made = FSpCreateWithPermissions(&file, 0, 0, kOwnerReadWrite) == noErr;
    FSpCreateResFile(&file, gSignature, kPrefFileType, kRomanScript);
    FInfo info {};
    if (made && ResError() == noErr && FSpGetFInfo(&file, &info) == noErr) {
        info.fdType = kPrefFileType;
        info.fdCreator = gSignature;
        FSpSetFInfo(&file, &info);
    }
}

SInt16 OpenOrCreatePrefFile(const FSSpec& folder, SInt32 folderID, FSSpec* file)
{
    SInt16 refNum = kResFileNotOpened;
    if (GetLatestPrefFile(file, &folder, folderID))
        refNum = FSpOpenResFile(file, fsRdWrPerm);
    if (refNum == kResFileNotOpened) {
        CreatePrivatePrefFile(*file);
        refNum = FSpOpenResFile(file, fsRdWrPerm);
    }
    return refNum;
}

// The folder named by STR# 166 item 1 inside the user's Preferences folder.
OSErr LookUpPrefsFolder(FSSpec* folder)
{
    FSVolumeRefNum volume = 0;
    SInt32 systemPrefsID = 0;
    FailIfOSErr(FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &volume, &systemPrefsID));
    std::vector<PStr> names = PrefNames();
    return FSMakeFSSpec(volume, systemPrefsID, names.front().text, folder);
}

// Moves the loose file into the preferences folder; of two of one name the newer is kept.
OSErr MoveLooseFile(const FSSpec& loose, const FSSpec& prefsFolder)
{
    OSErr err = FSpCatMove(&loose, &prefsFolder);
    if (err != dupFNErr)
        return err;
    long folderID = 0;
    Boolean isDirectory = false;
    FSSpec inside;
    err = FSpGetDirectoryID(&prefsFolder, &folderID, &isDirectory);
    if (err == noErr)
        err = FSMakeFSSpec(prefsFolder.vRefNum, SInt32(folderID), loose.name, &inside);
    if (err != noErr || ModificationSeconds(loose) <= ModificationSeconds(inside))
        return FSpDelete(&loose);
    err = FSpDelete(&inside);
    return err == noErr ? FSpCatMove(&loose, &prefsFolder) : err;
}

} // namespace

OSErr GetMainPrefsFolderSpec(FSSpec* folder)
{
    return LookUpPrefsFolder(folder);
}

OSErr GetPrefsFolderSpec(FSSpec* folder)
{
    if (gQuorvexPrefsDirID != 0)
        return FSMakeFSSpec(gQuorvexPrefsVolume, gQuorvexPrefsDirID, nullptr, folder);
    OSErr err = LookUpPrefsFolder(folder);
    gQuorvexPrefsVolume = folder->vRefNum;
    if (err != noErr)
        return err;
    long id = 0;
    Boolean isDirectory = false;
    err = FSpGetDirectoryID(folder, &id, &isDirectory);
    if (err == noErr && !isDirectory)
        err = dirNFErr;
    if (err == noErr)
        gQuorvexPrefsDirID = SInt32(id);
    return err;
}

Boolean IsMainPrefFile(ConstStr255Param name)
{
    std::vector<PStr> names = PrefNames();
    for (size_t item = 1; item < names.size(); ++item) {
        if (EqualString(name, names[item].text, false, true))
            return true;
    }
    return false;
}

Boolean GetLatestPrefFile(FSSpec* file, const FSSpec* folder, SInt32 folderID)
{
    std::vector<PStr> names = PrefNames();
    FSSpec current;
    FSMakeFSSpec(folder->vRefNum, folderID, names.back().text, &current);
    *file = current;
    for (size_t item = names.size() - 1; item >= 1; --item) {
        FSSpec candidate;
        if (FSMakeFSSpec(folder->vRefNum, folderID, names[item].text, &candidate) != noErr)
            continue;
        if (item == names.size() - 1)
            return true;
        return FSpFileCopy(&candidate, folder, current.name) == noErr;
    }
    return false;
}

OSErr MovePrefsFileToFolder(FSVolumeRefNum volume, SInt32 parentID, SInt32)
{
    std::vector<PStr> names = PrefNames();
    for (size_t item = names.size() - 1; item >= 1; --item) {
        FSSpec loose;
        if (FSMakeFSSpec(volume, parentID, names[item].text, &loose) != noErr)
            continue;
        FSSpec prefsFolder;
        OSErr err = FSMakeFSSpec(volume, parentID, names.front().text, &prefsFolder);
        return err == noErr ? MoveLooseFile(loose, prefsFolder) : err;
    }
    return noErr;
}

SInt16 OpenPrefResourceFile(FSSpec* fileSpec, Boolean machine)
{
    QX_ASSERT(gPrefFileStatus == 0);
    ResFileRefNum previous = CurResFile();
    ScopeGuard restore([previous] { UseResFile(previous); });
    UseResFile(ApplicationResFile());
    FSSpec folder;
    SInt32 folderID = 0;
    if (!ReadyPrefsFolder(&folder, &folderID, machine))
        return kResFileNotOpened;
    FSSpec file;
    SInt16 refNum = OpenOrCreatePrefFile(folder, folderID, &file);
    if (refNum == kResFileNotOpened)
        return kResFileNotOpened;
    restore.Dismiss();
    ++gPrefFileStatus;
    UseResFile(refNum);
    if (fileSpec)
        *fileSpec = file;
    return refNum;
}

void ClosePrefsFile(SInt16 refNum)
{
    if (refNum == kResFileNotOpened)
        return;
    QX_ASSERT(gPrefFileStatus == 1);
    --gPrefFileStatus;
    CloseResFile(refNum);
}

namespace {

// ReplaceResource, answering an error instead of raising it; the handle then stays the caller's.
OSErr ReplaceRecord(ResType type, SInt16 id, Handle data)
{
    // The old record stays in the file's map until the new one is on disk: a write that fails puts it back, so
    // that closing the file never writes it without either.
    Handle old = Get1Resource(type, id);
    Str255 oldName = { 0 };
    ResAttributes oldAttributes = 0;
    if (old) {
        ResID oldID = 0;
        ResType oldType = 0;
        GetResInfo(old, &oldID, &oldType, oldName);
        oldAttributes = GetResAttrs(old);
        RemoveResource(old);
        if (OSErr err = ResError(); err != noErr)
            return err;
    }
    auto restoreOld = [&] {
        if (!old)
            return;
        AddResource(old, type, id, oldName);
        SetResAttrs(old, ResAttributes(oldAttributes | resChanged));
    };
    const Str255 noName = { 0 };
    AddResource(data, type, id, noName);
    if (OSErr err = ResError(); err != noErr) {
        restoreOld();
        return err;
    }
    WriteResource(data);
    if (OSErr err = ResError(); err != noErr) {
        RemoveResource(data);
        restoreOld();
        return err;
    }
    if (old)
        DisposeHandle(old);
    ReleaseResource(data);
    return noErr;
}

} // namespace

void ReplaceResource(ResType type, SInt16 id, Handle data)
{
    if (OSErr err = ReplaceRecord(type, id, data); err != noErr) {
        DisposeUnwritten(data);
        Failure(err, 0);
    }
}

namespace {

// Whether the current file holds the record with these very bytes already.
bool HoldsAlready(ResType type, SInt16 id, Handle data)
{
    Handle stored = Get1Resource(type, id);
    const Size size = GetHandleSize(data);
    return stored && *stored && GetHandleSize(stored) == size
        && std::memcmp(*stored, *data, size_t(size)) == 0;
}

} // namespace

SInt32 TryUpdateOrAddPrefResource(ResType type, SInt16 id, Handle data, PrefLevel)
{
    if (!data)
        return noErr;
    ResFileRefNum previous = CurResFile();
    ScopeGuard restore([previous] { UseResFile(previous); });
    OpenedPrefFile file(IsMachineRecord(type));
    if (!file.IsOpen()) {
        ReportUnsavedRecord(type, id, kPrefFileUnavailable);
        return kPrefFileUnavailable;
    }
    // A setting saved as it was (a window closed where it opened) leaves the file as it is.
    if (HoldsAlready(type, id, data)) {
        DisposeHandle(data);
        return noErr;
    }
    OSErr err = ReplaceRecord(type, id, data);
    if (err != noErr)
        ReportUnsavedRecord(type, id, err);
    return err;
}

Handle GetPrefResource(ResType type, SInt16 id, PrefLevel)
{
    ResFileRefNum previous = CurResFile();
    ScopeGuard restore([previous] { UseResFile(previous); });
    Handle found = nullptr;
    {
        OpenedPrefFile file(IsMachineRecord(type));
        if (file.IsOpen())
            found = TakeDetached(type, id);
    }
    if (!found && gQuorvexPrefsDirID != 0)
        found = SearchPrefsFolder(type, id);
    return found;
}

SInt32 UpdateOrAddPrefResource(ResType type, SInt16 id, Handle data, PrefLevel level)
{
    SInt32 result = TryUpdateOrAddPrefResource(type, id, data, level);
    if (result == noErr || result == kPrefFileUnavailable)
        return result;
    DisposeUnwritten(data);
    Failure(result, 0);
}

SInt32 RemovePrefResources(ResType type, const std::function<bool(SInt16 id)>& remove, PrefLevel)
{
    ResFileRefNum previous = CurResFile();
    ScopeGuard restore([previous] { UseResFile(previous); });
    OpenedPrefFile file(IsMachineRecord(type));
    if (!file.IsOpen())
        return kPrefFileUnavailable;
    std::vector<SInt16> doomed;
    {
        SetResLoad(false);
        ScopeGuard load([] { SetResLoad(true); });
        for (ResourceIndex index = Count1Resources(type); index >= 1; --index) {
            ResID id = 0;
            ResType found = 0;
            Str255 name;
            if (Handle record = Get1IndResource(type, index)) {
                GetResInfo(record, &id, &found, name);
                if (remove(id))
                    doomed.push_back(id);
            }
        }
    }
    for (SInt16 id : doomed) {
        if (Handle record = Get1Resource(type, id)) {
            RemoveResource(record);
            FailIfOSErr(ResError());
            DisposeHandle(record);
        }
    }
    return noErr;
}

SInt16 UpdateOrAddPrefResMakingFile(ResType type, SInt16 id, Handle data, PrefLevel level)
{
    return SInt16(UpdateOrAddPrefResource(type, id, data, level));
}

SInt16 UpdateOrAddPrefToFile(ResType type, SInt16 id, Handle data, ConstStr255Param fileName, PrefLevel level)
{
    if (!fileName || fileName[0] == 0)
        return UpdateOrAddPrefResMakingFile(type, id, data, level);
    ResFileRefNum previous = CurResFile();
    ScopeGuard restore([previous] { UseResFile(previous); });
    FSSpec folder;
    FSSpec file;
    OSErr err = GetPrefsFolderSpec(&folder);
    if (err == noErr)
        err = FSMakeFSSpec(gQuorvexPrefsVolume, gQuorvexPrefsDirID, fileName, &file);
    if (err == fnfErr) {
        FSpCreateResFile(&file, gSignature, kPrefFileType, kCurrentScript);
        err = ResError();
    }
    if (err != noErr)
        return err;
    ResFileRefNum refNum = FSpOpenResFile(&file, fsRdWrPerm);
    if (refNum == kResFileNotOpened)
        return ResError() != noErr ? ResError() : SInt16(kPrefFileUnavailable);
    {
        ScopeGuard close([refNum] { CloseResFile(refNum); });
        UseResFile(refNum);
        ReplaceResource(type, id, data);
    }
    OpenedPrefFile userFile(false);
    if (userFile.IsOpen()) {
        if (Handle stale = Get1Resource(type, id)) {
            RemoveResource(stale);
            DisposeHandle(stale);
        }
    }
    return noErr;
}

SInt16 GetPrefDescriptor(SInt16 descriptorID, prefInfo* info)
{
    Handle resource = GetResource(kDescriptorType, descriptorID);
    if (!resource)
        return resNotFound;
    if (size_t(GetHandleSize(resource)) < kDescriptorSize)
        return badExtResource;
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*resource);
    info->iconID = toolbox::LoadSignedBE16(bytes);
    info->prefID = toolbox::LoadSignedBE16(bytes + 2);
    info->ditlID = toolbox::LoadSignedBE16(bytes + 4);
    info->itemBase = toolbox::LoadSignedBE16(bytes + 6);
    info->itemCount = toolbox::LoadSignedBE16(bytes + 8);
    info->prefType = toolbox::LoadBE32(bytes + 10);
    info->attributes = toolbox::LoadBE32(bytes + 14);
    size_t nameLength = std::min<size_t>(bytes[18], 63);
    info->name[0] = UInt8(nameLength);
    std::memcpy(info->name + 1, bytes + 19, nameLength);
    return noErr;
}

Handle GetDescribedPref(SInt16 descriptorID, PrefLevel)
{
    prefInfo info;
    if (GetPrefDescriptor(descriptorID, &info) != noErr)
        return nullptr;
    ResFileRefNum previous = CurResFile();
    ScopeGuard restore([previous] { UseResFile(previous); });
    OpenedPrefFile file(IsMachineRecord(info.prefType));
    return file.IsOpen() ? TakeDetached(info.prefType, info.prefID) : nullptr;
}

SInt32 ReadSInt32Pref(ResType type, SInt16 id, SInt32 defaultValue, PrefLevel level)
{
    Handle record = GetPrefResource(type, id, level);
    if (!record)
        return defaultValue;
    SInt32 value = GetHandleSize(record) >= 4 ? toolbox::LoadSignedBE32(*record) : defaultValue;
    DisposeHandle(record);
    return value;
}

SInt32 WriteSInt32Pref(ResType type, SInt16 id, SInt32 value, PrefLevel level)
{
    Handle h = NewHandle(4);
    QX_ASSERT(h);
    toolbox::StoreBE32(*h, UInt32(value));
    SInt32 result = UpdateOrAddPrefResource(type, id, h, level);
    if (result != noErr)
        DisposeHandle(h);
    return result;
}

void ClearPreferences()
{
    FSSpec folder;
    FSRef ref;
    std::string path;
    if (LookUpPrefsFolder(&folder) == noErr && FSpMakeFSRef(&folder, &ref) == noErr
        && toolbox::PathOfFSRef(&ref, &path)) {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    gQuorvexPrefsDirID = 0;
    gQuorvexPrefsVolume = 0;
}

OSErr VisitFolderItems(const FSSpec& folder, const std::function<bool(const FSCatalogInfo&, const FSSpec&)>& visit)
{
    FSRef folderRef;
    FSIterator iterator = nullptr;
    OSErr err = FSpMakeFSRef(&folder, &folderRef);
    if (err == noErr)
        err = FSOpenIterator(&folderRef, kFSIterateFlat, &iterator);
    if (err != noErr)
        return err;
    ScopeGuard close([iterator] { FSCloseIterator(iterator); });
    FSCatalogInfo info;
    FSSpec spec;
    ItemCount got = 0;
    while (FSGetCatalogInfoBulk(
               iterator, 1, &got, nullptr, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info, nullptr, &spec, nullptr)
            == noErr
        && got == 1) {
        if (!visit(info, spec))
            break;
    }
    return noErr;
}

Handle MakePanelRecord(Size size, std::initializer_list<UInt16> fields)
{
    Handle record = NewHandleClear(size);
    if (!record)
        return nullptr;
    size_t offset = 0;
    for (UInt16 field : fields) {
        toolbox::StoreHost16(*record + offset, field);
        offset += 2;
    }
    return record;
}
