/*
 * Keeps one lamp voltage together with the id of its stand. SaveState reads the voltage and
 * RestoreState sets it again, and both look the stand up by id on each call, so no pointer to a
 * stand is held between them. PutTo and GetFrom carry the same fields through a stream and must
 * keep the same order.
 */
#include "MMicroscopeLampState.h"

#include "CMicroscopeModule.h"
#include "foundation/CStream.h"
#include "foundation/FailureReporting.h"

using microscope::gRB;

namespace {

enum : short { kDescriptionText = 4, kNameSuffixText = 5 };
enum : short { kReservedWords = 8 };

CMicroscope* FindStand(UInt32 id)
{
    return gModule ? gModule->FindMicByID(id) : nullptr;
}

} // namespace

CBetterString LampStateName(CMicroscope& microscope)
{
    CBetterString name = microscope.GetName();
    if (gModule)
        name += gModule->Text(short(gRB + CMicroscopeModule::kStandTexts), kNameSuffixText);
    return name;
}

// Records only the name and the id. The voltage stays 0.0 until SaveState or GetFrom fills it, so
// restoring before either would set the lamp to 0.
MMicroscopeLampState::MMicroscopeLampState(CMicroscope* microscope)
{
    QX_ASSERT(microscope);
    SetName(LampStateName(*microscope));
    itsID = microscope->GetID();
}

void MMicroscopeLampState::SaveState(CBenchMainDocument*)
{
    if (CMicroscope* stand = FindStand(itsID))
        itsVolts = stand->GetLampVolts();
}

void MMicroscopeLampState::RestoreState(bool wait, CBenchMainDocument*)
{
    if (CMicroscope* stand = FindStand(itsID))
        stand->SetLampVolts(itsVolts, wait);
}

CBetterString MMicroscopeLampState::GetStateDescription() const
{
    if (!gModule)
        return CBetterString();
    // The module's text supplies the wording: the name takes the place of %1 and the voltage that
    // of %2, as in Simulated Microscope 1 Lamp at 6.5 V.
    CBetterString text = gModule->Text(short(gRB + CMicroscopeModule::kStandTexts), kDescriptionText);
    text.Replace(CBetterString("%1"), name);
    text.Replace(CBetterString("%2"), CBetterString(itsVolts, CBetterString::kGeneralFormat, 0));
    return text;
}

void MMicroscopeLampState::PutTo(CStream& stream)
{
    MState::PutTo(stream);
    stream << SInt32(itsID);
    stream.PutDouble(itsVolts);
    // With these zeros the state adds 4 + 8 + 32 = 44 bytes after the base class's part. GetFrom
    // reads them too, so that the stream ends up at whatever follows.
    for (short n = 0; n < kReservedWords; ++n)
        stream << SInt32(0);
}

void MMicroscopeLampState::GetFrom(CStream& stream)
{
    MState::GetFrom(stream);
    SInt32 id = 0;
    stream >> id;
    itsID = UInt32(id);
    itsVolts = stream.GetDouble();
    SInt32 reserved = 0;
    for (short n = 0; n < kReservedWords; ++n)
        stream >> reserved;
}

TCL_DEFINE_CLASS_INFO(MMicroscopeLampState)
