/*
 * Writes and reads one acquisition channel as a versioned record. PutTo writes the newest layout,
 * and GetFrom reads the same order back, leaving out the fields that an older version did not
 * have.
 */
#include "MAcquisitionChannel.h"

#include "foundation/CStream.h"
#include "foundation/Failure.h"

namespace {

constexpr SInt16 kChannelVersion = 3;
constexpr long kReservedBytes = 16;

} // namespace

void MAcquisitionChannel::PutTo(CStream& stream)
{
    stream.PutShort(kChannelVersion);
    name.PutPsz(stream);
    stream.PutChar(selected ? 1 : 0);
    stream.PutLong(SInt32(channelIndex));
    stream.PutLong(SInt32(filterPosition));
    stateName.PutPsz(stream);
    stream.PutDouble(exposure);
    stream.PutLong(SInt32(wavelength));
    stream.PutChar(greyScale ? 1 : 0);
    // Four zero longs fill the 16 reserved bytes.
    for (long i = 0; i < kReservedBytes / 4; ++i)
        stream.PutLong(0);
}

void MAcquisitionChannel::GetFrom(CStream& stream)
{
    SInt16 version = stream.GetShort();
    if (version > kChannelVersion)
        Failure(kObjectStreamFailure, 0);
    name.GetPsz(stream);
    selected = stream.GetChar() != 0;
    channelIndex = UInt32(stream.GetLong());
    filterPosition = UInt32(stream.GetLong());
    stateName.GetPsz(stream);
    exposure = stream.GetDouble();
    greyScale = false;
    if (version >= 2)
        wavelength = UInt32(stream.GetLong());
    if (version == kChannelVersion)
        greyScale = stream.GetChar() != 0;
    // The reserved bytes follow the fields in each version read here; taking them leaves the
    // stream at whatever comes after the record.
    char reserved[kReservedBytes];
    stream.GetRaw(reserved, kReservedBytes);
}
