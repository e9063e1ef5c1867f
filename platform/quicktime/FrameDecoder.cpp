/*
 * Decodes the frame of one sample of a video stream and either scales it into a caller's PixMap or
 * records it as a QuickDraw picture. Both ways run Open, then DecodeUpTo, which leaves the chosen
 * frame in mShown, then Convert. mLastIndex ties the calls together: the sample after the last one
 * continues decoding, any other seeks to its key frame first. This relies on nobody else moving
 * the format context's read position in between.
 */
#include "quicktime/FrameDecoder.h"

#include "quicktime/Movies.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <memory>

namespace quicktime {

namespace {

// Brings back the port and device current before it was made.
class PortSaver {
public:
    PortSaver() { GetGWorld(&mPort, &mDevice); }
    PortSaver(const PortSaver&) = delete;
    PortSaver& operator=(const PortSaver&) = delete;
    // Port and device go back together, as GetGWorld gave them.
    ~PortSaver() { SetGWorld(mPort, mDevice); }

private:
    CGrafPtr mPort = nullptr;
    GDHandle mDevice = nullptr;
};

} // namespace

FrameDecoder::FrameDecoder(AVFormatContext* format, int stream, int width, int height, short depth)
    : mFormat(format)
    , mStream(stream)
    , mWidth(width)
    , mHeight(height)
    , mDepth(depth)
{
}

// The format context isn't freed here, as the decoder only borrows it. The calls accept null, so a
// decoder that was never opened can be destroyed too.
FrameDecoder::~FrameDecoder()
{
    avcodec_free_context(&mCodec);
    av_frame_free(&mFrame);
    av_frame_free(&mShown);
    av_packet_free(&mPacket);
    sws_freeContext(mConverter);
}

OSErr FrameDecoder::Open()
{
    // Called before each decode; the work is done only once.
    if (mCodec)
        return noErr;
    const AVCodecParameters* parameters = mFormat->streams[mStream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec)
        return noCodecErr;
    mCodec = avcodec_alloc_context3(codec);
    mFrame = av_frame_alloc();
    mShown = av_frame_alloc();
    mPacket = av_packet_alloc();
    if (!mCodec || !mFrame || !mShown || !mPacket)
        return memFullErr;
    if (avcodec_parameters_to_context(mCodec, parameters) < 0 || avcodec_open2(mCodec, codec, nullptr) < 0) {
        // Makes mCodec null again, or the next call would take the failed context for an open one.
        avcodec_free_context(&mCodec);
        return codecErr;
    }
    KeepFirstPalette();
    return noErr;
}

// Keeps the palette that comes with the stream's first packet, because a later seek may start at a
// packet that has none. Without a palette there, or when the seek fails, mPalette stays empty and
// Send adds nothing.
void FrameDecoder::KeepFirstPalette()
{
    if (avformat_seek_file(mFormat, mStream, INT64_MIN, INT64_MIN, INT64_MIN, AVSEEK_FLAG_BACKWARD) < 0)
        return;
    while (av_read_frame(mFormat, mPacket) >= 0) {
        const bool ours = mPacket->stream_index == mStream;
        size_t size = 0;
        const uint8_t* palette = ours ? av_packet_get_side_data(mPacket, AV_PKT_DATA_PALETTE, &size) : nullptr;
        if (palette)
            mPalette.assign(palette, palette + size);
        av_packet_unref(mPacket);
        if (ours)
            break;
    }
    // The demuxer now stands past the first packet. After -2 the expected next index is -1, which
    // no sample has, so the next decode seeks.
    mLastIndex = -2;
}

OSErr FrameDecoder::Send(AVPacket* packet)
{
    // Only the first packet after a flush gets the kept palette, and only if it brings none of its
    // own, which would be the more recent.
    if (!mPaletteSent && !mPalette.empty() && !av_packet_get_side_data(packet, AV_PKT_DATA_PALETTE, nullptr)) {
        uint8_t* palette = av_packet_new_side_data(packet, AV_PKT_DATA_PALETTE, mPalette.size());
        if (!palette)
            return memFullErr;
        std::copy(mPalette.begin(), mPalette.end(), palette);
    }
    mPaletteSent = true;
    return avcodec_send_packet(mCodec, packet) < 0 ? OSErr(codecErr) : OSErr(noErr);
}

OSErr FrameDecoder::DecodeUpTo(long index, long long time, long long keyTime)
{
    // After sample 4, sample 5 reads on from where the decoder stands. Asking for 4 again, or for
    // 7, goes back to keyTime and decodes forward from there.
    if (index != mLastIndex + 1) {
        if (av_seek_frame(mFormat, mStream, keyTime, AVSEEK_FLAG_BACKWARD) < 0)
            return codecErr;
        avcodec_flush_buffers(mCodec);
        mPaletteSent = false;
    }
    // Set before any work, so that an early return on an error makes the next call seek.
    mLastIndex = -2;
    av_frame_unref(mShown);
    bool draining = false;
    bool passed = false; // a later frame came out instead: the decoder is no longer where the next sample starts
    for (;;) {
        const int got = avcodec_receive_frame(mCodec, mFrame);
        if (got == 0) {
            const long long shown = mFrame->best_effort_timestamp;
            // Keeps the latest frame not after the wanted time. With frames at 0, 10 and 20 and
            // time 20, each replaces the one before and the third ends the loop; with time 15 the
            // frame at 20 is dropped and the one at 10 remains. A frame without a timestamp is
            // taken as the wanted one.
            if (shown == AV_NOPTS_VALUE || shown <= time) {
                // av_frame_move_ref overwrites its target without releasing it, so the older frame
                // has to be let go first.
                av_frame_unref(mShown);
                av_frame_move_ref(mShown, mFrame);
                if (shown == AV_NOPTS_VALUE || shown == time)
                    break;
                continue;
            }
            av_frame_unref(mFrame);
            passed = true;
            break;
        }
        // EAGAIN means that the decoder wants more input. Any other result ends the loop, and a
        // frame already kept is still used.
        if (got != AVERROR(EAGAIN))
            break;
        if (draining)
            break;
        const int read = av_read_frame(mFormat, mPacket);
        if (read < 0) {
            draining = true;
            // A null packet makes the decoder give out the frames it still holds back, which a
            // stream's last samples may need.
            avcodec_send_packet(mCodec, nullptr);
            continue;
        }
        // Packets of other streams, such as sound, are read and dropped.
        const OSErr sent = mPacket->stream_index == mStream ? Send(mPacket) : OSErr(noErr);
        av_packet_unref(mPacket);
        if (sent != noErr)
            return sent;
    }
    // No frame at or before the wanted time came out.
    if (!mShown->data[0])
        return codecErr;
    // A drained decoder takes no more packets until it is flushed, so the next call has to seek
    // then as well.
    mLastIndex = draining || passed ? -2 : index;
    return noErr;
}

PicHandle FrameDecoder::MakePicture(OSErr* err)
{
    const short depth = mDepth == 16 ? 16 : 32;
    const AVPixelFormat format = depth == 16 ? AV_PIX_FMT_RGB555 : AV_PIX_FMT_0RGB32;
    const Rect bounds = { 0, 0, SInt16(mHeight), SInt16(mWidth) };
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, depth, &bounds, nullptr, nullptr, 0) != noErr || !world) {
        *err = memFullErr;
        return nullptr;
    }
    // Disposes of the world on every way out from here.
    const std::unique_ptr<std::remove_pointer_t<GWorldPtr>, decltype(&DisposeGWorld)> owner(world, &DisposeGWorld);
    PixMapHandle map = GetGWorldPixMap(world);
    LockPixels(map);
    *err = Convert(GetPixBaseAddr(map), GetPixRowBytes(map), mWidth, mHeight, format);
    if (*err != noErr)
        return nullptr;

    // Declared after the owner and so destroyed before it: the old port is current again by the
    // time the world is disposed of.
    const PortSaver saver;
    SetGWorld(world, nullptr);
    PicHandle picture = OpenPicture(&bounds);
    if (!picture) {
        *err = memFullErr;
        return nullptr;
    }
    const BitMap* bits = GetPortBitMapForCopyBits(world);
    // Copies the world onto itself. The pixels don't change, but with a picture open the call is
    // recorded, image included.
    CopyBits(bits, bits, &bounds, &bounds, srcCopy, nullptr);
    ClosePicture();
    UnlockPixels(map);
    *err = noErr;
    return picture;
}

OSErr FrameDecoder::Convert(void* base, long rowBytes, int width, int height, int format)
{
    // The same converter is used again while sizes and formats stay the same and is replaced when
    // one changes. SWS_POINT picks the nearest pixel without smoothing.
    mConverter = sws_getCachedContext(mConverter, mShown->width, mShown->height, AVPixelFormat(mShown->format), width,
        height, AVPixelFormat(format), SWS_POINT, nullptr, nullptr, nullptr);
    if (!mConverter)
        return codecErr;
    // Both target formats are packed, so one plane and one stride are enough.
    uint8_t* target[4] = { static_cast<uint8_t*>(base), nullptr, nullptr, nullptr };
    const int targetStride[4] = { int(rowBytes), 0, 0, 0 };
    sws_scale(mConverter, mShown->data, mShown->linesize, 0, mShown->height, target, targetStride);
    return noErr;
}

OSErr FrameDecoder::Draw(long index, long long time, long long keyTime, PixMapHandle target)
{
    if (!target || !*target)
        return paramErr;
    const short depth = (*target)->pixelSize;
    // Checked before decoding, so a refused target leaves the decoder's place in the stream alone.
    if (depth != 32 && depth != 16)
        return paramErr;
    OSErr err = Open();
    if (err == noErr)
        err = DecodeUpTo(index, time, keyTime);
    if (err != noErr)
        return err;
    // The frame is scaled to the target's own bounds, which may differ from the size given to the
    // constructor.
    const Rect& bounds = (*target)->bounds;
    return Convert(GetPixBaseAddr(target), GetPixRowBytes(target), bounds.right - bounds.left,
        bounds.bottom - bounds.top, depth == 32 ? AV_PIX_FMT_0RGB32 : AV_PIX_FMT_RGB555);
}

PicHandle FrameDecoder::Picture(long index, long long time, long long keyTime, OSErr* err)
{
    *err = Open();
    if (*err == noErr)
        *err = DecodeUpTo(index, time, keyTime);
    // A null picture comes with an error code in err, whether decoding or recording failed.
    return *err == noErr ? MakePicture(err) : nullptr;
}

} // namespace quicktime
