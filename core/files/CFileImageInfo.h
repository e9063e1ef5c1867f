#pragma once

// The description of one image passed between an image data file and its format.

#include "foundation/CBetterString.h"

struct CFileImageInfo {
    long width = 0;
    long height = 0;
    long samples = 0; // 1 single channel, 3 colour, 0 for image type code 0
    long depth = 0; // bits per pixel
    CBetterString name; // the layer name to use; empty: one is made up
    bool grey = false;
    unsigned long position1 = 0; // where the format finds the image again (a deferred layer keeps both)
    unsigned long position2 = 0;
    long layerNumber = 0;
};
