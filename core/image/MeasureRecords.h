#pragma once

// The records that the measuring tools broadcast to the calibration's dependents. Receivers are plug-ins built
// separately, so the layouts are fixed: 2-byte packing, the processor's own byte order. A handle field is as wide
// as an address, so on a 64-bit processor the fields behind one sit 4 bytes further on.

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <cstddef>

enum : long {
    kPointMeasured = 'jabz',
    kLineMeasured = 'rulr',
    kAreaMeasured = 'xroi',
    kMouseMoved = 'maus',
    kMouseDragged = 'mdrg'
};

enum : UInt8 { kLineFlagAlwaysSet = 0x02, kLineFlagEndedLeftward = 0x01 };

#pragma pack(push, 2)

struct PointMeasureRecord {
    Point where;
    SInt16 counter;
    SInt16 reserved;
};

struct LineMeasureRecord {
    Point start;
    Point end;
    SInt16 kind; // 0 straight, 1 free
    float length;
    RgnHandle path; // the calibration's own region for a free line; receivers copy it
    UInt8 flags;
    UInt8 reserved1;
    SInt16 reserved2;
};

struct AreaMeasureRecord {
    Rect bounds;
    SInt16 shape; // 0 rectangle, 2 any other region
    float area;
    float perimeter;
    float shapeFactor;
    float width;
    float height;
    RgnHandle region; // disposed of when the broadcast returns; receivers copy it
    RGBColor maxColour;
    RGBColor minColour;
    RGBColor meanColour;
    RGBColor modeColour;
    SInt16 maxIntensity;
    SInt16 minIntensity;
    SInt16 meanIntensity;
    SInt16 modeIntensity;
    SInt16 pixelDepth;
    SInt16 standardDeviation;
};

#pragma pack(pop)

// The drag record of 'mdrg', image coordinates.
struct MeasureDragRecord {
    Point start;
    Point current;
    Boolean dragging;
};

static_assert(sizeof(PointMeasureRecord) == 8);
static_assert(offsetof(LineMeasureRecord, length) == 10 && offsetof(LineMeasureRecord, path) == 14);
static_assert(offsetof(LineMeasureRecord, flags) == 14 + sizeof(RgnHandle));
static_assert(sizeof(LineMeasureRecord) == 18 + sizeof(RgnHandle));
static_assert(offsetof(AreaMeasureRecord, area) == 10 && offsetof(AreaMeasureRecord, height) == 26);
static_assert(offsetof(AreaMeasureRecord, region) == 30);
static_assert(offsetof(AreaMeasureRecord, maxIntensity) == 54 + sizeof(RgnHandle));
static_assert(sizeof(AreaMeasureRecord) == 66 + sizeof(RgnHandle));
