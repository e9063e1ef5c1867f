/*
 * Rounds a coordinate to a step chosen from the stage's unit size, then picks the unit of length
 * and the decimals from the rounded value, so a place that rounding lifts past a limit already
 * shows in the larger unit.
 */
#include "XYReadoutText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

double XYReadoutText::RoundToResolution(double v, double units)
{
    if (units >= 1000)
        return std::round(v / 1000) * 1000;
    if (units >= 100)
        return std::round(v / 100) * 100;
    if (units >= 10)
        return std::round(v / 10) * 10;
    if (units >= 1)
        return std::round(v);
    if (units >= 0.5)
        return std::round(2 * v) * 0.5;
    return std::round(v / 0.1) * 0.1;
}

std::string XYReadoutText::Format(const char* label, double micrometres, double units)
{
    double value = RoundToResolution(micrometres, units);
    const char* unit = "\xB5m";
    int decimals = 1;
    if (std::fabs(value) > 100000) {
        value /= 10000;
        unit = "cm";
        decimals = 3;
    } else if (std::fabs(value) > 10000) {
        value /= 1000;
        unit = "mm";
        decimals = 3;
    }
    char integer[32];
    int length = std::snprintf(integer, sizeof integer, "%.0f", std::trunc(value));
    if (std::trunc(value) == 0 && std::signbit(value))
        length = 1;
    // The decimals give way to the integer part: -12346 micrometres become -12.346 mm, "-12" takes
    // three characters, two decimals remain and the text reads -12.35 mm.
    decimals = std::max(0, std::min(decimals, 5 - length));
    char text[64];
    std::snprintf(text, sizeof text, "%s: %.*f %s", label, decimals, value, unit);
    return text;
}
