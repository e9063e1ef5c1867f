#pragma once

// Preference records as they lie in the preference file on disk, read from outside the program by a small Python
// reader of the resource file layout: what the file holds, whatever the program does to the bytes in memory.

#include "app/MEndianFlipper.h"
#include "foundation/Preferences.h"
#include "support/ExternalTools.h"
#include "toolbox/storage/Files.h"

#include <sstream>
#include <string>

namespace quorvex_test {

// The flippers of the preference records, installed as the application installs them at start-up, for the life of
// the object.
class InstalledPrefRecordFlippers {
public:
    InstalledPrefRecordFlippers() { InstallPrefRecordFlippers(); }
    ~InstalledPrefRecordFlippers()
    {
        for (OSType type :
            { kWindowPrefType, kPalettePrefType, kColourPrefType, kDockWindowPrefType, kUserLoginPrefType })
            CoreEndianInstallFlipper(kCoreEndianResourceManagerDomain, type, nullptr, nullptr);
    }
    InstalledPrefRecordFlippers(const InstalledPrefRecordFlippers&) = delete;
    InstalledPrefRecordFlippers& operator=(const InstalledPrefRecordFlippers&) = delete;
};

// The path of the machine or the user preference file (created when missing).
inline std::string PrefFilePath(Boolean machine)
{
    FSSpec spec;
    SInt16 refNum = OpenPrefResourceFile(&spec, machine);
    ClosePrefsFile(refNum);
    FSRef ref;
    UInt8 path[1024] = {};
    if (FSpMakeFSRef(&spec, &ref) != noErr || FSRefMakePath(&ref, path, sizeof path) != noErr)
        return {};
    return reinterpret_cast<const char*>(path);
}

// The fields of each record as Python's struct module unpacks them big-endian from the file, one line per record,
// given as "type id layout" words ("PAL* 128 4h8x"); "missing" for a record the file lacks.
inline std::string UnpackedPrefRecords(const std::string& file, const std::string& records)
{
    std::string command = "python3 '" QUORVEX_TEST_SUPPORT_DIR "/pref_record.py' '" + file + "'";
    std::istringstream words(records);
    for (std::string word; words >> word;)
        command += " '" + word + "'";
    return CommandOutput(command);
}

} // namespace quorvex_test
