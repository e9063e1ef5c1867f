#pragma once

// The marching ants' colours and pattern as the general preference record keeps them, for every outline that
// marches: the image selection and the plug-ins' own.

#include "toolbox/quickdraw/QuickDraw.h"

struct AntsSettings {
    RGBColor foreground;
    RGBColor background;
    short patternID;
};

// False when the record is missing or too short to hold the settings.
bool ReadAntsSettings(AntsSettings& settings);
