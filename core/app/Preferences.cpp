#include "app/Preferences.h"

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
    if (found == Records().end() || found->second.size() != 4)
        return defaultValue;
    const std::vector<UInt8>& b = found->second;
    return SInt32(UInt32(b[0]) << 24 | UInt32(b[1]) << 16 | UInt32(b[2]) << 8 | UInt32(b[3]));
}

void WriteSInt32Pref(OSType type, short id, SInt32 value, short)
{
    UInt32 v = UInt32(value);
    Records()[{ type, id }] = { UInt8(v >> 24), UInt8(v >> 16), UInt8(v >> 8), UInt8(v) };
}

void ClearPreferences()
{
    Records().clear();
}
