#pragma once

// The acquisition dialogs' settings records: preference resources of type 'dlog' at the user level, written
// and read as streams.

#include "toolbox/base/MacTypes.h"

#include <functional>

class CStream;

// Writes the record through write and stores it; -108 when no stream can be made.
void SaveAcquisitionPrefs(SInt16 id, const std::function<void(CStream&)>& write);
// Reads the stored record through read. A missing record, a failure of read (a newer version, a record that
// ends early) stop the reading quietly: what was read so far stays. Answers whether read ran to its end.
bool RestoreAcquisitionPrefs(SInt16 id, const std::function<void(CStream&)>& read);
// Runs save as a dialog goes: settings that cannot be kept are not worth an error then.
void SaveSettingsOnClose(const std::function<void()>& save);
