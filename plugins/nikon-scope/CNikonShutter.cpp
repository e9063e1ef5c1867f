/*
 * Drives the shutter through posted T3ES commands whose outcomes return through ProviderChanged,
 * while GetShutterState answers from the last state taken, without asking the stand.
 */
#include "CNikonShutter.h"

#include "CNikonHardware.h"
#include "shared/serial/SerialErrors.h"

CNikonShutter::CNikonShutter()
    : CNikonE1000Part({ kShutterDevice, UInt32('NEs0'), gRB, 3, 1, "T3ESA", 5 })
{
}

void CNikonShutter::UpdateState(long type)
{
    Post("T3ESA\r", { SInt32(type), kPollID, 100 }, 5, CNikonCommand::kDecimalReply);
}

void CNikonShutter::SetShutterState(ShutterState state, long mode)
{
    // Any state other than kShutterClosed opens. The read that follows uses the caller's mode as
    // its type, as the set does.
    PostSet(state != kShutterClosed ? "T3ESD1\r" : "T3ESD0\r", { SInt32(mode), kSetID });
    UpdateState(mode);
}

ShutterState CNikonShutter::GetShutterState()
{
    return itsShutterState;
}

void CNikonShutter::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (CNikonCommand* poll = Completed(provider, reason, kPollID)) {
        if (reason == kSerialCommandExecuted)
            TakeShutterState(poll->GetResult() != 0 ? kShutterOpen : kShutterClosed);
        return;
    }
    // The finished command's own text tells which way it went; a failed one ends here with the
    // state unchanged.
    if (CNikonCommand* set = Completed(provider, reason, kSetID)) {
        if (reason == kSerialCommandExecuted)
            TakeShutterState(set->GetCommandString().StartsWith("T3ESD1") ? kShutterOpen : kShutterClosed, true);
        return;
    }
    CSerialDevice::ProviderChanged(provider, reason, info);
}
