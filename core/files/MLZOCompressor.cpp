/*
 * Compresses a block of memory in one piece with LZO1X-1, into a buffer, a new handle or a file.
 * The file form builds on the handle form, which goes through CompressInto to Compress, where the
 * library is called. Compress allocates nothing, so a caller on any thread can bring its own
 * buffers.
 */
#include "files/MLZOCompressor.h"

#include "files/LZOLibrary.h"
#include "files/OwnedHandle.h"
#include "foundation/CDataFile.h"
#include "foundation/Failure.h"
#include "toolbox/storage/MacMemory.h"

#include <lzo/lzo1x.h>
#include <memory>

MLZOCompressor::MLZOCompressor()
{
    // Callers of the static methods do not pass through here and have to initialise the library
    // themselves.
    InitLZOLibrary();
}

unsigned long MLZOCompressor::WorstCaseSize(unsigned long size)
{
    // Incompressible input grows a little: 1600 bytes need room for 1600 + 100 + 67 = 1767.
    return size + size / 16 + 64 + 3;
}

unsigned long MLZOCompressor::WorkSize()
{
    return LZO1X_1_MEM_COMPRESS;
}

// The output must have room for WorstCaseSize(size) bytes and the work area for WorkSize(), as
// neither is checked.
unsigned long MLZOCompressor::Compress(const void* data, unsigned long size, void* out, void* work) noexcept
{
    // LZO1X-1 has no failure of its own: its output fits the worst case whatever the input.
    lzo_uint written = 0;
    lzo1x_1_compress(static_cast<const unsigned char*>(data), size, static_cast<unsigned char*>(out), &written, work);
    return written;
}

unsigned long MLZOCompressor::CompressInto(const void* data, unsigned long size, void* out)
{
    std::unique_ptr<unsigned char[]> work(new (std::nothrow) unsigned char[WorkSize()]);
    FailIfNull(work.get());
    return Compress(data, size, out, work.get());
}

Handle MLZOCompressor::CompressToMemory(const void* data, unsigned long size)
{
    // The compressed length is not known beforehand, so the handle starts at the worst case and is
    // cut to the written length afterwards.
    Handle out = NewHandle(Size(WorstCaseSize(size)));
    FailIfNull(out);
    try {
        HLock(out);
        unsigned long written = CompressInto(data, size, *out);
        HUnlock(out);
        SetHandleSize(out, Size(written));
        FailIfOSErr(MemError());
    } catch (...) {
        // The handle is disposed of on failure; on success it belongs to the caller.
        DisposeHandle(out);
        throw;
    }
    return out;
}

unsigned long MLZOCompressor::CompressToFile(const void* data, unsigned long size, CDataFile& file)
{
    OwnedHandle out(CompressToMemory(data, size));
    // The handle was cut to fit, so its size is the compressed length.
    unsigned long written = (unsigned long)GetHandleSize(out.get());
    HLock(out.get());
    file.WriteSome(*out, (long long)written);
    return written;
}
