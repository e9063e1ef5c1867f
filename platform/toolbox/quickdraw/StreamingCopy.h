#pragma once

// Copies of pixel rows too large for the processor's caches: their bytes go straight to memory (non-temporal
// stores), without each destination line being read in before it is overwritten, so that a copy of many
// megabytes row by row costs about what one memcpy of them costs (which streams as well, above its own size).

#include <cstddef>

namespace toolbox {

// Copies at least this many bytes in all stream them.
constexpr std::size_t kStreamingCopyBytes = std::size_t(4) << 20;

// memmove of count bytes, streamed when the two ranges do not overlap. The bytes are in place for every thread
// once it answers.
void StreamBytes(void* dst, const void* src, std::size_t count);

} // namespace toolbox
