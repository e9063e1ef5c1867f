/*
 * Supplies zlib streams with malloc-based allocation and turns zlib's error codes into failures.
 */
#include "files/ZlibStream.h"

#include "files/MLZODecompressor.h"
#include "foundation/Failure.h"

#include <cstdlib>
#include <cstring>

namespace {

voidpf Allocate(voidpf, uInt items, uInt size)
{
    // Widening before multiplying keeps the product from wrapping at 32 bits.
    return std::malloc(size_t(items) * size);
}

void Free(voidpf, voidpf address)
{
    std::free(address);
}

} // namespace

namespace zlib_stream {

void Clear(z_stream& stream)
{
    std::memset(&stream, 0, sizeof stream);
    stream.zalloc = Allocate;
    stream.zfree = Free;
    stream.opaque = nullptr;
}

int Check(int result)
{
    switch (result) {
    case Z_MEM_ERROR:
        Failure(memFullErr, 0);
    case Z_DATA_ERROR:
    case Z_NEED_DICT:
        Failure(kErrBadCompressedData, 0);
    case Z_STREAM_ERROR:
    case Z_VERSION_ERROR:
        Failure(kAssertionFailure, 0);
    default:
        // Z_BUF_ERROR also comes through here: it only means that a step could make no progress.
        return result;
    }
}

} // namespace zlib_stream
