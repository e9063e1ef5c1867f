#pragma once

// The record of a saved calibration, the contents of a settings set that the calibration dialog stores and the
// automation's calibration task applies: in order, big-endian, the units per pixel in x and y (IEEE doubles),
// the unit code (16 bits), square pixels and y axis up (a byte each, 0 or 1), the unit name (length-prefixed)
// and eight reserved 32-bit zeros.

#include "toolbox/base/MacTypes.h"
#include "toolbox/storage/MacMemory.h"

// Failure of a saved calibration that is missing or cannot be used.
enum : long { kErrNoSuchCalibration = 1038 };

struct CalibrationSettings {
    double unitsPerPixelX = 1;
    double unitsPerPixelY = 1;
    UInt16 unit = 0;
    bool squarePixels = false;
    bool yAxisUp = false;
    Str255 unitName = {};
};

// Replaces the handle's contents by the record.
void WriteCalibrationSettings(const CalibrationSettings& settings, Handle record);
// The whole record; one that is cut short or names no unit fails with kErrNoSuchCalibration. Its scales are
// returned as stored, for the caller to judge.
CalibrationSettings ReadCalibrationSettings(Handle record);
