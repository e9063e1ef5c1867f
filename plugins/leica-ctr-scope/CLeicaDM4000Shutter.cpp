/*
 * Works one of two shutters that share a set command and a state query, the unit base choosing the
 * shutter number sent and the reply word read.
 */
#include "CLeicaDM4000Shutter.h"

#include "CLeicaCTRVersionCommand.h"
#include "LeicaLine.h"

CLeicaDM4000Shutter::CLeicaDM4000Shutter(long unitBase, const CBetterString& name)
    : CLeicaCTRShutter('LCs0', unitBase, name)
{
}

void CLeicaDM4000Shutter::InitialiseSerialComms()
{
    // Both shutters report the fluorescence unit's identification.
    leica::RegisterDevice(*this);
    UpdateShutterState(CSerialCommand::kAsynchronous);
    SendCommand(new CLeicaCTRVersionCommand(78000));
}

bool CLeicaDM4000Shutter::CheckComms()
{
    return leica::Answers(*this, leica::CommandText(kStatesID));
}

CBetterString CLeicaDM4000Shutter::StateCommand(bool open) const
{
    // Opening the shutter of unit base 78000 sends "77032 1 1", closing it "77032 1 0".
    return leica::CommandText(77032, { itsUnitBase == 78000 ? 1 : 0, open ? 1 : 0 });
}

SInt32 CLeicaDM4000Shutter::StateQuery() const
{
    return kStatesID;
}

bool CLeicaDM4000Shutter::OpenInReply(const CBetterString& result) const
{
    // One reply carries both states; a nonzero number means open.
    return CLeicaCTRCommand::Number(CLeicaCTRCommand::Word(result, itsUnitBase == 78000 ? 2 : 1)) != 0;
}
