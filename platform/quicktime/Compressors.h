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

// The compressors whose encoders this libavcodec has, in list order.
const std::vector<Compressor>& Compressors();
// By component, or by type when component is 0 or bestFidelityCodec; null when none matches.
const Compressor* FindCompressor(CodecType type, CodecComponent component);
// The format flags of the depths the compressor writes.
UInt32 FormatFlags(const Compressor& compressor);
// The depth written for the depth asked: the asked one, else the nearest deeper one the compressor has (grey
// before colour), else its deepest.
const CompressorDepth& DepthFor(const Compressor& compressor, short depth);

} // namespace quicktime
