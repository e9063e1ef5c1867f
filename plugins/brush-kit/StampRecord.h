#pragma once

// The stored list of stamps, preference 'STMP' 128: the current stamp number, the number of stamps, a 44-byte
// entry a stamp (picture handle, not meaningful on disk; picture size and offset; the name as a length-prefixed
// string of at most 31 characters) and the pictures' data after the entries, all integers big-endian.

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace stamp_record {

constexpr size_t kHeaderSize = 4;
constexpr size_t kEntrySize = 44;
constexpr unsigned char kMaxNameLength = 31;

struct Stamp {
    Str31 name {};
    // The picture's bytes, empty for a stamp without a picture.
    std::string picture;
};

struct List {
    short current = 0;
    std::vector<Stamp> stamps;
    // False when some part of the record was bad: stamps from the bad entry on are left out, an entry whose
    // name is too long is dropped, a picture reaching beyond the record is not restored.
    bool intact = true;
};

std::string Encode(short current, const std::vector<Stamp>& stamps);
List Decode(const void* bytes, size_t length);

} // namespace stamp_record
