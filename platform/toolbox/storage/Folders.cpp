/*
 * Maps folder type codes to paths built from environment variables or fixed fallbacks, and answers
 * with an FSRef or a directory id. FSFindFolder does the work: it checks the volume, normalizes
 * the path, creates the folder if asked and checks it before making the reference. FindFolder
 * calls it and turns the reference into a volume and id pair.
 */
#include "toolbox/storage/Folders.h"

#include "toolbox/base/MacErrors.h"
#include "toolbox/base/PosixError.h"
#include "toolbox/storage/FileItems.h"
#include "toolbox/storage/FileNodeTable.h"

#include <cstdlib>
#include <filesystem>
#include <string>

using toolbox::FileNodeTable;

namespace {

// An unset, empty or relative value gives an empty string, so callers use their fallback and no
// path depends on the working directory.
std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return (value && *value == '/') ? value : "";
}

std::string Home()
{
    std::string home = Environment("HOME");
    return home.empty() ? "/" : home;
}

// The fallback is appended to Home(), so it must begin with a slash: HOME=/home/u and "/.config"
// give /home/u/.config.
std::string XdgFolder(const char* variable, const char* fallback)
{
    std::string folder = Environment(variable);
    return folder.empty() ? Home() + fallback : folder;
}

// The folder of a type; empty for a type this system has no folder for.
std::string FolderPath(OSType folderType)
{
    switch (folderType) {
    case kPreferencesFolderType:
        return XdgFolder("XDG_CONFIG_HOME", "/.config");
    case kApplicationSupportFolderType:
        return XdgFolder("XDG_DATA_HOME", "/.local/share");
    case kFrameworksFolderType:
        return XdgFolder("XDG_DATA_HOME", "/.local/share") + "/Frameworks";
    case kTemporaryFolderType: {
        std::string folder = Environment("TMPDIR");
        return folder.empty() ? "/tmp" : folder;
    }
    case kDocumentsFolderType:
        return Home() + "/Documents";
    case kDesktopFolderType:
        return Home() + "/Desktop";
    case kCurrentUserFolderType:
        return Home();
    default:
        return "";
    }
}

// Accepts 0 and -1 beside the volume's own number, and the domain constants as a range. The domain
// has no influence on the path chosen.
bool IsKnownVolume(FSVolumeRefNum vRefNum)
{
    return vRefNum == 0 || vRefNum == -1 || vRefNum == kFSVolumeRefNum
        || (vRefNum >= kOnSystemDisk && vRefNum <= kClassicDomain);
}

} // namespace

OSErr FSFindFolder(FSVolumeRefNum vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef)
{
    if (!foundRef)
        return paramErr;
    if (!IsKnownVolume(vRefNum))
        return nsvErr;
    std::string path = FolderPath(folderType);
    if (path.empty())
        return fnfErr;
    path = FileNodeTable::Normalize(path);
    if (createFolder) {
        std::error_code error;
        // Creates missing parents too, and an already existing folder is no error.
        std::filesystem::create_directories(path, error);
        if (error)
            return toolbox::OSErrFromErrno(error.value());
    }
    OSErr err = toolbox::FileItems::CheckFolder(path);
    if (err != noErr)
        return err;
    toolbox::FileItems::MakeRef(path, foundRef);
    return noErr;
}

OSErr FindFolder(
    FSVolumeRefNum vRefNum, OSType folderType, Boolean createFolder, FSVolumeRefNum* foundVRefNum, SInt32* foundDirID)
{
    FSRef ref;
    OSErr err = FSFindFolder(vRefNum, folderType, createFolder, &ref);
    if (err != noErr)
        return err;
    std::string path;
    toolbox::FileItems::PathOf(&ref, &path);
    if (foundVRefNum)
        *foundVRefNum = kFSVolumeRefNum;
    if (foundDirID)
        *foundDirID = SInt32(FileNodeTable::Shared().Intern(path));
    return noErr;
}
