/*
 * Inflates zlib data from memory or from a data file into an output of known size. Both ways start
 * the stream, pass the input to ContinueDecompress, which moves the output position and shrinks
 * the space left, then end the stream and assert that no space remains. The started flag records
 * whether zlib holds memory that has to be released.
 */
#include "files/MZDecompressor.h"

#include "files/ZlibStream.h"
#include "foundation/CDataFile.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

MZDecompressor::MZDecompressor()
{
    zlib_stream::Clear(stream);
}

MZDecompressor::~MZDecompressor()
{
    if (started)
        inflateEnd(&stream);
}

void MZDecompressor::StartDecompress()
{
    // Ending a previous stream first keeps its memory from leaking. The flag is set only after a
    // successful init, so a failed one is never ended.
    EndDecompress();
    zlib_stream::Clear(stream);
    zlib_stream::Check(inflateInit_(&stream, zlib_stream::kVersion, int(sizeof(z_stream))));
    started = true;
}

void MZDecompressor::EndDecompress()
{
    if (started)
        inflateEnd(&stream);
    started = false;
}

unsigned long MZDecompressor::ContinueDecompress(
    const unsigned char* input, unsigned long inputSize, unsigned char*& output, unsigned long& outputSpace)
{
    // zlib counts in 32 bits: larger pieces go in turns until the input or the output is used up.
    while (inputSize > 0 && outputSpace > 0) {
        stream.next_in = const_cast<Bytef*>(input);
        stream.avail_in = uInt(std::min<unsigned long>(inputSize, UINT_MAX));
        stream.next_out = output;
        stream.avail_out = uInt(std::min<unsigned long>(outputSpace, UINT_MAX));
        int result = zlib_stream::Check(inflate(&stream, Z_NO_FLUSH));
        unsigned long consumed = (unsigned long)(stream.next_in - input);
        unsigned long produced = (unsigned long)(stream.next_out - output);
        input += consumed;
        inputSize -= consumed;
        output += produced;
        outputSpace -= produced;
        // Stops at the end of the zlib stream, leaving bytes after it unused, and also when a step
        // makes no progress, which would otherwise repeat forever.
        if (result == Z_STREAM_END || (consumed == 0 && produced == 0))
            break;
    }
    return outputSpace;
}

void MZDecompressor::DecompressFromMemory(
    const void* compressed, unsigned long compressedSize, void* output, unsigned long outputSize)
{
    StartDecompress();
    unsigned char* out = static_cast<unsigned char*>(output);
    // Despite its name, this counts the output space still free, from outputSize down to 0.
    unsigned long inDecompressedSize = outputSize;
    try {
        ContinueDecompress(static_cast<const unsigned char*>(compressed), compressedSize, out, inDecompressedSize);
    } catch (...) {
        EndDecompress();
        throw;
    }
    EndDecompress();
    QX_ASSERT(inDecompressedSize == 0);
}

void MZDecompressor::DecompressFromFile(
    CDataFile& file, unsigned long compressedSize, void* output, unsigned long outputSize)
{
    // 400,000 compressed bytes are read as six pieces of 65,536 and a last one of 6,784; smaller
    // data gets a buffer of just its own size.
    unsigned long bufferSize = std::min(compressedSize, (unsigned long)kDecompressBufferIncrement);
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[bufferSize ? bufferSize : 1]());
    FailIfNull(buffer.get());
    StartDecompress();
    unsigned char* out = static_cast<unsigned char*>(output);
    unsigned long inDecompressedSize = outputSize;
    try {
        // Pieces are still read once the output is full, so the whole compressedSize is taken from
        // the file.
        for (unsigned long remaining = compressedSize; remaining > 0;) {
            unsigned long piece = std::min(remaining, bufferSize);
            file.ReadSome(reinterpret_cast<char*>(buffer.get()), (long long)piece);
            ContinueDecompress(buffer.get(), piece, out, inDecompressedSize);
            remaining -= piece;
        }
    } catch (...) {
        EndDecompress();
        throw;
    }
    EndDecompress();
    QX_ASSERT(inDecompressedSize == 0);
}
