#pragma once

// The sample table of a stream of an open movie in presentation order: each frame's presentation time and the
// decoding time of the key frame a decoder starts from to reach it. Codecs that may store frames out of their
// presentation order (B-frames) take their presentation times from the demuxer's packets, which apply the file's
// composition offsets and edit list; the others show each frame at its decoding time.

#include "quicktime/MovieRecords.h"

#include <vector>

struct AVFormatContext;

namespace quicktime {

std::vector<MediaSample> ReadSampleTable(AVFormatContext* format, int stream);

} // namespace quicktime
