#pragma once

// What the demuxer does not pass on of each track, read from the movie atom itself: the depth field of the first
// sample description (the demuxer keeps only the bits, not the flag that marks grey frames: 34, 36, 40), the frame
// size that description gives (the demuxer leaves it to the decoder for some codecs, MPEG-4 part 2 among them) and
// the media's time scale as the file has it (the demuxer makes 0 into 1).

#include "toolbox/storage/Files.h"

#include <vector>

namespace quicktime {

struct TrackHeader {
    short depth = 0; // 0: none found
    int width = 0; // of the first sample description's frames; 0: none found
    int height = 0;
    long long timeScale = -1; // -1: none found
};

// One entry a track, in the order of the file's tracks; what is missing, cut short or does not fit in its parent
// atom is not found.
std::vector<TrackHeader> TrackHeaders(FSIORefNum fork);

} // namespace quicktime
