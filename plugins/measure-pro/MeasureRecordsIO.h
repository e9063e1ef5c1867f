#pragma once

// The measurement plug-in's stored records: the panel preferences (42 bytes), the private preferences (134 bytes)
// and a document's overlay options (100 bytes). In memory they are plain structures; stored, every multi-byte
// number is big-endian and the fields lie at fixed offsets. Reading takes what a record of any length supplies
// and leaves the defaults for what it lacks; strings are clamped to their field.

#include "toolbox/quickdraw/QuickDrawTypes.h"
#include "toolbox/storage/MacMemory.h"

#include <array>
#include <vector>

struct TMeasurePanelPrefs {
    enum : long { kSize = 42 };
    UInt8 fixedDecimals = 1;
    UInt8 reserved1 = 0;
    UInt16 precision = 3;
    UInt8 tabDelimited = 1;
    UInt8 exportHeadings = 1;
    Str31 customDelimiter = { 1, ',' };
    UInt8 diagonalPerimeter = 1;
    UInt8 layerTimeAsShown = 0;
    UInt16 reserved2 = 0;

    std::vector<UInt8> Stored() const;
    // A record of 42 bytes or more supplies every field; a shorter one as far as it goes, the diagonal
    // perimeter staying on and the rest 0 where it ends; none gives the defaults.
    static TMeasurePanelPrefs Read(const UInt8* bytes, long size);
};

struct TMeasurePrivatePrefs {
    enum : long { kSize = 134 };
    double minObjectArea = 0.0;
    double reserved8 = 0.0;
    double reserved16 = 0.0;
    UInt32 measureOptions = 3;
    UInt32 objectFinderFlags = 0;
    UInt16 objectMeasureFlags = 0;
    UInt16 maskLayerID = 0;
    UInt16 overlayFlags = 3;
    UInt8 areaTagPosition = 2;
    UInt8 areaStyle = 4;
    RGBColor overlayColour = { 65535, 0, 0 };
    UInt32 reserved46 = 0;
    UInt32 reserved50 = 0;
    std::array<UInt8, 80> reserved54 {};

    std::vector<UInt8> Stored() const;
    // A record longer than 134 bytes is ignored: the defaults.
    static TMeasurePrivatePrefs Read(const UInt8* bytes, long size);
};

// How the field is measured (the preference 'aMSR' of the resource base + 1), stored as a 26-byte big-endian
// record of version 1: a record of another version gives the defaults.
struct TFieldMeasureSettings {
    enum : long { kSize = 26, kVersion = 1 };
    Boolean useMask = false;
    Boolean topLayerOnly = false;
    UInt32 maskLayerID = 0;

    std::vector<UInt8> Stored() const;
    static TFieldMeasureSettings Read(const UInt8* bytes, long size);
};

// The overlays' drawing styles kept in a document's options: the area style bits, the area tag's place, the
// point and line style bits.
enum : UInt8 { kMakeSelection = 1, kDrawOutline = 4, kNoBox = 8, kTagShowsNumber = 16 };
enum : UInt8 { kTagCentred = 0, kTagTopLeft = 1, kTagTopRight = 2, kTagBottomLeft = 3, kTagBottomRight = 4, kNoTag = 5 };
enum : UInt32 { kDrawTracks = 1, kArrowHeads = 2, kSpeedLabels = 4, kNoNumbers = 8 };
enum : UInt32 { kNoLengthLabels = 1 };

struct TMeasureDocOptions {
    enum : long { kSize = 100 };
    enum : UInt16 { kShowOverlays = 1, kSelectLayer = 2, kCurrentLayerOnly = 4 };
    UInt16 overlayFlags = 3;
    UInt8 areaTagPosition = 2;
    UInt8 areaStyle = 4;
    RGBColor overlayColour = { 65535, 0, 0 };
    UInt16 reserved10 = 0;
    UInt32 pointStyle = 0;
    UInt32 lineStyle = 0;
    std::array<UInt8, 80> reserved20 {};

    std::vector<UInt8> Stored() const;
    // A record longer than 100 bytes is ignored: the defaults.
    static TMeasureDocOptions Read(const UInt8* bytes, long size);
};

// A new handle holding a stored record's bytes; fails -108 when memory is short.
Handle HandleOfRecord(const std::vector<UInt8>& bytes);
