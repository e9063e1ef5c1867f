#pragma once

// The compressors of the list: each QuickTime codec type with FFmpeg's encoder for it and the depths it writes,
// each depth with the pixel format the encoder takes for it.

#include "quicktime/ImageCompression.h"

#include <vector>

namespace quicktime {

struct CompressorDepth {
    short depth; // QuickTime depth written
    int pixelFormat; // AVPixelFormat given to the encoder
};

struct Compressor {
    CodecComponent component;
    CodecType type;
    const char* name;
    int codecId; // AVCodecID
    std::vector<CompressorDepth> depths;
};

// The compressors whose encoders this libavcodec has, in list order (or the list a ScopedCompressorList puts in
// their place).
const std::vector<Compressor>& Compressors();

// Puts another list in place of this libavcodec's while it lives, for tests of what callers make of lists other
// machines have. Not for use while other threads ask for the list.
class ScopedCompressorList {
public:
    explicit ScopedCompressorList(std::vector<Compressor> list);
    ~ScopedCompressorList();
    ScopedCompressorList(const ScopedCompressorList&) = delete;
    ScopedCompressorList& operator=(const ScopedCompressorList&) = delete;

private:
    std::vector<Compressor> fList;
    const std::vector<Compressor>* fPrevious;
};
// By component, or by type when component is 0 or bestFidelityCodec; null when none matches.
const Compressor* FindCompressor(CodecType type, CodecComponent component);
// The format flags of the depths the compressor writes.
UInt32 FormatFlags(const Compressor& compressor);
// The depth written for the depth asked: the asked one, else the nearest deeper one the compressor has (grey
// before colour), else its deepest.
const CompressorDepth& DepthFor(const Compressor& compressor, short depth);

} // namespace quicktime
