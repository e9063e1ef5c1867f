/*
 * Turns one 32-bit picture at a time into a compressed packet with libavcodec, after libswscale
 * has put its pixels into the format the encoder takes. Encode asks Prepare for an encoder that
 * matches the request, fills the one reused frame and leaves the result in the packet that Data
 * and Size read. Read both only after Encode has returned noErr and before its next call: some
 * failures free the packet, others leave the previous one in place.
 */
#include "quicktime/FrameEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace quicktime {

namespace {

// JPEG quantiser scale for a spatial quality: 1 at lossless, 31 at the least.
int JpegScale(CodecQ quality)
{
    // Clamped first, so a value above codecLosslessQuality cannot push the scale below 1.
    // codecNormalQuality (512) gives 1 + 512 * 30 / 1024 = 16.
    const int q = int(std::min<CodecQ>(quality, codecLosslessQuality));
    return 1 + (codecLosslessQuality - q) * 30 / codecLosslessQuality;
}

} // namespace

FrameEncoder::~FrameEncoder()
{
    Release();
}

FrameEncoder& FrameEncoder::Shared()
{
    static thread_local FrameEncoder encoder;
    return encoder;
}

void FrameEncoder::Release()
{
    avcodec_free_context(&mContext);
    av_frame_free(&mFrame);
    av_packet_free(&mPacket);
    sws_freeContext(mConverter);
    // sws_freeContext takes the pointer by value, unlike the three calls above, so it is cleared
    // by hand; a second Release then frees nothing twice.
    mConverter = nullptr;
    mComponent = 0;
}

OSErr FrameEncoder::Prepare(
    const Compressor& compressor, const CompressorDepth& depth, CodecQ quality, int width, int height)
{
    if (mContext && mComponent == compressor.component && mDepth == depth.depth && mQuality == quality
        && mWidth == width && mHeight == height)
        return noErr;
    Release();
    const AVCodec* codec = avcodec_find_encoder(AVCodecID(compressor.codecId));
    if (!codec)
        return noCodecErr;
    mContext = avcodec_alloc_context3(codec);
    mFrame = av_frame_alloc();
    mPacket = av_packet_alloc();
    if (!mContext || !mFrame || !mPacket)
        return memFullErr;
    const auto format = AVPixelFormat(depth.pixelFormat);
    mContext->width = width;
    mContext->height = height;
    mContext->pix_fmt = format;
    mContext->time_base = { 1, 600 };
    mContext->gop_size = 1;
    if (compressor.codecId == AV_CODEC_ID_MJPEG) {
        mContext->flags |= AV_CODEC_FLAG_QSCALE;
        mContext->global_quality = FF_QP2LAMBDA * JpegScale(quality);
        mContext->color_range = AVCOL_RANGE_JPEG;
    }
    if (avcodec_open2(mContext, codec, nullptr) < 0)
        return codecErr;
    mFrame->format = format;
    mFrame->width = width;
    mFrame->height = height;
    if (av_frame_get_buffer(mFrame, 0) < 0)
        return memFullErr;
    mConverter
        = sws_getContext(width, height, AV_PIX_FMT_0RGB32, width, height, format, SWS_POINT, nullptr, nullptr, nullptr);
    if (!mConverter)
        return codecErr;
    mComponent = compressor.component;
    mDepth = depth.depth;
    mQuality = quality;
    mWidth = width;
    mHeight = height;
    return noErr;
}

OSErr FrameEncoder::Encode(const Compressor& compressor, const CompressorDepth& depth, CodecQ quality,
    const void* pixels, long rowBytes, int width, int height)
{
    if (width < 1 || height < 1 || !pixels)
        return paramErr;
    OSErr err = Prepare(compressor, depth, quality, width, height);
    if (err != noErr) {
        Release();
        return err;
    }
    // The encoder may still hold a reference to the last frame's buffer; this gives the frame a
    // buffer of its own before it is overwritten.
    if (av_frame_make_writable(mFrame) < 0)
        return memFullErr;
    const uint8_t* source[4] = { static_cast<const uint8_t*>(pixels), nullptr, nullptr, nullptr };
    const int sourceStride[4] = { int(rowBytes), 0, 0, 0 };
    sws_scale(mConverter, source, sourceStride, 0, height, mFrame->data, mFrame->linesize);
    mFrame->pict_type = AV_PICTURE_TYPE_I;
    av_packet_unref(mPacket);
    // One frame must yield one packet at once; an encoder that asks for more input counts as
    // failed. It is released so that the next call opens a fresh one.
    if (avcodec_send_frame(mContext, mFrame) < 0 || avcodec_receive_packet(mContext, mPacket) < 0) {
        Release();
        return codecErr;
    }
    return noErr;
}

const UInt8* FrameEncoder::Data() const
{
    return mPacket ? mPacket->data : nullptr;
}

int FrameEncoder::Size() const
{
    return mPacket ? mPacket->size : 0;
}

} // namespace quicktime
