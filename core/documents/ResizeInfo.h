#pragma once

// A new size of an image: a width and a height in pixels, and whether the layers are scaled (option 0) or keep
// their scale (option 1).

struct ResizeInfo {
    short width;
    short height;
    short option;
};
