/*
 * Carries an export folder from set-up to run: FolderData flattens an alias of it into task data,
 * and ResolveFolder and FolderText read that alias back. FileInFolder then joins the resolved path
 * with a checked name. Failures are raised as exceptions, except that FolderText catches
 * CException and falls back to less exact text.
 */
#include "shared/entry/ExportFolder.h"

#include "foundation/CException.h"
#include "foundation/CHandleStream.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "foundation/StreamMakers.h"
#include "toolbox/storage/Aliases.h"
#include "toolbox/storage/Files.h"

#include <memory>
#include <sys/stat.h>

namespace export_folder {

namespace {

constexpr OSErr kNotAFile = -1302;

// The alias the task data holds; fnfErr when it holds none.
AliasHandle ReadAlias(Handle data)
{
    if (!data)
        Failure(fnfErr, 0);
    std::unique_ptr<CHandleStream> stream(NewBetterInputHandleStream(data));
    FailIfNull(stream.get());
    // The alias becomes the caller's to dispose, which both callers do with a scope guard.
    Handle alias = stream->GetHandle();
    if (!alias)
        Failure(fnfErr, 0);
    return AliasHandle(alias);
}

} // namespace

Handle FolderData(const std::string& folder)
{
    FSRef ref;
    Boolean isFolder = false;
    OSErr error = FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &ref, &isFolder);
    // A path that exists but names a plain file gets the same kind of refusal as a missing folder,
    // with dirNFErr.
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

std::string ResolveFolder(Handle data)
{
    AliasHandle alias = ReadAlias(data);
    ScopeGuard release([alias] { DisposeHandle(Handle(alias)); });
    FSRef target;
    Boolean changed = false;
    FailIfOSErr(FSResolveAlias(nullptr, alias, &target, &changed));
    UInt8 path[4096];
    FailIfOSErr(OSErr(FSRefMakePath(&target, path, sizeof path)));
    return std::string(reinterpret_cast<const char*>(path));
}

std::string FolderText(Handle data)
{
    try {
        return ResolveFolder(data);
    } catch (const CException&) {
    }
    // The alias is read afresh, since ResolveFolder has released its own by the time it fails.
    try {
        AliasHandle alias = ReadAlias(data);
        ScopeGuard release([alias] { DisposeHandle(Handle(alias)); });
        Str63 name;
        // The name is a Pascal string: byte 0 holds the length and the text starts at byte 1, so a
        // length of 5 takes bytes 1 to 5.
        if (GetAliasInfo(alias, asiAliasName, name) == noErr)
            return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
    } catch (const CException&) {
    }
    return std::string();
}

void CheckFileName(const std::string& name, short emptyError)
{
    if (name.empty())
        Failure(emptyError, 0);
    // A NUL must be refused because the path is later passed as a C string, which would end there.
    // Dots further in are accepted, as in "a..b".
    if (name == "." || name == ".." || name.front() == '.' || name.find('/') != std::string::npos
        || name.find('\0') != std::string::npos)
        Failure(bdNamErr, 0);
}

MFileSpec FileInFolder(const std::string& folder, const std::string& name, short emptyError)
{
    CheckFileName(name, emptyError);
    struct stat info;
    // lstat does not follow links, so a link standing in for the folder itself is refused too.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        Failure(dirNFErr, 0);
    const std::string path = folder + "/" + name;
    // A name not yet present passes, as does an existing plain file; nothing is created or opened
    // here.
    if (lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        Failure(kNotAFile, 0);
    FSRef folderRef;
    FailIfOSErr(FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &folderRef, nullptr));
    return MFileSpec(MFileSpec(folderRef), CBetterString(name.c_str()));
}

} // namespace export_folder
