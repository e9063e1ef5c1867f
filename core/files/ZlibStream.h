#pragma once

// What the zlib wrappers share: a cleared stream with allocation functions of their own, the zlib version they
// ask for, and the check of zlib's answers.

#include <zlib.h>

namespace zlib_stream {

// The version the stream record is initialised for.
constexpr const char* kVersion = "1.2.3";

void Clear(z_stream& stream);
// A zlib result that is an error (data, memory, stream or version) fails; others are answered.
int Check(int result);

} // namespace zlib_stream
