#pragma once

// The stage palette's position read-out: a coordinate in micrometres, rounded to the step the stage's resolution
// allows, shown in micrometres, millimetres or centimetres by its size, with at most five characters before the
// decimals (a minus sign counts; longer integer parts get no decimals).

#include <string>

struct XYReadoutText {
    // label is "x" or "y"; units is micrometres per stage unit. The micro sign is the Mac Roman byte 0xB5.
    static std::string Format(const char* label, double micrometres, double units);
    static double RoundToResolution(double micrometres, double units);
};
