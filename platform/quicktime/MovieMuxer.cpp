/*
 * Feeds samples to libavformat's mov muxer, which writes them through the ForkIO handed to Open.
 * Open comes first, then AddSlot, then a format for each slot before its first sample. WriteSample
 * queues copies until Settled holds; WriteHeader then makes the streams, writes the header and
 * empties the queue through WritePacket, and later samples go straight there. Finish forces the
 * header out if need be and writes the trailer. A failed write reports the fork's own error where
 * there is one, else invalidMovie.
 */
#include "quicktime/MovieMuxer.h"

#include "quicktime/ForkIO.h"
#include "quicktime/Movies.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/mem.h>
}

#include <cstring>
#include <ctime>
#include <string>

namespace quicktime {

namespace {

// Seconds from 1 January 1904 to 1 January 1970.
constexpr long long kMacToUnixSeconds = 2082844800LL;

// Signed arithmetic lets dates before 1970 come out negative; 2082844800 itself gives
// 1970-01-01T00:00:00.000000Z.
std::string IsoTime(unsigned long macSeconds)
{
    const std::time_t unixTime = std::time_t((long long)macSeconds - kMacToUnixSeconds);
    std::tm parts {};
    gmtime_r(&unixTime, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000000Z", &parts);
    return text;
}

} // namespace

MovieMuxer::~MovieMuxer()
{
    if (mFormat) {
        mFormat->pb = nullptr; // the fork's I/O belongs to the movie
        avformat_free_context(mFormat);
    }
}

OSErr MovieMuxer::Open(ForkIO& io, unsigned long creationTime)
{
    const AVOutputFormat* mov = av_guess_format("mov", nullptr, nullptr);
    if (!mov || avformat_alloc_output_context2(&mFormat, mov, nullptr, nullptr) < 0 || !mFormat)
        return memFullErr;
    // Only the pointer is kept, so io must stay alive for as long as samples are written or Finish
    // is still to come.
    mIO = &io;
    mFormat->pb = io.Context();
    av_dict_set(&mFormat->metadata, "creation_time", IsoTime(creationTime).c_str(), 0);
    return noErr;
}

int MovieMuxer::AddSlot(int timeScale)
{
    if (mHeaderWritten || !mFormat || timeScale < 1)
        return -1;
    Slot slot;
    slot.timeScale = timeScale;
    mSlots.push_back(std::move(slot));
    return int(mSlots.size()) - 1;
}

bool MovieMuxer::HasFormat(int slot) const
{
    return slot >= 0 && size_t(slot) < mSlots.size() && mSlots[size_t(slot)].known;
}

OSErr MovieMuxer::SetVideoFormat(int slot, const VideoFormat& format)
{
    if (slot < 0 || size_t(slot) >= mSlots.size() || mHeaderWritten)
        return paramErr;
    Slot& s = mSlots[size_t(slot)];
    s.video = true;
    s.videoFormat = format;
    s.known = true;
    return noErr;
}

OSErr MovieMuxer::SetTextFormat(int slot, int width, int height, const std::vector<UInt8>& description)
{
    if (slot < 0 || size_t(slot) >= mSlots.size() || mHeaderWritten)
        return paramErr;
    Slot& s = mSlots[size_t(slot)];
    s.width = width;
    s.height = height;
    s.description = description;
    s.known = true;
    return noErr;
}

// A slot that already has a format stays in. Dropping the last unsettled slot writes nothing by
// itself: the queue goes out with the next WriteSample or Finish.
void MovieMuxer::Drop(int slot)
{
    if (slot >= 0 && size_t(slot) < mSlots.size() && !mSlots[size_t(slot)].known)
        mSlots[size_t(slot)].dropped = true;
}

bool MovieMuxer::Settled() const
{
    for (const Slot& slot : mSlots) {
        if (!slot.known && !slot.dropped)
            return false;
    }
    return true;
}

OSErr MovieMuxer::AddStreams()
{
    for (Slot& slot : mSlots) {
        // Goes by known, not dropped, because Finish can come while slots are still unsettled.
        // Streams are numbered without gaps: if slot 0 is skipped, slot 1 gets stream 0, hence
        // slot.stream.
        if (!slot.known)
            continue;
        AVStream* stream = avformat_new_stream(mFormat, nullptr);
        if (!stream)
            return memFullErr;
        stream->time_base = { 1, slot.timeScale };
        AVCodecParameters* parameters = stream->codecpar;
        if (slot.video) {
            // QuickTime's grey depths 34, 36 and 40 lie 32 above their bit counts, so 40 is stored
            // as 8, while 24 stays 24.
            const VideoFormat& format = slot.videoFormat;
            parameters->codec_type = AVMEDIA_TYPE_VIDEO;
            parameters->codec_id = AVCodecID(format.codecId);
            parameters->format = format.pixelFormat;
            parameters->width = format.width;
            parameters->height = format.height;
            // The muxer marks 8-bit grey frames with the grey bit itself.
            parameters->bits_per_coded_sample = format.depth > 32 ? format.depth - 32 : format.depth;
        } else {
            parameters->codec_type = AVMEDIA_TYPE_SUBTITLE;
            parameters->codec_id = AV_CODEC_ID_MOV_TEXT;
            parameters->codec_tag = MKTAG('t', 'e', 'x', 't');
            parameters->width = slot.width;
            parameters->height = slot.height;
            const size_t size = slot.description.size();
            // libavformat frees extradata itself, so it must come from libavutil's allocator, with
            // the zeroed padding that libavcodec's readers expect.
            parameters->extradata = static_cast<uint8_t*>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
            if (!parameters->extradata)
                return memFullErr;
            std::memcpy(parameters->extradata, slot.description.data(), size);
            parameters->extradata_size = int(size);
        }
        slot.stream = stream->index;
    }
    return noErr;
}

OSErr MovieMuxer::WriteHeader()
{
    if (mFormat->nb_streams == 0) {
        if (OSErr err = AddStreams(); err != noErr)
            return err;
    }
    if (mFormat->nb_streams == 0)
        return invalidMovie;
    AVDictionary* options = nullptr;
    // Video tracks count in 600ths of a second whatever the slot's scale, which is one reason
    // WritePacket rescales.
    av_dict_set(&options, "video_track_timescale", "600", 0);
    const int written = avformat_write_header(mFormat, &options);
    av_dict_free(&options);
    if (written < 0)
        return mIO->Error() != noErr ? mIO->Error() : OSErr(invalidMovie);
    mHeaderWritten = true;
    while (!mWaiting.empty()) {
        const Waiting& waiting = mWaiting.front();
        const OSErr err
            = WritePacket(waiting.slot, waiting.data.data(), waiting.data.size(), waiting.time, waiting.duration);
        // Popped only after the write, since the packet points into the entry's own bytes.
        mWaiting.pop_front();
        if (err != noErr)
            return err;
    }
    return noErr;
}

OSErr MovieMuxer::WritePacket(int slot, const UInt8* data, size_t size, long long time, long long duration)
{
    const Slot& s = mSlots[size_t(slot)];
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return memFullErr;
    packet->data = const_cast<UInt8*>(data);
    packet->size = int(size);
    packet->stream_index = s.stream;
    // Decoding and presentation times are equal, as no sample is reordered. In a slot of scale 30,
    // time 10 becomes 200 in a 1/600 time base.
    packet->pts = packet->dts = time;
    packet->duration = duration;
    packet->flags = AV_PKT_FLAG_KEY;
    // The muxer counts in the time base the header chose; ours is the media's.
    av_packet_rescale_ts(packet, { 1, s.timeScale }, mFormat->streams[s.stream]->time_base);
    const int written = av_write_frame(mFormat, packet);
    packet->data = nullptr;
    av_packet_free(&packet);
    if (written < 0)
        return mIO->Error() != noErr ? mIO->Error() : OSErr(invalidMovie);
    return noErr;
}

OSErr MovieMuxer::WriteSample(int slot, const void* data, size_t size, long long time, long long duration)
{
    if (!HasFormat(slot) || mFinished)
        return paramErr;
    const auto* bytes = static_cast<const UInt8*>(data);
    if (mHeaderWritten)
        return WritePacket(slot, bytes, size, time, duration);
    // Copied, as the caller's buffer is only lent for the call. The sample that settles the last
    // slot joins the queue too, which keeps it behind those that came before.
    mWaiting.push_back({ slot, std::vector<UInt8>(bytes, bytes + size), time, duration });
    return Settled() ? WriteHeader() : OSErr(noErr);
}

OSErr MovieMuxer::Finish()
{
    if (mFinished)
        return noErr;
    if (!mHeaderWritten) {
        if (OSErr err = WriteHeader(); err != noErr)
            return err;
    }
    mFinished = true;
    if (av_write_trailer(mFormat) < 0)
        return mIO->Error() != noErr ? mIO->Error() : OSErr(invalidMovie);
    // Pushes out bytes still buffered, so that a failed last write shows in Error.
    avio_flush(mFormat->pb);
    return mIO->Error();
}

} // namespace quicktime
