/*
 * Holds a fixed table of codec types and cuts it down, at the first request, to those whose
 * encoder the linked libavcodec has. FindCompressor searches whatever Compressors() returns, so a
 * list put in place by a ScopedCompressorList takes effect there at once. FormatFlags and DepthFor
 * work on the entry they are given.
 */
#include "quicktime/Compressors.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixfmt.h>
}

#include <algorithm>
#include <utility>

namespace quicktime {

namespace {

std::vector<Compressor> AvailableCompressors()
{
    // Order counts twice: a search by type takes the first match, and DepthFor falls back on an
    // entry's last depth.
    const std::vector<Compressor> all = {
        { 0x00010001, 'raw ', "None", AV_CODEC_ID_RAWVIDEO,
            { { 16, AV_PIX_FMT_RGB555BE }, { 24, AV_PIX_FMT_RGB24 }, { 32, AV_PIX_FMT_ARGB },
                { 40, AV_PIX_FMT_GRAY8 } } },
        { 0x00010002, 'png ', "PNG", AV_CODEC_ID_PNG,
            { { 24, AV_PIX_FMT_RGB24 }, { 32, AV_PIX_FMT_RGBA }, { 40, AV_PIX_FMT_GRAY8 } } },
        { 0x00010003, 'jpeg', "Photo - JPEG", AV_CODEC_ID_MJPEG,
            { { 24, AV_PIX_FMT_YUVJ420P }, { 32, AV_PIX_FMT_YUVJ420P } } },
        { 0x00010004, 'rle ', "Animation", AV_CODEC_ID_QTRLE,
            { { 16, AV_PIX_FMT_RGB555BE }, { 24, AV_PIX_FMT_RGB24 }, { 32, AV_PIX_FMT_ARGB },
                { 40, AV_PIX_FMT_GRAY8 } } },
        { 0x00010005, 'rpza', "Video", AV_CODEC_ID_RPZA, { { 16, AV_PIX_FMT_RGB555LE } } },
    };
    std::vector<Compressor> found;
    for (const Compressor& compressor : all) {
        if (avcodec_find_encoder(AVCodecID(compressor.codecId)))
            found.push_back(compressor);
    }
    return found;
}

UInt32 FlagOfDepth(short depth)
{
    // Grey depths are the bit count plus 32 (34, 36, 40) and share the flag of the colour depth of
    // their size.
    switch (depth) {
    case 1:
        return codecInfoDepth1;
    case 2:
    case 34:
        return codecInfoDepth2;
    case 4:
    case 36:
        return codecInfoDepth4;
    case 8:
    case 40:
        return codecInfoDepth8;
    case 16:
        return codecInfoDepth16;
    case 24:
        return codecInfoDepth24;
    default:
        return codecInfoDepth32;
    }
}

const std::vector<Compressor>* gInPlace = nullptr;

// Depths from shallow to deep, grey ones before the colour ones of their size.
constexpr short kDepthOrder[] = { 1, 34, 2, 36, 4, 40, 8, 16, 24, 32 };

// An unlisted depth ranks after all the others, so nothing counts as deeper than it.
int Rank(short depth)
{
    const auto* found = std::find(std::begin(kDepthOrder), std::end(kDepthOrder), depth);
    return found == std::end(kDepthOrder) ? int(std::size(kDepthOrder)) : int(found - std::begin(kDepthOrder));
}

} // namespace

const std::vector<Compressor>& Compressors()
{
    static const std::vector<Compressor> compressors = AvailableCompressors();
    return gInPlace ? *gInPlace : compressors;
}

ScopedCompressorList::ScopedCompressorList(std::vector<Compressor> list)
    : fList(std::move(list))
    , fPrevious(gInPlace)
{
    // Points into this object, which is why it can't be copied. Nested scopes have to end in
    // reverse order, as each puts back the list it found.
    gInPlace = &fList;
}

ScopedCompressorList::~ScopedCompressorList()
{
    gInPlace = fPrevious;
}

const Compressor* FindCompressor(CodecType type, CodecComponent component)
{
    for (const Compressor& compressor : Compressors()) {
        const bool byType = component == anyCodec || component == bestFidelityCodec;
        // A specific component is matched alone; the type is then ignored.
        if (byType ? compressor.type == type : compressor.component == component)
            return &compressor;
    }
    return nullptr;
}

UInt32 FormatFlags(const Compressor& compressor)
{
    UInt32 flags = 0;
    for (const CompressorDepth& depth : compressor.depths)
        flags |= FlagOfDepth(depth.depth);
    return flags;
}

// The result refers into the compressor, whose depths must not be empty. With depths 16, 24, 32
// and 40, asking for 4 gives 40, the next in rank, while asking for 8 gives 16, because grey 40
// ranks below 8.
const CompressorDepth& DepthFor(const Compressor& compressor, short depth)
{
    const CompressorDepth* best = nullptr;
    for (const CompressorDepth& candidate : compressor.depths) {
        if (candidate.depth == depth)
            return candidate;
        if (Rank(candidate.depth) > Rank(depth) && (!best || Rank(candidate.depth) < Rank(best->depth)))
            best = &candidate;
    }
    return best ? *best : compressor.depths.back();
}

} // namespace quicktime
