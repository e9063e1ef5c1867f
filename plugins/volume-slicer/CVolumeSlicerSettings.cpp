/*
 * Turns the slicer's settings into bytes and back in two layouts: a fixed big-endian record and a
 * stream in a handle. The two order their fields differently, so a reader only fits its own
 * writer, and a change to one side must be made on the other. Neither reader limits the values it
 * loads; Validate does that and has to run before loaded settings are relied on.
 */
#include "CVolumeSlicerSettings.h"

#include "foundation/CHandleStream.h"
#include "foundation/Failure.h"
#include "foundation/StreamMakers.h"
#include "toolbox/base/BigEndian.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

namespace {

// The fields up to the blank colour's blue, which every record must hold.
constexpr long kShortestRecord = 30;
constexpr short kReservedWords = 8;
constexpr double kSmallestRatio = 0.001;

// Point declares v before h, so this helper lets callers give h first without mixing the two up.
Point PointOf(short h, short v)
{
    Point p;
    p.h = h;
    p.v = v;
    return p;
}

void StorePoint(UInt8* at, Point p)
{
    toolbox::StoreBE16(at, UInt16(p.v));
    toolbox::StoreBE16(at + 2, UInt16(p.h));
}

Point LoadPoint(const UInt8* at)
{
    return PointOf(toolbox::LoadSignedBE16(at + 2), toolbox::LoadSignedBE16(at));
}

void PutPoint(CStream& s, Point p)
{
    s.PutShort(p.v);
    s.PutShort(p.h);
}

Point GetPoint(CStream& s)
{
    // The stream holds v first. It is read in its own statement because two reads among the
    // arguments of one call would have no fixed order.
    const short v = s.GetShort();
    return PointOf(s.GetShort(), v);
}

double Finite(double value, double otherwise)
{
    return std::isfinite(value) ? value : otherwise;
}

} // namespace

CVolumeSlicerSettings::CVolumeSlicerSettings()
    : start(PointOf(30, 70))
    , end(PointOf(200, 70))
    , blank { 255, 255, 255 }
{
}

std::vector<UInt8> CVolumeSlicerSettings::EncodeRecord() const
{
    std::vector<UInt8> record(kRecordSize, 0);
    UInt8* p = record.data();
    StorePoint(p, start);
    StorePoint(p + 4, end);
    toolbox::StoreBE64(p + 8, std::bit_cast<UInt64>(distance));
    // The record keeps only the whole part, so 3.7 is stored as 3, while the stream keeps the full
    // double. A NaN or infinity becomes 0, as it can't be converted to an integer.
    toolbox::StoreBE16(p + 16, UInt16(SInt16(std::trunc(Finite(slicePosition, 0.0)))));
    toolbox::StoreBE16(p + 20, UInt16(count));
    p[22] = countFollowsDistance ? 1 : 0;
    p[23] = addToThisDocument ? 1 : 0;
    toolbox::StoreBE16(p + 24, blank.red);
    toolbox::StoreBE16(p + 26, blank.green);
    toolbox::StoreBE16(p + 28, blank.blue);
    toolbox::StoreBE64(p + 32, std::bit_cast<UInt64>(ratio));
    return record;
}

// Starts from the defaults, so a null or short record returns false and leaves those in place.
bool CVolumeSlicerSettings::DecodeRecord(const UInt8* p, long size)
{
    *this = CVolumeSlicerSettings();
    if (!p || size < kShortestRecord)
        return false;
    start = LoadPoint(p);
    end = LoadPoint(p + 4);
    distance = std::bit_cast<double>(toolbox::LoadBE64(p + 8));
    slicePosition = double(toolbox::LoadBE16(p + 16));
    count = toolbox::LoadSignedBE16(p + 20);
    countFollowsDistance = p[22] != 0;
    addToThisDocument = p[23] != 0;
    blank = { toolbox::LoadBE16(p + 24), toolbox::LoadBE16(p + 26), toolbox::LoadBE16(p + 28) };
    // The ratio lies past the shortest record, so a record of 30 bytes, which ends with blue, gets
    // 1.0.
    ratio = size == kRecordSize ? std::bit_cast<double>(toolbox::LoadBE64(p + 32)) : 1.0;
    return true;
}

void CVolumeSlicerSettings::WriteStream(Handle h) const
{
    std::unique_ptr<CHandleStream> s(NewBetterOutputHandleStream(h));
    FailIfNull(s.get());
    PutPoint(*s, start);
    PutPoint(*s, end);
    s->PutDouble(distance);
    s->PutDouble(slicePosition);
    s->PutShort(count);
    s->PutDouble(std::fabs(ratio));
    s->PutChar(countFollowsDistance ? 1 : 0);
    s->PutChar(addToThisDocument ? 1 : 0);
    s->PutShort(SInt16(blank.red));
    s->PutShort(SInt16(blank.green));
    s->PutShort(SInt16(blank.blue));
    for (short i = 0; i < kReservedWords; ++i)
        s->PutLong(0);
    s->Close();
}

void CVolumeSlicerSettings::ReadStream(Handle h)
{
    std::unique_ptr<CHandleStream> s(NewBetterInputHandleStream(h));
    FailIfNull(s.get());
    // Checked before the first read, so a handle that fails here leaves the settings unchanged.
    s->CheckRemaining(kStreamSize);
    start = GetPoint(*s);
    end = GetPoint(*s);
    distance = s->GetDouble();
    slicePosition = s->GetDouble();
    count = s->GetShort();
    ratio = s->GetDouble();
    countFollowsDistance = s->GetChar() != 0;
    addToThisDocument = s->GetChar() != 0;
    blank.red = UInt16(s->GetShort());
    blank.green = UInt16(s->GetShort());
    blank.blue = UInt16(s->GetShort());
    for (short i = 0; i < kReservedWords; ++i)
        (void)s->GetLong();
    s->Close();
}

void CVolumeSlicerSettings::Validate()
{
    const auto limit = [](Point& p) {
        p.h = std::clamp<short>(p.h, 0, kPaneWidth);
        p.v = std::clamp<short>(p.v, 0, kPaneHeight);
    };
    limit(start);
    limit(end);
    // Finite comes first because std::max would let a NaN through. A NaN ratio becomes 1.0, while
    // 0 or -2 becomes 0.001.
    ratio = std::max(Finite(ratio, 1.0), kSmallestRatio);
    distance = std::fabs(Finite(distance, 0.0));
    slicePosition = Finite(slicePosition, 0.0);
    count = std::max<SInt16>(count, 1);
}
