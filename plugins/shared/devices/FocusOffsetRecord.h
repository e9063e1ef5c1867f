#pragma once

// A focus drive's zero offset kept across runs in a 44-byte preference record (first four bytes the offset,
// big-endian signed, the rest zero), at the user's level.

#include "toolbox/storage/MacMemory.h"

#include <optional>

// The stored offset, or none without a record of that type and id of that size.
std::optional<SInt32> StoredFocusOffset(OSType type, SInt16 id);
void StoreFocusOffset(OSType type, SInt16 id, SInt32 offset);
