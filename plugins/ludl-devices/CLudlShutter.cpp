/*
 * Opens and closes one shutter with posted text commands and remembers the state it was last known
 * to have. That state comes from three sources: the open or close command once executed, the card
 * status polled in idle time, and the answer to a communication probe. GetShutterState returns the
 * remembered state without asking the controller, while GetShutterStateFromDevice asks and leaves
 * the remembered state alone.
 */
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
    , itsProbe(
          *this, [this] { return NextProbeQuestion(); },
          [this](CSerialCommand* answered, short error) { TakeProbeAnswer(answered, error); })
{
    // Three IDs a card and 30 a controller: card 2, shutter 3 on controller 1 adds 3 + 2 + 30 =
    // 35. IDs stay distinct up to card 10, whose last shutter adds 29.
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
    // Card 2, shutter 1 gives "OPEN S2 1" and a carriage return.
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
        // Both commands carry the same ID, so the command's own text tells which one was executed.
        // Dependants are told even when the state is the one already stored, unlike in TakeState.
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
    // Shutter 1 is bit 2 and shutter 3 is bit 4, so a status of 8 shows shutter 2 open and the
    // other two closed.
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
    // Must be cleared before each run: NextProbeQuestion returns null once it is set, and the run
    // would end without a question.
    itsProbeAsked = false;
    itsProbe.RunWaiting();
    return itsProbeError;
}

void CLudlShutter::StartProbe()
{
    itsProbeAsked = false;
    itsProbe.Start();
}

bool CLudlShutter::ContinueProbe()
{
    return itsProbe.Continue();
}

// One question: the card's status, which also tells whether the shutter is open.
CSerialCommand* CLudlShutter::NextProbeQuestion()
{
    if (itsProbeAsked)
        return nullptr;
    itsProbeAsked = true;
    auto* status = new CLudlCommand;
    status->SetCommandString(ludl::CardStatusText(itsCard));
    status->SetLogErrors(false);
    return status;
}

void CLudlShutter::TakeProbeAnswer(CSerialCommand* answered, short error)
{
    itsProbeError = error;
    auto* status = dynamic_cast<CLudlCommand*>(answered);
    if (!status)
        return;
    try {
        // GetResult can fail on an answer it cannot use; that error then becomes the probe's
        // outcome and the state stays as it was. The state is stored here without a broadcast.
        itsState = OpenIn(status->GetResult(1)) ? kShutterOpen : kShutterClosed;
    } catch (const CException& failure) {
        itsProbeError = short(failure.error);
    }
}

bool CLudlShutter::CheckComms()
{
    return CheckCommsError() == 0;
}

void CLudlShutter::Idle()
{
    // The unsigned difference stays right when the tick count wraps. A pass skipped for a crowded
    // queue leaves itsLastPoll alone, so the next pass tries again at once.
    if (TickCount() - itsLastPoll <= kPollInterval || QueueCrowded())
        return;
    ludl::Sending how;
    how.type = CSerialCommand::kAsynchronous;
    how.id = kPollID;
    how.logErrors = false;
    ludl::Query(*this, ludl::CardStatusText(itsCard), how);
    itsLastPoll = TickCount();
}
