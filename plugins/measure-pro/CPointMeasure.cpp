/*
 * Holds a counted point and its calibrated position, and writes and reads both as a versioned byte
 * sequence followed by the base class's part. PutTo and GetFrom must keep the same order, since
 * the stream carries no field names.
 */
#include "CPointMeasure.h"

#include "MeasureStreams.h"

#include "foundation/CStream.h"
#include "image/CCalibration.h"

TCL_DEFINE_CLASS_INFO(CPointMeasure)

namespace {
constexpr UInt8 kPointVersion = 1;
}

CPointMeasure::CPointMeasure(UInt32 number, SInt16 layer, SInt16 units, const PointMeasureRecord* source,
    const CCalibration* calibration)
    : CMeasure(number, layer, units)
    , record(*source)
{
    if (calibration)
        calibration->CalPoint(record.where, &x, &y);
}

void CPointMeasure::PutTo(CStream& stream)
{
    stream.PutChar(char(kPointVersion));
    measure_streams::PutPoint(stream, record.where);
    stream.PutShort(record.counter);
    stream.PutShort(0);
    stream.PutDouble(x);
    stream.PutDouble(y);
    CMeasure::PutTo(stream);
}

void CPointMeasure::GetFrom(CStream& stream)
{
    measure_streams::GetVersion(stream, kPointVersion);
    PointMeasureRecord read {};
    read.where = measure_streams::GetPoint(stream);
    read.counter = stream.GetShort();
    // Steps over the zero short that PutTo writes after the counter.
    stream.GetShort();
    const double readX = stream.GetDouble();
    const double readY = stream.GetDouble();
    CMeasure::GetFrom(stream);
    // The point's own fields change after the last read, so a read that throws leaves them as they
    // were.
    record = read;
    x = readX;
    y = readY;
}
