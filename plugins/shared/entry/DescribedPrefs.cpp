/*
 * Fetches a module's stored record, or builds a default one in memory without storing it.
 */
#include "shared/entry/DescribedPrefs.h"

#include "foundation/Preferences.h"
#include "plugin-host/CPlugLoader.h"

#include <algorithm>

Handle DescribedPrefOfSize(
    CModule* module, short descriptorID, std::initializer_list<Size> sizes, const std::function<void(Handle)>& fill)
{
    // The record's type and id are in the module's descriptor.
    CPlugLoader own(module);
    if (Handle stored = GetDescribedPref(descriptorID, kUserPrefLevel)) {
        if (std::find(sizes.begin(), sizes.end(), GetHandleSize(stored)) != sizes.end())
            return stored;
        DisposeHandle(stored);
    }
    // With sizes {8, 12}, a stored 12-byte record is returned unchanged, while a 10-byte one gives
    // way to 8 cleared bytes. The list must not be empty.
    Handle record = NewHandleClear(*sizes.begin());
    if (record)
        fill(record);
    return record;
}
