/*
 * Writes and reads the small pieces from which larger stored records are built on a CStream. The
 * writers pair with readers that take the same bytes in the same order, so a change on one side
 * needs its match on the other. Readers of counted or versioned data test the number before
 * relying on it and report bad data through Failure, which is expected not to come back to the
 * caller.
 */
#include "MeasureStreams.h"

#include "foundation/CBetterString.h"
#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/MacMemory.h"

#include <bit>
#include <vector>

namespace measure_streams {

namespace {
constexpr short kStreamTooNew = 134;
}

void PutPoint(CStream& stream, Point point)
{
    stream.PutShort(point.v);
    stream.PutShort(point.h);
}

Point GetPoint(CStream& stream)
{
    Point point;
    point.v = stream.GetShort();
    point.h = stream.GetShort();
    return point;
}

void PutFloat(CStream& stream, float value)
{
    stream.PutLong(std::bit_cast<SInt32>(value));
}

float GetFloat(CStream& stream)
{
    return std::bit_cast<float>(stream.GetLong());
}

void PutZeros(CStream& stream, long count)
{
    const std::vector<char> zeros(static_cast<size_t>(count), 0);
    stream.PutRaw(zeros.data(), count);
}

void Skip(CStream& stream, long count)
{
    // The check comes first, so a count beyond the end fails with the position still where it was.
    stream.CheckRemaining(count);
    stream.MoveTo(stream.Position() + count);
}

UInt8 GetVersion(CStream& stream, UInt8 newest)
{
    const UInt8 version = UInt8(stream.GetChar());
    if (version > newest)
        Failure(kStreamTooNew, 0);
    return version;
}

void PutString(CStream& stream, const CBetterString& text)
{
    stream.PutLong(SInt32(text.length()));
    stream.PutRaw(static_cast<const char*>(text), text.length() + 1);
}

void GetString(CStream& stream, CBetterString& text)
{
    const SInt32 length = stream.GetLong();
    // The test is >= because the closing zero takes a byte beyond the length: 5 characters need 6
    // bytes left.
    if (length < 0 || length >= stream.Remaining())
        Failure(kStreamTooNew, 0);
    std::vector<char> bytes(size_t(length) + 1);
    stream.GetRaw(bytes.data(), length + 1);
    if (bytes.back() != 0)
        Failure(kStreamTooNew, 0);
    text = bytes.data();
}

void PutRegion(CStream& stream, RgnHandle region)
{
    if (!region) {
        stream.PutLong(-1);
        return;
    }
    Handle flat = NewHandle(0);
    FailIfNull(flat);
    const OSStatus error = RgnToHandle(region, flat);
    if (error != noErr) {
        // Freed before Failure, since the lines after that call would not run to free it.
        DisposeHandle(flat);
        Failure(short(error), 0);
    }
    const long size = GetHandleSize(flat);
    stream.PutLong(SInt32(size));
    // PutRaw gets the dereferenced pointer, which would go stale if the block moved during the
    // write.
    HLock(flat);
    stream.PutRaw(*flat, size);
    DisposeHandle(flat);
}

RgnHandle GetRegion(CStream& stream)
{
    const SInt32 size = stream.GetLong();
    if (size < 0) {
        if (size != -1)
            Failure(paramErr, 0);
        return nullptr;
    }
    stream.CheckRemaining(size);
    std::vector<char> bytes(static_cast<size_t>(size));
    stream.GetRaw(bytes.data(), size);
    // The bytes are already consumed here, so the stream stands after the region even when null is
    // returned.
    if (size <= 1)
        return nullptr;
    RgnHandle region = NewRgn();
    FailIfNull(region);
    const OSErr error = toolbox::RegionFromFlattened(bytes.data(), bytes.size(), region);
    if (error != noErr || EmptyRgn(region)) {
        DisposeRgn(region);
        if (error != noErr)
            Failure(paramErr, 0);
        return nullptr;
    }
    return region;
}

} // namespace measure_streams
