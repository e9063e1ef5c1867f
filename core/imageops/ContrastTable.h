#pragma once

// Applying a contrast table (one output byte per input value) to an image: a deep grey image gets it as its
// display table (the values stay; the table holds intensities, 0 black), an 8-bit image either in its colour
// table (entry i takes the colour of entry map[i]; the pixels stay) or in its pixels (p becomes map[p]).

#include "toolbox/base/MacTypes.h"

class CDeepGrayGWorld;
class CGWorld;

namespace contrast_table {

// map has count entries; entries beyond the image's table are not used.
void ApplyToDeep(CDeepGrayGWorld& image, const UInt8* map, long count);
// Fails with -108 when the image has no colour table.
void ApplyToColourTable(CGWorld& image, const UInt8* map);
void ApplyToPixels(CGWorld& image, const UInt8* map);

} // namespace contrast_table
