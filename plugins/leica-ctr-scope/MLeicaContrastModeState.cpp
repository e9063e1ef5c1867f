/*
 * Saves a stand's contrast mode and brings it back. SaveState turns the stand's current list index
 * into a code, and RestoreState turns that code back into an index. Both go through OwnMicroscope
 * and do nothing when the current newer stand is not the one the state was made for. PutTo and
 * GetFrom must keep the same fields in the same order, or saved states no longer read back.
 */
#include "MLeicaContrastModeState.h"

#include "CLeicaCTRHardware.h"
#include "CLeicaCTRMicroscope.h"
#include "LeicaLine.h"
#include "foundation/CStream.h"

#include <algorithm>

namespace {

enum : short { kStateNameLine = 6, kDescriptionLine = 7, kReservedWords = 8 };

} // namespace

CBetterString MLeicaContrastModeState::NameFor(CLeicaCTRMicroscope& microscope)
{
    CBetterString text = microscope.GetName();
    text += leica::Text(short(gRB + 4), kStateNameLine);
    return text;
}

MLeicaContrastModeState::MLeicaContrastModeState(UInt32 microscopeID, const CBetterString& stateName)
    : itsMicroscopeID(microscopeID)
{
    SetName(stateName);
}

CLeicaCTRMicroscope* MLeicaContrastModeState::OwnMicroscope() const
{
    CLeicaCTRMicroscope* microscope = CLeicaCTRMicroscope::CurrentNewer();
    // The id is compared because another newer stand may be current, and its modes are not the
    // ones saved here.
    return microscope && microscope->GetID() == itsMicroscopeID ? microscope : nullptr;
}

void MLeicaContrastModeState::SaveState(CBenchMainDocument*)
{
    CLeicaCTRMicroscope* microscope = OwnMicroscope();
    if (!microscope)
        return;
    const std::vector<unsigned long> codes = microscope->GetSupportedContrastModes();
    const unsigned long index = microscope->GetContrastMode();
    // A stand that offers no mode leaves the state as it was.
    if (index >= codes.size())
        return;
    // The code is kept rather than the index, since an index has a meaning only within the list it
    // was read from.
    itsContrastCode = UInt32(codes[index]);
    itsModeName = microscope->GetContrastModeName(codes[index]);
}

void MLeicaContrastModeState::RestoreState(bool, CBenchMainDocument*)
{
    CLeicaCTRMicroscope* microscope = OwnMicroscope();
    if (!microscope)
        return;
    const std::vector<unsigned long> codes = microscope->GetSupportedContrastModes();
    // With supported codes 0, 3 and 5, a saved code of 5 is set as index 2. A code the stand does
    // not offer leaves its mode unchanged.
    const auto found = std::find(codes.begin(), codes.end(), itsContrastCode);
    if (found != codes.end())
        microscope->SetContrastMode((unsigned long)(found - codes.begin()));
}

CBetterString MLeicaContrastModeState::GetStateDescription() const
{
    CBetterString text = leica::Text(short(gRB + 4), kDescriptionLine);
    text.Replace("%1", name);
    text.Replace("%2", itsModeName);
    return text;
}

void MLeicaContrastModeState::PutTo(CStream& stream)
{
    MState::PutTo(stream);
    // The unsigned values pass through SInt32 and are cast back in GetFrom, which keeps all 32
    // bits.
    stream << SInt32(itsMicroscopeID) << SInt32(itsContrastCode);
    itsModeName.PutPsz(stream);
    for (short n = 0; n < kReservedWords; ++n)
        stream << SInt32(0);
}

void MLeicaContrastModeState::GetFrom(CStream& stream)
{
    MState::GetFrom(stream);
    SInt32 id = 0, code = 0;
    stream >> id >> code;
    itsMicroscopeID = UInt32(id);
    itsContrastCode = UInt32(code);
    itsModeName.GetPsz(stream);
    // The reserved words are read and dropped so that the stream stands at the end of this state
    // for whatever follows.
    SInt32 reserved = 0;
    for (short n = 0; n < kReservedWords; ++n)
        stream >> reserved;
}

TCL_DEFINE_CLASS_INFO(MLeicaContrastModeState)
