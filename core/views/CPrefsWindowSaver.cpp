#include "views/CPrefsWindowSaver.h"

#include "foundation/Preferences.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CWindow.h"

namespace {

constexpr ResType kRecordType = 'wPoz';
constexpr short kPrefLevel = 0;

} // namespace

void CPrefsWindowSaver::RestoreWindow(CWindow* window, short id)
{
    RestoreParts(window, id, restoreOptions);
}

void CPrefsWindowSaver::RestoreWindow(WindowRef window, short id)
{
    RestoreParts(window, id, restoreOptions);
}

OSErr CPrefsWindowSaver::SaveData(Handle record, short id)
{
    // A written record belongs to the preferences; one that could not be written is still ours. A place that cannot
    // be saved (a full disk) is no failure: windows are saved as they close, at quit too, and the log says so.
    OSErr err = OSErr(TryUpdateOrAddPrefResource(kRecordType, id, record, kPrefLevel));
    if (err != noErr)
        DisposeHandle(record);
    return err;
}

Handle CPrefsWindowSaver::RestoreData(short id)
{
    return GetPrefResource(kRecordType, id, kPrefLevel);
}

void CPrefsWindowSaver::SetFlags(long flags)
{
    restoreOptions = flags;
}

long CPrefsWindowSaver::GetFlags() const
{
    return restoreOptions;
}
