#pragma once

// What an ImageJ description says of its images: an ImageDescription of "key=value" lines beginning "ImageJ=",
// whose "unit=" names the length unit of the resolution tags when ResolutionUnit names none, and whose "min=" and
// "max=" give the range of sample values the images are shown over, and whose "finterval=" the seconds from one
// frame to the next.

#include <string_view>

struct ImageJDescription {
    // The calibration's unit code (microns 1, nanometres 3, millimetres 4, centimetres 5); 0 for none known.
    short unitCode = 0;
    bool hasRange = false;
    double minimum = 0;
    double maximum = 0;
    // Seconds from one image to the next; 0 when not given.
    double frameInterval = 0;
};

// What the description says; nothing for a description of another kind.
ImageJDescription ReadImageJDescription(std::string_view description);
