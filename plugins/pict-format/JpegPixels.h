#pragma once

// A JPEG file's bytes decoded by libjpeg-turbo into 32-bit colour pixels (0x00RRGGBB), grey images as grey
// colour. Damaged data, data cut short, colour spaces that cannot become RGB and images wider or taller than a
// layer can be fail 1014 before any pixel is kept.

#include "toolbox/base/MacTypes.h"

#include <vector>

struct JpegPixels {
    long width = 0;
    long height = 0;
    std::vector<UInt32> pixels; // row after row, width a row
};

JpegPixels DecodeJpeg(const std::vector<UInt8>& bytes);
