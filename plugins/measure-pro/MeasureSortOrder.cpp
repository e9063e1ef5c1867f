#include "MeasureSortOrder.h"

#include <array>
#include <bit>
#include <cstddef>
#include <utility>

namespace measure_sort {

namespace {

constexpr unsigned kDigitBits = 11;
constexpr unsigned kDigits = (64 + kDigitBits - 1) / kDigitBits;
constexpr UInt64 kDigitMask = (UInt64(1) << kDigitBits) - 1;
constexpr UInt64 kSignBit = UInt64(1) << 63;

struct Entry {
    UInt64 key;
    UInt32 at;
};

// An unsigned key that orders as the value does: negative values have every bit turned, the others the sign set.
UInt64 KeyOf(double value, bool reverse)
{
    const UInt64 bits = std::bit_cast<UInt64>(value == 0.0 ? 0.0 : value);
    const UInt64 key = (bits & kSignBit) ? ~bits : bits | kSignBit;
    return reverse ? ~key : key;
}

unsigned DigitOf(UInt64 key, unsigned digit)
{
    return unsigned((key >> (digit * kDigitBits)) & kDigitMask);
}

} // namespace

std::vector<UInt32> NumberOrder(const std::vector<double>& values, bool reverse)
{
    const size_t count = values.size();
    std::vector<Entry> entries(count), spare(count);
    std::vector<std::array<UInt32, kDigitMask + 1>> counts(kDigits);
    for (size_t n = 0; n < count; ++n) {
        entries[n] = { KeyOf(values[n], reverse), UInt32(n) };
        for (unsigned digit = 0; digit < kDigits; ++digit)
            ++counts[digit][DigitOf(entries[n].key, digit)];
    }
    // Least significant digit first; each pass keeps the order of equal digits, so equal keys keep theirs.
    for (unsigned digit = 0; digit < kDigits; ++digit) {
        auto& slots = counts[digit];
        if (count == 0 || slots[DigitOf(entries[0].key, digit)] == count)
            continue; // every key has this digit
        UInt32 start = 0;
        for (UInt32& slot : slots)
            start += std::exchange(slot, start);
        for (const Entry& entry : entries)
            spare[slots[DigitOf(entry.key, digit)]++] = entry;
        entries.swap(spare);
    }
    std::vector<UInt32> order(count);
    for (size_t n = 0; n < count; ++n)
        order[n] = entries[n].at;
    return order;
}

} // namespace measure_sort
