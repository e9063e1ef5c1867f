#pragma once

// PackBits over 16-bit units, the packing of 16-bit pixel rows in pictures (pack type 3): a header byte n
// of 0..127 is followed by n + 1 literal units, -127..-1 by one unit repeated 1 - n times. Units keep
// the byte order they have in the row.

#include "toolbox/base/MacTypes.h"

#include <cstddef>
#include <vector>

namespace toolbox {

// Appends the packed form of the units of row (bytes / 2 of them) to out.
void PackWordRow(const UInt8* row, long bytes, std::vector<UInt8>& out);
// Unpacks exactly dstBytes (even) bytes from the srcBytes at src; false when the packets end early or run
// past dstBytes.
bool UnpackWordRow(const UInt8* src, size_t srcBytes, UInt8* dst, long dstBytes);

} // namespace toolbox
