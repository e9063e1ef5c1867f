/*
 * Keeps an area's record with its own copy of the region, and answers intensities from it in plain
 * or calibrated form. Statistics arrive through TakeStatistics, whose exact mean and deviation sit
 * beside the record's 16-bit fields and take precedence while finite. The centre of gravity is
 * filled by CalcCOG, by SetCentreOfGravity or on reading, with a flag telling that it is valid.
 * PutTo and GetFrom mirror each other field by field, and GetFrom also branches on lower version
 * numbers.
 */
#include "CROIMeasure.h"

#include "MeasureStreams.h"

#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "image/CCalibration.h"
#include "image/CDensityCalibration.h"
#include "image/CLayer.h"
#include "toolbox/quickdraw/Regions.h"

#include "shared/analysis/CROIStats.h"

#include <cmath>

TCL_DEFINE_CLASS_INFO(CROIMeasure)

namespace {

constexpr UInt8 kAreaVersion = 3;

void PutColour(CStream& stream, const RGBColor& colour)
{
    stream.PutShort(SInt16(colour.red));
    stream.PutShort(SInt16(colour.green));
    stream.PutShort(SInt16(colour.blue));
}

RGBColor GetColour(CStream& stream)
{
    RGBColor colour;
    colour.red = UInt16(stream.GetShort());
    colour.green = UInt16(stream.GetShort());
    colour.blue = UInt16(stream.GetShort());
    return colour;
}

} // namespace

CROIMeasure::CROIMeasure() = default;

CROIMeasure::CROIMeasure(UInt32 number, SInt16 layer, SInt16 units, const AreaMeasureRecord* source, double x, double y)
    : CMeasure(number, layer, units)
    , record(*source)
    , creationNumber(number)
    , xScale(x)
    , yScale(y)
    , flags(kMadeFromRecord)
{
    // The member copy above took the caller's handle. It is dropped in favour of a separate copy,
    // because the destructor disposes of record.region and must not touch the caller's region.
    record.region = nullptr;
    if (source->region) {
        record.region = NewRgn();
        FailIfNull(record.region);
        CopyRgn(source->region, record.region);
    }
}

CROIMeasure::~CROIMeasure()
{
    if (record.region)
        DisposeRgn(record.region);
}

void CROIMeasure::TakeStatistics(CROIStats& stats)
{
    stats.FillAreaRec(&record);
    exactMean = stats.GetExactMean();
    exactDeviation = stats.GetExactDeviation();
}

double CROIMeasure::GetRawMean() const
{
    // NaN marks a missing exact mean, as after reading a stream, which does not hold it. The cast
    // makes the stored SInt16 unsigned: -25536 stands for 40000.
    return std::isfinite(exactMean) ? exactMean : double(UInt16(record.meanIntensity));
}

double CROIMeasure::Intensity(double raw, CBenchMainDocument* document) const
{
    // On 8-bit layers the scale is turned round: raw 200 is reported as 55. Other depths pass
    // through.
    return GetLayerDepth(document) == 8 ? 255.0 - raw : raw;
}

double CROIMeasure::Calibrated(double raw, CBenchMainDocument* document) const
{
    CLayer* layer = FindLayer(document);
    // The mapping takes the raw value, not the inverted one of Intensity. Without a layer or
    // density calibration raw 200 stays 200 even at 8 bits.
    if (layer && layer->GetDensityCalibration())
        return layer->GetDensityCalibration()->GetMappedValueFor(raw);
    return raw;
}

double CROIMeasure::GetMaxIntensity(CBenchMainDocument* document) const
{
    return Intensity(UInt16(record.maxIntensity), document);
}

double CROIMeasure::GetMinIntensity(CBenchMainDocument* document) const
{
    return Intensity(UInt16(record.minIntensity), document);
}

double CROIMeasure::GetMeanIntensity(CBenchMainDocument* document) const
{
    return Intensity(GetRawMean(), document);
}

double CROIMeasure::GetModeIntensity(CBenchMainDocument* document) const
{
    return Intensity(UInt16(record.modeIntensity), document);
}

double CROIMeasure::GetMaxCal(CBenchMainDocument* document) const
{
    return Calibrated(UInt16(record.maxIntensity), document);
}

double CROIMeasure::GetMinCal(CBenchMainDocument* document) const
{
    return Calibrated(UInt16(record.minIntensity), document);
}

double CROIMeasure::GetMeanCal(CBenchMainDocument* document) const
{
    return Calibrated(GetRawMean(), document);
}

double CROIMeasure::GetModeCal(CBenchMainDocument* document) const
{
    return Calibrated(UInt16(record.modeIntensity), document);
}

double CROIMeasure::GetStandardDeviation(CBenchMainDocument*) const
{
    // Not sent through Intensity, because 255 - raw leaves a spread unchanged.
    return std::isfinite(exactDeviation) ? exactDeviation : double(UInt16(record.standardDeviation));
}

void CROIMeasure::CalcCOG()
{
    // Without a region the centre is (0, 0) and still counts as valid.
    flags |= kCentreOfGravityValid;
    centre = Point {};
    if (record.region)
        FindCentreOfGravity(record.region, &centre);
}

void CROIMeasure::SetCentreOfGravity(Point found)
{
    flags |= kCentreOfGravityValid;
    centre = found;
}

void CROIMeasure::PutTo(CStream& stream)
{
    using namespace measure_streams;
    // The order and sizes from here on are the stored format; a change needs a higher version and
    // a matching branch in GetFrom.
    stream.PutChar(char(kAreaVersion));
    stream.PutShort(record.bounds.top);
    stream.PutShort(record.bounds.left);
    stream.PutShort(record.bounds.bottom);
    stream.PutShort(record.bounds.right);
    stream.PutShort(record.shape);
    for (float value : { record.area, record.perimeter, record.shapeFactor, record.width, record.height })
        PutFloat(stream, value);
    PutZeros(stream, 4);
    for (const RGBColor& colour : { record.maxColour, record.minColour, record.meanColour, record.modeColour })
        PutColour(stream, colour);
    for (SInt16 value : { record.maxIntensity, record.minIntensity, record.meanIntensity, record.modeIntensity,
             record.pixelDepth, record.standardDeviation })
        stream.PutShort(value);
    PutRegion(stream, record.region);
    stream.PutLong(SInt32(creationNumber));
    PutPoint(stream, centre);
    stream.PutDouble(xScale);
    stream.PutDouble(yScale);
    stream.PutLong(SInt32(flags));
    PutZeros(stream, 32);
    CMeasure::PutTo(stream);
}

void CROIMeasure::GetFrom(CStream& stream)
{
    using namespace measure_streams;
    const UInt8 version = GetVersion(stream, kAreaVersion);
    // The area's own fields are read into locals, so a read that throws leaves them and the old
    // region intact.
    AreaMeasureRecord read {};
    read.bounds.top = stream.GetShort();
    read.bounds.left = stream.GetShort();
    read.bounds.bottom = stream.GetShort();
    read.bounds.right = stream.GetShort();
    read.shape = stream.GetShort();
    // The record is packed: its floats are stored one by one, never through pointers.
    read.area = GetFloat(stream);
    read.perimeter = GetFloat(stream);
    read.shapeFactor = GetFloat(stream);
    read.width = GetFloat(stream);
    read.height = GetFloat(stream);
    Skip(stream, 4);
    for (RGBColor* colour : { &read.maxColour, &read.minColour, &read.meanColour, &read.modeColour })
        *colour = GetColour(stream);
    for (SInt16* value : { &read.maxIntensity, &read.minIntensity, &read.meanIntensity, &read.modeIntensity,
             &read.pixelDepth, &read.standardDeviation })
        *value = stream.GetShort();
    read.region = GetRegion(stream);
    UInt32 created = kNoMeasureNumber;
    Point gravity {};
    double x = 1.0, y = 1.0;
    // Suits versions below 3, whose centre is worked out below from the region, or stays (0, 0)
    // without one.
    UInt32 readFlags = kCentreOfGravityValid;
    try {
        // Version 1 ends its own part at the region, 2 adds the creation number, and 3 adds the
        // centre, scales, flags and 32 skipped bytes. The base class's part comes last in each.
        if (version >= 2)
            created = UInt32(stream.GetLong());
        if (version >= 3) {
            gravity = GetPoint(stream);
            x = stream.GetDouble();
            y = stream.GetDouble();
            readFlags = UInt32(stream.GetLong());
            Skip(stream, 32);
        } else if (read.region) {
            FindCentreOfGravity(read.region, &gravity);
        }
        CMeasure::GetFrom(stream);
    } catch (...) {
        // Until the record takes it over, the new region belongs to this method alone.
        if (read.region)
            DisposeRgn(read.region);
        throw;
    }
    // The reads are done, so the old region can go and the record takes over the new handle.
    if (record.region)
        DisposeRgn(record.region);
    record = read;
    exactMean = exactDeviation = std::numeric_limits<double>::quiet_NaN();
    creationNumber = created;
    centre = gravity;
    xScale = x;
    yScale = y;
    flags = readFlags;
}
