/*
 * Supplies the commands and the reading of replies by which the shared shutter code works a
 * two-position condenser part: function 22 sets the state, function 23 asks it.
 */
#include "CLeicaCTRCondenser.h"

#include "LeicaLine.h"
#include "toolbox/events/Threads.h"

namespace {

enum : long { kNotFitted = 2 };

} // namespace

CLeicaCTRCondenser::CLeicaCTRCondenser(long unitBase, const CBetterString& name)
    : CLeicaCTRShutter('LCc0', unitBase, name)
{
}

bool CLeicaCTRCondenser::CheckComms()
{
    try {
        return leica::AskNumber(*this, leica::CommandText(StateQuery())) != kNotFitted;
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // A stand that fails to answer counts as one without the part, so the caller sees no
        // failure.
        return false;
    }
}

CBetterString CLeicaCTRCondenser::StateCommand(bool open) const
{
    return leica::CommandText(itsUnitBase + 22, { open ? 1 : 0 });
}

SInt32 CLeicaCTRCondenser::StateQuery() const
{
    return SInt32(itsUnitBase + 23);
}

bool CLeicaCTRCondenser::OpenInReply(const CBetterString& result) const
{
    return CLeicaCTRCommand::Number(CLeicaCTRCommand::Word(result, 1)) == 1;
}
