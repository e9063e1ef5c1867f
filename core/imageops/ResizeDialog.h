#pragma once

// The image-size dialog: a width and a height in pixels, and how the layers follow (kept as given).

#include "toolbox/base/MacTypes.h"

struct ResizeInfo {
    short width;
    short height;
    short option;
};

// Shows dialog dialogID seeded with the size; true with the confirmed size in info, false (info unchanged) when
// cancelled. OK refuses a width or height outside 1 to the largest image side (4080) with a beep, setting the
// field to the nearer end and keeping the dialog up.
Boolean ResizeDialog(short dialogID, ResizeInfo* info, Boolean newImage);
