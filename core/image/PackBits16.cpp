/*
 * Packs and unpacks runs of equal 16-bit units between handles. Each entry point makes sure that
 * the output handle is large enough, locks both handles while PackUnits or UnpackUnits works on
 * the raw bytes, and trims the output only after the locks are undone. Both inner loops check the
 * room left before they copy a packet.
 */
#include "image/PackBits16.h"

#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"

#include <cstring>

namespace {

constexpr long kMaxPacketUnits = 128;
constexpr long kMinRunUnits = 3;

// Keeps a handle locked for a scope and puts its former state back.
class LockedHandle {
public:
    explicit LockedHandle(Handle h)
        : handle(h)
        , state(HGetState(h))
    {
        HLock(h);
    }
    // Restoring the saved state, rather than unlocking, keeps a handle locked that the caller had
    // locked before.
    ~LockedHandle() { HSetState(handle, state); }
    LockedHandle(const LockedHandle&) = delete;
    LockedHandle& operator=(const LockedHandle&) = delete;

    UInt8* Bytes() const { return reinterpret_cast<UInt8*>(*handle); }

private:
    Handle handle;
    HandleState state;
};

bool SameUnit(const UInt8* units, long a, long b)
{
    return std::memcmp(units + 2 * a, units + 2 * b, 2) == 0;
}

// The number of equal units from i on, at most kMaxPacketUnits.
long RunFrom(const UInt8* units, long i, long count)
{
    long n = 1;
    while (i + n < count && n < kMaxPacketUnits && SameUnit(units, i, i + n))
        ++n;
    return n;
}

// Asks for three equal units because a pair gains nothing inside literals: as a run it takes 3
// bytes and the literals after it need a new header, 4 bytes in all, as many as the pair takes as
// literals.
bool RunStartsAt(const UInt8* units, long i, long count)
{
    return i + kMinRunUnits <= count && RunFrom(units, i, count) >= kMinRunUnits;
}

// Writes packets for the units into out; false when they would pass outEnd. *written receives the bytes used.
bool PackUnits(const UInt8* units, long count, UInt8* out, long capacity, long* written)
{
    long at = 0;
    long i = 0;
    while (i < count) {
        long length;
        long dataUnits;
        SInt8 header;
        if (RunStartsAt(units, i, count)) {
            length = RunFrom(units, i, count);
            dataUnits = 1;
            // Three equal units give 1 - 3 = -2, and the longest run, 128 units, gives -127.
            header = SInt8(1 - length);
        } else {
            length = 1;
            while (i + length < count && length < kMaxPacketUnits && !RunStartsAt(units, i + length, count))
                ++length;
            dataUnits = length;
            header = SInt8(length - 1);
        }
        if (at + 1 + 2 * dataUnits > capacity)
            return false;
        out[at++] = UInt8(header);
        std::memcpy(out + at, units + 2 * i, size_t(2 * dataUnits));
        at += 2 * dataUnits;
        i += length;
    }
    *written = at;
    return true;
}

// Reads packets until units values are written; false when the packed data ends early or a packet overruns.
bool UnpackUnits(const UInt8* in, long inBytes, UInt8* out, long units)
{
    long at = 0;
    long done = 0;
    while (done < units) {
        if (at >= inBytes)
            return false;
        auto header = SInt8(in[at++]);
        // Undoes the header: -2 means 3 copies of one unit, 2 means 3 literal units.
        long count = header >= 0 ? header + 1 : 1 - header;
        long dataUnits = header >= 0 ? count : 1;
        if (at + 2 * dataUnits > inBytes || done + count > units)
            return false;
        if (header >= 0) {
            std::memcpy(out + 2 * done, in + at, size_t(2 * count));
        } else {
            for (long k = 0; k < count; ++k)
                std::memcpy(out + 2 * (done + k), in + at, 2);
        }
        at += 2 * dataUnits;
        done += count;
    }
    return true;
}

} // namespace

OSErr PackBits16(Handle source, Handle packed, long* sourceSize)
{
    if (!source || !packed)
        return paramErr;
    long n = GetHandleSize(source);
    // A packet takes at most 3 bytes for each 2-byte unit, the worst case being a lone literal, so
    // half as much again is enough.
    long capacity = n + n / 2 + 256;
    SetHandleSize(packed, capacity);
    if (OSErr err = MemError())
        return err;
    if (sourceSize)
        *sourceSize = n;
    long written = 0;
    bool fits;
    {
        // The locks end with this inner scope, before SetHandleSize, so that packed is resized in
        // its former state.
        LockedHandle in(source);
        LockedHandle out(packed);
        fits = PackUnits(in.Bytes(), n / 2, out.Bytes(), capacity, &written);
    }
    if (!fits) {
        SetHandleSize(packed, 0);
        return kErrPackBits16;
    }
    SetHandleSize(packed, written);
    return MemError();
}

OSErr UnpackBits16(Handle packed, Handle destination, long size)
{
    if (!packed || !destination || size < 1)
        return paramErr;
    bool grown = GetHandleSize(destination) < size;
    if (grown) {
        SetHandleSize(destination, size + 256);
        if (OSErr err = MemError())
            return err;
    }
    bool complete = true;
    if (size >= 2) {
        LockedHandle in(packed);
        LockedHandle out(destination);
        complete = UnpackUnits(in.Bytes(), GetHandleSize(packed), out.Bytes(), size / 2);
    }
    if (!complete)
        return kErrUnpackBits16;
    // A destination that was already large enough keeps its size, and its bytes past size stay
    // untouched.
    if (grown)
        SetHandleSize(destination, size);
    return noErr;
}
