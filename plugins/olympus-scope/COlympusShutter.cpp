/*
 * Posts the shutter's commands to the older controller and turns their completions back into a
 * state and a broadcast. A move or a query goes out through PostCommand with one of three ids, and
 * ProviderChanged reads the id of the executed command to tell a finished move from a reply to
 * parse. Both paths share itsState: a move sets it on posting, a query's reply overwrites it, and
 * GetShutterState returns it without asking the stand.
 */
#include "COlympusShutter.h"

#include "COlympusCommand.h"
#include "COlympusHardware.h"
#include "OlympusLine.h"
#include "shared/serial/SerialErrors.h"

COlympusShutter::COlympusShutter(SInt32 slot)
    : CFilterwheel(kShutterDevice)
    , itsSide(slot == 1 ? "DIA" : "EPI")
    , itsSlot(slot)
{
    SetID(UInt32('OMs0') + UInt32(slot));
    olympus::NameDevice(*this, olympus::Text(olympus::kShutterNamesList, short(slot)));
}

void COlympusShutter::InitialiseSerialComms()
{
    olympus::RegisterOlderDevice(*this);
    olympus::Quietly([&] { UpdateShutterState(CSerialCommand::kAsynchronous); });
}

bool COlympusShutter::CheckComms()
{
    return olympus::Quietly([&] { UpdateShutterState(CSerialCommand::kSynchronous); });
}

void COlympusShutter::Idle()
{
}

bool COlympusShutter::GetDeviceBusy()
{
    return false;
}

void COlympusShutter::PostCommand(const CBetterString& text, long type, SInt32 id)
{
    olympus::Sending how;
    how.type = SInt32(type);
    how.id = id;
    how.logErrors = false;
    olympus::Post(*this, olympus::NewCommand(text), how);
}

void COlympusShutter::UpdateShutterState(long type)
{
    PostCommand(olympus::Line({ "SLD? ", itsSide.View() }), type, kQueryID);
}

void COlympusShutter::SetShutterState(ShutterState state, long mode)
{
    const bool open = state != kShutterClosed;
    // Opening slot 1 sends "SLD OFF,DIA", closing slot 2 sends "SLD ON,EPI".
    PostCommand(olympus::Line({ "SLD ", open ? "OFF" : "ON", ",", itsSide.View() }), mode, open ? kOpenID : kCloseID);
    // Reached only when posting did not throw, so a command that could not be posted leaves the
    // old state.
    itsState = open ? kShutterOpen : kShutterClosed;
}

ShutterState COlympusShutter::GetShutterState()
{
    return ShutterState(itsState);
}

COlympusCommand* COlympusShutter::Executed(CCollaborator* provider, long reason)
{
    return reason == kSerialCommandExecuted ? dynamic_cast<COlympusCommand*>(provider) : nullptr;
}

void COlympusShutter::TakeState(ShutterState state)
{
    itsState = state;
    BroadcastChange(state == kShutterOpen ? kShutterSetOpen : kShutterSetClosed, nullptr);
}

void COlympusShutter::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (COlympusCommand* command = Executed(provider, reason)) {
        if (command->GetID() == kOpenID || command->GetID() == kCloseID) {
            BroadcastChange(command->GetID() == kOpenID ? kShutterSetOpen : kShutterSetClosed, nullptr);
        } else if (command->GetID() == kQueryID) {
            const std::string word = olympus::Word(*command, 0);
            // Any other first word, or an empty reply, changes no state and broadcasts nothing.
            if (word == "ON")
                TakeState(kShutterClosed);
            else if (word == "OFF")
                TakeState(kShutterOpen);
        }
        // Executed commands of this kind end here whatever their id; failed ones and other
        // providers go on to the base class.
        return;
    }
    CFilterwheel::ProviderChanged(provider, reason, info);
}
