#include "CLudlShutter.h"

#include "CLudl.h"
#include "CLudlCommand.h"
#include "LudlLine.h"
#include "foundation/CException.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"

CLudlShutter::CLudlShutter(long card, long shutter, long controller)
    : CFilterwheel(kShutterDevice)
    , itsCard(card)
    , itsShutter(shutter)
    , itsController(controller)
{
    SetID(UInt32('Lsh0') + UInt32(3 * (card - 1) + (shutter - 1) + 30 * controller));
    CBetterString name = ludl::Text(short(gRB + 2), short(3 * card + shutter - 3));
    if (gModule)
        gModule->AppendDeviceName(name, controller);
    Str255 pascal;
    name.GetPStr(pascal);
    SetName(pascal);
}

void CLudlShutter::InitialiseSerialComms()
{
    ludl::RegisterDevice(*this, itsController);
}

bool CLudlShutter::GetDeviceBusy()
{
    return false;
}

ShutterState CLudlShutter::GetShutterState()
{
    return itsState;
}

void CLudlShutter::SetShutterState(ShutterState state, long mode)
{
    CBetterString text(state == kShutterOpen ? "OPEN S" : "CLOSE S");
    text += itsCard;
    text += " ";
    text += itsShutter;
    text += "\r";
    ludl::Sending how;
    how.type = SInt32(mode);
    how.id = kShutterID;
    ludl::Post(*this, text, how);
}

void CLudlShutter::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CLudlCommand*>(provider);
    if (command && command->GetID() == kShutterID && reason == kSerialCommandExecuted) {
        itsState = command->GetCommandString().StartsWith("OPEN") ? kShutterOpen : kShutterClosed;
        BroadcastChange(itsState == kShutterOpen ? kShutterSetOpen : kShutterSetClosed, nullptr);
        return;
    }
    // A failed command leaves the shutter as the controller has it.
    if (command && command->GetID() == kShutterID && reason == kSerialCommandFailed)
        return;
    if (command && command->GetID() == kPollID && reason == kSerialCommandExecuted) {
        TakeState(OpenIn(command->GetResult(1)) ? kShutterOpen : kShutterClosed);
        return;
    }
    CSerialDevice::ProviderChanged(provider, reason, info);
}

bool CLudlShutter::OpenIn(long cardStatus) const
{
    return ((cardStatus >> (itsShutter + 1)) & 1) != 0;
}

void CLudlShutter::TakeState(ShutterState state)
{
    if (state == itsState)
        return;
    itsState = state;
    BroadcastChange(state == kShutterOpen ? kShutterSetOpen : kShutterSetClosed, nullptr);
}

bool CLudlShutter::GetShutterStateFromDevice()
{
    CLudlCommand status;
    ludl::Ask(*this, status, ludl::CardStatusText(itsCard));
    return OpenIn(status.GetResult(1));
}

short CLudlShutter::CheckCommsError()
{
    try {
        itsState = GetShutterStateFromDevice() ? kShutterOpen : kShutterClosed;
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (const CException& failure) {
        return short(failure.error);
    }
    return 0;
}

bool CLudlShutter::CheckComms()
{
    return CheckCommsError() == 0;
}

void CLudlShutter::Idle()
{
    if (TickCount() - itsLastPoll <= kPollInterval || QueueCrowded())
        return;
    ludl::Sending how;
    how.type = CSerialCommand::kAsynchronous;
    how.id = kPollID;
    how.logErrors = false;
    ludl::Query(*this, ludl::CardStatusText(itsCard), how);
    itsLastPoll = TickCount();
}
