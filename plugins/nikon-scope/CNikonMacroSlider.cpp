/*
 * Maps the shutter interface onto the slider's ML commands: polls and sets are only posted,
 * ProviderChanged takes the state once one has executed, and GetShutterState returns that state
 * without asking the stand.
 */
#include "CNikonMacroSlider.h"

#include "CNikonHardware.h"
#include "shared/serial/SerialErrors.h"

CNikonMacroSlider::CNikonMacroSlider()
    : CNikonE1000Part({ kShutterDevice, UInt32('NEs1'), gRB, 4, 1, "MLR", 3 })
{
}

void CNikonMacroSlider::UpdateState(long type)
{
    Post("MLR\r", { SInt32(type), kPollID, 100 }, 3, CNikonCommand::kDecimalReply);
}

void CNikonMacroSlider::SetShutterState(ShutterState state, long mode)
{
    PostSet(state != kShutterClosed ? "ML1\r" : "ML2\r", { SInt32(mode), kSetID, 150, 240 });
}

ShutterState CNikonMacroSlider::GetShutterState()
{
    return itsShutterState;
}

void CNikonMacroSlider::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (CNikonCommand* poll = Completed(provider, reason, kPollID)) {
        if (reason == kSerialCommandExecuted)
            TakeShutterState(poll->GetResult() == 1 ? kShutterOpen : kShutterClosed);
        return;
    }
    // The new state is read from the text of the command that finished, so a later request still
    // queued cannot be mistaken for it. A failed set leaves the state as it was.
    if (CNikonCommand* set = Completed(provider, reason, kSetID)) {
        if (reason == kSerialCommandExecuted)
            TakeShutterState(set->GetCommandString().StartsWith("ML1") ? kShutterOpen : kShutterClosed, true);
        return;
    }
    CSerialDevice::ProviderChanged(provider, reason, info);
}
