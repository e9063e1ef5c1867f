#include "foundation/FileSpecFunctions.h"

#include "foundation/Failure.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/storage/MoreFilesExtras.h"

#include <cstring>

namespace {

constexpr UInt32 kLegacyPathSize = 255;

// The directory id of a folder; any error, and a file, fail.
long FolderID(const FSSpec* folder)
{
    long dirID = 0;
    Boolean isDirectory = false;
    FailIfOSErr(FSpGetDirectoryID(folder, &dirID, &isDirectory));
    if (!isDirectory)
        Failure(paramErr, 0);
    return dirID;
}

} // namespace

bool GetFullPathname(FSSpec* spec, unsigned char* path)
{
    FSRef ref;
    if (FSpMakeFSRef(spec, &ref) != noErr)
        return false;
    UInt8 buffer[kLegacyPathSize];
    OSStatus err = FSRefMakePath(&ref, buffer, sizeof buffer);
    if (err != noErr)
        Failure(err, 0);
    size_t length = std::strlen(reinterpret_cast<const char*>(buffer));
    path[0] = UInt8(length);
    std::memcpy(path + 1, buffer, length);
    return true;
}

bool SameFile(FSSpec* first, FSSpec* second)
{
    return first->vRefNum == second->vRefNum && first->parID == second->parID
        && EqualString(first->name, second->name, false, true);
}

OSErr FSpGetChild(const FSSpec* folder, const CBetterString& name, FSSpec* child)
{
    long dirID = FolderID(folder);
    Str255 childName;
    name.GetPStr(childName);
    return FSMakeFSSpec(folder->vRefNum, SInt32(dirID), childName, child);
}

OSErr FSpGetParent(const FSSpec* folder, FSSpec* parent)
{
    CInfoPBRec block {};
    block.dirInfo.ioVRefNum = folder->vRefNum;
    block.dirInfo.ioFDirIndex = -1;
    block.dirInfo.ioDrDirID = SInt32(FolderID(folder));
    FailIfOSErr(PBGetCatInfoSync(&block));
    return FSMakeFSSpec(folder->vRefNum, block.dirInfo.ioDrParID, nullptr, parent);
}
