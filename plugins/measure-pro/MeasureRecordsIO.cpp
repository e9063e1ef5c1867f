/*
 * Turns the plug-in's settings structures into byte records of fixed layout and back. Stored fills
 * a zeroed record through Fields, which writes each number byte by byte, so the result depends
 * neither on the machine's byte order nor on structure padding. Read goes the other way, after
 * laying the bytes supplied over a record of defaults, or, for the field settings, after checking
 * size and version. The offsets in each Stored and Read pair must agree, and changing one makes
 * existing records unreadable.
 */
#include "MeasureRecordsIO.h"

#include "foundation/Failure.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Big-endian fields of a record held as bytes.
class Fields {
public:
    // Keeps a reference to the record, not a copy, so the vector must outlive this object and keep
    // its size. Every offset, with the width of its field, must lie inside the record.
    explicit Fields(std::vector<UInt8>& record)
        : bytes(record)
    {
    }
    void Byte(long at, UInt8 value) { bytes[size_t(at)] = value; }
    void Word(long at, UInt16 value)
    {
        // The high byte goes first: the value 3 at offset 2 gives byte 2 = 0 and byte 3 = 3.
        bytes[size_t(at)] = UInt8(value >> 8);
        bytes[size_t(at + 1)] = UInt8(value);
    }
    void Long(long at, UInt32 value)
    {
        Word(at, UInt16(value >> 16));
        Word(at + 2, UInt16(value));
    }
    void Double(long at, double value)
    {
        // The bit pattern is stored, not a rounded number, so a value comes back exactly as it
        // was.
        const UInt64 bits = std::bit_cast<UInt64>(value);
        Long(at, UInt32(bits >> 32));
        Long(at + 4, UInt32(bits));
    }
    void Colour(long at, const RGBColor& colour)
    {
        Word(at, colour.red);
        Word(at + 2, colour.green);
        Word(at + 4, colour.blue);
    }
    void Raw(long at, const UInt8* from, long count) { std::copy_n(from, count, bytes.begin() + at); }

    UInt8 GetByte(long at) const { return bytes[size_t(at)]; }
    UInt16 GetWord(long at) const { return UInt16(bytes[size_t(at)] << 8 | bytes[size_t(at + 1)]); }
    // The upper half is widened before the shift, so that a top bit that is set does not run into
    // the sign of an int.
    UInt32 GetLong(long at) const { return UInt32(GetWord(at)) << 16 | GetWord(at + 2); }
    double GetDouble(long at) const { return std::bit_cast<double>(UInt64(GetLong(at)) << 32 | GetLong(at + 4)); }
    RGBColor GetColour(long at) const { return { GetWord(at), GetWord(at + 2), GetWord(at + 4) }; }

private:
    std::vector<UInt8>& bytes;
};

// The stored form of defaults overlaid with what the record supplies.
std::vector<UInt8> Overlaid(std::vector<UInt8> defaults, const UInt8* bytes, long size)
{
    // Copies no more than the shorter of the two, so surplus bytes are dropped and the defaults
    // stay where the record ends. With null or a size of 0 or less the defaults come back whole.
    if (bytes && size > 0)
        std::copy_n(bytes, std::min<long>(size, long(defaults.size())), defaults.begin());
    return defaults;
}

} // namespace

std::vector<UInt8> TMeasurePanelPrefs::Stored() const
{
    std::vector<UInt8> record(kSize, 0);
    Fields f(record);
    f.Byte(0, fixedDecimals);
    f.Byte(1, reserved1);
    f.Word(2, precision);
    f.Byte(4, tabDelimited);
    f.Byte(5, exportHeadings);
    // The string takes 32 bytes, its length at 6 and up to 31 characters from 7 to 37. The
    // delimiter "," gives byte 6 = 1 and byte 7 = ','; the unused places stay 0.
    f.Byte(6, std::min<UInt8>(customDelimiter[0], 31));
    f.Raw(7, customDelimiter + 1, std::min<UInt8>(customDelimiter[0], 31));
    f.Byte(38, diagonalPerimeter);
    f.Byte(39, layerTimeAsShown);
    f.Word(40, reserved2);
    return record;
}

TMeasurePanelPrefs TMeasurePanelPrefs::Read(const UInt8* bytes, long size)
{
    if (!bytes || size <= 0)
        return {};
    // What a shorter record lacks reads as 0, except that the diagonal perimeter stays on.
    std::vector<UInt8> missing(kSize, 0);
    // A record of 38 bytes ends just before this field, so diagonalPerimeter reads as 1 and
    // layerTimeAsShown as 0.
    missing[38] = 1;
    std::vector<UInt8> record = Overlaid(missing, bytes, size);
    Fields f(record);
    TMeasurePanelPrefs prefs;
    prefs.fixedDecimals = f.GetByte(0);
    prefs.reserved1 = f.GetByte(1);
    prefs.precision = f.GetWord(2);
    prefs.tabDelimited = f.GetByte(4);
    prefs.exportHeadings = f.GetByte(5);
    // A stored length above 31 would run past customDelimiter, so it is cut before it is used as a
    // count: 200 becomes 31.
    const UInt8 length = std::min<UInt8>(f.GetByte(6), 31);
    prefs.customDelimiter[0] = length;
    std::copy_n(record.begin() + 7, length, prefs.customDelimiter + 1);
    prefs.diagonalPerimeter = f.GetByte(38);
    prefs.layerTimeAsShown = f.GetByte(39);
    prefs.reserved2 = f.GetWord(40);
    return prefs;
}

std::vector<UInt8> TMeasurePrivatePrefs::Stored() const
{
    std::vector<UInt8> record(kSize, 0);
    Fields f(record);
    f.Double(0, minObjectArea);
    f.Double(8, reserved8);
    f.Double(16, reserved16);
    f.Long(24, measureOptions);
    f.Long(28, objectFinderFlags);
    f.Word(32, objectMeasureFlags);
    f.Word(34, maskLayerID);
    f.Word(36, overlayFlags);
    f.Byte(38, areaTagPosition);
    f.Byte(39, areaStyle);
    // A colour takes three words, bytes 40 to 45, which is why the next field starts at 46.
    f.Colour(40, overlayColour);
    f.Long(46, reserved46);
    f.Long(50, reserved50);
    f.Raw(54, reserved54.data(), 80);
    return record;
}

TMeasurePrivatePrefs TMeasurePrivatePrefs::Read(const UInt8* bytes, long size)
{
    if (size > kSize)
        return {};
    // The defaults are themselves laid out by Stored, so both sides of the overlay share one
    // layout. A record of 40 bytes supplies everything up to areaStyle, and the overlay colour
    // stays red.
    std::vector<UInt8> record = Overlaid(TMeasurePrivatePrefs().Stored(), bytes, size);
    Fields f(record);
    TMeasurePrivatePrefs prefs;
    prefs.minObjectArea = f.GetDouble(0);
    prefs.reserved8 = f.GetDouble(8);
    prefs.reserved16 = f.GetDouble(16);
    prefs.measureOptions = f.GetLong(24);
    prefs.objectFinderFlags = f.GetLong(28);
    prefs.objectMeasureFlags = f.GetWord(32);
    prefs.maskLayerID = f.GetWord(34);
    prefs.overlayFlags = f.GetWord(36);
    prefs.areaTagPosition = f.GetByte(38);
    prefs.areaStyle = f.GetByte(39);
    prefs.overlayColour = f.GetColour(40);
    prefs.reserved46 = f.GetLong(46);
    prefs.reserved50 = f.GetLong(50);
    std::copy_n(record.begin() + 54, 80, prefs.reserved54.begin());
    return prefs;
}

std::vector<UInt8> TMeasureDocOptions::Stored() const
{
    std::vector<UInt8> record(kSize, 0);
    Fields f(record);
    f.Word(0, overlayFlags);
    f.Byte(2, areaTagPosition);
    f.Byte(3, areaStyle);
    f.Colour(4, overlayColour);
    f.Word(10, reserved10);
    f.Long(12, pointStyle);
    f.Long(16, lineStyle);
    f.Raw(20, reserved20.data(), 80);
    return record;
}

TMeasureDocOptions TMeasureDocOptions::Read(const UInt8* bytes, long size)
{
    if (size > kSize)
        return {};
    // With a record of 12 bytes the flags, tag, style and colour are taken from it, while
    // pointStyle and lineStyle keep their default 0.
    std::vector<UInt8> record = Overlaid(TMeasureDocOptions().Stored(), bytes, size);
    Fields f(record);
    TMeasureDocOptions options;
    options.overlayFlags = f.GetWord(0);
    options.areaTagPosition = f.GetByte(2);
    options.areaStyle = f.GetByte(3);
    options.overlayColour = f.GetColour(4);
    options.reserved10 = f.GetWord(10);
    options.pointStyle = f.GetLong(12);
    options.lineStyle = f.GetLong(16);
    std::copy_n(record.begin() + 20, 80, options.reserved20.begin());
    return options;
}

std::vector<UInt8> TFieldMeasureSettings::Stored() const
{
    std::vector<UInt8> record(kSize, 0);
    Fields fields(record);
    // The version stands first so that Read can test it before it takes any other field. The
    // fields end at byte 9; bytes 10 to 25 stay 0.
    fields.Long(0, kVersion);
    fields.Byte(4, useMask ? 1 : 0);
    fields.Byte(5, topLayerOnly ? 1 : 0);
    fields.Long(6, maskLayerID);
    return record;
}

TFieldMeasureSettings TFieldMeasureSettings::Read(const UInt8* bytes, long size)
{
    TFieldMeasureSettings settings;
    // Unlike the other records, a short one is not filled up but gives the defaults; of a longer
    // one the first 26 bytes are read.
    if (!bytes || size < kSize)
        return settings;
    std::vector<UInt8> record(bytes, bytes + kSize);
    Fields fields(record);
    if (fields.GetLong(0) != kVersion)
        return settings;
    settings.useMask = fields.GetByte(4) != 0;
    settings.topLayerOnly = fields.GetByte(5) != 0;
    settings.maskLayerID = fields.GetLong(6);
    return settings;
}

Handle HandleOfRecord(const std::vector<UInt8>& bytes)
{
    Handle handle = nullptr;
    // PtrToHand copies the bytes into a new handle, so the vector may go afterwards; the handle
    // belongs to the caller.
    FailIfOSErr(PtrToHand(bytes.data(), &handle, long(bytes.size())));
    return handle;
}
