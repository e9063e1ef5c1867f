#pragma once

// Compresses 32-bit pixel maps one frame at a time with a compressor of the list. The encoder and the pixel
// converter stay open between frames of one size, depth and quality, so a movie's frames cost one conversion and
// one encoding each; every frame is a key frame.

#include "quicktime/Compressors.h"

#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace quicktime {

class FrameEncoder {
public:
    FrameEncoder() = default;
    FrameEncoder(const FrameEncoder&) = delete;
    FrameEncoder& operator=(const FrameEncoder&) = delete;
    ~FrameEncoder();

    // The one encoder of the program's thread.
    static FrameEncoder& Shared();

    // Compresses width x height pixels (native 0x00RRGGBB words, rowBytes apart) into out; noErr, or codecErr
    // when the encoder refuses, memFullErr without memory. The packet stays valid until the next call.
    OSErr Encode(const Compressor& compressor, const CompressorDepth& depth, CodecQ quality, const void* pixels,
        long rowBytes, int width, int height);
    const UInt8* Data() const;
    int Size() const;

private:
    OSErr Prepare(const Compressor& compressor, const CompressorDepth& depth, CodecQ quality, int width, int height);
    void Release();

    AVCodecContext* mContext = nullptr;
    AVFrame* mFrame = nullptr;
    AVPacket* mPacket = nullptr;
    SwsContext* mConverter = nullptr;
    CodecComponent mComponent = 0;
    short mDepth = 0;
    CodecQ mQuality = 0;
    int mWidth = 0;
    int mHeight = 0;
};

} // namespace quicktime
