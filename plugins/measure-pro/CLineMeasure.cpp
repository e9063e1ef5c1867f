/*
 * Holds one measured line, works out its bearing and moves it to and from a stream. The measure
 * owns a private copy of the free-hand path, made in the constructor or read by GetFrom and
 * disposed of by the destructor. PutTo and GetFrom must agree byte for byte, with the base class
 * part last.
 */
#include "CLineMeasure.h"

#include "MeasureStreams.h"

#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "toolbox/quickdraw/Regions.h"

#include <cmath>
#include <limits>
#include <numbers>

TCL_DEFINE_CLASS_INFO(CLineMeasure)

namespace {
constexpr UInt8 kLineVersion = 2;
}

CLineMeasure::CLineMeasure()
    : angle(std::numeric_limits<double>::quiet_NaN())
{
}

CLineMeasure::CLineMeasure(UInt32 number, SInt16 layer, SInt16 units, const LineMeasureRecord* source)
    : CMeasure(number, layer, units)
    , record(*source)
    , angle(BearingOf(source->start, source->end))
{
    // The record copied above still holds the caller's region handle. It is cleared and replaced
    // by an own copy, or the destructor would dispose of a region that belongs to the caller.
    record.path = nullptr;
    if (source->path) {
        record.path = NewRgn();
        FailIfNull(record.path);
        CopyRgn(source->path, record.path);
    }
}

CLineMeasure::~CLineMeasure()
{
    if (record.path)
        DisposeRgn(record.path);
}

double CLineMeasure::BearingOf(Point from, Point to)
{
    const double dv = double(to.v) - from.v;
    const double dh = double(to.h) - from.h;
    // Image rows grow downwards, so atan2 gives 0 for right and -90 for up; adding 90 makes up 0.
    // Up and left by equal amounts gives -135 + 90 = -45, which the next step turns into 315.
    double bearing = std::atan2(dv, dh) * 360.0 / (2 * std::numbers::pi) + 90.0;
    if (bearing < 0)
        bearing += 360.0;
    return bearing;
}

void CLineMeasure::PutTo(CStream& stream)
{
    using namespace measure_streams;
    stream.PutChar(char(kLineVersion));
    PutPoint(stream, record.start);
    PutPoint(stream, record.end);
    stream.PutShort(record.kind);
    PutFloat(stream, record.length);
    // GetFrom skips these 4 bytes, the 3 after the flags and the 20 after the bearing.
    PutZeros(stream, 4);
    stream.PutChar(char(record.flags));
    stream.PutChar(0);
    stream.PutShort(0);
    PutRegion(stream, record.path);
    stream.PutDouble(angle);
    PutZeros(stream, 20);
    CMeasure::PutTo(stream);
}

void CLineMeasure::GetFrom(CStream& stream)
{
    using namespace measure_streams;
    const UInt8 version = GetVersion(stream, kLineVersion);
    LineMeasureRecord read {};
    read.start = GetPoint(stream);
    read.end = GetPoint(stream);
    read.kind = stream.GetShort();
    read.length = GetFloat(stream);
    Skip(stream, 4);
    read.flags = UInt8(stream.GetChar());
    Skip(stream, 3);
    read.path = GetRegion(stream);
    double bearing;
    try {
        if (version >= 2) {
            bearing = stream.GetDouble();
            Skip(stream, 20);
        } else {
            // The first form kept no bearing; its lines were read from end to start.
            bearing = BearingOf(read.end, read.start);
        }
        // The path read above belongs to nobody yet, so a failure up to here disposes of it, and
        // the old path and bearing stay as they were.
        CMeasure::GetFrom(stream);
    } catch (...) {
        if (read.path)
            DisposeRgn(read.path);
        throw;
    }
    if (record.path)
        DisposeRgn(record.path);
    record = read;
    angle = bearing;
}
