#pragma once

// Decodes the frames of one video stream of an open movie into pictures of the track's size: 16-bit frames into
// 16 bits, the others into 32 bits, which the picture's player maps onto the depth it draws into. Reading the next
// sample in presentation order goes on from where the last one stopped; any other seeks back to the key frame before it.

#include "toolbox/quickdraw/Pictures.h"

#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace quicktime {

class FrameDecoder {
public:
    // depth: the QuickTime depth of the stream's sample description.
    FrameDecoder(AVFormatContext* format, int stream, int width, int height, short depth);
    FrameDecoder(const FrameDecoder&) = delete;
    FrameDecoder& operator=(const FrameDecoder&) = delete;
    ~FrameDecoder();

    // The frame of sample index (0-based, in presentation order) shown at time, decoded from the key frame whose
    // decoding time is keyTime; null with err set when the stream cannot give or decode it.
    PicHandle Picture(long index, long long time, long long keyTime, OSErr* err);
    // The same frame converted straight into a 16- or 32-bit pixel map, scaled to its bounds.
    OSErr Draw(long index, long long time, long long keyTime, PixMapHandle target);

private:
    OSErr Open();
    // The palette the stream's first packet carries (palettised and grey raw frames), which a decoder that
    // starts after a seek does not see.
    void KeepFirstPalette();
    OSErr Send(AVPacket* packet);
    OSErr DecodeUpTo(long index, long long time, long long keyTime);
    PicHandle MakePicture(OSErr* err);
    // The decoded frame into pixels of the format, width x height, rowBytes apart.
    OSErr Convert(void* base, long rowBytes, int width, int height, int format);

    AVFormatContext* mFormat;
    int mStream;
    int mWidth;
    int mHeight;
    short mDepth;
    AVCodecContext* mCodec = nullptr;
    AVFrame* mFrame = nullptr;
    AVFrame* mShown = nullptr;
    AVPacket* mPacket = nullptr;
    SwsContext* mConverter = nullptr;
    long mLastIndex = -2; // the sample last decoded
    std::vector<UInt8> mPalette;
    bool mPaletteSent = false;
};

} // namespace quicktime
