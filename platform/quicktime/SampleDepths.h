#pragma once

// The depth field of each track's first sample description, read from the movie atom itself: the demuxer keeps
// only the bits of the depth, not the flag that marks grey frames (34, 36, 40).

#include "toolbox/storage/Files.h"

#include <vector>

namespace quicktime {

// One entry a track, in the order of the file's tracks: the depth, or 0 where the track has none (or the atoms
// are cut short or do not fit in their parents).
std::vector<short> SampleDepths(FSIORefNum fork);

} // namespace quicktime
