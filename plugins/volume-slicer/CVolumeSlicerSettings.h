#pragma once

// The volume slicer's settings as its preference record ('RCUT', 80 bytes) and its settings-set stream (74 bytes)
// hold them, both big-endian. The line's ends are in the line pane's coordinates, the second line always on the
// positive side of the line they describe, at the unsigned distance in pane pixels.

#include "toolbox/base/MacTypes.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <vector>

class CVolumeSlicerSettings {
public:
    static constexpr long kRecordSize = 80;
    static constexpr long kStreamSize = 74;
    // The line pane's drawing area, to which stored ends are limited.
    static constexpr short kPaneWidth = 320;
    static constexpr short kPaneHeight = 284;

    // The dialog's defaults: the pane's own line, white blank colour, position 1, one slice following the distance,
    // ratio 1, into a new document.
    CVolumeSlicerSettings();

    std::vector<UInt8> EncodeRecord() const;
    // False (and the defaults) for a record too short for its fields; a record of any length but 80 keeps the
    // ratio 1.
    bool DecodeRecord(const UInt8* bytes, long size);
    // The stream written into and read from a handle; reading fails as the stream fails on a short handle.
    void WriteStream(Handle h) const;
    void ReadStream(Handle h);

    // Stored values made usable: ends limited to the pane's area, a ratio not a finite number 1 and at least
    // 0.001, a distance or position not a finite number 0, the distance unsigned, a count at least 1.
    void Validate();

    Point start;
    Point end;
    double distance = 0.0;
    double slicePosition = 1.0;
    SInt16 count = 1;
    double ratio = 1.0;
    bool countFollowsDistance = true;
    bool addToThisDocument = false;
    RGBColor blank;
};
