/*
 * Carries one filter's kind, name and wavelengths as a plain value between a live filter and a
 * stream. The constructor copies a filter, PutTo and GetFrom store and reload it, ApplyTo gives it
 * to another filter.
 */
#include "MOpticalFilterPrefData.h"

#include "foundation/CStream.h"
#include "foundation/FailureReporting.h"

#include <bit>
#include <cstring>

MOpticalFilterPrefData::MOpticalFilterPrefData(COpticalFilter& filter)
    : itsType(filter.GetType())
{
    filter.GetName(itsName);
    for (short slot = 0; slot < COpticalFilter::kWavelengthSlots; ++slot)
        itsWavelengths[slot] = filter.GetWavelength(slot);
}

void MOpticalFilterPrefData::SetWavelength(float value, short slot)
{
    QX_ASSERT(slot < 3);
    QX_ASSERT(slot >= 0);
    itsWavelengths[slot] = value;
}

float MOpticalFilterPrefData::GetWavelength(short slot) const
{
    QX_ASSERT(slot < 3);
    QX_ASSERT(slot >= 0);
    return itsWavelengths[slot];
}

void MOpticalFilterPrefData::ApplyTo(COpticalFilter& filter) const
{
    filter.SetType(itsType);
    filter.SetName(itsName);
    for (short slot = COpticalFilter::kWavelengthSlots - 1; slot >= 0; --slot)
        filter.SetWavelength(itsWavelengths[slot], slot);
}

void MOpticalFilterPrefData::PutTo(CStream& stream) const
{
    stream.PutStr255(itsName);
    stream.PutShort(SInt16(itsType));
    // The float's bits are stored unchanged, so reading them back gives the identical value.
    for (float wavelength : itsWavelengths)
        stream.PutLong(std::bit_cast<SInt32>(wavelength));
}

void MOpticalFilterPrefData::GetFrom(CStream& stream)
{
    stream.CheckRemaining(1);
    Str255 name;
    name[0] = (unsigned char)stream.GetChar();
    // A name of 3 characters needs 3 + 2 + 12 = 17 more bytes. Checking before the first member is
    // set keeps the old description whole on failure.
    stream.CheckRemaining(name[0] + 2 + 3 * 4);
    stream.GetRaw(name + 1, name[0]);
    itsType = OpFilterType(stream.GetShort());
    for (float& wavelength : itsWavelengths)
        wavelength = std::bit_cast<float>(stream.GetLong());
    std::memcpy(itsName, name, name[0] + 1);
}
