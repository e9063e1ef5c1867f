/*
 * Runs one diaphragm with command numbers built on its unit base: plus 1 probes, plus 2 sets, plus
 * 10 reads back. Replies return through ProviderChanged, which tells them apart by id, so the ids
 * given on sending must match those tested there. GetAperture answers from the stored value
 * without using the line.
 */
#include "CLeicaAperture.h"

#include "CLeicaCommand.h"
#include "CLeicaHardware.h"
#include "LeicaLine.h"
#include "shared/serial/SerialErrors.h"

CLeicaAperture::CLeicaAperture(int index)
    : CLeicaFilterDevice(kApertureDevice, index, 'LMa0', short(gRB + 4))
{
    itsElementCount = index == 1 ? 90 : 97;
}

void CLeicaAperture::InitialiseSerialComms()
{
    Register();
}

bool CLeicaAperture::CheckComms()
{
    return leica::UnitPresent(*this, Unit() + 1);
}

void CLeicaAperture::SetAperture(short value, long type)
{
    leica::Sending how;
    how.type = SInt32(type);
    how.id = SInt32(Unit() + 2);
    leica::Send(*this, leica::Command(Unit() + 2, value), how);
    // Stored before the read below is sent, so a reading that agrees with it broadcasts nothing.
    itsValue = value;
    UpdateApertureValues(type);
}

void CLeicaAperture::UpdateApertureValues(long type)
{
    leica::Sending how;
    how.type = SInt32(type);
    how.id = SInt32(Unit() + 10);
    how.priority = PollPriority(type);
    how.logErrors = type != CSerialCommand::kAsynchronous;
    how.numberReply = true;
    leica::Send(*this, leica::Command(Unit() + 10), how);
}

short CLeicaAperture::GetAperture()
{
    return itsValue;
}

void CLeicaAperture::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CLeicaCommand*>(provider);
    if (command && reason == kSerialCommandExecuted) {
        if (command->GetID() == Unit() + 10) {
            short value = short(command->GetResult());
            // Polls repeat in idle time; without this test every poll would broadcast an unchanged
            // value.
            if (value != itsValue) {
                itsValue = value;
                BroadcastChange(kApertureChanged, &value);
            }
        } else if (command->GetID() == Unit() + 2) {
            short value = itsValue;
            BroadcastChange(kApertureChanged, &value);
        }
        return;
    }
    // A failed command carries no value to take over, so the stored one stays.
    if (command && reason == kSerialCommandFailed)
        return;
    CFilterwheel::ProviderChanged(provider, reason, info);
}
