#pragma once

// The microscope manager's stored settings ('MICp', big-endian): version 0, the current stand's id, eight reserved
// words, the number of stands, then 78 bytes per stand: its id, the objective types of its twelve places, its lamp
// voltage (a double), the manual-controls and auto-lowering flags, its objective position and light path, and
// eight reserved words. Only the ids and the objective types are restored; the rest is written for others to read.

#include "toolbox/storage/MacMemory.h"

#include <array>
#include <vector>

struct MicroscopeSettings {
    enum : OSType { kRecordType = 'MICp' };
    enum : Size { kHeaderSize = 44, kEntrySize = 78 };
    enum : short { kPlaces = 12 };
    enum Reading { kRead, kLaterVersion, kDamaged };

    struct Stand {
        UInt32 id = 0;
        std::array<SInt16, kPlaces> types {};
        double lampVolts = 0.0;
        bool manualControls = false;
        bool autoLowering = false;
        SInt32 objectivePosition = 0;
        SInt32 lightPath = 0;
    };

    UInt32 version = 0;
    UInt32 currentID = 0;
    std::vector<Stand> stands;

    // kDamaged for a null record, one shorter than its header or whose length does not match its count of stands,
    // and kLaterVersion for a version above 0; in both cases the settings stay untouched.
    Reading Decode(Handle record);
    // A new handle holding the record; null when there is no memory.
    Handle Encode() const;
};

// The objective types a place can hold: 8010 to 8020 are lenses, 8021 an empty place.
enum : long { kFirstObjectiveType = 8010, kNoObjective = 8021 };

// The magnification of an objective type; 0 for an empty place or an unknown type.
double ObjectiveMagnification(long type);
