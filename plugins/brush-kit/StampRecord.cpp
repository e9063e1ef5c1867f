/*
 * Turns a list of stamps into one big-endian byte record and back. Encode writes the header and
 * fixed-size entries first and appends the pictures in the same order, so each offset is a running
 * sum that starts just past the entries. Decode measures counts, name lengths and picture extents
 * against the record's length and reports damage through intact while keeping what it can read.
 */
#include "StampRecord.h"

#include <algorithm>
#include <cstring>

namespace stamp_record {

namespace {

// Writes the low bytes of value, highest first: 0x0102 in 2 bytes becomes 01 02. The string must
// already reach at + bytes.
void PutBig(std::string* out, size_t at, unsigned long value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        (*out)[at + size_t(i)] = char((value >> (8 * (bytes - 1 - i))) & 0xFF);
}

unsigned long GetBig(const unsigned char* in, int bytes)
{
    unsigned long value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | in[i];
    return value;
}

constexpr size_t kSizeAt = 4;
constexpr size_t kOffsetAt = 8;
constexpr size_t kNameAt = 12;

} // namespace

std::string Encode(short current, const std::vector<Stamp>& stamps)
{
    const size_t n = stamps.size();
    std::string record(kHeaderSize + kEntrySize * n, '\0');
    PutBig(&record, 0, (unsigned short)current, 2);
    PutBig(&record, 2, n, 2);
    size_t offset = record.size();
    for (size_t i = 0; i < n; ++i) {
        const size_t entry = kHeaderSize + kEntrySize * i;
        PutBig(&record, entry + kSizeAt, stamps[i].picture.size(), 4);
        PutBig(&record, entry + kOffsetAt, offset, 4);
        const unsigned char length = std::min(stamps[i].name[0], kMaxNameLength);
        record[entry + kNameAt] = char(length);
        std::memcpy(&record[entry + kNameAt + 1], stamps[i].name + 1, length);
        offset += stamps[i].picture.size();
    }
    for (const Stamp& stamp : stamps)
        record += stamp.picture;
    return record;
}

List Decode(const void* bytes, size_t length)
{
    List list;
    const auto* in = static_cast<const unsigned char*>(bytes);
    if (!in || length < kHeaderSize) {
        // No bytes at all count as an intact empty list; 1 to 3 bytes are a damaged header.
        list.intact = length == 0;
        return list;
    }
    list.current = short(GetBig(in, 2));
    const size_t n = GetBig(in + 2, 2);
    // Whole entries that the length has room for: 100 bytes hold (100 - 4) / 44 = 2, whatever the
    // header claims.
    const size_t fitting = (length - kHeaderSize) / kEntrySize;
    if (n > fitting)
        list.intact = false;
    for (size_t i = 0; i < std::min(n, fitting); ++i) {
        const unsigned char* entry = in + kHeaderSize + kEntrySize * i;
        if (entry[kNameAt] > kMaxNameLength) {
            list.intact = false;
            continue;
        }
        Stamp stamp;
        std::memcpy(stamp.name, entry + kNameAt, size_t(entry[kNameAt]) + 1);
        const size_t size = GetBig(entry + kSizeAt, 4);
        const size_t offset = GetBig(entry + kOffsetAt, 4);
        // Subtracting after the offset test cannot go below zero, and it avoids offset + size,
        // which could wrap in a 32-bit size_t.
        if (size > 0 && offset <= length && size <= length - offset)
            stamp.picture.assign(reinterpret_cast<const char*>(in + offset), size);
        else if (size > 0)
            list.intact = false;
        list.stamps.push_back(std::move(stamp));
    }
    return list;
}

} // namespace stamp_record
