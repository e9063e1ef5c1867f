#pragma once

// A JPEG file's bytes decoded by libjpeg-turbo into 32-bit colour pixels (0x00RRGGBB), grey images as grey
// colour, CMYK and YCCK images (inverted when an Adobe marker says so) as the colour their inks leave. Damaged
// data, data cut short, colour spaces that cannot become RGB and images wider or taller than a layer can be fail
// 1014.

#include "toolbox/base/MacTypes.h"

#include <vector>

struct JpegSize {
    long width = 0;
    long height = 0;
};

// The size of the decoded image, from the header alone.
JpegSize ReadJpegSize(const std::vector<UInt8>& bytes);

// Decodes the image straight into the rows at base, rowBytes apart, one conversion a row: the first width pixels
// of the first height rows are written, what lies beyond them is decoded and dropped. A failure part way leaves
// the rows already written.
void DecodeJpeg(const std::vector<UInt8>& bytes, UInt8* base, long rowBytes, long width, long height);
