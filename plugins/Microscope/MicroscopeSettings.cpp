/*
 * Converts the microscope settings between memory and a big-endian record with fixed offsets, and
 * maps objective types to magnifications. Decode checks the length, version and count before it
 * reads an entry, and changes the object only once the whole record has been read. Encode writes
 * the same offsets, so a change to one has to be made in the other.
 */
#include "MicroscopeSettings.h"

#include "toolbox/base/BigEndian.h"

#include <bit>

namespace {

double LoadDouble(const UInt8* bytes)
{
    // The bits are carried over unchanged, so 6.5 is stored as 0x401A000000000000.
    return std::bit_cast<double>(toolbox::LoadBE64(bytes));
}

void StoreDouble(UInt8* bytes, double value)
{
    toolbox::StoreBE64(bytes, std::bit_cast<UInt64>(value));
}

} // namespace

double ObjectiveMagnification(long type)
{
    static const double magnifications[] = { 2.5, 4, 5, 6.3, 10, 16, 20, 25, 40, 63, 100 };
    if (type < kFirstObjectiveType || type >= kNoObjective)
        return 0.0;
    // The type is an index from 8010: 8014 gives entry 4, which is 10. The table needs one entry
    // for each type below kNoObjective.
    return magnifications[type - kFirstObjectiveType];
}

MicroscopeSettings::Reading MicroscopeSettings::Decode(Handle record)
{
    if (!record || !*record || GetHandleSize(record) < kHeaderSize)
        return kDamaged;
    const Size size = GetHandleSize(record);
    const auto* bytes = reinterpret_cast<const UInt8*>(*record);
    if (toolbox::LoadBE32(bytes) > 0)
        return kLaterVersion;
    const UInt32 count = toolbox::LoadBE32(bytes + 40);
    // The division comes first so that a huge count is refused before it is multiplied. A record
    // of 122 bytes has room for (122 - 44) / 78 = 1 entry, so a count of 2 is damaged; the exact
    // size test then also refuses trailing bytes.
    if (count > UInt32((size - kHeaderSize) / kEntrySize) || size != Size(kHeaderSize + count * kEntrySize))
        return kDamaged;
    // Entries go into a separate vector, and the members are assigned only after the loop.
    std::vector<Stand> read(count);
    for (UInt32 n = 0; n < count; ++n) {
        const UInt8* entry = bytes + kHeaderSize + n * kEntrySize;
        Stand& stand = read[n];
        stand.id = toolbox::LoadBE32(entry);
        for (short place = 0; place < kPlaces; ++place)
            stand.types[size_t(place)] = toolbox::LoadSignedBE16(entry + 4 + 2 * place);
        stand.lampVolts = LoadDouble(entry + 28);
        stand.manualControls = entry[36] != 0;
        stand.autoLowering = entry[37] != 0;
        stand.objectivePosition = toolbox::LoadSignedBE32(entry + 38);
        stand.lightPath = toolbox::LoadSignedBE32(entry + 42);
    }
    version = 0;
    currentID = toolbox::LoadBE32(bytes + 4);
    stands = std::move(read);
    return kRead;
}

Handle MicroscopeSettings::Encode() const
{
    // The cleared handle supplies the zeros of the reserved words, bytes 8 to 39 of the header and
    // 46 to 77 of an entry, which are not written below.
    Handle record = NewHandleClear(Size(kHeaderSize + stands.size() * kEntrySize));
    if (!record)
        return nullptr;
    auto* bytes = reinterpret_cast<UInt8*>(*record);
    toolbox::StoreBE32(bytes, 0);
    toolbox::StoreBE32(bytes + 4, currentID);
    toolbox::StoreBE32(bytes + 40, UInt32(stands.size()));
    UInt8* entry = bytes + kHeaderSize;
    for (const Stand& stand : stands) {
        toolbox::StoreBE32(entry, stand.id);
        for (short place = 0; place < kPlaces; ++place)
            toolbox::StoreBE16(entry + 4 + 2 * place, UInt16(stand.types[size_t(place)]));
        StoreDouble(entry + 28, stand.lampVolts);
        entry[36] = stand.manualControls ? 1 : 0;
        entry[37] = stand.autoLowering ? 1 : 0;
        toolbox::StoreBE32(entry + 38, UInt32(stand.objectivePosition));
        toolbox::StoreBE32(entry + 42, UInt32(stand.lightPath));
        entry += kEntrySize;
    }
    return record;
}
