/*
 * Presents the stand's FIM settings as filter positions. Setting and reading shift by the same
 * kSettingOffset, so both directions must change together. A move is posted first and the setting
 * asked for after it; the reply comes back through ProviderChanged, which hands the position to
 * PositionRead.
 */
#include "CLeicaFIMFilterwheel.h"

#include "LeicaLine.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/events/Threads.h"

bool CLeicaFIMFilterwheel::HasFIM(const CBetterString& model)
{
    for (const char* name : { "DMRXA2", "DMIRE2", "DMRA2", "DMLFSA", "DMLA100" }) {
        if (model.Contains(name))
            return true;
    }
    return false;
}

void CLeicaFIMFilterwheel::InitialiseSerialComms()
{
    leica::RegisterDevice(*this);
    UpdatePositionCount();
}

void CLeicaFIMFilterwheel::UpdatePositionCount()
{
    itsElementCount = kPositions;
}

bool CLeicaFIMFilterwheel::CheckComms()
{
    try {
        return HasFIM(leica::AskText(*this, leica::CommandText(70001)));
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        return false;
    }
}

void CLeicaFIMFilterwheel::SetFilterPosition(short position, long mode)
{
    leica::Sending how;
    how.type = SInt32(mode);
    how.id = kSetID;
    how.timeout = kMoveTimeout;
    // Position 1 is sent as 5 and position 5 as 9; the position is not checked here against the
    // count.
    leica::Send(*this, leica::CommandText(95022, { short(position + kSettingOffset) }), how);
    UpdateFilterPos(mode);
}

long CLeicaFIMFilterwheel::GetFluoFilterPos()
{
    return leica::AskNumber(*this, leica::CommandText(kTurretID));
}

void CLeicaFIMFilterwheel::UpdateFilterPos(long mode)
{
    // The query needs the turret's position as a parameter, so this waits for the turret even when
    // mode 0 lets the query itself go without waiting.
    const long turret = GetFluoFilterPos();
    leica::Query(
        *this, leica::CommandText(kSettingID, { turret, 2 }), kSettingID, mode != 0, CLeicaCTRCommand::kLeicaTimeout);
}

void CLeicaFIMFilterwheel::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CLeicaCTRCommand*>(provider);
    if (command && reason == kSerialCommandExecuted) {
        if (command->GetID() != kSettingID)
            return;
        CBetterString result;
        command->GetResultString(result);
        // The second word must repeat the 2 given as the query's second parameter; other replies
        // are dropped.
        if (result.SubWord(2, 1, " ") != "2")
            return;
        // A setting of 7 becomes position 3.
        PositionRead(short(leica::Short(CLeicaCTRCommand::Number(result.SubWord(3, 1, " "))) - kSettingOffset));
        return;
    }
    CLeicaCTRFilterwheel::ProviderChanged(provider, reason, info);
}
