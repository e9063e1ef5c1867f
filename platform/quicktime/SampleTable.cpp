#include "quicktime/SampleTable.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>

namespace quicktime {

namespace {

// A sample as the file stores it, in decoding order.
struct CodedSample {
    long long decodeTime;
    long long showTime;
    bool key;
    bool dropped; // outside the edit list: decoded for the frames after it, never shown
};

// The demuxer's index, which it built from the file's own tables and checked against them; the first sample
// counts as a key frame whatever the file says, since decoding can only start there.
std::vector<CodedSample> IndexOf(AVStream* stream)
{
    const int count = avformat_index_get_entries_count(stream);
    std::vector<CodedSample> samples;
    samples.reserve(size_t(std::max(count, 0)));
    for (int n = 0; n < count; ++n) {
        const AVIndexEntry* entry = avformat_index_get_entry(stream, n);
        if (!entry)
            continue;
        samples.push_back({ entry->timestamp, entry->timestamp,
            (entry->flags & AVINDEX_KEYFRAME) != 0 || samples.empty(), (entry->flags & AVINDEX_DISCARD_FRAME) != 0 });
    }
    return samples;
}

bool MayReorder(const AVStream* stream)
{
    const AVCodecDescriptor* codec = avcodec_descriptor_get(stream->codecpar->codec_id);
    return codec && (codec->props & AV_CODEC_PROP_REORDER);
}

// Skips every other stream while it lives, as the demuxer then reads none of their data.
class OtherStreamsSkipped {
public:
    OtherStreamsSkipped(AVFormatContext* format, int stream)
        : mFormat(format)
    {
        for (unsigned n = 0; n < format->nb_streams; ++n) {
            mKept.push_back(format->streams[n]->discard);
            if (int(n) != stream)
                format->streams[n]->discard = AVDISCARD_ALL;
        }
    }
    OtherStreamsSkipped(const OtherStreamsSkipped&) = delete;
    OtherStreamsSkipped& operator=(const OtherStreamsSkipped&) = delete;
    ~OtherStreamsSkipped()
    {
        for (size_t n = 0; n < mKept.size(); ++n)
            mFormat->streams[n]->discard = mKept[n];
    }

private:
    AVFormatContext* mFormat;
    std::vector<AVDiscard> mKept;
};

// The presentation times of the stream's packets, which come in the index's order, read from the start of a
// movie just opened. Samples past the first packet that cannot be read keep their decoding time moved by the last
// composition offset seen, so that they stay in order; reading them fails later as it should.
void ReadShowTimes(AVFormatContext* format, int stream, std::vector<CodedSample>& samples)
{
    const OtherStreamsSkipped skipped(format, stream);
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return;
    size_t next = 0;
    long long offset = 0;
    while (next < samples.size() && av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream && packet->pts != AV_NOPTS_VALUE) {
            offset = packet->pts - samples[next].decodeTime;
            samples[next++].showTime = packet->pts;
        } else if (packet->stream_index == stream) {
            ++next;
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    for (; next < samples.size(); ++next)
        samples[next].showTime = samples[next].decodeTime + offset;
}

// The decoding time of the key frame to start from for the sample at position at: the last key frame before it in
// decoding order that is shown no later than it, since a frame shown before its key frame (an open group of
// pictures) needs the group before.
long long KeyTimeOf(const std::vector<CodedSample>& samples, const std::vector<size_t>& keys, size_t at)
{
    constexpr int kGroupsBack = 2;
    auto key = std::upper_bound(keys.begin(), keys.end(), at); // the first sample is a key frame: never begin()
    size_t chosen = *(key - 1);
    for (int n = 0; n < kGroupsBack && key != keys.begin(); ++n) {
        chosen = *--key;
        if (samples[chosen].showTime <= samples[at].showTime)
            break;
    }
    return samples[chosen].decodeTime;
}

} // namespace

std::vector<MediaSample> ReadSampleTable(AVFormatContext* format, int stream)
{
    AVStream* avStream = format->streams[stream];
    std::vector<CodedSample> coded = IndexOf(avStream);
    if (coded.empty())
        return {};
    if (MayReorder(avStream))
        ReadShowTimes(format, stream, coded);
    std::vector<size_t> keys;
    for (size_t n = 0; n < coded.size(); ++n) {
        if (coded[n].key)
            keys.push_back(n);
    }
    std::vector<MediaSample> shown;
    shown.reserve(coded.size());
    for (size_t n = 0; n < coded.size(); ++n) {
        if (!coded[n].dropped)
            shown.push_back({ coded[n].showTime, KeyTimeOf(coded, keys, n) });
    }
    std::stable_sort(shown.begin(), shown.end(),
        [](const MediaSample& a, const MediaSample& b) { return a.time < b.time; });
    return shown;
}

} // namespace quicktime
