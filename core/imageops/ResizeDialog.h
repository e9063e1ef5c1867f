#pragma once

// The image-size dialog: a width and a height in pixels, and whether the layers are scaled (option 0) or keep their
// scale (option 1).

#include "documents/ResizeInfo.h"
#include "toolbox/base/MacTypes.h"

// Shows dialog dialogID seeded with the size (newImage: the size of a new image, without the option); true with
// the confirmed size and option in info, false (info unchanged) when cancelled or when the dialog cannot be made.
// OK refuses a width or height outside 1 to the largest image side (4080) with a beep, setting the field to the
// nearer end and keeping the dialog up.
Boolean ResizeDialog(short dialogID, ResizeInfo* info, Boolean newImage);
