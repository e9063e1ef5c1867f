/*
 * Keeps preference records in a map in memory, keyed by type and number. Handles go in and out as
 * copies, so neither side sees later changes by the other. The level argument is ignored: a type
 * and number name the same record whatever level is passed.
 */
#include "app/Preferences.h"

#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"

#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace {

using PrefKey = std::pair<OSType, short>;

std::map<PrefKey, std::vector<UInt8>>& Records()
{
    static std::map<PrefKey, std::vector<UInt8>> records;
    return records;
}

} // namespace

Handle GetPrefResource(OSType type, short number, short)
{
    auto found = Records().find({ type, number });
    if (found == Records().end())
        return nullptr;
    Handle copy = NewHandle(Size(found->second.size()));
    // An empty record still gives a handle, of size 0; the copy is skipped because an empty vector
    // may have no data pointer.
    if (copy && !found->second.empty())
        std::memcpy(*copy, found->second.data(), found->second.size());
    return copy;
}

void UpdateOrAddPrefResource(OSType type, short number, Handle data, short)
{
    if (!data)
        return;
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*data);
    Records()[{ type, number }].assign(bytes, bytes + GetHandleSize(data));
}

SInt32 ReadSInt32Pref(OSType type, short id, SInt32 defaultValue, short)
{
    auto found = Records().find({ type, id });
    // Both kinds of record share the same keys, so one of any size but 4 is treated as absent.
    if (found == Records().end() || found->second.size() != 4)
        return defaultValue;
    return toolbox::LoadSignedBE32(found->second.data());
}

void WriteSInt32Pref(OSType type, short id, SInt32 value, short)
{
    std::vector<UInt8> bytes(4);
    toolbox::StoreBE32(bytes.data(), UInt32(value));
    Records()[{ type, id }] = bytes;
}

void ClearPreferences()
{
    Records().clear();
}
