/*
 * Unpacks LZO1X data from memory or from a data file. The file path loads the packed bytes into a
 * temporary buffer and hands them to the memory path, which turns a false answer from Decompress
 * into a failure.
 */
#include "files/MLZODecompressor.h"

#include "files/LZOLibrary.h"
#include "foundation/CDataFile.h"
#include "foundation/Failure.h"

#include <lzo/lzo1x.h>
#include <memory>
#include <new>

MLZODecompressor::MLZODecompressor()
{
    InitLZOLibrary();
}

bool MLZODecompressor::Decompress(const void* compressed, unsigned long compressedSize, void* output,
    unsigned long outputSize, unsigned long& produced) noexcept
{
    // In, this is the output's capacity; the library overwrites it with the number of bytes it
    // wrote.
    lzo_uint length = outputSize;
    int result = lzo1x_decompress_safe(static_cast<const unsigned char*>(compressed), compressedSize,
        static_cast<unsigned char*>(output), &length, nullptr);
    produced = length;
    return result == LZO_E_OK;
}

unsigned long MLZODecompressor::DecompressFromMemory(
    const void* compressed, unsigned long compressedSize, void* output, unsigned long outputSize)
{
    unsigned long produced = 0;
    if (!Decompress(compressed, compressedSize, output, outputSize, produced))
        Failure(kErrBadCompressedData, 0);
    return produced;
}

unsigned long MLZODecompressor::DecompressFromFile(
    CDataFile& file, unsigned long compressedSize, void* output, unsigned long outputSize)
{
    // The bytes must be in the file before anything is allocated for them.
    if ((long long)compressedSize > file.GetLength() - file.GetMark())
        Failure(kErrBadCompressedData, 0);
    // A size of 0 still allocates one byte, so a null pointer can only mean that memory ran out.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[compressedSize ? compressedSize : 1]());
    FailIfNull(buffer.get());
    file.ReadSome(buffer.get(), (long long)compressedSize);
    return DecompressFromMemory(buffer.get(), compressedSize, output, outputSize);
}
