#pragma once

// The stored settings of the haze removal: the dialog's values between uses, which the automation tasks read as
// well. The record is 146 big-endian bytes, the preference record 'KRVP' at the plug-in's resource base.

#include "toolbox/base/MacTypes.h"

class CStream;

struct THazeSettings {
    static constexpr long kRecordSize = 146;
    static constexpr OSType kRecordType = 'KRVP';

    double removal = 1.5; // the engine's value: the dialog shows it divided by 1.5
    double gain = 1.0;
    double offset = 0.0;
    SInt32 neighbours = 1;
    bool nearestOnly = true;
    bool smoothing = false;
    bool shadow = false;
    bool selectedLayers = false;
    double zSpacing = 5e-7; // metres
    double cameraPixelSize = 6.45e-6; // metres
    SInt32 binning = 1;
    double refractiveIndex = 1.515;
    double aperture = 1.3;
    double wavelength = 5.2e-7; // metres
    bool sameDocument = true;
    bool autoGain = false;
    double magnification = 100.0;

    void WriteTo(CStream& stream) const;
    // Reads the fields in order up to the magnification. A stored magnification of 0 is derived from the binning,
    // the camera pixel size and the former sample pixel size; when that is 0 too, the magnification held before
    // stays. A failure (a record that ends early) leaves every field as it was.
    void ReadFrom(CStream& stream);

    // The stored record, when there is one of the right size; false leaves the fields as they were.
    bool LoadFromPrefs();
    // The record in a new handle of its size; -108 when its stream cannot be made.
    Handle ToHandle() const;
    // Stores the record.
    void SaveToPrefs() const;
};
