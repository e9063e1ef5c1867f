/*
 * Drives one motorised aperture, picked by an index into a table that holds its commands, ids and
 * element count. Reads and sets are posted as serial commands. The outcome of a read comes back
 * through ProviderChanged, which stores and broadcasts a new value, while a set stores and
 * broadcasts the opening as soon as its post returns.
 */
#include "CNikonAperture.h"

#include "CNikonHardware.h"
#include "shared/serial/CHexidecimal.h"
#include "shared/serial/SerialErrors.h"

namespace {

struct Aperture {
    const char* read;
    const char* set;
    SInt32 pollID;
    SInt32 setID;
    SInt16 elements;
};
constexpr Aperture kApertures[] = { { "AMR", "AMC", 'NIKP', 'NIKO', 128 }, { "FMR", "FMC", 'NIK[', 'NIKZ', 202 },
    { "NMR", "NMC", 'NIKh', 'NIKg', 179 } };

const Aperture& Of(short index)
{
    // An index outside 0 to 2 falls back to the first row, which keeps the lookup inside the
    // table.
    return kApertures[index >= 0 && index <= 2 ? index : 0];
}

} // namespace

CNikonAperture::CNikonAperture(short index)
    : CNikonE1000Part({ kApertureDevice, UInt32('NNa0') + UInt32(index), short(gRB + 2), short(index + 1),
        Of(index).elements, Of(index).read, 3, CNikonCommand::kHexReply })
    , itsIndex(index)
{
}

bool CNikonAperture::IsPollID(SInt32 id)
{
    for (const Aperture& aperture : kApertures) {
        if (aperture.pollID == id)
            return true;
    }
    return false;
}

void CNikonAperture::UpdateState(long type)
{
    CBetterString text(Of(itsIndex).read);
    text += "\r";
    const SInt32 priority = type != CSerialCommand::kAsynchronous ? 150 : 100;
    Post(text, { SInt32(type), Of(itsIndex).pollID, priority }, 3, CNikonCommand::kHexReply);
}

void CNikonAperture::SetAperture(short opening, long mode)
{
    CBetterString text(Of(itsIndex).set);
    text += CHexidecimal(long(opening)).GetAsString();
    text += "\r";
    Post(text, { SInt32(mode), Of(itsIndex).setID });
    itsValue = opening;
    BroadcastChange(kApertureChanged, &itsValue);
}

short CNikonAperture::GetAperture()
{
    return itsValue;
}

short CNikonAperture::GetMinAperture()
{
    return kMinAperture;
}

void CNikonAperture::GetApertureDisplayValue(CBetterString& text)
{
    // Multiplying before dividing keeps the whole-number percentage useful: 64 of 128 gives 50.
    // The fallback to 1 avoids a division by zero.
    text = long(itsValue) * 100 / (itsElementCount > 0 ? itsElementCount : 1);
    text += "%";
}

void CNikonAperture::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CNikonCommand*>(provider);
    if (command && IsPollID(command->GetID())) {
        if (reason != kSerialCommandExecuted)
            return;
        const long value = command->GetHexResult();
        // Only a changed value is broadcast, so repeated reads of a still aperture stay silent.
        if (value != 0 && value != itsValue) {
            itsValue = SInt16(value);
            BroadcastChange(kApertureChanged, &itsValue);
        }
        return;
    }
    // The outcome of a set ends here, since SetAperture has already stored the opening.
    if (command && (reason == kSerialCommandExecuted || reason == kSerialCommandFailed))
        return;
    CSerialDevice::ProviderChanged(provider, reason, info);
}
